// The keys tab driven like a user on the headless display, over the
// simulated mouse with the real worker: the store's rows, the worker's
// button sends, the global key capture through a fake, and how it looks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/main_window/device_main_dlg.h"
#include "app/pages/key_page_tables.h"
#include "app/pages/key_usages.h"
#include "app/pages/keys_page_layout.h"
#include "device/device_window.h"
#include "platform/window/messages.h"
#include "resources/language.h"
#include "store/config_store.h"
#include "tests/app/key_page_fixture.h"
#include "ui/controls/check_button.h"
#include "ui/controls/key_func_list.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/mouse_ctrl.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/mtext.h"

namespace kestry::apptest {
namespace {

using namespace platform;
using namespace app;

// ---------------------------------------------------------------- tables and geometry

TEST(KeyUsagesTest, VirtualKeysGiveTheirUsagesAndUsagesTheirNames)
{
    // Each case pairs a virtual key with the usage the page stores for it and the name shown for
    // that usage.
    const struct {
        int vk, usage;
        const char* name;
    } cases[] = {
        {'A', 0x04, "A"},        {'Z', 0x1D, "Z"},        {'1', 0x1E, "1"},
        {'0', 0x27, "0"},        {0x0D, 0x28, "Enter"},   {0x70, 0x3A, "F1"},
        {0x7B, 0x45, "F12"},     {0x7C, 0x68, "F13"},     {0x61, 0x59, "Num 1"},
        {0x60, 0x62, "Num 0"},   {0x21, 0x4B, "Page Up"}, {0x2E, 0x4C, "Delete"},
        {0xBA, 0x33, ";"},       {0xA2, 0xE0, "Ctrl"},    {0xA1, 0xE5, "Shift"},
        {0x5B, 0xE3, "Windows"}, {0x5D, 0x65, "Menu"},    {0x2C, 0x46, "Print Screen"},
    };
    for (const auto& c : cases) {
        // The streamed value names the failing case.
        EXPECT_EQ(KeyUsageOfVirtualKey(c.vk), c.usage) << c.vk;
        EXPECT_EQ(KeyUsageName(c.usage), c.name) << c.usage;
    }
    // Keys the mouse cannot press.
    for (int vk : {173, 175, 179, 166, 0}) EXPECT_EQ(KeyUsageOfVirtualKey(vk), 0) << vk;
    // Usage 0, which the keys above map to, has an empty name.
    EXPECT_EQ(KeyUsageName(0), "");
}

TEST(KeyPageTablesTest, ShortcutsAndKeyboardModesAreComplete)
{
    // Every shortcut value but 14 is offered, in exactly one group.
    for (int v = 1; v <= 37; ++v) EXPECT_EQ(GroupOfShortcut(v) != 0, v != 14) << v;
    EXPECT_EQ(GroupOfShortcut(7), 1);
    EXPECT_EQ(GroupOfShortcut(8), 1);
    EXPECT_EQ(GroupOfShortcut(20), 3);
    // 789 is the text that the "switch window" case later expects as its description.
    EXPECT_EQ(ShortcutText(20), 789);
    // Every key of modes 2 to 7 has a name.
    for (int m = 2; m <= kKeyboardModes; ++m)
        for (int usage : KeyboardModeKeys(m)) EXPECT_NE(KeyUsageName(usage), "") << "mode " << m << " " << usage;
    // Mode 2 is the letter list used later for "A"; mode 1 has no list, and its key comes from the
    // key field.
    EXPECT_EQ(KeyboardModeKeys(2).size(), 26u);
    EXPECT_TRUE(KeyboardModeKeys(1).empty());
}

TEST(KeysPageLayoutTest, AreasFitThePageAndThePictureLeavesRoomForLabels)
{
    // The same checks run for two client heights, so the layout must fit both.
    for (const Rect client : {Rect{0, 0, 1280, 780}, Rect{0, 0, 1280, 700}}) {
        const KeysPageLayout l = LayoutKeysPage(client);
        // The page area starts at x 200 and y 75 and leaves 50 px at the bottom; both frames must
        // lie wholly inside it.
        const Rect page{200, 75, client.right - 1, client.bottom - 50};
        for (const Rect& a : {l.mouse.frame, l.editor.frame}) EXPECT_EQ(page.Intersect(a), a);
        EXPECT_LT(l.mouse.frame.right, l.editor.frame.left);
        EXPECT_EQ(l.mouse.frame.Intersect(l.callouts), l.callouts);
        // The kinds list must be tall enough for 10 rows of 40 px.
        EXPECT_GE(l.kinds.Height(), 10 * 40);  // every kind shows
        EXPECT_LE(l.kindsFrame.right, l.columnLeft);
        EXPECT_LE(l.columnBottom, l.apply.top);
        EXPECT_LE(l.revert.right, l.apply.left);
        EXPECT_EQ(l.editor.frame.Intersect(l.apply), l.apply);
    }
    // A 400 x 500 picture whose callouts run from 80 to 450: scaled so that 120 px remain each side.
    const Rect callouts{0, 0, 536, 588};
    const MousePicturePlace p = PlaceMousePicture(callouts, Size{400, 500}, 80, 450, 120);
    EXPECT_NEAR(p.scale, 296.0 / 370.0, 1e-9);
    // At scale 0.8 the picture's left edge is at 56: 56 + 80 × 0.8 = 120 from the left, and 536 -
    // (56 + 450 × 0.8) = 120 from the right.
    EXPECT_NEAR(p.picture.left + 80 * p.scale - callouts.left, 120, 1);
    EXPECT_NEAR(callouts.right - (p.picture.left + 450 * p.scale), 120, 1);
    // Never enlarged; nothing without a picture.
    EXPECT_EQ(PlaceMousePicture(Rect{0, 0, 2000, 2000}, Size{400, 500}, 80, 450, 120).scale, 1.0);
    // A 1 × 1 picture cannot hold callouts from 80 to 450, and gives an empty picture rect.
    EXPECT_TRUE(PlaceMousePicture(callouts, Size{1, 1}, 80, 450, 120).picture.IsEmpty());
}

// ---------------------------------------------------------------- the page

class KeysPageTest : public KeyPageTest {
protected:
    void OpenKeys() { OpenOnTab("cable", kTabKeys); }
    // The key code of the picture's selected button.
    int Selected() { return Mouse().GetItemKeyValue(Mouse().GetSelectItem()); }
    std::string Caption(int key)
    {
        for (int i = 0; i < Mouse().GetItemCount(); ++i)
            if (Mouse().GetItemKeyValue(i) == key) return Mouse().GetItemText(i);
        // Missing buttons give "(none)", so a test fails on the comparison instead of on a bad
        // index.
        return "(none)";
    }
    // The picture shows the description, cut with "…" where it is too long for its label.
    void ExpectCaption(int key, const std::string& desc)
    {
        const std::string shown = Caption(key);
        const std::string ellipsis = "\xE2\x80\xA6";
        if (shown == desc) return;
        ASSERT_GT(shown.size(), ellipsis.size()) << shown;
        EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << shown;
        // rfind at 0 checks that the cut text is a prefix: "Shift + Ct…" passes for "Shift + Ctrl
        // + C".
        EXPECT_EQ(desc.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0), 0u) << shown << " for " << desc;
    }
    // Null when the control with that id is not of that type.
    ui::MButton3* Toggle(uint32_t id) { return Control<ui::MButton3>(id); }
    ui::MEdit* Field(uint32_t id) { return Control<ui::MEdit>(id); }
    // Opens the key field: the capture starts.
    void OpenKeyField()
    {
        Click(kIdKeyField);
        // Clicking the field must start the global capture; the ASSERT only leaves this helper.
        ASSERT_TRUE(capture.IsRunning());
    }
    void Press(uint16_t vk)
    {
        // Both halves of the press go through the fake capture before the pump, so the page sees a
        // whole key press.
        capture.KeyDown(vk);
        capture.KeyUp(vk);
        Pump();
    }
    // Somewhere on the page's background, which takes the focus from a field.
    void ClickBackground() { ClickAt({1000, 722}); }
    void ExpectRow(int key, int type, int value, int value2, int value3, const std::string& desc)
    {
        const store::KeyAssignmentRecord r = Stored(key);
        EXPECT_EQ(r.macroType, type);
        EXPECT_EQ(r.macroValue, value);
        EXPECT_EQ(r.macroValue2, value2);
        EXPECT_EQ(r.macroValue3, value3);
        EXPECT_EQ(r.macroDesc, desc);
        // The layout value must always equal the button's key code.
        EXPECT_EQ(r.layoutValue, key);
    }
};

TEST_F(KeysPageTest, TheFirstButtonIsRefusedAndTheChosenOneStays)
{
    OpenKeys();
    // The keys page opens with button 1 chosen in both the page and the picture.
    ASSERT_EQ(Keys().CurrentKey(), 1);
    ASSERT_EQ(Selected(), 1);
    // Button 0 is refused with a message (750 as title, 751 as text), and the choice and the store
    // stay as they were.
    ClickButton(0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(751));
    EXPECT_EQ(asked[0].title, Text(750));
    EXPECT_EQ(Keys().CurrentKey(), 1);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Stored(0).macroType, -1);

    ClickButton(3);
    EXPECT_EQ(Keys().CurrentKey(), 3);
    // Choosing a button loads its stored row, or its default when there is none, into the kind and
    // value lists.
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(Kinds().GetCurData(), kKindMouse);  // the default of the forward button
    EXPECT_EQ(Values().GetCurData(), 5);
}

TEST_F(KeysPageTest, EveryKindIsStoredAndSent)
{
    const std::string desktop = ::testing::TempDir() + "calculator.desktop";
    // A desktop entry in the temp folder is picked as a program near the end of the test.
    std::ofstream(desktop) << "[Desktop Entry]\nType=Application\nName=Calculator\nExec=calc\n";
    OpenKeys();
    const int macro = window->Store().AddMacro("Macro 7");
    ASSERT_GT(macro, 0);
    std::vector<store::TextRecord> texts;
    window->Store().ListTexts(texts);
    // The setup provides two texts; the "text" case stores the second one's id.
    ASSERT_EQ(texts.size(), 2u);

    // Each case picks a button, edits it, then applies. It expects the stored row, the caption,
    // exactly one send and a stopped capture.
    const struct Case {
        const char* what;
        int key;
        std::function<void()> edit;
        int type, value, value2, value3;
        std::string desc;
    } cases[] = {
        {"double click", 2,
         [&] {
             ChooseKind(kKindMouse);
             ChooseValue(4);
         },
         1, 4, 0, 0, Text(155)},
        {"captured Shift + Ctrl + C", 3,
         [&] {
             ChooseKind(kKindKeyboard);
             OpenKeyField();
             // The modifiers only set their toggles and never enter the field. The row stores the
             // usage of C (0x06) and modifier value 3 for Shift and Ctrl.
             Press(16);
             Press(17);
             Press('C');
             EXPECT_EQ(Field(kIdKeyField)->GetEditText(), "C");
             EXPECT_TRUE(Toggle(kIdShiftToggle)->GetCheck());
             EXPECT_TRUE(Toggle(kIdCtrlToggle)->GetCheck());
         },
         2, 0x06, 3, 0, "Shift + Ctrl + C"},
        {"Alt + F5 from the function keys", 4,
         [&] {
             ChooseKind(kKindKeyboard);
             // Mode 4 offers the function keys; 0x3E is F5's usage, four after F1's 0x3A. Alt
             // alone stores modifier value 4.
             ChooseMode(4);
             ChooseValue(0x3E);
             Click(kIdAltToggle);
         },
         2, 0x3E, 4, 0, "Alt + F5"},
        {"macro in mode 2", 7,
         [&] {
             ChooseKind(kKindMacro);
             // The second repeat-mode radio stores value3 2 with value2 1.
             Click(kIdRepeatMode1 + 1);
         },
         5, macro, 1, 2, Text(351) + " 7"},
        {"macro counted, count left empty", 2,
         [&] {
             ChooseKind(kKindMacro);
             Click(kIdRepeatCountEdit);
             // The count is emptied and committed by leaving the field; the row then holds 10 in
             // value2 and 0 in value3.
             Type("", 3);
             ClickBackground();
         },
         5, macro, 10, 0, Text(351) + " 7"},
        {"play/pause", 3,
         [&] {
             ChooseKind(kKindMultimedia);
             ChooseValue(2);
         },
         4, 2, 0, 0, Text(169)},
        {"switch window", 4,
         [&] {
             ChooseKind(kKindShortcut);
             ChooseMode(3);
             ChooseValue(20);
         },
         7, 20, 0, 0, Text(789)},
        {"disabled", 7, [&] { ChooseKind(kKindDisabled); }, 8, 1, 0, 0, Text(139)},
        {"text", 2,
         [&] {
             ChooseKind(kKindText);
             // For texts, the mode list carries text ids, and the chosen id is stored as the
             // value.
             ChooseMode(texts[1].textId);
         },
         11, texts[1].textId, 0, 0, Text(461)},
        {"default again", 2,
         [&] {
             // Choosing the default kind asks a question; answer 1 accepts it, while the decline
             // case answers 2.
             answers = {1};
             ChooseKind(kKindDefault);
         },
         1, 2, 0, 0, Text(152)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run on one page without reopening it, so one case's editor state is where the
        // next begins.
        ClickButton(c.key);
        c.edit();
        Click(kIdKeyApply);
        ExpectRow(c.key, c.type, c.value, c.value2, c.value3, c.desc);
        ExpectCaption(c.key, c.desc);
        // Each Apply must cause exactly one button send once the worker has settled.
        EXPECT_EQ(SettleSends(), 1);
        EXPECT_FALSE(capture.IsRunning());
    }

    // A program and a web page are stored with a row of their own.
    ClickButton(3);
    ChooseKind(kKindProgram);
    files.Choose(desktop);
    Click(kIdPickProgram);
    // The entry's Name becomes the caption, and the full path shows as the tooltip.
    EXPECT_EQ(Field(kIdKeyEntry)->GetEditText(), "Calculator");
    EXPECT_EQ(Control<ui::MText>(kIdProgramPath)->GetTooltip(), desktop);
    Click(kIdKeyApply);
    store::KeyAssignmentRecord program = Stored(3);
    std::string caption, param;
    int type = 0;
    // A program row stores the id of its extra row in macroValue; that row carries the caption,
    // the path and type 9 again.
    ASSERT_TRUE(window->Store().GetKeyExtra(program.macroValue, caption, param, type));
    EXPECT_EQ(program.macroType, 9);
    EXPECT_EQ(caption, "Calculator");
    EXPECT_EQ(param, desktop);
    EXPECT_EQ(type, 9);
    EXPECT_EQ(Caption(3), "Calculator");
    EXPECT_EQ(SettleSends(), 1);

    ClickButton(4);
    ChooseKind(kKindWeb);
    Click(kIdKeyEntry);
    // The address is typed with spaces around it and is stored trimmed.
    Type("  example.org ");
    Click(kIdKeyApply);
    const store::KeyAssignmentRecord web = Stored(4);
    ASSERT_TRUE(window->Store().GetKeyExtra(web.macroValue, caption, param, type));
    EXPECT_EQ(web.macroType, 10);
    EXPECT_EQ(caption, "example.org");
    EXPECT_EQ(type, 10);
    EXPECT_EQ(SettleSends(), 1);
    Screenshot("keys-after-applies");
}

TEST_F(KeysPageTest, StoredAssignmentsShowInTheEditor)
{
    OpenKeys();
    const int macro = window->Store().AddMacro("Macro 3");
    // The rows go straight into the store, as if written elsewhere; the ASSERT only leaves the
    // lambda.
    auto put = [&](int key, int type, int value, int value2, int value3, const std::string& desc) {
        store::KeyAssignmentRecord r;
        r.profile = Profile();
        r.keyCode = r.layoutValue = key;
        r.macroType = type;
        r.macroValue = value;
        r.macroValue2 = value2;
        r.macroValue3 = value3;
        r.macroDesc = desc;
        ASSERT_GT(window->Store().SetKeyAssignment(r), 0);
    };
    put(2, 2, 0x1E, kModCtrl | kModWin, 0, "Ctrl + Win + 1");
    put(3, 5, macro, 42, 0, "Macro 3");
    put(4, 7, 8, 0, 0, "Redo");
    const int gone = window->Store().AddMacro("Macro 9");
    put(7, 5, gone, 1, 3, "Macro 9");
    // The macro is deleted after its row was stored, so the row for button 7 points at a macro
    // that is gone.
    window->Store().DeleteMacro(gone);
    window->RefreshPages(device::kPageKeys);
    // The refresh is posted, so RunPosted runs it before the captions are read.
    window->RunPosted();
    EXPECT_EQ(Caption(2), "Ctrl + Win + 1");
    EXPECT_EQ(Caption(1), Text(151));  // no row: the description's default

    ClickButton(2);
    EXPECT_EQ(Kinds().GetCurData(), kKindKeyboard);
    EXPECT_EQ(Mode().GetCurData(), 1);
    // Usage 0x1E is shown in the field as "1", and the modifier bits are shown as toggles.
    EXPECT_EQ(Field(kIdKeyField)->GetEditText(), "1");
    EXPECT_TRUE(Toggle(kIdCtrlToggle)->GetCheck());
    EXPECT_TRUE(Toggle(kIdWinToggle)->GetCheck());
    EXPECT_FALSE(Toggle(kIdShiftToggle)->GetCheck());
    Screenshot("keys-keyboard-stored");

    ClickButton(3);
    EXPECT_EQ(Kinds().GetCurData(), kKindMacro);
    EXPECT_EQ(Mode().GetCurData(), macro);
    // A stored count of 42 checks the count radio and fills its field.
    EXPECT_TRUE(Control<ui::CRadioButton>(kIdRepeatCount)->GetCheck());
    EXPECT_EQ(Field(kIdRepeatCountEdit)->GetEditText(), "42");

    ClickButton(4);
    EXPECT_EQ(Kinds().GetCurData(), kKindShortcut);
    EXPECT_EQ(Mode().GetCurData(), 1);  // Redo is an editing shortcut
    EXPECT_EQ(Values().GetCurData(), 8);

    // A macro that is gone: no other macro takes its place, and Apply asks for one.
    ClickButton(7);
    EXPECT_EQ(Kinds().GetCurData(), kKindMacro);
    EXPECT_EQ(Mode().GetCurSel(), -1);
    // value3 3 checks the third repeat-mode radio, matching the earlier case where the second
    // radio stored value3 2.
    EXPECT_TRUE(Control<ui::CRadioButton>(kIdRepeatMode1 + 2)->GetCheck());
    Click(kIdKeyApply);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, Text(1009));
    // The refused Apply leaves the stored macro id as it was.
    EXPECT_EQ(Stored(7).macroValue, gone);
}

TEST_F(KeysPageTest, NothingValidToStoreIsRefusedAndTheOldRowKept)
{
    OpenKeys();
    // A valid multimedia row is stored first; every refusal below must leave it and its caption as
    // they are.
    ClickButton(2);
    ChooseKind(kKindMultimedia);
    ChooseValue(1);
    Click(kIdKeyApply);
    ASSERT_EQ(Stored(2).macroType, 4);
    ASSERT_EQ(SettleSends(), 1);
    const std::string caption = Caption(2);

    const struct Case {
        const char* what;
        std::function<void()> edit;
        int message;  // 0: no message
    } cases[] = {
        {"no key", [&] { ChooseKind(kKindKeyboard); }, 1004},
        {"a key the mouse cannot press",
         [&] {
             ChooseKind(kKindKeyboard);
             OpenKeyField();
             Press(173);  // mute
             EXPECT_EQ(Field(kIdKeyField)->GetEditText(), "Vol Mute");
             // Key 173 is among those the mouse cannot press. Adding Ctrl still does not make the
             // key valid, so Apply gives message 1003.
             Click(kIdCtrlToggle);
         },
         1003},
        {"no program", [&] { ChooseKind(kKindProgram); }, 1005},
        {"an empty web address",
         [&] {
             ChooseKind(kKindWeb);
             Click(kIdKeyEntry);
             Type("   ");
         },
         1006},
        {"no function chosen", [&] { ChooseKind(kKindMouse); }, 1009},
        {"no macro", [&] { ChooseKind(kKindMacro); }, 1007},
        {"the default declined",
         [&] {
             // Answer 2 declines the default, and message 752 follows.
             answers = {2};
             ChooseKind(kKindDefault);
         },
         752},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each time, so each case must raise exactly one message of its own.
        asked.clear();
        c.edit();
        Click(kIdKeyApply);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].message, Text(c.message));
        EXPECT_EQ(Stored(2).macroType, 4);
        EXPECT_EQ(Stored(2).macroValue, 1);
        EXPECT_EQ(Caption(2), caption);
        // A refused Apply sends nothing.
        EXPECT_EQ(SettleSends(), 0);
    }
}

TEST_F(KeysPageTest, TheRepeatCountIsANumberFrom1To255)
{
    OpenKeys();
    const int macro = window->Store().AddMacro("Macro 1");
    ClickButton(2);
    ChooseKind(kKindMacro);
    // The only macro is chosen as soon as the macro kind is.
    ASSERT_EQ(Mode().GetCurData(), macro);
    auto* count = Field(kIdRepeatCountEdit);
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"300", "255"}, {"0", "1"}, {"12", "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Click(count);
        EXPECT_TRUE(Control<ui::CRadioButton>(kIdRepeatCount)->GetCheck());  // typing a count counts
        // Erasing 3 characters clears any earlier count, since none is longer than 3 digits.
        Type(c.typed, 3);
        ClickBackground();
        EXPECT_EQ(count->GetEditText(), c.kept);
    }
    Click(count);
    Type("999", 3);
    // Applied while the field still has focus, 999 is stored saturated to 255; value3 0 marks a
    // counted repeat.
    Click(kIdKeyApply);  // taken as it is typed, saturated
    EXPECT_EQ(Stored(2).macroValue2, 255);
    EXPECT_EQ(Stored(2).macroValue3, 0);
}

TEST_F(KeysPageTest, RevertShowsTheStoredRowAgain)
{
    OpenKeys();
    ClickButton(4);
    ChooseKind(kKindDisabled);
    Click(kIdKeyApply);
    ChooseKind(kKindMultimedia);
    ChooseValue(3);
    // The multimedia edit was never applied, so Revert goes back to the stored disabled row.
    Click(kIdKeyRevert);
    EXPECT_EQ(Kinds().GetCurData(), kKindDisabled);
    EXPECT_EQ(Caption(4), Text(139));

    // Someone else changed the row: Revert shows the store's.
    window->Store().SetKeyDescription(Profile(), 0, 4, "Off");
    Click(kIdKeyRevert);
    EXPECT_EQ(Caption(4), "Off");
    // Without a row: the description's default.
    window->Store().DeleteKeyAssignments(Profile());
    Click(kIdKeyRevert);
    // With no row, button 4 shows its default description (154) and the mouse kind.
    EXPECT_EQ(Caption(4), Text(154));
    EXPECT_EQ(Kinds().GetCurData(), kKindMouse);
    // The Reverts cause no sends.
    EXPECT_EQ(SettleSends(), 1);  // only the Apply
}

TEST_F(KeysPageTest, RefreshesKeepTheButtonAndAnEditorInUse)
{
    OpenKeys();
    // Refreshes every page, runs the posted refresh and pumps, as the window would after a change
    // elsewhere.
    auto refresh = [&] {
        window->RefreshPages(device::kPagesAll);
        window->RunPosted();
        Pump();
    };
    ClickButton(3);
    store::KeyAssignmentRecord r;
    r.profile = Profile();
    r.keyCode = r.layoutValue = 3;
    r.macroType = 8;
    r.macroValue = 1;
    r.macroDesc = "Off";
    window->Store().SetKeyAssignment(r);
    // Untouched, the editor follows the store; the button stays chosen.
    refresh();
    EXPECT_EQ(Keys().CurrentKey(), 3);
    EXPECT_EQ(Selected(), 3);
    // An untouched editor takes the stored disabled row on refresh.
    EXPECT_EQ(Kinds().GetCurData(), kKindDisabled);
    EXPECT_EQ(Caption(3), "Off");

    // Changed but not applied, the editor keeps what the user did.
    ChooseKind(kKindMultimedia);
    ChooseValue(7);
    r.macroDesc = "Still off";
    window->Store().SetKeyAssignment(r);
    refresh();
    EXPECT_EQ(Kinds().GetCurData(), kKindMultimedia);
    EXPECT_EQ(Values().GetCurData(), 7);
    // An edited editor keeps its unapplied choice, while the picture's caption still follows the
    // store.
    EXPECT_EQ(Caption(3), "Still off");
    EXPECT_EQ(Selected(), 3);

    // An open key field stays open and capturing.
    ChooseKind(kKindKeyboard);
    OpenKeyField();
    refresh();
    // The refresh must neither close the field nor stop the capture, and the next press still
    // lands in the field.
    EXPECT_TRUE(capture.IsRunning());
    Press('Q');
    EXPECT_EQ(Field(kIdKeyField)->GetEditText(), "Q");
}

TEST_F(KeysPageTest, TheKeyFieldTakesPressesOnlyAndModifiersSwitchTheirToggles)
{
    OpenKeys();
    ClickButton(2);
    ChooseKind(kKindKeyboard);
    OpenKeyField();
    // Opening the key field puts the window in key-field capture mode.
    EXPECT_EQ(window->CaptureMode(), kCaptureModeKeyField);
    capture.Mouse(kRawLeftDown);
    // A mouse event and the release of a key pressed earlier leave the field empty.
    capture.KeyUp('P');  // released, pressed before the field opened
    Pump();
    EXPECT_EQ(Field(kIdKeyField)->GetEditText(), "");
    // 164 is Alt and 92 the right Windows key; both only set toggles.
    capture.KeyDown(164);  // Alt switches its toggle and is no key
    capture.KeyDown(92);   // the right Windows key
    capture.KeyDown(0x21);
    // A second key-down without a release is auto-repeat, and the field still shows Page Up once.
    capture.KeyDown(0x21);  // auto-repeat
    Pump();
    EXPECT_TRUE(Toggle(kIdAltToggle)->GetCheck());
    EXPECT_TRUE(Toggle(kIdWinToggle)->GetCheck());
    EXPECT_EQ(Field(kIdKeyField)->GetEditText(), "Page Up");
    EXPECT_EQ(window->CapturedKey(), 0x21);
    EXPECT_EQ(window->CapturedKeyName(), "Page Up");
    Screenshot("keys-capturing");
    // Opening the field again starts from an empty field.
    ClickBackground();
    EXPECT_FALSE(capture.IsRunning());
    // Reopening the field clears it, so Apply stores usage 0 with only the Alt and Win bits,
    // described as "Win + Alt".
    OpenKeyField();
    EXPECT_EQ(Field(kIdKeyField)->GetEditText(), "");
    Click(kIdKeyApply);
    ExpectRow(2, 2, 0, kModAlt | kModWin, 0, "Win + Alt");  // the modifiers alone
}

TEST_F(KeysPageTest, TheCaptureEndsWheneverItsFieldDoes)
{
    OpenKeys();
    // The other window is created once, in the first case, and reused after that.
    Hwnd other = kNoWindow;
    ui::testing::TestWindow otherWindow;
    const struct Case {
        const char* what;
        std::function<void()> end;
    } cases[] = {
        {"a click elsewhere", [&] { ClickBackground(); }},
        {"another button", [&] { ClickButton(4); }},
        {"another kind", [&] { ChooseKind(kKindMouse); }},
        {"another tab", [&] { window->TabBar()->SetSelectItem(kTabDpi); }},
        {"the window hidden", [&] { window->ShowWindow(SW_HIDE); }},
        {"pop-ups closed", [&] { window->CloseTransientWindowsNow(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases hide the window or switch tabs, so each case first shows it again on the
        // keys tab.
        window->ShowWindow(SW_SHOWNORMAL);
        window->TabBar()->SetSelectItem(kTabKeys);
        Pump();
        ClickButton(2);
        ChooseKind(kKindKeyboard);
        OpenKeyField();
        // Another program's window taking the focus leaves the field capturing.
        if (other == kNoWindow) other = CreateWindow(otherWindow, Rect{0, 0, 50, 50});
        // Focus moving to another window does not end the capture; presses still reach the field.
        ws.SetFocus(other);
        Pump();
        EXPECT_TRUE(capture.IsRunning());
        Press('K');
        EXPECT_EQ(Field(kIdKeyField)->GetEditText(), "K");
        // Focus comes back before the case's own way of ending the field runs.
        ws.SetFocus(window->GetSafeHwnd());
        Pump();
        c.end();
        Pump();
        EXPECT_FALSE(capture.IsRunning());
        EXPECT_EQ(window->CaptureMode(), kCaptureModeNone);
        EXPECT_FALSE(Field(kIdKeyField)->GetInplaceEdit().IsOpen());
        // After the end, the fake refuses the next key press.
        EXPECT_FALSE(capture.KeyDown('L'));
    }
    window->ShowWindow(SW_SHOWNORMAL);
    window->TabBar()->SetSelectItem(kTabKeys);
    Pump();
    ChooseKind(kKindKeyboard);
    OpenKeyField();
    // Exiting the program also stops a running capture.
    window->ExitProgram();
    EXPECT_FALSE(capture.IsRunning());
}

TEST_F(KeysPageTest, OnlyOneCaptureRunsAndEachOwnerStopsOnlyItsOwn)
{
    OpenKeys();
    ClickButton(2);
    ChooseKind(kKindKeyboard);
    // The macro page's key field takes the capture: the keys page's field closes.
    OpenKeyField();
    // Another owner starting a capture takes it over: the keys field closes while the capture
    // keeps running.
    ASSERT_TRUE(window->StartInputCapture(kCaptureModeInsertKey));
    EXPECT_FALSE(Field(kIdKeyField)->GetInplaceEdit().IsOpen());
    EXPECT_EQ(window->CaptureMode(), kCaptureModeInsertKey);
    EXPECT_TRUE(capture.IsRunning());
    // A recording keeps running when the keys page ends a capture that is not its own.
    window->StartInputCapture(kCaptureModeRecording);
    // Stopping with the key-field mode does nothing while a recording owns the capture.
    window->StopInputCapture(kCaptureModeKeyField);
    EXPECT_EQ(window->CaptureMode(), kCaptureModeRecording);
    window->TabBar()->SetSelectItem(kTabDpi);  // a tab change ends key fields only
    EXPECT_EQ(window->CaptureMode(), kCaptureModeRecording);
    // Only the owner's own stop ends the capture.
    window->StopInputCapture(kCaptureModeRecording);
    EXPECT_FALSE(capture.IsRunning());
}

TEST_F(KeysPageTest, WithoutACaptureTheFieldSaysSo)
{
    // Set before the window opens, so the fake's capture starts fail; the field then shows hint
    // 1015 instead of capturing.
    capture.failStarts = 2;
    OpenKeys();
    ClickButton(2);
    ChooseKind(kKindKeyboard);
    Click(kIdKeyField);
    EXPECT_FALSE(capture.IsRunning());
    EXPECT_EQ(Control<ui::MText>(kIdKeyHint)->GetTitle(), Text(1015));
    // The lists still offer every key.
    ChooseMode(2);
    // The letter list still works: 0x04 is stored as "A" with no modifiers.
    ChooseValue(0x04);
    Click(kIdKeyApply);
    ExpectRow(2, 2, 0x04, 0, 0, "A");
}

TEST_F(KeysPageTest, TheProgramPickerOffersProgramsAndKeepsATypedName)
{
    OpenKeys();
    ClickButton(2);
    ChooseKind(kKindProgram);
    const std::string tool = ::testing::TempDir() + "km-tool.sh";
    std::ofstream(tool) << "#!/bin/sh\n";

    files.CancelNext();
    // A cancelled pick leaves the entry empty. The one call is owned by the main window and has
    // two filters, the first labelled with text 1011.
    Click(kIdPickProgram);
    ASSERT_EQ(files.calls.size(), 1u);
    EXPECT_EQ(files.calls[0].owner, window->GetSafeHwnd());
    ASSERT_EQ(files.calls[0].request.filters.size(), 2u);
    EXPECT_EQ(files.calls[0].request.filters[0].label, Text(1011));
    EXPECT_EQ(Field(kIdKeyEntry)->GetEditText(), "");

    // A path that does not exist changes nothing.
    files.Choose("/nonexistent/program");  // nothing changes
    Click(kIdPickProgram);
    EXPECT_EQ(Control<ui::MText>(kIdProgramPath)->GetTooltip(), "");

    files.Choose(tool);
    Click(kIdPickProgram);
    // The file name becomes the entry text, and the full path becomes the tooltip.
    EXPECT_EQ(Field(kIdKeyEntry)->GetEditText(), "km-tool.sh");
    EXPECT_EQ(Control<ui::MText>(kIdProgramPath)->GetTooltip(), tool);
    EXPECT_TRUE(Control<ui::MText>(kIdProgramPath)->IsVisible());
    Click(kIdKeyEntry);
    // Erasing 20 characters clears "km-tool.sh"; the typed name then survives a new pick of the
    // same file.
    Type("My tool", 20);
    ClickBackground();
    files.Choose(tool);
    Click(kIdPickProgram);
    EXPECT_EQ(Field(kIdKeyEntry)->GetEditText(), "My tool");
    Screenshot("keys-program-picked");

    files.answers.push_back(FileDialogResult::NotAvailable("no portal, no zenity"));
    asked.clear();
    Click(kIdPickProgram);
    ASSERT_EQ(asked.size(), 1u);
    // The reason the chooser gives for being unavailable appears in the message.
    EXPECT_EQ(asked[0].message, "No file chooser is available: no portal, no zenity");
}

TEST_F(KeysPageTest, LanguageChangeSetsThePageTextsAgain)
{
    OpenKeys();
    ChooseKind(kKindShortcut);
    ChooseMode(2);
    ChooseValue(13);
    // The expected texts are read straight from the Chinese language file.
    const std::string chinese = BinFolder() + "language/2052.lan";
    auto zh = [&](int id) { return resources::LookupLanguageText(chinese, id); };
    resources::SetCurrentLanguage(resources::kLanguageChinese);
    // The page gets the change as a posted message, so the pump delivers it.
    window->PostMessageW(MSG_LANGUAGE_CHANGED, 0, 0);
    Pump();
    EXPECT_EQ(Kinds().GetItemText(0), zh(221));
    EXPECT_EQ(Mode().GetItemText(1), zh(768));
    EXPECT_EQ(Values().GetItemText(Values().GetSelectItem()), zh(783));
    EXPECT_EQ(Control<ui::MControlFont>(kIdKeyApply)->GetTitle(), zh(910));
    EXPECT_EQ(Control<ui::MControlFont>(kIdShiftToggle)->GetTitle(), zh(912));
    EXPECT_EQ(Caption(2), zh(152));
    EXPECT_EQ(Values().GetCurData(), 13);  // the choice stays
    Screenshot("keys-chinese");
    // Set back to English so the language does not carry over into other tests.
    resources::SetCurrentLanguage(resources::kLanguageEnglish);
}

TEST_F(KeysPageTest, EachKindLooksRight)
{
    OpenKeys();
    // Two macros are added so the macro kind has entries in its screenshot.
    window->Store().AddMacro("Macro 1");
    window->Store().AddMacro("Macro 2");
    Screenshot("keys-default");
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{kKindDefault, "default-kind"}, {kKindKeyboard, "keyboard"}, {kKindMacro, "macro"},
                 {kKindMultimedia, "media"},     {kKindShortcut, "shortcut"}, {kKindDisabled, "disable"},
                 {kKindProgram, "program"},      {kKindWeb, "web"},           {kKindText, "text"}};
    for (const auto& k : kinds) {
        ChooseKind(k.kind);
        // Checks that each kind was really chosen before its screenshot is taken.
        EXPECT_EQ(Kinds().GetCurData(), k.kind);
        Screenshot(std::string("keys-") + k.name);
    }
    ChooseKind(kKindKeyboard);
    // The keyboard kind with mode 2 shows the letter list.
    ChooseMode(2);
    Screenshot("keys-keyboard-letters");
}

}  // namespace
}  // namespace kestry::apptest
