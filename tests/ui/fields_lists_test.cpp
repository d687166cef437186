// Text fields and lists: typing into MEdit with its limit and the change,
// open and close notifications; NumberEdit's two digits and its buttons;
// the combo box's drop-down opening, choosing and closing; DListBox
// selection, right click and in-place renaming.

#include "platform/window/keys.h"
#include "tests/ui/control_fixture.h"
#include "ui/controls/dlist_box.h"
#include "ui/controls/mcombo_box.h"
#include "ui/controls/medit.h"
#include "ui/controls/number_edit.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;
using Note = RecordingParent::Note;
using Notes = std::vector<Note>;

// Tests typing, selection and renaming in text fields and lists on a 500 by 400 popup at kOrigin
// (100, 100). Open creates and pumps it; Screen adds kOrigin to a client point; Click and
// ClickScreen move the mouse to the point, click and pump, first advancing the clock 1000 ticks so
// two clicks in a row are never taken as a double click. Every control reports to the dialog as a
// RecordingParent, and notes is the ordered log of (id, code, wParam, lParam) notifications;
// NotesOf keeps only those of one control id, so notes from other controls in the same test do not
// disturb the check. ComboHwnd finds the combo's drop-down window by class and title, and returns
// kNoWindow while no drop-down is open.
class FieldsTest : public UiTest {
protected:
    static constexpr Point kOrigin{100, 100};
    Hwnd Open(TestDialog& d)
    {
        Hwnd h =
            d.Create(kNoWindow, "dialog", WS_POPUP | WS_VISIBLE, 0, Rect::FromXywh(kOrigin.x, kOrigin.y, 500, 400));
        Pump();
        return h;
    }
    static Point Screen(Point client) { return {client.x + kOrigin.x, client.y + kOrigin.y}; }
    void ClickScreen(Point screen, MouseButton button = MouseButton::Left)
    {
        clock.Advance(1000);  // never a double click
        display.InjectMouseMove(screen);
        display.InjectClick(screen, button);
        Pump();
    }
    void Click(Point client, MouseButton button = MouseButton::Left) { ClickScreen(Screen(client), button); }
    Notes NotesOf(const TestDialog& d, uint32_t id) const
    {
        Notes out;
        for (const Note& n : d.notes)
            if (n.id == id) out.push_back(n);
        return out;
    }
    Hwnd ComboHwnd() const { return ws.FindWindow("MWindow", "ComboWnd"); }
};

TEST_F(FieldsTest, TypingIntoAnEditReportsEachChangeUpToTheLimitAndClosingReportsTwice)
{
    TestDialog d;
    MEdit* edit = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        // The fourth argument becomes the tip shown while the edit is empty, not its text, as the
        // two checks below show.
        edit = static_cast<MEdit*>(self.CreateControl("MEdit", 152, Rect{10, 10, 210, 40}, "placeholder"));
        self.AddProbe(8, Rect{10, 100, 210, 140});
    };
    Open(d);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetTipInfo(), "placeholder");
    EXPECT_EQ(edit->GetTitleEx(), "");
    edit->SetLimitText(5);

    Click({100, 25});
    const Hwnd h = edit->GetInplaceEdit().GetHwnd();
    ASSERT_NE(h, kNoWindow);
    EXPECT_EQ(ws.GetClassName(h), "EditWindow");
    EXPECT_EQ(ws.GetFocus(), h);
    // The edit window is inset 6 pixels from the control's left and right and centred on the
    // control's middle, y = 25.
    EXPECT_EQ(ws.GetWindowRect(h), (Rect{16, 25 - 10, 204, 25 + 10}));  // font 14: a 20-pixel band
    EXPECT_TRUE(edit->IsEditFocused());
    // Opening the edit on a click reports codes 30, 1 and 2, in that order.
    EXPECT_EQ(d.notes, (Notes{{152, 30, 0, 0}, {152, 1, 0, 0}, {152, 2, 0, 0}}));

    d.notes.clear();
    display.InjectText("a");
    Pump();
    EXPECT_EQ(d.notes, (Notes{{152, 26, 0, 0}}));
    display.InjectText("bcdefgh");
    Pump();
    // SetLimitText(5) keeps the first five characters; the last two typed are refused.
    EXPECT_EQ(edit->GetEditText(), "abcde");
    EXPECT_EQ(edit->GetTitleEx(), "abcde");
    EXPECT_EQ(d.notes.size(), 5u);  // b, c, d, e; the rest refused

    // Another control clicked: the edit window's focus loss and the closing.
    d.notes.clear();
    Click({100, 120});
    // Clicking the probe takes focus from the edit window and closes the edit; each step reports
    // code 29, so it appears twice.
    EXPECT_EQ(NotesOf(d, 152), (Notes{{152, 29, 0, 0}, {152, 29, 0, 0}}));
    EXPECT_FALSE(edit->GetInplaceEdit().IsOpen());
    EXPECT_FALSE(edit->IsEditFocused());
    EXPECT_EQ(edit->GetEditText(), "abcde");
    EXPECT_EQ(edit->GetState(), MEdit::kNormal);
}

TEST_F(FieldsTest, ReadOnlyAndDisabledEditsOpenNoWindowAndCharacterInputCanBeOff)
{
    TestDialog d;
    MEdit *ro = nullptr, *off = nullptr, *nochar = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        ro = static_cast<MEdit*>(self.CreateControl("MEdit", 1, Rect{10, 10, 210, 40}));
        // The last argument false creates the control disabled, so it shows kDisabled and ignores
        // the click.
        off = static_cast<MEdit*>(self.CreateControl("MEdit", 2, Rect{10, 50, 210, 80}, "", true, false));
        nochar = static_cast<MEdit*>(self.CreateControl("MEdit", 3, Rect{10, 90, 210, 120}));
    };
    Open(d);
    ro->SetReadOnly(true);
    nochar->EnableCharMessage(false);
    // The text is set in code; with character messages off, typing after the click must leave it
    // as it was.
    nochar->SetEditText("key");
    Click({100, 25});
    Click({100, 65});
    EXPECT_FALSE(ro->GetInplaceEdit().Exists());
    EXPECT_FALSE(off->GetInplaceEdit().Exists());
    EXPECT_EQ(off->GetState(), MEdit::kDisabled);
    Click({100, 105});
    display.InjectText("x");
    Pump();
    EXPECT_EQ(nochar->GetEditText(), "key");
}

TEST_F(FieldsTest, NumberEditTakesTwoDigitsAndItsButtonsStepWithinOneToFifty)
{
    TestDialog d;
    NumberEdit* num = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        num = static_cast<NumberEdit*>(
            self.AddControl(std::make_unique<NumberEdit>(&self, 231, Rect{10, 10, 110, 40}, true, true)));
    };
    Open(d);
    ASSERT_NE(num->GetControl(NumberEdit::kPlusId), nullptr);
    // The two 15 by 15 buttons sit 2 pixels inside the left and right edges, centred on y = 25 of
    // a 10..40 control.
    EXPECT_EQ(num->GetControl(NumberEdit::kMinusId)->GetRect(), (Rect{12, 18, 27, 33}));
    EXPECT_EQ(num->GetControl(NumberEdit::kPlusId)->GetRect(), (Rect{93, 18, 108, 33}));

    Click({60, 25});
    const Hwnd h = num->GetInplaceEdit().GetHwnd();
    ASSERT_NE(h, kNoWindow);
    EXPECT_EQ(ws.GetClassName(h), "CNumberEditWnd");
    EXPECT_TRUE(ws.GetStyle(h) & ES_NUMBER);
    display.InjectText("123");
    Pump();
    // Only two digits fit: the third is refused, which is why only two 26 notes follow the opening
    // 30.
    EXPECT_EQ(num->GetEditText(), "12");
    EXPECT_EQ(NotesOf(d, 231), (Notes{{231, 30, 0, 0}, {231, 26, 0, 0}, {231, 26, 0, 0}}));

    // The plus button: the edit closes (29 twice), then 13 and code 2.
    d.notes.clear();
    // (100, 25) hits the plus button, which first closes the open edit and then steps 12 to 13.
    Click({100, 25});
    EXPECT_EQ(num->GetEditText(), "13");
    EXPECT_EQ(NotesOf(d, 231), (Notes{{231, 29, 0, 0}, {231, 29, 0, 0}, {231, 2, 0, 0}}));

    struct Case {
        const char* text;
        Point button;
        const char* result;
        bool notifies;
    } cases[] = {{"50", {100, 25}, "50", false}, {"50", {20, 25}, "49", true}, {"1", {20, 25}, "1", false},
                 {"abc", {100, 25}, "1", true},  {"abc", {20, 25}, "1", true}, {"99999999999", {100, 25}, "50", true}};
    for (const Case& c : cases) {
        num->SetEditText(c.text);
        d.notes.clear();
        Click(c.button);
        EXPECT_EQ(num->GetEditText(), c.result) << c.text;
        EXPECT_EQ(NotesOf(d, 231) == (Notes{{231, 2, 0, 0}}), c.notifies) << c.text;
    }
}

TEST_F(FieldsTest, ComboDropDownOpensBelowWithEightRowsAtMostAndChoosingSelectsTheRow)
{
    TestDialog d;
    MComboBox *big = nullptr, *small = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        big = static_cast<MComboBox*>(self.CreateControl("MComboBox", 107, Rect{10, 10, 140, 46}));
        small = static_cast<MComboBox*>(self.CreateControl("MComboBox", 254, Rect{200, 10, 330, 46}));
    };
    Open(d);
    for (int i = 0; i < 12; ++i) big->AddItem("item " + std::to_string(i), 100 + i);
    for (int i = 1; i <= 3; ++i) small->AddItem(std::to_string(i), i);
    small->SetCurSel(0);

    Click({75, 28});
    Hwnd popup = ComboHwnd();
    ASSERT_NE(popup, kNoWindow);
    // The drop-down starts 2 pixels below the combo (y = 100 + 46 + 2 = 148), is as wide as the
    // combo, and shows at most 8 rows of 30 pixels plus 12, so 12 items need the scroll bar.
    EXPECT_EQ(ws.GetWindowRect(popup), Rect::FromXywh(110, 100 + 46 + 2, 130, 8 * 30 + 12));
    EXPECT_TRUE(big->IsPopupOpen());
    ASSERT_NE(big->GetPopup()->GetList(), nullptr);
    EXPECT_TRUE(big->GetPopup()->GetList()->GetScrollVertical()->IsVisible());
    // Opening the drop-down reports nothing to the parent.
    EXPECT_TRUE(d.notes.empty());

    // Row 2 of the list (3 + 6 pixels in): chosen.
    ClickScreen({150, 148 + 6 + 2 * 30 + 15});
    // Choosing reports code 2 with the chosen index as wParam, and the data is 100 + 2.
    EXPECT_EQ(d.notes, (Notes{{107, 2, 2, 0}}));
    EXPECT_EQ(big->GetCurSel(), 2);
    EXPECT_EQ(big->GetCurData(), 102);
    EXPECT_EQ(big->GetShownText(), "item 2");
    EXPECT_FALSE(big->IsPopupOpen());
    EXPECT_EQ(ComboHwnd(), kNoWindow);
    // Closing destroys the drop-down window and drops the popup object.
    EXPECT_EQ(big->GetPopup(), nullptr);

    // Three items: 102 pixels and no bar.
    Click({265, 28});
    popup = ComboHwnd();
    ASSERT_NE(popup, kNoWindow);
    // 3 rows: 3 * 30 + 12 = 102 pixels, which needs no scroll bar.
    EXPECT_EQ(ws.GetWindowRect(popup).Height(), 3 * 30 + 12);
    EXPECT_FALSE(small->GetPopup()->GetList()->GetScrollVertical()->IsVisible());
    EXPECT_EQ(small->GetPopup()->GetList()->GetSelectItem(), 0);

    // A click on the combo while it is open only closes it; the next opens it.
    Click({265, 28});
    EXPECT_EQ(ComboHwnd(), kNoWindow);
    EXPECT_FALSE(small->IsPopupOpen());
    Click({265, 28});
    EXPECT_NE(ComboHwnd(), kNoWindow);
    // A click elsewhere closes it too.
    Click({400, 300});
    EXPECT_EQ(ComboHwnd(), kNoWindow);
    EXPECT_FALSE(small->IsPopupOpen());
    // Closing without choosing keeps the earlier selection.
    EXPECT_EQ(small->GetCurSel(), 0);
}

TEST(MComboBoxItems, InsertSelectAndFindFollowTheirIndexRules)
{
    RecordingParent parent;
    MComboBox c(&parent, 1, Rect{0, 0, 100, 30}, true, true);
    // On an empty list position 5 is taken as the end, and -1 also appends.
    EXPECT_EQ(c.InsertItem(5, "a", 1), 0);  // empty list: at the end
    EXPECT_EQ(c.InsertItem(-1, "c", 3), 1);
    EXPECT_EQ(c.InsertItem(1, "b", 2), 2);
    // With three items, index 3 and any index below -1 are refused with -1.
    EXPECT_EQ(c.InsertItem(3, "x", 9), -1);
    EXPECT_EQ(c.InsertItem(-2, "x", 9), -1);
    EXPECT_EQ(c.GetItemText(1), "b");
    EXPECT_EQ(c.GetCurData(), 0);
    c.SetCurSel(7);  // outside: 0
    EXPECT_EQ(c.GetCurSel(), 0);
    // "c" with data 3 now sits at index 2 because "b" was inserted before it; the return 1 means a
    // match was found.
    EXPECT_EQ(c.SelectData(3), 1);
    EXPECT_EQ(c.GetCurSel(), 2);
    // No item has data 42: the call returns 0 and the selection stays at 2.
    EXPECT_EQ(c.SelectData(42), 0);
    EXPECT_EQ(c.GetCurSel(), 2);
    c.SetCurSel(-1);
    EXPECT_EQ(c.GetShownText(), "");
    c.DelAllItems();
    EXPECT_EQ(c.GetItemCount(), 0);
}

TEST_F(FieldsTest, ListSelectsOnReleaseReportsRightClicksAndRenamesInPlace)
{
    TestDialog d;
    DListBox* list = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        list = static_cast<DListBox*>(self.CreateControl("DListBox", 31, Rect{10, 10, 210, 190}));
        self.AddProbe(8, Rect{300, 300, 400, 350});
    };
    Open(d);
    ASSERT_NE(list, nullptr);
    for (const char* name : {"one", "two", "three"}) list->AddString(name, 0L, -1);

    // Rows are 36 pixels high from the list's top at y = 10, so y = 64 is the middle of row 1; the
    // selection is made and reported as code 2 on release.
    Click({100, 10 + 36 + 18});
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(d.notes, (Notes{{31, 2, 0, 0}}));

    // Right click without in-place editing: selects and reports code 5.
    d.notes.clear();
    Click({100, 10 + 2 * 36 + 18}, MouseButton::Right);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(d.notes, (Notes{{31, 5, 2, 0}}));
    EXPECT_FALSE(list->GetInplaceEdit().Exists());
    // Below the rows: code 5 with -1.
    d.notes.clear();
    // The three rows end at y = 118, so y = 170 hits no row and wParam carries -1.
    Click({100, 170}, MouseButton::Right);
    EXPECT_EQ(d.notes, (Notes{{31, 5, static_cast<WParam>(-1), 0}}));

    // With editing on, the right press opens an edit over the row's text band.
    list->EnableShowEdit(true);
    d.notes.clear();
    Click({100, 10 + 18}, MouseButton::Right);
    ASSERT_TRUE(list->GetInplaceEdit().IsOpen());
    // The edit covers row 0's text band: x inset 6 pixels as in MEdit, y 18..38, a 20-pixel band
    // centred on the row's middle, y = 28.
    EXPECT_EQ(ws.GetWindowRect(list->GetInplaceEdit().GetHwnd()), (Rect{16, 18, 204, 38}));
    EXPECT_EQ(list->GetInplaceEdit().GetText(), "one");
    // Backspace removes the trailing "e", and "!" is appended, giving "on!".
    display.InjectKey(VK_BACK);
    display.InjectText("!");
    Pump();
    // A press on another row closes it: renamed, code 29 with the row.
    Click({100, 10 + 36 + 18});
    EXPECT_FALSE(list->GetInplaceEdit().IsOpen());
    EXPECT_EQ(list->GetItemText(0), "on!");
    // The right press on row 0 gave code 5, the close gave code 29 with the edited row 0 as
    // lParam, and the left release on row 1 gave code 2.
    EXPECT_EQ(d.notes, (Notes{{31, 5, 0, 0}, {31, 29, 0, 0}, {31, 2, 0, 0}}));

    // Another control clicked while editing row 1: renamed, code 29 with lParam 1.
    Click({100, 10 + 36 + 18}, MouseButton::Right);
    ASSERT_TRUE(list->GetInplaceEdit().IsOpen());
    display.InjectText("2");
    Pump();
    d.notes.clear();
    Click({350, 320});
    EXPECT_FALSE(list->GetInplaceEdit().IsOpen());
    EXPECT_EQ(list->GetItemText(1), "two2");
    // Closing because another control was clicked still saves the text and reports code 29, this
    // time with the edited row 1 as lParam.
    EXPECT_EQ(NotesOf(d, 31), (Notes{{31, 29, 0, 1}}));
}

}  // namespace
}  // namespace kestry::ui::testing
