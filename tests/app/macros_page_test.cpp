// The macros tab driven like a user on the headless display: the recorder
// over a fake global capture, the event list, the insert area, the macro list
// with its menu and files, and the macro area reaching the simulated mouse.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/main_window/device_main_dlg.h"
#include "app/main_window/main_window_messages.h"
#include "app/pages/key_page_tables.h"
#include "app/pages/macros_page.h"
#include "device/device_window.h"
#include "device/key_tasks.h"
#include "platform/capture/raw_input.h"
#include "platform/window/keys.h"
#include "resources/language.h"
#include "store/config_store.h"
#include "tests/app/key_page_fixture.h"
#include "ui/controls/check_button.h"
#include "ui/controls/key_func_list.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"
#include "ui/controls/record_list.h"

namespace kestry::apptest {
namespace {

using namespace platform;
using namespace app;

// The text of the box the page shows when a macro has reached its event limit. Both the recording
// tests and the inserting tests look for it among the asked boxes.
const char kFull[] = "宏录制最多录制200个事件";

// One event row reduced to the four fields that both the event list and the store hold. The
// defaulted == compares all four, so a row that differs only in text, type, key code or delay
// makes the comparison fail.
struct Row {
    std::string text;
    int type, key, delay;
    bool operator==(const Row&) const = default;
};

// Lets gtest print a Row in failure messages as a readable tuple instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{\"" << r.text << "\", " << r.type << ", " << r.key << ", " << r.delay << "}";
}

// Builds on the key page fixture, using its window, fake capture, clock, display, asked boxes and
// file chooser. Each test opens the macros tab first and drives it through real clicks and packets
// wherever it can.
class MacrosPageTest : public KeyPageTest {
protected:
    // Opens the window with the "cable" setup already on the macros tab. Every test starts with
    // this call.
    void OpenMacros() { OpenOnTab("cable", kTabMacros); }
    // The page object behind the macros id. It is used for its Recording() state, which the
    // controls alone do not show.
    MacrosPage& Page() { return *dynamic_cast<MacrosPage*>(window->GetPage(PageId::Macros)); }
    ui::MacroList& List() { return *Control<ui::MacroList>(kIdMacroList); }
    ui::CRecordList& Events() { return *Control<ui::CRecordList>(kIdEventList); }
    // Reads the counter under the event list, which shows held events against the limit, such as
    // "4/200".
    std::string Counter() { return Control<ui::MText>(kIdEventCounter)->GetTitle(); }
    std::string RecordTitle() { return Control<ui::MButton>(kIdRecord)->GetTitle(); }
    ui::MEdit& FixedDelay() { return *Control<ui::MEdit>(kIdFixedDelay); }

    // The rows as the event list holds them now, in display order.
    std::vector<Row> Shown()
    {
        std::vector<Row> rows;
        for (const ui::RecordItem& r : Events().Records()) rows.push_back({r.text, r.type, r.key, r.delay});
        return rows;
    }
    // Reads the macro's events back from the store. It also checks that each recordIndex equals
    // its position, so a gap or a reordering of stored indices fails here as well.
    std::vector<Row> Stored(int macroId)
    {
        std::vector<store::MacroEventRecord> events;
        window->Store().ListMacroEvents(macroId, events);
        std::vector<Row> rows;
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].recordIndex, static_cast<int>(i));
            rows.push_back({events[i].description, events[i].type, events[i].value, events[i].delayTime});
        }
        return rows;
    }
    // A missing id counts as a failed expectation, and the caller then gets a default-constructed
    // record.
    store::MacroRecord Macro(int id)
    {
        store::MacroRecord m;
        EXPECT_TRUE(window->Store().GetMacro(id, m));
        return m;
    }
    std::vector<store::MacroRecord> Macros()
    {
        std::vector<store::MacroRecord> macros;
        window->Store().ListMacros(macros);
        return macros;
    }
    // The list's item data for the current row is the macro id, so this returns the id of the
    // chosen macro, not its row.
    int Chosen() { return static_cast<int>(List().GetCurData()); }

    // A new macro, chosen; its id.
    int NewMacro()
    {
        Click(kIdNewMacro);
        return Chosen();
    }
    // A real click 40 px in from the row's left edge at mid height, so the list's own click
    // handling does the choosing.
    void ChooseMacro(int row)
    {
        const Rect r = List().GetItemRect(row);
        ClickAt({r.left + 40, r.top + r.Height() / 2});
    }
    void ChooseEvent(int row)
    {
        // The rect is checked after scrolling, so a row that cannot be brought into view fails
        // here instead of clicking somewhere else.
        Events().EnsureVisible(row);  // scrolled to, as a user would
        const Rect r = Events().GetItemRect(row);
        ASSERT_FALSE(r.IsEmpty()) << row;
        ClickAt({r.left + 150, r.top + r.Height() / 2});
    }
    // Screen point in the middle of a control.
    Point Middle(uint32_t id)
    {
        // The control rect is in client coordinates; ToScreen turns it into the screen position
        // that raw capture packets carry.
        const Rect r = window->GetControl(id)->GetRect();
        return ToScreen({r.left + r.Width() / 2, r.top + r.Height() / 2});
    }
    // A key pressed and let go while the capture runs, each packet handled by the window.
    void Key(uint16_t vk)
    {
        capture.KeyDown(vk);
        // Pumping after each packet makes the window handle the press before the release arrives,
        // which keeps the recorded pair in order.
        Pump();
        capture.KeyUp(vk);
        Pump();
    }
    // A point clear of the page's controls. Clicking there takes focus from an open edit, which
    // commits or checks its text, and closes an open menu.
    void ClickBackground() { ClickAt({1000, 722}); }
    // Injects a packet and lets the window handle it; the time it was handled at.
    uint64_t Handled(const std::function<bool()>& inject)
    {
        // The clock is read before the packet is injected. EXPECT_TRUE fails the test if the
        // capture refuses the packet, as it does when it is not running.
        const uint64_t at = clock.NowMs();
        EXPECT_TRUE(inject());
        Pump();
        return at;
    }
    void RefreshFromWorker()
    {
        // Stands in for the worker's refresh after reading the mouse. RunPosted runs the work the
        // refresh posted, and Pump handles the messages that follow.
        window->RefreshPages(device::kPageMacros);
        window->RunPosted();
        Pump();
    }
    // The macro area the simulated mouse holds is the one the store gives.
    void ExpectMacroAreaOnMouse()
    {
        std::vector<uint8_t> onMouse;
        bus->WithDevice(0, [&](sim::SimDevice& d) { onMouse = d.mouse->macroArea; });
        const device::MacroArea area = device::BuildMacroAreaFromStore(window->Store());
        // The mouse may hold more bytes than the area built from the store. Only the first
        // area.length bytes are compared, and ASSERT_GE keeps that slice in range.
        ASSERT_GE(onMouse.size(), area.length);
        EXPECT_EQ(std::vector<uint8_t>(onMouse.begin(), onMouse.begin() + static_cast<long>(area.length)),
                  std::vector<uint8_t>(area.bytes.begin(), area.bytes.begin() + static_cast<long>(area.length)));
    }
    // Looks through every box asked so far. Checks on asked[0] instead also fix the count and the
    // order of the boxes.
    bool Asked(const std::string& message)
    {
        for (const AskedBox& a : asked)
            if (a.message == message) return true;
        return false;
    }
    // Events stored straight into the macro, then shown as the worker's refresh shows them.
    void Seed(int macroId, const std::vector<Row>& rows)
    {
        // Each record gets recordIndex i and the macro's id; its first field is left 0.
        std::vector<store::MacroEventRecord> events;
        for (size_t i = 0; i < rows.size(); ++i)
            events.push_back({0, macroId, rows[i].type, static_cast<int>(i), rows[i].key, rows[i].delay, rows[i].text});
        // The macro's old events are deleted first, so the new indices start at 0 without mixing
        // with earlier rows.
        ASSERT_TRUE(window->Store().DeleteMacroEvents(macroId));
        ASSERT_TRUE(window->Store().AddMacroEvents(events));
        RefreshFromWorker();
    }
    // Alternates rows: even i is a press ("↓  ", type 2) and odd i is a release ("↑  ", type 3),
    // each with delay 10. For example, a count of 3 gives press, release, press, so an odd count
    // leaves the last key held.
    std::vector<Row> KeyRows(int count, uint16_t vk, const std::string& name)
    {
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i) rows.push_back({i % 2 ? "↑  " + name : "↓  " + name, 2 + i % 2, vk, 10});
        return rows;
    }
    // The list's menu: a click on the row's more image, then on the item.
    void MenuCommand(int row, int item)
    {
        // A row without a more image gives an empty rect, and the assertion stops the test there.
        const Rect more = List().GetMoreRect(row);
        ASSERT_FALSE(more.IsEmpty());
        ClickAt({more.left + more.Width() / 2, more.top + more.Height() / 2});
        const Hwnd menu = ws.FindWindow("MWindow", "Menu Window");
        ASSERT_NE(menu, kNoWindow);
        const Rect r = ws.GetWindowRect(menu);
        // Copy is the first item and any other item is taken as the second. Items are 25 px apart
        // with a 6 px top margin, and the click lands 12 px into the item, so delete is clicked at
        // top + 43.
        const int index = item == kMacroMenuCopy ? 0 : 1;
        const Point p{r.left + 30, r.top + 6 + index * 25 + 12};
        clock.Advance(600);
        display.InjectMouseMove(p);
        display.InjectClick(p);
        Pump();
        // The menu must be gone afterwards, so a click that misses every item also fails the test.
        EXPECT_EQ(ws.FindWindow("MWindow", "Menu Window"), kNoWindow);
    }
    std::string FieldText(uint32_t id) { return Control<ui::MEdit>(id)->GetEditText(); }
    void TypeInto(uint32_t id, const std::string& text)
    {
        // The field is focused by a click, then typed into. The click on the background is what
        // makes the page take the text, where range checks such as 0 becoming 1 take place.
        Click(id);
        Type(text, 6);
        ClickBackground();
    }
    void Choose(uint32_t combo, int row)
    {
        auto* c = Control<ui::MComboBox>(combo);
        ASSERT_NE(c, nullptr);
        // Sets the combo's selection directly rather than by opening its drop-down.
        c->SetCurSel(row);
    }
    // Reads a text id from the language file in the program's folder, so expectations compare
    // against that file's strings rather than fixed literals.
    std::string Zh(int id) { return resources::LookupLanguageText(BinFolder() + "language/2052.lan", id); }
    // Switches back to English because the current language is global and the language test
    // changes it to Chinese.
    void TearDown() override { resources::SetCurrentLanguage(resources::kLanguageEnglish); }
};

TEST_F(MacrosPageTest, ThePageShowsTheChosenMacro)
{
    OpenMacros();
    // A fresh store has no macros, and the counter still shows zero against the limit.
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(Counter(), "0/200");
    const int first = NewMacro();
    const int second = NewMacro();
    ASSERT_GT(first, 0);
    // New macros are named with text 351 followed by a number counting up from 1.
    EXPECT_EQ(List().GetItemText(0), Text(351) + " 1");
    EXPECT_EQ(List().GetItemText(1), Text(351) + " 2");
    // The events go straight into the store. The page shows them only after the refresh below.
    ASSERT_TRUE(window->Store().AddMacroEvents({{0, first, 2, 0, 'A', 120, "↓  A"},
                                                {0, first, 3, 1, 'A', 10, "↑  A"},
                                                {0, first, 4, 2, 1, 10, "↓  LB"},
                                                {0, first, 5, 3, 1, 10, "↑  LB"}}));
    // The second macro gets delay type 2 with 250 ms, so the refresh has a fixed delay to display.
    store::MacroRecord fixed = Macro(second);
    fixed.delayType = 2;
    fixed.delayTime = 250;
    ASSERT_TRUE(window->Store().UpdateMacro(fixed));

    // The worker's refresh keeps the chosen macro.
    RefreshFromWorker();
    EXPECT_EQ(Chosen(), second);
    // Delay type 2 checks the fixed option and enables its field, which shows the stored 250.
    EXPECT_TRUE(Control<ui::CRadioButton>(kIdDelayFixed)->GetCheck());
    EXPECT_TRUE(FixedDelay().IsEnabled());
    EXPECT_EQ(FixedDelay().GetEditText(), "250");

    ChooseMacro(0);
    EXPECT_EQ(Shown(), (std::vector<Row>{
                           {"↓  A", 2, 'A', 120}, {"↑  A", 3, 'A', 10}, {"↓  LB", 4, 1, 10}, {"↑  LB", 5, 1, 10}}));
    EXPECT_EQ(Counter(), "4/200");
    // The first macro keeps its new-macro delay settings: the recorded option is checked and the
    // field is disabled, still holding 10.
    EXPECT_TRUE(Control<ui::CRadioButton>(kIdDelayRecorded)->GetCheck());
    EXPECT_FALSE(FixedDelay().IsEnabled());
    EXPECT_EQ(FixedDelay().GetEditText(), "10");
    // The more image and a right click choose their row too.
    const Rect more = List().GetMoreRect(1);
    // Clicking a row's more image opens its menu and also chooses that row. The second macro has
    // no events, so the event list empties.
    ClickAt({more.left + more.Width() / 2, more.top + more.Height() / 2});
    ClickBackground();  // the menu closes
    EXPECT_EQ(Chosen(), second);
    EXPECT_TRUE(Shown().empty());
    ChooseMacro(0);
    const Rect row = List().GetItemRect(1);
    clock.Advance(600);
    display.InjectMouseMove(ToScreen({row.left + 40, row.top + 10}));
    // A right click on a row chooses it just as a left click does.
    display.InjectClick(ToScreen({row.left + 40, row.top + 10}), MouseButton::Right);
    Pump();
    EXPECT_EQ(Chosen(), second);
    EXPECT_TRUE(Shown().empty());
    ChooseMacro(0);
    EXPECT_EQ(Shown().size(), 4u);

    // A press and its release light up together.
    ChooseEvent(3);
    // Choosing a row gives the list a nonzero selection stamp. The press row above the chosen
    // release carries the same stamp, so the pair is lit together.
    EXPECT_NE(Events().GetSelectTimeStamp(), 0);
    EXPECT_EQ(Events().GetRecrodTimeStamp(2), Events().GetSelectTimeStamp());
    Screenshot("macros");
}

TEST_F(MacrosPageTest, RecordsKeysAndClicksWithEachDelayMode)
{
    OpenMacros();
    // One case per delay mode. The mode is both the offset of its option button from
    // kIdDelayDefault and the delayType the store is expected to keep.
    struct Case {
        int mode;
        const char* fixed;  // typed into the fixed-delay field
        std::vector<int> delays;
        int storedDelay;
    } cases[] = {
        {0, nullptr, {10, 10, 10, 10}, 10},
        // Each row waits until the next event, at most 31 s; the last keeps 10 (times below).
        {1, nullptr, {}, 10},
        {2, "25", {25, 25, 25, 25}, 25},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const int id = NewMacro();
        // The three delay option ids are taken to be consecutive from kIdDelayDefault, in mode
        // order.
        Click(kIdDelayDefault + static_cast<uint32_t>(c.mode));
        if (c.fixed) TypeInto(kIdFixedDelay, c.fixed);
        Click(kIdRecord);
        ASSERT_TRUE(capture.IsRunning());
        EXPECT_EQ(window->CaptureMode(), kCaptureModeRecording);
        EXPECT_TRUE(Page().Recording());
        EXPECT_EQ(RecordTitle(), Text(359));
        // While recording, every listed control is disabled and only the record button stays
        // usable.
        for (uint32_t control : {kIdMacroList, kIdNewMacro, kIdImportMacro, kIdEventList, kIdDeleteEvent,
                                 kIdDeleteAllEvents, kIdDelayDefault, kIdDelayFixed, kIdFixedDelay, kIdInsertWhere,
                                 kIdInsertKey, kIdInsertKeyField, kIdInsert})
            EXPECT_FALSE(window->GetControl(control)->IsEnabled()) << control;
        EXPECT_TRUE(window->GetControl(kIdRecord)->IsEnabled());
        if (c.mode == 1) Screenshot("macros-recording");

        // Each packet is handled when the window takes it: the time before its pump.
        const uint64_t press = Handled([&] { return capture.KeyDown('A'); });
        clock.Advance(60);
        // This repeated press adds no row: only four rows are expected.
        Handled([&] { return capture.KeyDown('A'); });  // the held key repeats
        clock.Advance(60);
        const uint64_t release = Handled([&] { return capture.KeyUp('A'); });
        clock.Advance(40000);
        const uint64_t down = Handled([&] { return capture.Mouse(kRawLeftDown); });
        clock.Advance(50);
        const uint64_t up = Handled([&] { return capture.Mouse(kRawLeftUp); });
        if (c.mode == 1) c.delays = {static_cast<int>(release - press), 31000, static_cast<int>(up - down), 10};
        // The click that stops the recording reaches the capture before the button.
        clock.Advance(700);
        // These two packets at the record button are not among the four expected rows. The click
        // that ends a recording therefore leaves no events in it.
        capture.Mouse(kRawLeftDown, 0, Middle(kIdRecord));
        Pump();
        capture.Mouse(kRawLeftUp, 0, Middle(kIdRecord));
        Pump();
        Click(kIdRecord);

        EXPECT_FALSE(capture.IsRunning());
        EXPECT_FALSE(Page().Recording());
        EXPECT_EQ(RecordTitle(), Text(358));
        const std::vector<Row> expected = {{"↓  A", 2, 'A', c.delays[0]},
                                           {"↑  A", 3, 'A', c.delays[1]},
                                           {"↓  LB", 4, 1, c.delays[2]},
                                           {"↑  LB", 5, 1, c.delays[3]}};
        // The list and the store hold the same four rows, so recording writes through to the store
        // when it stops.
        EXPECT_EQ(Shown(), expected);
        EXPECT_EQ(Stored(id), expected);
        EXPECT_EQ(Counter(), "4/200");
        // Modes 0 and 1 keep a delayTime of 10, while the fixed mode stores the typed 25.
        EXPECT_EQ(Macro(id).delayType, c.mode);
        EXPECT_EQ(Macro(id).delayTime, c.storedDelay);
        for (uint32_t control :
             {kIdMacroList, kIdNewMacro, kIdEventList, kIdDelayDefault, kIdInsertKeyField, kIdInsert})
            EXPECT_TRUE(window->GetControl(control)->IsEnabled()) << control;
        EXPECT_EQ(FixedDelay().IsEnabled(), c.mode == 2);
        Settle();
        // After the sends have settled, the mouse holds the macro area built from the store.
        ExpectMacroAreaOnMouse();
    }
    // None of the three recordings raised a box.
    EXPECT_TRUE(asked.empty());
}

TEST_F(MacrosPageTest, WheelStepsAndSideButtonsAreRecorded)
{
    OpenMacros();
    const int id = NewMacro();
    Click(kIdDelayDefault);
    Click(kIdRecord);
    // All of these packets are queued before a single pump. The order of the stored rows follows
    // the order of injection.
    capture.Mouse(kRawWheel, kWheelStep);
    capture.Mouse(kRawWheel, -kWheelStep);
    capture.Mouse(kRawButton4Down);
    capture.Mouse(kRawButton4Up);
    capture.Mouse(kRawButton5Down);
    capture.KeyDown(VK_SHIFT);
    Pump();
    Click(kIdRecord);
    // Wheel steps are single rows: type 6 with value 1 for up, and type 7 with value 255 for down.
    // The side buttons are stored as Backward 8 and Forward 16. A press with no release, such as
    // Forward or Shift here, is still kept.
    EXPECT_EQ(Stored(id), (std::vector<Row>{{"Scroll Up", 6, 1, 10},
                                            {"Scroll Down", 7, 255, 10},
                                            {"↓  Backward", 4, 8, 10},
                                            {"↑  Backward", 5, 8, 10},
                                            {"↓  Forward", 4, 16, 10},
                                            {"↓  Shift", 2, 160, 10}}));
}

TEST_F(MacrosPageTest, TwoHundredEventsEndTheRecording)
{
    OpenMacros();
    const int id = NewMacro();
    Click(kIdDelayDefault);
    Click(kIdRecord);
    // 99 key taps give 198 events, and the C press makes 199, one short of the limit.
    for (int i = 0; i < 99; ++i) Key('B');
    capture.KeyDown('C');
    Pump();
    EXPECT_TRUE(Page().Recording());
    EXPECT_EQ(Counter(), "199/200");
    EXPECT_TRUE(asked.empty());
    // The 200th event ends the recording by itself and asks exactly one box, titled as shown.
    capture.KeyUp('C');  // the 200th
    Pump();
    EXPECT_FALSE(Page().Recording());
    EXPECT_FALSE(capture.IsRunning());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, kFull);
    EXPECT_EQ(asked[0].title, "宏录制");
    EXPECT_EQ(Counter(), "200/200");
    EXPECT_EQ(Stored(id).size(), 200u);
    EXPECT_EQ(RecordTitle(), Text(358));
    EXPECT_TRUE(window->GetControl(kIdMacroList)->IsEnabled());

    // A full macro records nothing more.
    asked.clear();
    // A macro already at the limit does not start the capture and shows the full box again.
    Click(kIdRecord);
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_TRUE(Asked(kFull));

    // With one deleted a new recording starts, and its first event fills the macro again.
    ChooseEvent(0);
    // Deleting one row leaves room for exactly one event. The new recording stops after the D
    // press, which is stored with the default 10.
    Click(kIdDeleteEvent);
    EXPECT_EQ(Counter(), "199/200");
    EXPECT_EQ(Stored(id).size(), 199u);
    asked.clear();
    Click(kIdRecord);
    EXPECT_TRUE(capture.IsRunning());
    capture.KeyDown('D');
    Pump();
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_TRUE(Asked(kFull));
    EXPECT_EQ(Stored(id).back(), (Row{"↓  D", 2, 'D', 10}));

    // A macro file may bring more than 200: that is full too.
    const int big = NewMacro();
    // 230 seeded rows are more than the limit; the counter shows them as they are, and recording
    // is refused.
    Seed(big, KeyRows(230, 'E', "E"));
    EXPECT_EQ(Counter(), "230/200");
    asked.clear();
    Click(kIdRecord);
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_TRUE(Asked(kFull));
}

TEST_F(MacrosPageTest, WithoutAMacroOrACaptureNothingIsRecorded)
{
    OpenMacros();
    // With no macro, recording shows text 387 and never starts the capture.
    Click(kIdRecord);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(387));
    EXPECT_EQ(capture.starts, 0);

    NewMacro();
    asked.clear();
    // The capture fails to start twice, which covers the first attempt and its retry. The page
    // shows text 1050 and leaves the recording state, with the list usable again.
    capture.failStarts = 2;  // the start and its second try
    Click(kIdRecord);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(1050));
    EXPECT_FALSE(Page().Recording());
    EXPECT_EQ(RecordTitle(), Text(358));
    EXPECT_TRUE(window->GetControl(kIdMacroList)->IsEnabled());
}

// The worker refreshes the pages after reading the mouse: a recording goes on
// into the macro it records, and the list is loaded once it is stored.
TEST_F(MacrosPageTest, AWorkerRefreshWaitsForTheRecording)
{
    OpenMacros();
    const int first = NewMacro();
    const int second = NewMacro();
    Click(kIdRecord);
    Key('E');
    window->Store().AddMacro("Elsewhere");
    // The refresh arrives while recording. The list keeps its two macros and the shown rows stay
    // those of the recording, even though a third macro is now stored.
    RefreshFromWorker();
    EXPECT_TRUE(Page().Recording());
    EXPECT_TRUE(capture.IsRunning());
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(Chosen(), second);
    EXPECT_EQ(Shown().size(), 2u);
    Key('F');
    Click(kIdRecord);
    EXPECT_TRUE(Stored(first).empty());
    // Both key taps went to the macro that was chosen when recording began.
    EXPECT_EQ(Stored(second).size(), 4u);
    // Now loaded, the recorded macro still chosen.
    EXPECT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(Chosen(), second);
    EXPECT_EQ(Shown(), Stored(second));
}

// However a recording ends, the global capture ends with it and the recording is stored.
TEST_F(MacrosPageTest, EveryWayOutOfARecordingEndsTheCapture)
{
    OpenMacros();
    struct Path {
        const char* what;
        std::function<void()> stop;
    } paths[] = {
        {"the record button", [&] { Click(kIdRecord); }},
        {"pop-ups closed by a device change",
         [&] {
             window->CloseTransientWindows();
             window->RunPosted();
             Pump();
         }},
        {"hidden to the tray",
         [&] {
             window->ShowWindow(SW_HIDE);
             Pump();
             window->ShowWindow(SW_SHOWNORMAL);
             Pump();
         }},
        {"another tab",
         [&] {
             window->TabBar()->SetSelectItem(kTabKeys);
             Pump();
             Click(kIdRecord);  // the tab leaves the recording running
             window->TabBar()->SetSelectItem(kTabMacros);
             Pump();
             Click(kIdRecord);
         }},
    };
    // Each way out leaves the two G events stored and the page back in its idle state. A key
    // packet afterwards is refused because the capture has stopped.
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        const int id = NewMacro();
        Click(kIdRecord);
        ASSERT_TRUE(capture.IsRunning());
        Key('G');
        path.stop();
        EXPECT_FALSE(capture.IsRunning());
        EXPECT_FALSE(Page().Recording());
        EXPECT_EQ(RecordTitle(), Text(358));
        EXPECT_TRUE(window->GetControl(kIdMacroList)->IsEnabled());
        EXPECT_EQ(Stored(id).size(), 2u);
        EXPECT_FALSE(capture.KeyDown('H'));
    }
    // Leaving the program.
    NewMacro();
    Click(kIdRecord);
    ASSERT_TRUE(capture.IsRunning());
    // Leaving the program also stops a running capture.
    window->ExitProgram();
    Pump();
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_FALSE(Page().Recording());
}

TEST_F(MacrosPageTest, TheInsertAreaInsertsEachKind)
{
    OpenMacros();
    const int id = NewMacro();

    // A key: none taken yet, then one from the capture while the field is open.
    Click(kIdInsert);
    // Pressing insert with no key taken shows this box and adds nothing.
    EXPECT_TRUE(Asked("不容许插入空事件"));
    EXPECT_TRUE(Shown().empty());
    Click(kIdInsertKeyField);
    // Opening the key field starts the capture in its insert-key mode, which fills the field
    // instead of recording.
    EXPECT_TRUE(capture.IsRunning());
    EXPECT_EQ(window->CaptureMode(), kCaptureModeInsertKey);
    capture.KeyDown('K');
    Pump();
    capture.KeyUp('K');
    Pump();
    EXPECT_EQ(FieldText(kIdInsertKeyField), "K");
    Screenshot("macros-insert-key");
    // Inserting a key adds its press and release as a pair and stops the capture the key field
    // started.
    Click(kIdInsert);  // nothing chosen: at the end
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_EQ(Shown(), (std::vector<Row>{{"↓  K", 2, 'K', 10}, {"↑  K", 3, 'K', 10}}));

    // A mouse button before the chosen row.
    Click(kIdInsertButton);
    EXPECT_FALSE(window->GetControl(kIdInsertKeyField)->IsVisible());
    EXPECT_TRUE(window->GetControl(kIdInsertButtonChoice)->IsVisible());
    // Row 3 of the button choice is the forward button.
    Choose(kIdInsertButtonChoice, 3);  // forward
    ChooseEvent(1);
    Screenshot("macros-insert-button");
    // Inserting before the chosen release row puts the whole pair between the K press and the K
    // release.
    Click(kIdInsert);
    EXPECT_EQ(Shown(),
              (std::vector<Row>{
                  {"↓  K", 2, 'K', 10}, {"↓  Forward", 4, 16, 10}, {"↑  Forward", 5, 16, 10}, {"↑  K", 3, 'K', 10}}));

    // A wheel step after the chosen row.
    Click(kIdInsertWheel);
    EXPECT_TRUE(window->GetControl(kIdWheelChoice)->IsVisible());
    EXPECT_FALSE(window->GetControl(kIdInsertButtonChoice)->IsVisible());
    Choose(kIdWheelChoice, 1);  // down
    Choose(kIdInsertWhere, 1);  // after
    ChooseEvent(0);
    Screenshot("macros-insert-wheel");
    Click(kIdInsert);
    // The wheel step is one row placed after row 0. Five events are now counted.
    EXPECT_EQ(Shown()[1], (Row{"Scroll Down", 7, 255, 10}));
    EXPECT_EQ(Counter(), "5/200");

    // A pause: its number kept within 1 to 10000; not an event.
    Click(kIdInsertPause);
    EXPECT_TRUE(window->GetControl(kIdInsertPauseField)->IsVisible());
    EXPECT_EQ(FieldText(kIdInsertPauseField), "10");
    // The pause field checks its range when focus leaves it: 0 becomes 1 and 20000 becomes 10000.
    TypeInto(kIdInsertPauseField, "0");
    EXPECT_EQ(FieldText(kIdInsertPauseField), "1");
    TypeInto(kIdInsertPauseField, "20000");
    EXPECT_EQ(FieldText(kIdInsertPauseField), "10000");
    TypeInto(kIdInsertPauseField, "250");
    ChooseEvent(4);
    Screenshot("macros-insert-delay");
    Click(kIdInsert);
    // A pause is stored as a type 1 row with the typed delay. It goes after the chosen last row,
    // and the counter does not count it.
    EXPECT_EQ(Shown().back(), (Row{"Delay", 1, 0, 250}));
    EXPECT_EQ(Counter(), "5/200");

    EXPECT_EQ(Stored(id), Shown());
    Settle();
    ExpectMacroAreaOnMouse();
}

// A list longer than its frame follows the newest recorded row, and shows a pair inserted at its end.
TEST_F(MacrosPageTest, TheEventListShowsTheNewestRecordedAndInsertedRows)
{
    OpenMacros();
    NewMacro();
    Click(kIdDelayDefault);
    Click(kIdRecord);
    const Rect frame = Events().GetRect();
    // Each key adds two rows. After every key the newest row's rect must lie wholly inside the
    // list's frame, so the list scrolls with the recording.
    for (int i = 0; i < 12; ++i) {
        Key('A' + i);
        const int newest = Events().GetItemCount() - 1;
        const Rect r = Events().GetItemRect(newest);
        EXPECT_TRUE(r.top >= frame.top && r.bottom <= frame.bottom) << "row " << newest;
    }
    Click(kIdRecord);
    // 24 rows are taller than the frame, so the scroll checks below mean something.
    ASSERT_GT(Events().GetItemCount() * Events().GetItemHeight(), frame.Height());

    // Back at the top, a pair inserted with no row chosen goes to the end, and the list shows it.
    Events().EnsureVisible(0);
    Click(kIdInsertKeyField);
    Key('Z');
    Click(kIdInsert);
    const int last = Events().GetItemCount() - 1;
    ASSERT_EQ(Shown()[last].text, "↑  Z");
    // Both rows of the pair appended at the end must be inside the frame, even though the list was
    // scrolled back to the top.
    EXPECT_LE(Events().GetItemRect(last).bottom, frame.bottom);
    EXPECT_GE(Events().GetItemRect(last - 1).top, frame.top);
}

// The drop-down's split line before its arrow is drawn as the skin has it, one line wide, at every width.
TEST_F(MacrosPageTest, TheDropDownsSplitLineStaysThin)
{
    OpenMacros();
    Pump();
    const Surface& shown = display.Presented(window->GetSafeHwnd());
    const Rect r = window->GetControl(kIdInsertWhere)->GetRect();
    ASSERT_GT(r.Width(), 150);
    const int y = r.top + r.Height() / 2;
    // The colour 60 px in from the right edge serves as the field's own colour.
    const Color field = ui::testing::PixelColour(shown, r.right - 60, y);
    int lit = 0;
    // Across the 36 px before the arrow, a pixel counts as line when its green channel differs
    // from the field's by more than 12.
    for (int x = r.right - 60; x < r.right - 24; ++x) {
        const Color c = ui::testing::PixelColour(shown, x, y);
        if (std::abs(static_cast<int>(c.G()) - static_cast<int>(field.G())) > 12) ++lit;
    }
    EXPECT_GE(lit, 1);  // the line is there
    EXPECT_LE(lit, 2);  // and not stretched into a bar
}

// A pair that would pass 200 events is refused whole; delay rows are not events.
TEST_F(MacrosPageTest, InsertingStopsAtTwoHundredEvents)
{
    OpenMacros();
    const int id = NewMacro();
    // 199 seeded events leave room for a single event only.
    Seed(id, KeyRows(199, 'J', "J"));
    Click(kIdInsertButton);
    // A button pair would make 201, so the whole pair is refused and the count stays at 199.
    Click(kIdInsert);
    EXPECT_TRUE(Asked(kFull));
    EXPECT_EQ(Stored(id).size(), 199u);
    asked.clear();
    Click(kIdInsertWheel);
    // A wheel step is one event and fills the macro to 200 without a box.
    Click(kIdInsert);
    EXPECT_EQ(Counter(), "200/200");
    Click(kIdInsertPause);
    // A pause is not an event, so it is inserted at the limit without a box.
    Click(kIdInsert);
    EXPECT_EQ(Counter(), "200/200");
    EXPECT_TRUE(asked.empty());
    Click(kIdInsertWheel);
    Click(kIdInsert);
    EXPECT_TRUE(Asked(kFull));
    EXPECT_EQ(Stored(id).size(), 201u);
}

TEST_F(MacrosPageTest, TheFixedDelayIsKeptWithinItsRange)
{
    OpenMacros();
    const int id = NewMacro();
    EXPECT_FALSE(FixedDelay().IsEnabled());
    Click(kIdDelayFixed);
    EXPECT_TRUE(FixedDelay().IsEnabled());
    EXPECT_EQ(FixedDelay().GetEditText(), "10");
    struct Case {
        const char* typed;
        const char* shown;
        bool told;
    } cases[] = {{"5", "10", true}, {"99999", "10000", true}, {"300", "300", false}, {"", "10", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        asked.clear();
        TypeInto(kIdFixedDelay, c.typed);
        EXPECT_EQ(FixedDelay().GetEditText(), c.shown);
        EXPECT_EQ(Asked("请输入10 ~ 10000之间任意的数字"), c.told);
        if (c.told) {
            EXPECT_EQ(asked[0].title, "统一延时");
        }
        // Each value is stored as soon as the field loses focus, with delay type 2 and the value
        // as shown.
        EXPECT_EQ(Macro(id).delayType, 2);
        EXPECT_EQ(std::to_string(Macro(id).delayTime), c.shown);
    }
    // Going back to the default mode disables the field and stores type 0 with 10.
    Click(kIdDelayDefault);
    EXPECT_FALSE(FixedDelay().IsEnabled());
    EXPECT_EQ(Macro(id).delayType, 0);
    EXPECT_EQ(Macro(id).delayTime, 10);
}

TEST_F(MacrosPageTest, DelaysAreEditedInTheList)
{
    OpenMacros();
    const int id = NewMacro();
    Seed(id, KeyRows(4, 'L', "L"));
    Settle();
    // Clears the traffic caused by seeding, so the later check sees only what the delay edit
    // sends.
    TakeWire();
    ChooseEvent(1);
    const Rect delay = Events().GetDelayRect(1);
    // Double-clicking a row's delay area opens the list's inline edit.
    DoubleClickAt({delay.left + 10, delay.top + delay.Height() / 2});
    ASSERT_TRUE(Events().IsEditVisible());
    Screenshot("macros-delay-edit");
    Type("500", 6);
    ClickBackground();
    // The edit is committed by the click on the background and stored at once.
    EXPECT_EQ(Stored(id)[1].delay, 500);
    Settle();
    EXPECT_FALSE(TakeWire().empty());
    ExpectMacroAreaOnMouse();

    // The row's more image opens the edit too; the list keeps delays within 10 to 65535.
    ChooseEvent(2);
    const Rect more = Events().GetMoreRect(2);
    ClickAt({more.left + more.Width() / 2, more.top + more.Height() / 2});
    ASSERT_TRUE(Events().IsEditVisible());
    Type("5", 6);
    ClickBackground();
    EXPECT_EQ(Stored(id)[2].delay, 10);
}

TEST_F(MacrosPageTest, RowsAreDeletedOneOrAll)
{
    OpenMacros();
    const int id = NewMacro();
    Seed(id, KeyRows(4, 'M', "M"));
    // Delete does nothing when no row is chosen.
    Click(kIdDeleteEvent);  // nothing chosen: nothing deleted
    EXPECT_EQ(Stored(id).size(), 4u);
    ChooseEvent(1);
    Click(kIdDeleteEvent);
    EXPECT_EQ(Counter(), "3/200");
    // Row 1 was the first release, so two presses are now adjacent.
    EXPECT_EQ(Stored(id), (std::vector<Row>{{"↓  M", 2, 'M', 10}, {"↓  M", 2, 'M', 10}, {"↑  M", 3, 'M', 10}}));
    Click(kIdDeleteAllEvents);
    EXPECT_EQ(Counter(), "0/200");
    EXPECT_TRUE(Stored(id).empty());
    Settle();
    ExpectMacroAreaOnMouse();
}

TEST_F(MacrosPageTest, MacrosAreMadeCopiedDeletedAndRenamed)
{
    OpenMacros();
    const int first = NewMacro();
    const int second = NewMacro();
    EXPECT_EQ(Macro(first).name, "Macro 1");
    EXPECT_EQ(Macro(second).name, "Macro 2");

    // The right button's macro choices on the keys page follow every change.
    window->TabBar()->SetSelectItem(kTabKeys);
    Pump();
    ClickButton(2);
    ChooseKind(kKindMacro);
    ASSERT_EQ(Mode().GetItemCount(), 2);
    // A stored assignment that plays the first macro. The rename below is expected to update its
    // macroDesc.
    store::KeyAssignmentRecord plays;
    plays.profile = Profile();
    plays.keyCode = 3;
    plays.macroType = 5;
    plays.macroValue = first;
    plays.macroDesc = "Macro 1";
    ASSERT_GT(window->Store().SetKeyAssignment(plays), 0);
    window->TabBar()->SetSelectItem(kTabMacros);
    Pump();

    Seed(first, KeyRows(2, 'N', "N"));
    ChooseMacro(0);
    MenuCommand(0, kMacroMenuCopy);
    ASSERT_EQ(Macros().size(), 3u);
    const int copy = Macros()[2].macroId;
    // A copy is named after the source plus text 31, holds the same events, becomes the chosen
    // macro and is appended to the keys page choices.
    EXPECT_EQ(Macro(copy).name, "Macro 1 " + Text(31));
    EXPECT_EQ(Stored(copy), Stored(first));
    EXPECT_EQ(Chosen(), copy);
    EXPECT_EQ(Shown(), Stored(first));
    ASSERT_EQ(Mode().GetItemCount(), 3);
    EXPECT_EQ(Mode().GetItemText(2), Text(351) + " 1 " + Text(31));

    // Deleting moves the later macros down in the mouse's memory: the buttons are sent again.
    ChooseMacro(1);
    // Deleting the second macro returns the choice to the first, and the key choices shrink back
    // to two.
    MenuCommand(1, kMacroMenuDelete);
    EXPECT_EQ(Macros().size(), 2u);
    EXPECT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(Chosen(), first);
    EXPECT_EQ(Mode().GetItemCount(), 2);
    // At least one send after settling, because later macros move in the mouse's memory and the
    // buttons that refer to them are sent again.
    EXPECT_GE(SettleSends(), 1);
    ExpectMacroAreaOnMouse();

    // Renamed in place; the buttons that play it take the name.
    const Rect row = List().GetItemRect(0);
    DoubleClickAt({row.left + 40, row.top + row.Height() / 2});
    ASSERT_TRUE(List().IsEditVisible());
    Type("Jump", 40);
    ClickBackground();
    // A rename is stored, shown in the list and in the keys page choices, and written into the
    // assignment's macroDesc.
    EXPECT_EQ(Macro(first).name, "Jump");
    EXPECT_EQ(List().GetItemText(0), "Jump");
    EXPECT_EQ(Mode().GetItemText(0), "Jump");
    EXPECT_EQ(KeyPageTest::Stored(3).macroDesc, "Jump");
    // An empty name puts the stored one back.
    DoubleClickAt({row.left + 40, row.top + row.Height() / 2});
    // Committing an empty name keeps the stored name in both the store and the list.
    Type("", 40);
    ClickBackground();
    EXPECT_EQ(List().GetItemText(0), "Jump");
    EXPECT_EQ(Macro(first).name, "Jump");

    // A new macro takes the smallest free number.
    NewMacro();
    // Macro 1 was renamed and Macro 2 deleted, so number 1 is free again.
    EXPECT_EQ(Macro(Chosen()).name, "Macro 1");
    EXPECT_EQ(Mode().GetItemCount(), 3);
}

TEST_F(MacrosPageTest, MacroFilesAreExportedAndImported)
{
    OpenMacros();
    const int id = NewMacro();
    Seed(id, {{"↓  O", 2, 'O', 40}, {"Delay", 1, 0, 300}, {"↑  O", 3, 'O', 10}});
    const std::string path = ::testing::TempDir() + "macro-page-export.xml";
    // Removes any file left from an earlier run so the existence check proves this export wrote
    // it.
    std::remove(path.c_str());
    files.Choose(path);
    Click(kIdExportMacro);
    ASSERT_TRUE(std::filesystem::exists(path));
    // Exporting asks the chooser exactly once.
    ASSERT_EQ(files.calls.size(), 1u);

    files.CancelNext();
    Click(kIdImportMacro);
    // A cancelled choice imports nothing.
    EXPECT_EQ(Macros().size(), 1u);

    files.Choose(path);
    Click(kIdImportMacro);
    ASSERT_EQ(Macros().size(), 2u);
    const int imported = Macros()[1].macroId;
    // The imported macro is named with text 351, the first free number and a fixed suffix, and it
    // becomes chosen. It holds the same rows as the exported one, including the delay row.
    EXPECT_EQ(Macro(imported).name, Text(351) + " 1 导入");
    EXPECT_EQ(Chosen(), imported);
    EXPECT_EQ(Stored(imported), Stored(id));
    EXPECT_EQ(Shown(), Stored(id));
    Settle();
    ExpectMacroAreaOnMouse();
    std::remove(path.c_str());
}

TEST_F(MacrosPageTest, ShownNamesFollowTheLanguage)
{
    OpenMacros();
    const int id = NewMacro();
    // Stored names: one in the Chinese numbered form and one plain name.
    window->Store().AddMacro("宏 7");
    window->Store().AddMacro("Kick");
    RefreshFromWorker();
    resources::SetCurrentLanguage(resources::kLanguageChinese);
    window->PostMessageW(MSG_LANGUAGE_CHANGED, 0, 0);
    Pump();
    // The stored "Macro 1" and "宏 7" are shown with the current language's text 351 and their
    // number. A name without that form, such as "Kick", is shown as stored.
    EXPECT_EQ(List().GetItemText(0), Zh(351) + " 1");
    EXPECT_EQ(List().GetItemText(1), Zh(351) + " 7");
    EXPECT_EQ(List().GetItemText(2), "Kick");
    EXPECT_EQ(Control<ui::MText>(kIdMacrosTitle)->GetTitle(), Zh(350));
    EXPECT_EQ(RecordTitle(), Zh(358));
    // The language changes only what is shown; the stored name stays "Macro 1".
    EXPECT_EQ(Macro(id).name, "Macro 1");
    Screenshot("macros-chinese");
    resources::SetCurrentLanguage(resources::kLanguageEnglish);
    window->PostMessageW(MSG_LANGUAGE_CHANGED, 0, 0);
    Pump();
    // Switching back to English shows the Chinese-named macro with the English word.
    EXPECT_EQ(List().GetItemText(1), Text(351) + " 7");
}

}  // namespace
}  // namespace kestry::apptest
