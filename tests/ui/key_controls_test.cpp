// The key and macro controls: the mouse picture's callouts and their
// selection, the function lists with their icons, the macro list with its
// scroll bar, more image and renaming, and the event list with its time
// stamps, row moves and delay edit.

#include "platform/window/keys.h"
#include "tests/ui/control_fixture.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/key_func_type.h"
#include "ui/controls/key_func_value.h"
#include "ui/controls/macro_list.h"
#include "ui/controls/mouse_ctrl.h"
#include "ui/controls/record_list.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;
using Note = RecordingParent::Note;
using Notes = std::vector<Note>;

// Distinct opaque colours, so a pixel read back from a presented window tells which cell of a test
// skin a control drew.
const Color kGrey{0xFF404040}, kYellow{0xFFFFD000}, kBlue{0xFF2040C0}, kGreen{0xFF20C060}, kRed{0xFFC02020};

// Gives MakeGrid one column width per colour and a single row of the given height, so each colour
// fills its own cell and controls that split an image into N cells can be checked cell by cell.
Surface Cells(int cellWidth, int height, const std::vector<Color>& colours)
{
    std::vector<int> widths(colours.size(), cellWidth);
    return MakeGrid(widths, {height}, {colours});
}

// Notes compare against WParam values, so -1 must be cast the same way; W(-1) is how the controls'
// "no item" shows up in the notes.
constexpr WParam W(int v)
{
    return static_cast<WParam>(v);
}

// Puts the dialog at kOrigin and turns client coordinates into injected screen input, so tests
// give every point in dialog client coordinates.
class KeyControlsTest : public UiTest {
protected:
    static constexpr Point kOrigin{40, 40};

    // Window dragging is turned off before the first pump; 700x560 is large enough for the largest
    // control placed below.
    Hwnd Open(TestDialog& d, Size size = {700, 560})
    {
        Hwnd h = d.Create(kNoWindow, "keys", WS_POPUP | WS_VISIBLE, 0,
                          Rect::FromXywh(kOrigin.x, kOrigin.y, size.cx, size.cy));
        d.EnableWndDrag(false);
        Pump();
        return h;
    }
    // Client (30, 125) becomes screen (70, 165).
    static Point Screen(Point client) { return {client.x + kOrigin.x, client.y + kOrigin.y}; }
    void Move(Point client)
    {
        display.InjectMouseMove(Screen(client));
        Pump();
    }
    // The pointer is moved before the press so hover state already matches the press point when
    // the click arrives.
    void Click(Point client, MouseButton button = MouseButton::Left)
    {
        clock.Advance(1000);  // never a double click
        Move(client);
        display.InjectClick(Screen(client), button);
        Pump();
    }
    // One clock advance and then two clicks with no time between them, so the second click falls
    // inside the double-click interval.
    void DoubleClick(Point client)
    {
        clock.Advance(1000);
        Move(client);
        display.InjectClick(Screen(client));
        display.InjectClick(Screen(client));
        Pump();
    }
    // The pointer sits over the point before the wheel turns; the hover checks that follow depend
    // on it.
    void Wheel(Point client, int notches)
    {
        Move(client);
        display.InjectWheel(Screen(client), notches);
        Pump();
    }
    void Type(const std::string& text)
    {
        display.InjectText(text);
        Pump();
    }
    // Controls draw into the dialog's presented surface, so a dialog client point addresses a
    // control's pixels directly.
    Color At(Hwnd h, Point client) { return PixelColour(display.Presented(h), client.x, client.y); }
    template <typename T>
    static T* Make(TestDialog& d, const char* cls, uint32_t id, const Rect& r)
    {
        // dynamic_cast yields nullptr if the factory made some other class; the fixtures'
        // ASSERT_NE catches that.
        return dynamic_cast<T*>(d.AddControl(MakeControl(FactoryKind::Panel, cls, &d, id, r, "", true, false)));
    }
    // The dialog also collects notes from other children, such as probe 8, so assertions filter by
    // id.
    static Notes NotesOf(const TestDialog& d, uint32_t id)
    {
        Notes out;
        for (const Note& n : d.notes)
            if (n.id == id) out.push_back(n);
        return out;
    }
};

// ---------------------------------------------------------------- factory

TEST(KeyControlsFactory, OnlyThePanelFactoryMakesThemAndAlwaysEnabled)
{
    RecordingParent parent;
    for (const char* name : {"MouseCtrl", "KeyFuncType", "KeyFuncValue", "MacroList", "CRecordList"}) {
        // The dialog factory must refuse every one of these class names.
        EXPECT_EQ(MakeControl(FactoryKind::Dialog, name, &parent, 1, Rect{0, 0, 10, 10}, "", true, true), nullptr)
            << name;
        // The panel factory must build each name as its own class, enabled and responding.
        auto made = MakeControl(FactoryKind::Panel, name, &parent, 1, Rect{0, 0, 10, 10}, "t", true, false);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(made->IsClass(name));
        EXPECT_TRUE(made->IsEnabled()) << name;
        EXPECT_TRUE(made->GetRresponse()) << name;
    }
}

// ---------------------------------------------------------------- mouse picture

TEST(MouseCtrlTest, LabelBoxesLieBesideTheLineAndShrinkOnTheLeftWhenHighlighted)
{
    RecordingParent parent;
    MouseCtrl c(&parent, 82, Rect{0, 0, 520, 500}, true);
    // Item 0's line runs from (80, 120) to (200, 120); its label is 66x26, centred on y = 120 and
    // ending one pixel left of the line at x = 79.
    c.AddItem("Left", 0, 0, {80, 120}, {200, 120});
    c.AddItem("Right", 1, 1, {330, 120}, {450, 120});
    EXPECT_EQ(c.GetLabelRect(0), (Rect{13, 107, 79, 133}));
    // Item 1's label starts one pixel right of its line's end (450) and spans 451..517.
    EXPECT_EQ(c.GetLabelRect(1), (Rect{451, 107, 517, 133}));
    c.SetSelectItem(0);
    // Selecting the right-hand item leaves its box unchanged.
    c.SetSelectItem(1);
    EXPECT_EQ(c.GetLabelRect(1), (Rect{451, 107, 517, 133}));
    c.SetSelectItem(0);
    // Selecting the left-hand item pulls only its right edge in, from 79 to 77.
    EXPECT_EQ(c.GetLabelRect(0), (Rect{13, 107, 77, 133}));
    c.SetScaleValue(2.0);
    // At scale 2 the box doubles to 132x52, centred on y = 120 (94..146), with a 2-pixel gap from
    // x = 450.
    EXPECT_EQ(c.GetLabelRect(1), (Rect{452, 94, 584, 146}));
    // An index past the items gives an empty rect.
    EXPECT_EQ(c.GetLabelRect(2), Rect{});

    // A text wider than the box widens it away from the line.
    c.SetScaleValue(1.0);
    c.SetSelectItem(-1);
    const std::string text = "Media player, previous track";
    // Box width is the measured text plus 12; the ASSERT makes sure this text really is wider than
    // the default 66.
    const int width = TextRenderer::Measure(text, FontSpec{c.GetFontName(), 12, 0}).cx + 12;
    ASSERT_GT(width, 66);
    c.SetItemText(0, text);
    c.SetItemText(1, text);
    // The left box grows leftward from its fixed right edge at 79; the right box grows rightward
    // from 451.
    EXPECT_EQ(c.GetLabelRect(0), (Rect{79 - width, 107, 79, 133}));
    EXPECT_EQ(c.GetLabelRect(1), (Rect{451, 107, 451 + width, 133}));
}

TEST(MouseCtrlTest, TextsAreSetByIndexOrByTheFirstButtonWithTheKey)
{
    RecordingParent parent;
    MouseCtrl c(&parent, 82, Rect{0, 0, 520, 500}, true);
    c.AddItem("a", 0, 0, {80, 120}, {200, 120});
    c.AddItem("b", 7, 1, {330, 120}, {450, 120});
    c.AddItem("c", 7, 1, {330, 180}, {450, 180});
    // Only the first item with key 7 (item 1) gets the text, so item 2 keeps "c". Key 9 matches
    // nothing and index 5 is out of range, so neither changes anything.
    c.SetItemKeyDesc(7, "DPI switch");
    c.SetItemKeyDesc(9, "nobody");
    c.SetItemText(5, "outside");
    EXPECT_EQ(c.GetItemText(1), "DPI switch");
    EXPECT_EQ(c.GetItemText(2), "c");
    EXPECT_EQ(c.GetItemKeyValue(1), 7);
    // Any index outside the items, including -1, gives key value 0.
    EXPECT_EQ(c.GetItemKeyValue(3), 0);
    EXPECT_EQ(c.GetItemKeyValue(-1), 0);

    // The parent's update count shows whether a call asked for a repaint.
    const size_t updates = parent.updates.size();
    c.SetItemText(1, "DPI switch");  // unchanged: no repaint
    c.SetSelectItem(-1);             // unchanged
    EXPECT_EQ(parent.updates.size(), updates);
    // Clearing the items also resets the selection to -1.
    c.DeleteAllItems();
    EXPECT_EQ(c.GetItemCount(), 0);
    EXPECT_EQ(c.GetSelectItem(), -1);
}

TEST_F(KeyControlsTest, APressOnALabelSelectsItWithCodeOneAndItsReleaseReportsCodeTwo)
{
    WriteSkin("label.png", Cells(20, 26, {kGrey, kYellow}));
    TestDialog d;
    MouseCtrl* c = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        // The control's origin is (10, 10), so every label and line point below is shifted by 10
        // in the dialog.
        c = Make<MouseCtrl>(self, "MouseCtrl", 82, Rect{10, 10, 570, 510});
    };
    const Hwnd h = Open(d);
    // Two cells: the first for a normal label and the second for a lit one.
    ASSERT_TRUE(c->SetImage("label.png", 2));
    c->AddItem("Left", 0, 0, {80, 120}, {200, 120});
    c->AddItem("Right", 1, 1, {330, 120}, {450, 120});
    Pump();
    // Label boxes in the dialog: item 0 at (23, 117)-(89, 143), item 1 at (461, 117)-(527, 143).
    EXPECT_EQ(At(h, {25, 119}), kGrey);
    // (150, 130) is the middle of item 0's line, 80..200 at y = 120, plus the control origin.
    EXPECT_EQ(At(h, {10 + 140, 10 + 120}), Color{0xFFFFFFFF});  // the line, white

    // A press away from every label: code 1 with -1, and no code 2 on the release.
    Click({300, 400});
    // A press on no label still reports code 1, with W(-1).
    EXPECT_EQ(d.notes, (Notes{{82, 1, W(-1), 0}}));

    d.notes.clear();
    // (470, 125) is (460, 115) in the control, inside item 1's box 451..517 x 107..133: code 1 on
    // the press and code 2 on the release, both with 1.
    Click({470, 125});
    EXPECT_EQ(d.notes, (Notes{{82, 1, 1, 0}, {82, 2, 1, 0}}));
    EXPECT_EQ(c->GetSelectItem(), 1);
    EXPECT_EQ(At(h, {463, 119}), kYellow);
    // The selected item's line, midpoint (390, 120) in the control, takes the manager's select
    // colour.
    EXPECT_EQ(At(h, {10 + 390, 10 + 120}), Manager::GetSelectColor());
    EXPECT_EQ(At(h, {25, 119}), kGrey);

    // Hover lights a label up without selecting it.
    Move({30, 125});
    EXPECT_EQ(c->GetHoverItem(), 0);
    EXPECT_EQ(At(h, {25, 119}), kYellow);
    Move({300, 400});
    EXPECT_EQ(c->GetHoverItem(), -1);
    EXPECT_EQ(At(h, {25, 119}), kGrey);
}

// ---------------------------------------------------------------- function lists

TEST(KeyFuncListTest, DataFollowsTheSelectionAndIndicesOutsideAreIgnored)
{
    RecordingParent parent;
    KeyFuncType t(&parent, 69, Rect{0, 0, 200, 400}, true);
    // KeyFuncType rows are 40 high; KeyFuncValue rows are 30.
    EXPECT_EQ(t.GetItemHeight(), 40);
    EXPECT_EQ(KeyFuncValue(&parent, 74, Rect{}, true).GetItemHeight(), 30);
    t.AddItem("Default", 0, "");
    t.AddItem("Mouse", 1, "");
    t.AddItem("Keyboard", 2, "");
    t.AddItem("Mouse again", 1, "");
    // With no row selected, current data reads 0.
    EXPECT_EQ(t.GetCurData(), 0);  // nothing selected
    // The first row with data 1 is chosen (row 1), not "Mouse again" at row 3.
    t.SetCurData(1);
    EXPECT_EQ(t.GetSelectItem(), 1);
    t.SetCurData(42);  // no such data: the selection stays
    EXPECT_EQ(t.GetSelectItem(), 1);
    t.SetSelectItem(2);
    EXPECT_EQ(t.GetCurData(), 2);
    // An out-of-range index leaves the selection alone; out-of-range getters return 0 or "".
    t.SetSelectItem(9);
    EXPECT_EQ(t.GetSelectItem(), 2);
    EXPECT_EQ(t.GetItemData(9), 0);
    EXPECT_EQ(t.GetItemText(-1), "");
    t.SetItemText(3, "Mouse (2)");
    EXPECT_EQ(t.GetItemText(3), "Mouse (2)");
    // Clearing also drops the selection, so current data reads 0 again.
    t.ClearList();
    EXPECT_EQ(t.GetItemCount(), 0);
    EXPECT_EQ(t.GetSelectItem(), -1);
    EXPECT_EQ(t.GetCurData(), 0);
}

TEST_F(KeyControlsTest, AFunctionRowIsChosenByItsReleaseUnderTheHandCursorAndLightsItsIcon)
{
    WriteSkin("icon/kind.png", Cells(24, 24, {kGrey, kYellow}));
    TestDialog d;
    KeyFuncType* t = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        t = Make<KeyFuncType>(self, "KeyFuncType", 69, Rect{10, 10, 210, 170});
    };
    const Hwnd h = Open(d);
    // A backslash path loads the same skin file written with a slash.
    t->AddItem("Default", 0, "icon\\kind.png");
    t->AddItem("Mouse", 1, "icon\\kind.png");
    t->AddItem("Keyboard", 2, "icon/missing.png");
    t->UpdateControl(true);
    Pump();
    // Icons at x = 10, centred in their 40-pixel rows.
    EXPECT_EQ(At(h, {10 + 10 + 2, 10 + 40 + 8 + 2}), kGrey);

    // y = 70 is 60 in the control, and 60 / 40 = row 1.
    Move({100, 10 + 40 + 20});
    EXPECT_EQ(t->GetHoverItem(), 1);
    EXPECT_EQ(ws.GetCursor(), CursorKind::Hand);
    EXPECT_EQ(At(h, {10 + 10 + 2, 10 + 40 + 8 + 2}), kYellow);
    Click({100, 10 + 40 + 20});
    // The release reports code 2 with 1 in the last field; here that is both the row and its data.
    EXPECT_EQ(d.notes, (Notes{{69, 2, 0, 1}}));
    EXPECT_EQ(t->GetCurData(), 1);

    // Below the rows: the arrow, no selection change, nothing reported.
    d.notes.clear();
    // y = 160 is 150 in the control, past the 3 x 40 = 120 pixels of rows.
    Click({100, 10 + 150});
    EXPECT_EQ(ws.GetCursor(), CursorKind::Arrow);
    EXPECT_TRUE(d.notes.empty());
    EXPECT_EQ(t->GetSelectItem(), 1);
    EXPECT_EQ(At(h, {10 + 10 + 2, 10 + 40 + 8 + 2}), kYellow);  // still selected
    EXPECT_EQ(At(h, {10 + 10 + 2, 10 + 8 + 2}), kGrey);
}

TEST_F(KeyControlsTest, FunctionRowsHigherThanTheListShowTheBarAndScrollWithTheWheel)
{
    TestDialog d;
    KeyFuncValue* v = nullptr;
    d.build = [&](TestDialog& self, const Rect&) {
        v = Make<KeyFuncValue>(self, "KeyFuncValue", 74, Rect{10, 10, 210, 100});
    };
    Open(d);
    // Three 30-pixel rows exactly fill the 90-pixel height, so no bar is shown.
    for (int i = 0; i < 3; ++i) v->AddItem("f" + std::to_string(i), i);
    EXPECT_FALSE(v->IsScrollBarVisible());
    for (int i = 3; i < 10; ++i) v->AddItem("f" + std::to_string(i), i);
    EXPECT_TRUE(v->IsScrollBarVisible());
    // The range is the full height of the rows: 10 x 30 = 300.
    EXPECT_EQ(v->GetScrollRange(), 300);
    Wheel({100, 50}, -1);
    // One notch down adds 100 to the position. The pixel offset is (range - view) * pos / range,
    // so the bottom is reached at pos = range.
    EXPECT_EQ(v->GetScrollPos(), 100);
    // The row under the pointer follows: offset (300 - 90) * 100 / 300 = 70.
    EXPECT_EQ(v->GetItemRect(0).top, 10 - 70);
    // Pointer y = 50 is 40 in the control; 40 + 70 = 110, and 110 / 30 = row 3.
    EXPECT_EQ(v->GetHoverItem(), (50 - 10 + 70) / 30);
}

// ---------------------------------------------------------------- macro list

class MacroListTest : public KeyControlsTest {
protected:
    void SetUp() override
    {
        // Two 10x35 cells for the row image (normal, selected) and four 20x20 cells for the more
        // image.
        WriteSkin("row.png", Cells(10, 35, {kGrey, kBlue}));
        WriteSkin("more.png", Cells(20, 20, {kGreen, kYellow, kRed, kGrey}));
        d.build = [&](TestDialog& self, const Rect&) {
            // 8 * 36 = 288 pixels high, so exactly eight 36-pixel rows fit. Probe 8 lies outside
            // the list and gives clicks a place to take focus.
            list = Make<MacroList>(self, "MacroList", 119, Rect{10, 10, 310, 10 + 8 * 36});
            self.AddProbe(8, Rect{400, 400, 500, 450});
        };
        h = Open(d);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->SetImage("row.png", 2));
        ASSERT_TRUE(list->SetEditImage("more.png", 4));
    }
    void AddMacros(int n)
    {
        // Row i (from 1) is "Macro i" with data 100 + i.
        for (int i = 1; i <= n; ++i) list->AddString("Macro " + std::to_string(i), static_cast<long>(100 + i), -1);
        Pump();
    }
    // The middle of row `i` while unscrolled, left of the more image.
    static Point RowPoint(int i) { return {100, 10 + i * 36 + 18}; }

    TestDialog d;
    MacroList* list = nullptr;
    Hwnd h = kNoWindow;
};

TEST_F(MacroListTest, TheNinthRowOfAListShowingEightBringsTheBarAndDeletingItHidesIt)
{
    AddMacros(8);
    EXPECT_FALSE(list->IsScrollBarVisible());
    list->AddString("Macro 9", 109L, -1);
    EXPECT_TRUE(list->IsScrollBarVisible());
    // 9 rows x 36 = 324 exceeds the 288-pixel view.
    EXPECT_EQ(list->GetScrollRange(), 9 * 36);
    list->DeleteItem(8);
    EXPECT_FALSE(list->IsScrollBarVisible());
    EXPECT_EQ(list->GetScrollRange(), 8 * 36);
}

TEST_F(MacroListTest, InsertStringTakesMinusOneToCountMinusOneAndReturnsTheLastIndex)
{
    struct Case {
        int count, index, result;
        const char* order;
    } cases[] = {
        {0, -1, 0, "new"},      {0, 3, 0, "new"},    {3, -1, 3, "a b c new"}, {3, 0, 3, "new a b c"},
        {3, 2, 3, "a b new c"}, {3, 3, -1, "a b c"}, {3, -2, -1, "a b c"},    {0, -2, -1, ""},
    };
    for (const Case& c : cases) {
        list->DeleteAllItems();
        const char* names[] = {"a", "b", "c"};
        // The short overload, so each row gets no data of its own.
        for (int i = 0; i < c.count; ++i) list->AddString(names[i], -1);
        EXPECT_EQ(list->InsertString(c.index, "new", -1, 7L), c.result) << c.count << " " << c.index;
        std::string order;
        for (int i = 0; i < list->GetItemCount(); ++i) order += (i ? " " : "") + list->GetItemText(i);
        EXPECT_EQ(order, c.order) << c.count << " " << c.index;
    }
}

TEST_F(MacroListTest, SelectionDataAndLookUps)
{
    AddMacros(3);
    list->SetCurSel(7);  // outside: the first row
    EXPECT_EQ(list->GetCurSel(), 0);
    list->SetCurSel(-1);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetCurData(), 0);
    // SetCurData selects the row holding the data and returns its index; unknown data returns -1
    // and keeps the selection.
    EXPECT_EQ(list->SetCurData(103L), 2);
    EXPECT_EQ(list->GetCurData(), 103);
    EXPECT_EQ(list->SetCurData(999L), -1);
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(list->FindString("Macro 2"), 1);
    EXPECT_EQ(list->FindItemData(101L), 0);
    EXPECT_TRUE(list->SwapItem(0, 2));
    EXPECT_EQ(list->GetItemText(0), "Macro 3");
    EXPECT_FALSE(list->SwapItem(0, 3));
    EXPECT_FALSE(list->DeleteItem(3));
    // Deleting the selected row leaves nothing selected.
    EXPECT_TRUE(list->DeleteItem(2));  // the selected row
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetItemRect(0), (Rect{10, 10, 310, 46}));
    // The more image is 20x20, 15 pixels in from the list's right edge and (36 - 20) / 2 = 8 down
    // in row 1, which spans 46..82.
    EXPECT_EQ(list->GetMoreRect(1), (Rect{310 - 20 - 15, 46 + 8, 310 - 15, 46 + 28}));
}

TEST_F(MacroListTest, AReleaseReportsTwoOrNineOverTheMoreImageAndTheRightButtonFive)
{
    AddMacros(3);
    Click(RowPoint(1));
    EXPECT_EQ(list->GetCurSel(), 1);
    // A left press on a macro row reports nothing; only the release reports code 2.
    EXPECT_EQ(d.notes, (Notes{{119, 2, 0, 0}}));
    // The selected row shows the lit row image and the more image's third cell.
    EXPECT_EQ(At(h, {20, 10 + 36 + 3}), kBlue);
    EXPECT_EQ(At(h, {20, 10 + 2 * 36 + 3}), kGrey);
    const Rect more = list->GetMoreRect(1);
    // The selected row shows the third more cell, and unselected rows show the first.
    EXPECT_EQ(At(h, {more.left + 2, more.top + 2}), kRed);
    EXPECT_EQ(At(h, {more.left + 2, more.top + 36 + 2}), kGreen);

    d.notes.clear();
    // The more image of row 2 (one row down) selects that row and reports 9 in place of 2.
    Click({more.left + 5, more.top + 5 + 36});
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(d.notes, (Notes{{119, 9, 0, 0}}));

    d.notes.clear();
    Click(RowPoint(0), MouseButton::Right);
    Click(RowPoint(6), MouseButton::Right);  // below the rows
    // Right presses report 5 with the row, or W(-1) below the rows, and the empty press also
    // clears the selection.
    EXPECT_EQ(d.notes, (Notes{{119, 5, 0, 0}, {119, 5, W(-1), 0}}));
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(MacroListTest, ADoubleClickOpensTheEditOverTheNameAndClosingItRenamesTheRow)
{
    AddMacros(3);
    // Without in-place editing a double click only selects.
    DoubleClick(RowPoint(0));
    EXPECT_FALSE(list->IsEditVisible());
    EXPECT_EQ(list->GetCurSel(), 0);

    list->EnableShowEdit(true);
    d.notes.clear();
    DoubleClick(RowPoint(1));
    ASSERT_TRUE(list->IsEditVisible());
    EXPECT_EQ(list->GetEditItem(), 1);
    const int h = list->GetFontWidth() + 6;
    // The edit is the font width plus 6 high, centred in row 1 (46..82). It runs from x = 25 to
    // 260, left of the more image at 275.
    const int top = 46 + (36 - h) / 2;
    EXPECT_EQ(ws.GetWindowRect(list->GetInplaceEdit().GetHwnd()), (Rect{25, top, 260, top + h}));
    EXPECT_EQ(list->GetInplaceEdit().GetText(), "Macro 2");
    // The caret opens at the end, so the typing appends.
    Type(" copy");
    // A press on another row closes it: renamed, code 29 with the row. (The
    // double click's second release went to the edit window under the pointer.)
    Click(RowPoint(2));
    EXPECT_FALSE(list->IsEditVisible());
    EXPECT_EQ(list->GetItemText(1), "Macro 2 copy");
    // Code 2 comes from the double click's first release. Code 29 carries the renamed row 1, and
    // the last code 2 comes from the press on row 2.
    EXPECT_EQ(NotesOf(d, 119), (Notes{{119, 2, 0, 0}, {119, 29, 0, 1}, {119, 2, 0, 0}}));

    // Focus going elsewhere closes it too; an unchanged name reports nothing.
    DoubleClick(RowPoint(0));
    ASSERT_TRUE(list->IsEditVisible());
    d.notes.clear();
    // (450, 420) lies inside probe 8, which takes the focus.
    Click({450, 420});
    EXPECT_FALSE(list->IsEditVisible());
    EXPECT_TRUE(NotesOf(d, 119).empty());
    EXPECT_EQ(list->GetItemText(0), "Macro 1");
}

TEST_F(MacroListTest, ADisabledListTakesNoMouseAndClosesItsEdit)
{
    AddMacros(3);
    list->EnableShowEdit(true);
    DoubleClick(RowPoint(0));
    ASSERT_TRUE(list->IsEditVisible());
    d.notes.clear();
    // Disabling closes the open edit at once.
    list->SetEnabled(false);  // the page starts recording
    EXPECT_FALSE(list->IsEditVisible());
    Click(RowPoint(1));
    Click(RowPoint(2), MouseButton::Right);
    DoubleClick(RowPoint(1));
    EXPECT_TRUE(NotesOf(d, 119).empty());
    // Row 0 stays selected from the earlier double click.
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(list->GetHoverItem(), -1);
    EXPECT_FALSE(list->IsEditVisible());
    list->SetEnabled(true);
    Click(RowPoint(1));
    EXPECT_EQ(NotesOf(d, 119), (Notes{{119, 2, 0, 0}}));
}

TEST_F(MacroListTest, TheWheelScrollsLongListsAndOnlyTheVisibleRowsAreHit)
{
    AddMacros(20);
    EXPECT_EQ(list->GetFirstVisibleRow(), 0);
    EXPECT_EQ(list->GetLastVisibleRow(), 7);
    Wheel(RowPoint(2), -1);
    // View 288 of 720: offset (720 - 288) * 100 / 720 = 60, so row 1's top is at 46 - 60 = -14.
    EXPECT_EQ(list->GetScrollPos(), 100);
    // Offset = (720 - 288) * 100 / 720 = 60 pixels: row 1 is at the top, cut.
    EXPECT_EQ(list->GetFirstVisibleRow(), 1);
    EXPECT_EQ(list->GetItemRect(1).top, 10 + 36 - 60);
    Click(RowPoint(2));
    // y = 100 is 90 in the list; 90 + 60 = 150, and 150 / 36 = row 4.
    EXPECT_EQ(list->GetCurSel(), (2 * 36 + 18 + 60) / 36);
    // Twenty notches overshoot, and the position stops at the end, where row 19 shows.
    Wheel(RowPoint(2), -20);
    EXPECT_EQ(list->GetLastVisibleRow(), 19);
    Wheel(RowPoint(2), 20);
    EXPECT_EQ(list->GetScrollPos(), 0);
    // The bar's strip at the right edge is not a row.
    d.notes.clear();
    // x = 308 is 2 pixels from the list's right edge at 310.
    Click({308, 20});
    EXPECT_TRUE(NotesOf(d, 119).empty());
}

TEST_F(MacroListTest, ClearingTheListUnderAnOpenEditClosesItWithoutRenamingAnother)
{
    AddMacros(3);
    list->EnableShowEdit(true);
    DoubleClick(RowPoint(2));
    ASSERT_TRUE(list->IsEditVisible());
    Type("x");
    d.notes.clear();
    // Clearing under the open edit closes it with no rename and no code 29.
    list->DeleteAllItems();
    AddMacros(3);
    EXPECT_FALSE(list->IsEditVisible());
    EXPECT_EQ(list->GetItemText(2), "Macro 3");
    EXPECT_TRUE(NotesOf(d, 119).empty());

    // A row deleted above the edited one: the edit stays with its macro.
    DoubleClick(RowPoint(2));
    Type("!");
    list->DeleteItem(0);
    // The edit's row index follows its macro after an earlier row goes.
    EXPECT_EQ(list->GetEditItem(), 1);
    list->HideEdit();
    EXPECT_EQ(list->GetItemText(1), "Macro 3!");
    EXPECT_EQ(NotesOf(d, 119).back(), (Note{119, 29, 0, 1}));
}

// ---------------------------------------------------------------- event list

class RecordListTest : public KeyControlsTest {
protected:
    void SetUp() override
    {
        WriteSkin("row.png", Cells(10, 35, {kGrey, kBlue}));
        WriteSkin("more.png", Cells(20, 20, {kGreen, kYellow, kRed, kGrey}));
        WriteSkin("icons.png", Cells(20, 20, {kGreen, kYellow, kRed, kBlue, kGrey, kGreen}));
        d.build = [&](TestDialog& self, const Rect&) {
            // 400 wide and six 36-pixel rows high.
            list = Make<CRecordList>(self, "CRecordList", 131, Rect{10, 10, 410, 10 + 6 * 36});
            self.AddProbe(8, Rect{500, 400, 600, 450});
        };
        h = Open(d);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->SetImage("row.png", 2));
        ASSERT_TRUE(list->SetMoreImage("more.png", 4));
        // Six 20x20 icon cells, picked per event type by GetIconCell.
        ASSERT_TRUE(list->SetItemImage("icons.png", 6));
    }
    void AddRows(std::initializer_list<std::tuple<const char*, int, int>> rows)
    {
        // Every row starts with delay 10.
        for (auto [text, type, key] : rows) list->AddString(text, type, key, 10);
        Pump();
    }
    static Point RowPoint(int i) { return {200, 10 + i * 36 + 18}; }
    std::string Texts() const
    {
        std::string out;
        for (const RecordItem& r : list->Records()) out += (out.empty() ? "" : " ") + r.text;
        return out;
    }

    TestDialog d;
    CRecordList* list = nullptr;
    Hwnd h = kNoWindow;
};

TEST_F(RecordListTest, EventsAreCountedWithoutDelayRowsAndTheDelayOfTheLastRowIsUpdated)
{
    // With no rows there is no last row whose delay could be set.
    EXPECT_FALSE(list->UpdateDelayTime(50));
    AddRows({{"down A", 2, 65}, {"wait", 1, 0}, {"up A", 3, 65}});
    // Type 1 rows ("wait") are not counted as events.
    EXPECT_EQ(list->GetEventCount(), 2);
    EXPECT_TRUE(list->UpdateDelayTime(250));
    std::string text;
    int type = 0, key = 0, delay = 0;
    ASSERT_TRUE(list->GetRecordInfo(2, text, type, key, delay));
    EXPECT_EQ(std::tie(text, type, key, delay), std::make_tuple(std::string("up A"), 3, 65, 250));
    EXPECT_FALSE(list->GetRecordInfo(3, text, type, key, delay));
    // Turning row 1 from type 1 into type 2 makes it count.
    EXPECT_TRUE(list->SetRecordInfo(1, "down B", 2, 66, 30));
    EXPECT_EQ(list->GetEventCount(), 3);
}

TEST_F(RecordListTest, AReleaseStampsItselfAndItsPressAndTheWalkStopsThere)
{
    AddRows(
        {{"down A", 2, 65}, {"up A", 3, 65}, {"down A", 2, 65}, {"down LB", 4, 1}, {"up A", 3, 65}, {"up LB", 5, 1}});
    // The last type 3 row with key 65 (row 4) and its type 2 press above (row 2) are stamped. Row
    // 3, with another key, is skipped, and rows 0..1 are left because the walk stops at the press.
    list->UpdateTimeStamp(3, 65, 700);
    std::vector<int> stamps;
    for (int i = 0; i < list->GetItemCount(); ++i) stamps.push_back(list->GetRecrodTimeStamp(i));
    EXPECT_EQ(stamps, (std::vector<int>{0, 0, 700, 0, 700, 0}));
    // Types 4 and 5 pair the same way: rows 5 and 3 get 800.
    list->UpdateTimeStamp(5, 1, 800);
    EXPECT_EQ(list->GetRecrodTimeStamp(3), 800);
    EXPECT_EQ(list->GetRecrodTimeStamp(5), 800);

    // The press of the pair is highlighted with the release (icon cell + 1).
    Click(RowPoint(4));
    EXPECT_EQ(list->GetSelectTimeStamp(), 700);
    // Row 2 is the press of the selected release's pair, so its cell is raised by 1.
    EXPECT_EQ(list->GetIconCell(2), 1);
    EXPECT_EQ(list->GetIconCell(0), 0);
    EXPECT_EQ(list->GetIconCell(3), 2);
    // Row 2's icon sits at x = 80 in the list and 8 down in its row; the yellow second cell shows
    // the raised cell.
    EXPECT_EQ(At(h, {10 + 80 + 2, 10 + 2 * 36 + 8 + 2}), kYellow);

    // Stamp 0 removes nothing; stamp 700 removes both of its rows and clears the selected stamp.
    EXPECT_EQ(list->DeleteTimeStamp(0), 0);  // the unstamped rows stay
    EXPECT_EQ(list->DeleteTimeStamp(700), 2);
    EXPECT_EQ(Texts(), "down A up A down LB up LB");
    EXPECT_EQ(list->GetSelectTimeStamp(), 0);
}

TEST_F(RecordListTest, IconCellsFollowTheEventType)
{
    AddRows({{"wait", 1, 0}, {"down", 2, 1}, {"up", 3, 1}, {"LB", 4, 1}, {"wheel", 7, 1}, {"x", 12, 1}, {"?", 13, 1}});
    // Cells for these types: 1 gives 4; 2, 3 and 13 give 0; 4, 7 and 12 give 2.
    const int expected[] = {4, 0, 0, 2, 2, 2, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(list->GetIconCell(i), expected[i]) << i;
    list->SetCurSel(0);
    // Selection raises a row's cell by 1.
    EXPECT_EQ(list->GetIconCell(0), 5);
}

TEST_F(RecordListTest, RowsMoveToTheTopOrBottomSelectedAndInsertsTakeCountAsTheEnd)
{
    AddRows({{"r0", 2, 1}, {"r1", 3, 1}, {"r2", 2, 2}, {"r3", 3, 2}, {"r4", 1, 0}});
    EXPECT_TRUE(list->MoveTop(3));
    EXPECT_EQ(Texts(), "r3 r0 r1 r2 r4");
    EXPECT_EQ(list->GetCurSel(), 0);
    // Moves row 1 (r0 after MoveTop) to the end and selects it.
    EXPECT_TRUE(list->MoveBottom(1));
    EXPECT_EQ(Texts(), "r3 r1 r2 r4 r0");
    EXPECT_EQ(list->GetCurSel(), 4);
    EXPECT_FALSE(list->MoveTop(5));
    EXPECT_TRUE(list->SwapItem(0, 1));
    // Swapping a row with itself fails.
    EXPECT_FALSE(list->SwapItem(2, 2));
    EXPECT_FALSE(list->SwapItem(0, 9));
    EXPECT_EQ(Texts(), "r1 r3 r2 r4 r0");

    // Index -2 and anything above count fail. Unlike MacroList, count appends and the result is
    // the real insert index.
    EXPECT_EQ(list->InsertString(-2, "bad", 2, 1, 10), -1);
    EXPECT_EQ(list->InsertString(6, "bad", 2, 1, 10), -1);
    EXPECT_EQ(list->InsertString(5, "end", 2, 1, 10), 5);
    EXPECT_EQ(list->InsertString(0, "top", 2, 1, 10), 0);
    EXPECT_EQ(list->InsertString(-1, "last", 2, 1, 10), 7);
    EXPECT_EQ(Texts(), "top r1 r3 r2 r4 r0 end last");
    // The insert at 0 shifts the selected r0 from 4 to 5; "end" went in after it.
    EXPECT_EQ(list->GetCurSel(), 5);  // the selected row moved down with the insert

    // The records handed out are the list's own, in row order.
    std::vector<RecordItem*> items = list->GetRecordItems();
    ASSERT_EQ(items.size(), 8u);
    // The pointers alias the list's own records, so writing through one changes the row.
    items[1]->delay = 77;
    std::string text;
    int type = 0, key = 0, delay = 0;
    list->GetRecordInfo(1, text, type, key, delay);
    EXPECT_EQ(delay, 77);
}

TEST_F(RecordListTest, APressSelectsWithCodeOneAndReleasesReportTwoOrNineAndRightFive)
{
    AddRows({{"down A", 2, 65}, {"up A", 3, 65}});
    Click(RowPoint(1));
    Click(RowPoint(4));  // below the rows
    const Rect more = list->GetMoreRect(0);
    Click({more.left + 5, more.top + 5});
    Click(RowPoint(1), MouseButton::Right);
    Click(RowPoint(4), MouseButton::Right);
    // Each left press reports code 1 with the row, or W(-1) below the rows. Its release reports 2,
    // or 9 over the more image, and none after a press on no row. Right presses report 5 without
    // moving the selection.
    EXPECT_EQ(NotesOf(d, 131), (Notes{{131, 1, 1, 0},
                                      {131, 2, 0, 0},
                                      {131, 1, W(-1), 0},
                                      {131, 1, 0, 0},
                                      {131, 9, 0, 0},
                                      {131, 5, 1, 0},
                                      {131, 5, W(-1), 0}}));
    EXPECT_EQ(list->GetCurSel(), 0);
}

TEST_F(RecordListTest, TheDelayEditKeepsItsNumberWithinTenAndTheUpperLimit)
{
    AddRows({{"down A", 2, 65}, {"up A", 3, 65}, {"down B", 2, 66}});
    struct Case {
        const char* typed;
        int stored;
        bool reported;
    } cases[] = {{"5", 10, false}, {"65536", 65535, true}, {"250", 250, true}, {"250", 250, false}, {"", 10, true}};
    for (const Case& c : cases) {
        DoubleClick(RowPoint(1));
        ASSERT_TRUE(list->IsEditVisible()) << c.typed;
        EXPECT_EQ(list->GetEditItem(), 1);
        // The number is selected: typing replaces it.
        if (*c.typed)
            Type(c.typed);
        else
            display.InjectKey(VK_BACK);
        Pump();
        d.notes.clear();
        Click(RowPoint(2));  // another row closes the edit
        EXPECT_FALSE(list->IsEditVisible());
        std::string text;
        int type = 0, key = 0, delay = 0;
        list->GetRecordInfo(1, text, type, key, delay);
        EXPECT_EQ(delay, c.stored) << c.typed;
        const Notes notes = NotesOf(d, 131);
        // Code 29 with row 1 is reported only when the stored delay changed.
        EXPECT_EQ(std::count(notes.begin(), notes.end(), Note{131, 29, 0, 1}), c.reported ? 1 : 0) << c.typed;
    }
    // The edit lies over the delay column of its row.
    DoubleClick(RowPoint(0));
    const Rect r = ws.GetWindowRect(list->GetInplaceEdit().GetHwnd());
    // The delay column starts 220 into the list and is 70 wide.
    EXPECT_EQ(r.left, 10 + 220);
    EXPECT_EQ(r.Width(), 70);
    EXPECT_EQ(list->GetEditText(), "10");
}

TEST_F(RecordListTest, EnsureVisibleScrollsTheLeastThatShowsTheRowWhole)
{
    for (int i = 0; i < 20; ++i) list->AddString("down A", 2, 65, 10);
    Pump();
    const Rect face = list->GetRect();
    // Row 3 is already whole in the six-row view. Out-of-range rows return false without
    // scrolling.
    EXPECT_FALSE(list->EnsureVisible(3));  // shows already
    EXPECT_FALSE(list->EnsureVisible(20));
    EXPECT_FALSE(list->EnsureVisible(-1));
    // Each row scrolled to from either side lies whole inside the list, at the edge it came in from.
    for (int row : {19, 10, 0, 7, 18, 1}) {
        const int first = list->GetFirstVisibleRow();
        const bool below = row > list->GetLastVisibleRow();
        EXPECT_TRUE(list->EnsureVisible(row)) << row << " from " << first;
        const Rect r = list->GetItemRect(row);
        EXPECT_GE(r.top, face.top) << row;
        EXPECT_LE(r.bottom, face.bottom) << row;
        // The least scroll leaves the row within 2 pixels of the edge it entered from: the bottom
        // when coming from below, the top otherwise.
        EXPECT_LT(below ? face.bottom - r.bottom : r.top - face.top, 2) << row;
    }
    // Clicks still find the rows where they are drawn.
    list->EnsureVisible(19);
    // After scrolling, row 19 is the bottom row; its middle is 18 above the face's bottom, so hit
    // testing uses the same offset as drawing.
    Click({200, face.bottom - 18});
    EXPECT_EQ(list->GetCurSel(), 19);
}

}  // namespace
}  // namespace kestry::ui::testing
