// The DPI tab (DPI levels, bar, report rate, performance settings) and the
// sleep-time list of the settings page, driven like a user on the headless
// display, with the real worker sending to the simulated mouse.
#include <gtest/gtest.h>

#include <functional>

#include "app/main_window/main_window_messages.h"
#include "app/pages/dpi_page.h"
#include "app/pages/dpi_tab_ids.h"
#include "app/pages/dpi_tab_layout.h"
#include "app/pages/performance_values.h"
#include "app/pages/settings_page.h"
#include "device/commands.h"
#include "device/task_codes.h"
#include "platform/window/keys.h"
#include "resources/language.h"
#include "store/config_keys.h"
#include "store/config_store.h"
#include "tests/app/main_window_fixture.h"
#include "ui/controls/check_button.h"
#include "ui/controls/device_list.h"
#include "ui/controls/dpi_control.h"
#include "ui/controls/dpi_slider.h"
#include "ui/controls/help_button.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/reporte_ctrl.h"
#include "ui/controls/switch_button.h"

namespace kestry::apptest {
namespace {

using namespace platform;
using namespace app;

// ---------------------------------------------------------------- the rules of the values

TEST(DpiValuesTest, TypedDpiIsRoundedDownAndClampedByDeviceType)
{
    // Each case is a device type, the typed text and the value kept. For example, 12345 stops at
    // 12000 on 102 but rounds down to 12300 on 101, and 30000 on 101 stops at 26000. 1649 drops to
    // 1600, and empty, letters, zero and negatives give the floor of 50.
    const struct {
        int deviceType;
        const char* typed;
        int kept;
    } cases[] = {
        {102, "12345", 12000}, {101, "12345", 12300},
        {101, "30000", 26000}, {201, "26000", 12000},
        {102, "0", 50},        {102, "abc", 50},
        {102, "", 50},         {102, "-400", 50},
        {102, "1649", 1600},   {102, "99999999999", 12000},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedDpi(c.typed, c.deviceType), c.kept) << c.typed << " on " << c.deviceType;
    // The bar maximums equal the caps divided by 50: 26000 / 50 = 520 and 12000 / 50 = 240.
    EXPECT_EQ(DpiBarMaximum(101), 520);
    EXPECT_EQ(DpiBarMaximum(102), 240);
    // A bar position past the maximum still gives the cap, and position 0 gives the floor of 50.
    EXPECT_EQ(BarDpi(600, 101), 26000);
    EXPECT_EQ(BarDpi(0, 102), 50);
}

TEST(DpiValuesTest, StoredValuesOutsideTheirRangeShowSafely)
{
    // Level shown for (stored index, count): anything outside the levels in use is level 0.
    const int levels[][3] = {{1, 6, 1}, {5, 6, 5}, {6, 6, 0}, {8, 6, 0}, {9, 6, 0}, {-1, 6, 0}, {4, 3, 0}, {0, 0, 0}};
    for (const auto& l : levels) EXPECT_EQ(ShownLevel(l[0], l[1]), l[2]) << l[0] << " of " << l[1];
    EXPECT_EQ(LevelCount(0), 1);
    EXPECT_EQ(LevelCount(9), 6);
    // Response time is kept between 1 and 50, and unreadable text gives the minimum of 1.
    EXPECT_EQ(ClampedResponseTime("99"), 50);
    EXPECT_EQ(ClampedResponseTime("0"), 1);
    EXPECT_EQ(ClampedResponseTime("x"), 1);
    EXPECT_EQ(ClampedResponseTime("12"), 12);
    EXPECT_EQ(RestoredReportRate(102), 2);
    EXPECT_EQ(RestoredReportRate(200), 2);
    EXPECT_EQ(RestoredReportRate(201), 3);
    // The three check boxes own bits 1, 2 and 4; the mouse's other bits stay.
    EXPECT_EQ(SensorFlag(53, true, true, true), 55);
    EXPECT_EQ(SensorFlag(53, false, false, false), 48);
    EXPECT_EQ(SensorFlag(0, false, true, false), 2);
}

TEST(DpiValuesTest, SleepTimesAndTheSensorHelpAreBuiltFromTheirTexts)
{
    // Each text is given as its id in angle brackets, so the expected strings show which text id
    // each part uses.
    auto text = [](int id) { return "<" + std::to_string(id) + ">"; };
    const auto times = SleepTimeChoices();
    ASSERT_EQ(times.size(), 16u);
    // Numbers are scaled to the unit text: 40 s shows 40 with 536, 60 s shows 1 with 537, and
    // 14400 s shows 14400 / 3600 = 4 with 538.
    EXPECT_EQ(SleepTimeLabel(times[0], text), "40<536>");
    EXPECT_EQ(SleepTimeLabel(times[2], text), "1<537>");
    EXPECT_EQ(SleepTimeLabel(times[15], text), "4<538>");
    const int seconds[] = {40, 50, 60, 120, 180, 240, 300, 600, 1200, 1800, 2400, 3000, 3600, 7200, 10800, 14400};
    for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i].seconds, seconds[i]) << i;
    // The parts are joined by newlines, with a blank line between the three groups.
    EXPECT_EQ(SensorHelpText(text), "<503>\n<505>\n<506>\n<509>\n\n<507>\n<508>\n\n<511>\n<512>");
}

TEST(DpiTabLayoutTest, EverythingFitsThePageWithoutOverlapping)
{
    // The layout is checked at two heights, so everything must also fit the shorter 700-pixel
    // window.
    for (const Rect client : {Rect{0, 0, 1280, 780}, Rect{0, 0, 1280, 700}}) {
        const DpiTabLayout l = LayoutDpiTab(client);
        // The page is the client area minus a 200-pixel left column, a 75-pixel top band, the last
        // pixel column and 50 pixels at the bottom.
        const Rect page{200, 75, client.right - 1, client.bottom - 50};
        const Rect areas[] = {l.dpi.frame, l.rate.frame, l.performance.frame};
        // Getting the area back from the intersection means the area lies wholly inside the page.
        for (const Rect& a : areas) EXPECT_EQ(page.Intersect(a), a) << "area at " << a.top;
        EXPECT_LE(l.dpi.frame.bottom, l.rate.frame.top);
        EXPECT_LE(l.rate.frame.bottom, l.performance.frame.top);
        // The fixed-size controls inside their areas, below the caption band.
        for (const Rect& r : {l.levels, l.bar, l.send}) EXPECT_EQ(l.dpi.frame.Intersect(r), r);
        EXPECT_GE(l.levels.top, l.dpi.frame.top + 50);
        EXPECT_LE(l.levels.right, l.send.left);
        EXPECT_EQ(l.rate.frame.Intersect(l.rates), l.rates);
        const DpiTabLayout::Tile tiles[] = {l.liftoff, l.scroll, l.sensor, l.highspeed, l.responseTime};
        for (const auto& t : tiles) EXPECT_EQ(l.performance.frame.Intersect(t.picture), t.picture);
        EXPECT_LE(l.liftoff.picture.right, l.scroll.picture.left);
        EXPECT_LE(l.liftoff.picture.bottom, l.sensor.picture.top);
        EXPECT_LE(l.sensor.picture.bottom, l.highspeed.picture.top);
        // The caption band's controls do not run into each other.
        EXPECT_LE(l.countLabel.right, l.count.left);
        EXPECT_LE(l.count.right, l.restore.left);
    }
}

// ---------------------------------------------------------------- the page in the window

class DpiPageTest : public MainWindowTest {
protected:
    // The window over the simulated mouse, its device picked, on the DPI tab.
    void OpenOnDpiTab(const std::string& setup)
    {
        // The setup string names the connection the test uses, "cable" or "receiver". Selecting
        // device 102 and then sending the list's click notification makes the window take that
        // device.
        Setup(setup);
        Open();
        window->DeviceList()->SetSelectDevice(102);
        window->OnMessage(kIdDeviceList, ui::kNotifyClick, 0, 0);
        window->TabBar()->SetSelectItem(kTabDpi);
        Settle();
        // Settle lets the opening exchange finish, and the reports it produced are taken off the
        // wire so that each test starts with none.
        TakeWire();
    }

    int Profile() { return window->CurrentProfile(); }
    std::string Stored(const std::string& key)
    {
        std::string v;
        // A missing key leaves the result empty, which the tests compare like any stored text.
        window->Store().GetConfigValue(Profile(), key, v);
        return v;
    }
    void Store(const std::string& key, int value) { window->Store().SetConfigValue(Profile(), key, value); }
    void RefreshPages()
    {
        // After the refresh request, the posted work is run and messages are pumped, so the
        // controls show the store before the checks.
        window->RefreshPages(device::kPagePerformance);
        window->RunPosted();
        Pump();
    }

    template <typename T>
    T* Control(uint32_t id)
    {
        // dynamic_cast yields null when the control with this id is of another type, so the
        // callers can check for it.
        return dynamic_cast<T*>(window->GetControl(id));
    }
    // The n-th control with this id on the DPI tab (the sensor options share theirs).
    ui::MControl* Nth(uint32_t id, size_t n)
    {
        for (ui::MControl* c : window->Container(kIdDpiPage)->GetControls())
            if (c->GetControlID() == id && n-- == 0) return c;
        return nullptr;
    }
    ui::DPIControl* Levels() { return Control<ui::DPIControl>(kIdDpiLevels); }
    ui::DPISlider* Bar() { return Control<ui::DPISlider>(kIdDpiBar); }

    Point ToScreen(Point client)
    {
        const Rect w = ws.GetWindowRect(window->GetSafeHwnd());
        return {w.left + client.x, w.top + client.y};
    }
    void ClickAt(Point client)
    {
        clock.Advance(600);  // never a double click
        display.InjectMouseMove(ToScreen(client));
        // Down and up land on the point the mouse already moved to, so the control sees a click
        // without a drag.
        display.InjectMouseDown(ToScreen(client));
        display.InjectMouseUp(ToScreen(client));
        Pump();
    }
    void Click(ui::MControl* c)
    {
        ASSERT_NE(c, nullptr);
        const Rect r = c->GetRect();
        // Clicks the centre of the control's rect, in the window's client coordinates.
        ClickAt({r.left + r.Width() / 2, r.top + r.Height() / 2});
    }
    // A point in a DPI level: its value's edit field, or below the colour band.
    Point LevelEdit(int level)
    {
        const Rect r = Levels()->GetRect();
        // Levels are 130 pixels apart; for example, level 2's value field is hit at left + 260 +
        // 55 = left + 315, 56 pixels down.
        return {r.left + 130 * level + 55, r.top + 56};
    }
    // The middle of a report-rate item.
    Point RatePoint(int item)
    {
        const Rect r = Control<ui::ReporteCtrl>(kIdReportRate)->GetRect();
        // Items start 11 pixels in and are 130 apart, so item 2's middle is at left + 11 + 260 +
        // 55 = left + 326.
        return {r.left + 11 + 130 * item + 55, r.top + r.Height() / 2};
    }
    Point LevelFace(int level)
    {
        const Rect r = Levels()->GetRect();
        // At 78 pixels down the click is below the value field, so it selects the level rather
        // than opening its edit.
        return {r.left + 130 * level + 55, r.top + 78};
    }
    // Types into whatever edit has the keys.
    void Type(const std::string& text, int erase)
    {
        // Pressing End and then erase Backspaces removes up to that many trailing characters
        // before the text goes in; erase 0 appends, turning 1600 into 16007.
        display.InjectKey(VK_END);
        for (int i = 0; i < erase; ++i) display.InjectKey(VK_BACK);
        display.InjectText(text);
        Pump();
    }
    // Somewhere on the page's background, which takes the focus from an edit.
    void ClickBackground() { ClickAt({1200, 715}); }

    // One report on the wire, starting with `prefix`.
    void ExpectSent(const std::string& prefix, const std::string& what)
    {
        const std::vector<std::string> wire = TakeWire();
        ASSERT_EQ(wire.size(), 1u) << what << ": " << ::testing::PrintToString(wire);
        // rfind(prefix, 0) == 0 holds only when the report starts with prefix, so just the leading
        // bytes are compared.
        EXPECT_EQ(wire[0].rfind(prefix, 0), 0u) << what << ": " << wire[0];
    }
};

TEST_F(DpiPageTest, EachSettingIsStoredAndReachesTheMouse)
{
    OpenOnDpiTab("receiver");
    ASSERT_TRUE(window->MouseOnline());
    ASSERT_EQ(Stored("report_rate"), "3");  // read from the mouse
    ASSERT_EQ(Stored("sensor_flag"), "53");

    // The cases run in order against one window, so each builds on the last; for example, the
    // sensor flag goes 53 → 55 → 54, which is sent as 37 and then 36. The third level's report
    // carries 60 09, which is 0x0960 = 2400.
    const struct Case {
        const char* what;
        std::function<void()> act;
        const char* key;
        const char* stored;
        const char* sent;
    } cases[] = {
        {"report rate 500 Hz", [this] { ClickAt(RatePoint(2)); }, "report_rate", "2", "06 13 02 00 00 02 02"},
        {"lift-off 1.0mm", [this] { Click(Control<ui::MControl>(kIdLiftoffLow)); }, "liftoff_height", "0",
         "06 13 02 00 00 06 00"},
        {"scroll first choice", [this] { Click(Control<ui::MControl>(kIdScrollFirst)); }, "scroll_flag", "0",
         "06 13 04 00 00 05 00 00 00"},
        {"second sensor option", [this] { Click(Nth(kIdSensorOption, 1)); }, "sensor_flag", "55",
         "06 13 02 00 00 07 37"},
        {"first sensor option by Space",
         [this] {
             // Focus plus Space works like a click: the first option clears bit 1, so 55 becomes
             // 54.
             window->SetFocusControl(Nth(kIdSensorOption, 0));
             display.InjectKey(VK_SPACE);
             Pump();
         },
         "sensor_flag", "54", "06 13 02 00 00 07 36"},
        {"high-speed on", [this] { Click(Control<ui::MControl>(kIdHighspeed)); }, "highspeed_mode", "1",
         "06 13 02 00 00 08 01"},
        {"response time stepped up",
         [this] { Click(Control<ui::MControl>(kIdResponseTime)->GetControl(ui::NumberEdit::kPlusId)); },
         "button_respondtime", "2", "06 13 02 00 00 0A 02"},
        {"sleep 30 min",
         [this] {
             // Setting the selection and then sending the combo's click notification imitates a
             // pick from the list. Item 9 is 1800 s, sent low byte first as 08 07 (0x0708).
             Control<ui::MComboBox>(kIdSleepTime)->SetCurSel(9);
             window->OnMessage(kIdSleepTime, ui::kNotifyClick, 9, 0);
         },
         "deep_sleep", "1800", "06 13 05 00 00 0B 3C 00 08 07"},
        {"third DPI level", [this] { ClickAt(LevelFace(2)); }, "dpi_index", "2", "06 13 05 00 00 01 06 02 60 09"},
        {"DPI bar released at 3200",
         [this] {
             // The bar's position 64 times 50 gives 3200, which the report carries low byte first
             // as 80 0C.
             const Rect bar = Bar()->GetRect();
             ClickAt({bar.left + 80 + 200, bar.top + 40});  // (239 × 200) / 756 → position 63, value 64
         },
         "dpi_group2_value", "3200", "06 13 05 00 00 01 06 02 80 0C"},
        {"send again", [this] { Click(Control<ui::MControl>(kIdDpiSend)); }, "dpi_group2_value", "3200",
         "06 13 05 00 00 01 06 02 80 0C"},
        {"three levels",
         [this] {
             // The level-count byte changes from 06 to 03, while the selected level 2 still
             // carries 3200.
             Control<ui::MComboBox>(kIdDpiCount)->SetCurSel(2);
             window->OnMessage(kIdDpiCount, ui::kNotifyClick, 2, 0);
         },
         "dpi_count", "3", "06 13 05 00 00 01 03 02 80 0C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        // The store is checked before Settle, so the value must already be written when the action
        // runs, not when the worker sends it.
        EXPECT_EQ(Stored(c.key), c.stored);
        Settle();
        // Each action must produce exactly one report.
        ExpectSent(c.sent, c.what);
    }
    // After every case, the bar and level 2 still show the 3200 set by the bar release.
    EXPECT_EQ(Bar()->GetProgress(), 64);
    EXPECT_EQ(Levels()->GetDPIValue(2), 3200);
}

TEST_F(DpiPageTest, TypedLevelValuesAreRoundedClampedShownAndSent)
{
    OpenOnDpiTab("cable");
    const struct {
        const char* typed;
        int kept;
    } cases[] = {{"12345", 12000}, {"1649", 1600}, {"0", 50}, {"abc", 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ClickAt(LevelEdit(0));
        ASSERT_TRUE(Levels()->IsEditVisible());
        // Up to eight characters are erased, which is more than any value in the field holds, so
        // only the typed case remains.
        Type(c.typed, 8);
        ClickBackground();  // the edit closes and takes the value
        EXPECT_FALSE(Levels()->IsEditVisible());
        EXPECT_EQ(Stored("dpi_group0_value"), std::to_string(c.kept));
        EXPECT_EQ(Levels()->GetDPIValue(0), c.kept);
        EXPECT_EQ(Levels()->GetEditText(), std::to_string(c.kept));
        // Bar progress is the value divided by 50; for example, 1600 shows 32.
        EXPECT_EQ(Bar()->GetProgress(), c.kept / 50);
        EXPECT_EQ(Stored("dpi_index"), "0");
        Settle();
        const std::vector<std::string> wire = TakeWire();
        ASSERT_FALSE(wire.empty());
        char sent[40];
        // The value goes low byte first: 12000 is 0x2EE0, so the report ends with E0 2E.
        std::snprintf(sent, sizeof sent, "06 13 05 00 00 01 06 00 %02X %02X", c.kept & 0xFF, c.kept >> 8);
        // Only the last report is checked, because the wire may hold more than one.
        EXPECT_EQ(wire.back().rfind(sent, 0), 0u) << wire.back();
    }
}

TEST_F(DpiPageTest, FewerLevelsThanTheSelectedOneSelectsTheLast)
{
    OpenOnDpiTab("cable");
    // With level 4 selected, dropping the count to 3 moves the selection to the last remaining
    // level, 2, and the bar follows its 2400.
    ClickAt(LevelFace(4));
    ASSERT_EQ(Stored("dpi_index"), "4");
    Control<ui::MComboBox>(kIdDpiCount)->SetCurSel(2);
    window->OnMessage(kIdDpiCount, ui::kNotifyClick, 2, 0);
    EXPECT_EQ(Stored("dpi_count"), "3");
    EXPECT_EQ(Stored("dpi_index"), "2");
    EXPECT_EQ(Levels()->GetItemCount(), 3);
    EXPECT_EQ(Levels()->GetSelectItem(), 2);
    EXPECT_EQ(Bar()->GetProgress(), 2400 / 50);
}

TEST_F(DpiPageTest, RefreshShowsTheStoreAndLevelZeroForAnIndexOutsideTheLevels)
{
    OpenOnDpiTab("cable");
    Store("dpi_group0_value", 400);
    Store("dpi_group0_rgb", 0x00FF00);
    Store("report_rate", 0);
    const struct {
        int index, count, shown;
    } cases[] = {{9, 6, 0}, {7, 6, 0}, {-1, 6, 0}, {4, 3, 0}, {3, 6, 3}, {5, 9, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Store("dpi_index", c.index);
        Store("dpi_count", c.count);
        RefreshPages();
        EXPECT_EQ(Levels()->GetItemCount(), LevelCount(c.count));
        EXPECT_EQ(Levels()->GetSelectItem(), c.shown);
        EXPECT_EQ(Bar()->GetProgress(), Levels()->GetDPIValue(c.shown) / 50);
    }
    EXPECT_EQ(Levels()->GetDPIValue(0), 400);
    EXPECT_EQ(Levels()->GetDPIColorValue(0), ColorRef{0x00FF00});
    EXPECT_EQ(Control<ui::ReporteCtrl>(kIdReportRate)->GetSelectItem(), 0);
    // The last case stores a count of 9, yet the count list shows 6.
    EXPECT_EQ(Control<ui::MComboBox>(kIdDpiCount)->GetCurData(), 6);
}

TEST_F(DpiPageTest, RefreshLeavesAnOpenValueEditToTheUser)
{
    OpenOnDpiTab("cable");
    ClickAt(LevelEdit(1));
    Type("7", 0);  // 16007
    // These changes are stored while the edit is open; the refresh shows level 3's new value but
    // must leave the typed text alone.
    Store("dpi_group3_value", 4000);
    Store("dpi_group1_value", 900);
    RefreshPages();
    ASSERT_TRUE(Levels()->IsEditVisible());
    EXPECT_EQ(Levels()->GetEditText(), "16007");
    EXPECT_EQ(Levels()->GetDPIValue(3), 4000);
    Screenshot("dpi-tab-edit-open");
    // The device's refresh closes what is open: the edit takes the typed value.
    window->CloseTransientWindowsNow();
    EXPECT_FALSE(Levels()->IsEditVisible());
    // The typed 16007 is over device 102's cap, so the value stored when the edit closes is 12000.
    EXPECT_EQ(Stored("dpi_group1_value"), "12000");
}

TEST_F(DpiPageTest, RestoringEverythingRefreshesThePageFromTheMouse)
{
    OpenOnDpiTab("cable");
    ClickAt(RatePoint(0));
    Click(Control<ui::MControl>(kIdLiftoffLow));
    Settle();
    ASSERT_EQ(Stored("report_rate"), "0");
    ASSERT_EQ(Stored("liftoff_height"), "0");
    // The store is reset first, and then the restore task runs through the worker; Settle lets the
    // task finish and read the mouse back.
    window->Store().RestoreDefaults(Profile());
    window->QueueTask(device::kTaskRestoreEverything);
    Settle();
    // The mouse's own defaults, read back after the reset, are what the page shows.
    EXPECT_EQ(Stored("report_rate"), "3");
    EXPECT_EQ(Control<ui::ReporteCtrl>(kIdReportRate)->GetSelectItem(), 3);
    EXPECT_TRUE(Control<ui::CCheckButton>(kIdLiftoffHigh)->GetCheck());
    EXPECT_FALSE(Control<ui::CCheckButton>(kIdLiftoffLow)->GetCheck());
    EXPECT_EQ(Levels()->GetSelectItem(), 1);
}

TEST_F(DpiPageTest, TheMouseDpiButtonMovesTheSelectionAndTheBar)
{
    OpenOnDpiTab("cable");
    ASSERT_EQ(Levels()->GetSelectItem(), 1);
    // The mouse reports that its DPI button chose level 3.
    bus->QueueNotification(0, device::kNotifyDpiChanged, 3);
    window->Worker()->RunTurn();  // an idle turn reads the notification
    Settle();
    EXPECT_EQ(Levels()->GetSelectItem(), 3);
    // Level 3 holds 3200, so the bar sits at 64.
    EXPECT_EQ(Bar()->GetProgress(), 3200 / 50);
    EXPECT_EQ(Stored("dpi_index"), "3");
    EXPECT_TRUE(TakeWire().empty());  // the mouse chose it: nothing to send back
}

TEST_F(DpiPageTest, ByCableTheHighSpeedSwitchIsOnAndLocked)
{
    OpenOnDpiTab("cable");
    auto* speed = Control<ui::CSwitchButton>(kIdHighspeed);
    ASSERT_EQ(Stored("highspeed_mode"), "0");
    EXPECT_TRUE(speed->GetCheck());
    EXPECT_FALSE(speed->IsEnabled());
    // Clicking the disabled switch changes neither its look nor the stored 0, and sends nothing.
    Click(speed);
    EXPECT_TRUE(speed->GetCheck());
    EXPECT_EQ(Stored("highspeed_mode"), "0");
    Settle();
    EXPECT_TRUE(TakeWire().empty());
    Screenshot("dpi-tab-cable");

    // The sensor options' help opens over the page while the mouse is on its mark.
    auto* help = Control<ui::CHelpButton>(kIdSensorHelp);
    const Rect mark = help->GetRect();
    // The mouse only moves onto the mark, with no click, and that is enough to show the bubble.
    display.InjectMouseMove(ToScreen({mark.left + 10, mark.top + 10}));
    Pump();
    EXPECT_TRUE(help->IsBubbleShown());
    Screenshot("dpi-tab-sensor-help");
}

TEST_F(DpiPageTest, ThroughTheReceiverTheSwitchFollowsTheStore)
{
    OpenOnDpiTab("receiver");
    auto* speed = Control<ui::CSwitchButton>(kIdHighspeed);
    // Through the receiver the switch is enabled and shows the stored 0 as off.
    EXPECT_FALSE(speed->GetCheck());
    EXPECT_TRUE(speed->IsEnabled());
    Store("highspeed_mode", 1);
    RefreshPages();
    EXPECT_TRUE(speed->GetCheck());
    Screenshot("dpi-tab-receiver");
}

TEST_F(DpiPageTest, RestoreButtonsAskFirst)
{
    OpenOnDpiTab("cable");
    Store("dpi_group1_value", 2000);
    Store("dpi_count", 4);
    Store("dpi_index", 3);
    Store("report_rate", 0);
    RefreshPages();

    // One answer is queued for each box, and asked records what each box showed.
    answers = {2, 2};  // both declined
    Click(Control<ui::MControl>(kIdDpiRestore));
    Click(Control<ui::MControl>(kIdRateRestore));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].message, Text(258));
    EXPECT_EQ(asked[0].title, Text(253));
    EXPECT_EQ(asked[1].message, Text(259));
    EXPECT_EQ(asked[1].title, Text(257));
    EXPECT_EQ(asked[1].kind, 4);
    // Once both boxes are declined, neither restore touches the store or the wire.
    EXPECT_EQ(Stored("dpi_count"), "4");
    EXPECT_EQ(Stored("report_rate"), "0");
    Settle();
    EXPECT_TRUE(TakeWire().empty());

    answers = {1, 1};
    Click(Control<ui::MControl>(kIdDpiRestore));
    // Once the box is accepted, the DPI restore goes back to six levels with level 1 selected; the
    // stored colours are not reset.
    EXPECT_EQ(Stored("dpi_count"), "6");
    EXPECT_EQ(Stored("dpi_index"), "1");
    EXPECT_EQ(Stored("dpi_group1_value"), "1600");
    EXPECT_EQ(Stored("dpi_group5_value"), "12000");
    EXPECT_EQ(Levels()->GetItemCount(), 6);
    EXPECT_EQ(Levels()->GetSelectItem(), 1);
    EXPECT_EQ(Levels()->GetDPIColorValue(5), ColorRef{0x800080});
    EXPECT_EQ(Stored("dpi_group5_rgb"), "8388992");  // the stored colours stay
    // 32 is level 1's 1600 divided by 50.
    EXPECT_EQ(Bar()->GetProgress(), 32);
    EXPECT_EQ(Control<ui::MComboBox>(kIdDpiCount)->GetCurData(), 6);
    Settle();
    ExpectSent("06 0F 01 00 00 08", "performance restore");

    Click(Control<ui::MControl>(kIdRateRestore));
    EXPECT_EQ(Stored("report_rate"), "2");  // device type 102
    EXPECT_EQ(Control<ui::ReporteCtrl>(kIdReportRate)->GetSelectItem(), 2);
    Settle();
    ExpectSent("06 13 02 00 00 02 02", "report rate restore");
}

TEST_F(DpiPageTest, TypedResponseTimesAreClampedStoredAndSent)
{
    OpenOnDpiTab("cable");
    auto* field = Control<ui::NumberEdit>(kIdResponseTime);
    // The field starts at 1, so at most two characters ever need erasing.
    ASSERT_EQ(field->GetEditText(), "1");
    const struct {
        const char* typed;
        const char* kept;
        const char* sent;  // null: unchanged, nothing sent
    } cases[] = {{"99", "50", "06 13 02 00 00 0A 32"},
                 {"0", "1", "06 13 02 00 00 0A 01"},
                 {"12", "12", "06 13 02 00 00 0A 0C"},
                 {"12", "12", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Click(field);
        ASSERT_TRUE(field->IsEditFocused());
        // Two Backspaces clear the old value, which is never more than the two digits of 50.
        Type(c.typed, 2);
        ClickBackground();
        EXPECT_EQ(field->GetEditText(), c.kept);
        EXPECT_EQ(Stored("button_respondtime"), c.kept);
        Settle();
        // The last case types the same 12 again, so the value does not change and nothing is sent.
        if (c.sent)
            ExpectSent(c.sent, c.typed);
        else
            EXPECT_TRUE(TakeWire().empty());
    }
}

TEST_F(DpiPageTest, SleepTimeListOffersSixteenTimesAndStartsAtFourMinutes)
{
    Open();  // no device: nothing refreshed the page yet
    auto* sleep = Control<ui::MComboBox>(kIdSleepTime);
    ASSERT_NE(sleep, nullptr);
    ASSERT_EQ(sleep->GetItemCount(), 16);
    // Item 5 is 240 seconds, which is selected before any stored value is shown.
    EXPECT_EQ(sleep->GetCurSel(), 5);
    EXPECT_EQ(sleep->GetCurData(), 240);
    EXPECT_EQ(sleep->GetItemText(0), "40" + Text(536));
    // Item 6 is 300 s, shown as 5 with the minutes text.
    EXPECT_EQ(sleep->GetItemText(6), "5" + Text(537));
    EXPECT_EQ(sleep->GetItemText(15), "4" + Text(538));
    EXPECT_EQ(sleep->GetItemData(12), 3600);
}

TEST_F(DpiPageTest, SleepTimeFollowsTheStore)
{
    OpenOnDpiTab("cable");
    auto* sleep = Control<ui::MComboBox>(kIdSleepTime);
    EXPECT_EQ(sleep->GetCurData(), 600);  // read from the mouse
    Store("deep_sleep", 1200);
    RefreshPages();
    EXPECT_EQ(sleep->GetCurData(), 1200);
    Store("deep_sleep", 1000);  // no such item: none is shown rather than a wrong one
    RefreshPages();
    EXPECT_EQ(sleep->GetCurSel(), -1);
    Store("deep_sleep", 600);
    RefreshPages();
    // 600 seconds is item 7.
    EXPECT_EQ(sleep->GetCurSel(), 7);

    // The sleep list belongs to the settings tab, so that tab is selected before the click opens
    // the popup.
    window->TabBar()->SetSelectItem(kTabSettings);
    Pump();
    Click(sleep);
    EXPECT_TRUE(sleep->IsPopupOpen());
    Screenshot("settings-sleep-open");
}

TEST_F(DpiPageTest, LanguageChangeSetsThePageTextsAgain)
{
    OpenOnDpiTab("cable");
    // Expected texts come from the Chinese language file beside the binary, so they follow the
    // file rather than fixed strings.
    const std::string chinese = BinFolder() + "language/2052.lan";
    auto zh = [&](int id) { return resources::LookupLanguageText(chinese, id); };
    resources::SetCurrentLanguage(resources::kLanguageChinese);
    // The language-changed message makes the window set its texts again.
    window->PostMessageW(MSG_LANGUAGE_CHANGED, 0, 0);
    Pump();
    EXPECT_EQ(Control<ui::MText>(kIdDpiAreaTitle)->GetTitle(), zh(250));
    EXPECT_EQ(Control<ui::MText>(kIdRateAreaTitle)->GetTitle(), zh(251));
    EXPECT_EQ(Control<ui::CHelpButton>(kIdDpiHelp)->GetTitle(), zh(252));
    EXPECT_EQ(Control<ui::CHelpButton>(kIdLiftoffHelp)->GetTitle(), zh(502));
    EXPECT_EQ(Control<ui::CHelpButton>(kIdSensorHelp)->GetTitle(), zh(503) + "\n" + zh(505) + "\n" + zh(506) + "\n" +
                                                                       zh(509) + "\n\n" + zh(507) + "\n" + zh(508) +
                                                                       "\n\n" + zh(511) + "\n" + zh(512));
    EXPECT_EQ(Control<ui::MControlFont>(kIdDpiSend)->GetTitle(), zh(41));
    EXPECT_EQ(Control<ui::MControl>(kIdDpiRestore)->GetTooltip(), zh(253));
    EXPECT_EQ(dynamic_cast<ui::MControlFont*>(Nth(kIdSensorOption, 2))->GetTitle(), zh(938));
    EXPECT_EQ(Control<ui::MControlFont>(kIdScrollFirst)->GetTitle(), zh(932));
    // The lift-off labels are not translated and stay "1.0mm".
    EXPECT_EQ(Control<ui::MControlFont>(kIdLiftoffLow)->GetTitle(), "1.0mm");
    auto* sleep = Control<ui::MComboBox>(kIdSleepTime);
    EXPECT_EQ(sleep->GetItemText(0), "40" + zh(536));
    EXPECT_EQ(sleep->GetItemText(2), "1" + zh(537));
    // Item 12 is 3600 s, shown as 1 with the hours text.
    EXPECT_EQ(sleep->GetItemText(12), "1" + zh(538));
    Screenshot("dpi-tab-chinese");
}

TEST_F(DpiPageTest, OneLevelAndSixLevelsLookRight)
{
    OpenOnDpiTab("cable");
    Screenshot("dpi-tab-six-levels");
    Control<ui::MComboBox>(kIdDpiCount)->SetCurSel(0);
    // With only one level, the selection falls back to level 0.
    window->OnMessage(kIdDpiCount, ui::kNotifyClick, 0, 0);
    EXPECT_EQ(Levels()->GetItemCount(), 1);
    EXPECT_EQ(Stored("dpi_index"), "0");
    Screenshot("dpi-tab-one-level");
}

}  // namespace
}  // namespace kestry::apptest
