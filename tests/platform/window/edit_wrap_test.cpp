// Word wrap in multi-line edits: line layout, caret movement and selection
// across wrapped lines, vertical scrolling. The fallback text measure gives
// every UTF-16 unit 8 px at the default 14 px font, with 18 px lines.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/utf16.h"
#include "platform/window/create.h"
#include "platform/window/edit_layout.h"
#include "tests/platform/window/window_fixture.h"

namespace kestry::platform::testing {
namespace {

constexpr int kAdvance = 8;
constexpr int kLine = 18;

struct LayoutCase {
    const char16_t* text;
    int width;
    std::vector<EditLine> lines;
};

TEST(EditLayout, HardLinesBrokenAtWordsOrInsideOverlongWords)
{
    const LayoutCase cases[] = {
        {u"", 96, {{0, 0, false}}},
        // Twelve units a line: "foo" does not fit after "hello world ".
        {u"hello world foo", 96, {{0, 12, true}, {12, 15, false}}},
        {u"hello world foo", 0, {{0, 15, false}}},
        {u"abcdefghijklmnopqrstuvwxyz", 96, {{0, 12, true}, {12, 24, true}, {24, 26, false}}},
        // CRLF ends hard lines; a trailing one leaves an empty last line.
        {u"ab\r\ncd ef gh ij kl mn\r\n", 96, {{0, 2, false}, {4, 16, true}, {16, 21, false}, {23, 23, false}}},
    };
    std::unique_ptr<IEditText> measure = CreateFallbackEditText();
    for (const LayoutCase& c : cases)
        EXPECT_EQ(LayoutEditLines(c.text, *measure, EditFont{}, c.width), c.lines)
            << Utf16ToUtf8(c.text) << " at " << c.width;
}

TEST(EditLayout, APositionAtASoftBreakStartsTheNextLineUnlessItTrails)
{
    std::vector<EditLine> lines{{0, 12, true}, {12, 15, false}, {17, 17, false}};
    EXPECT_EQ(EditLineAt(lines, 5, false), 0u);
    EXPECT_EQ(EditLineAt(lines, 12, false), 1u);
    EXPECT_EQ(EditLineAt(lines, 12, true), 0u);
    EXPECT_EQ(EditLineAt(lines, 15, false), 1u);  // before the line break
    EXPECT_EQ(EditLineAt(lines, 15, true), 1u);
    EXPECT_EQ(EditLineAt(lines, 17, false), 2u);
}

// A dialog with the text page's multi-line field: 98 px of text (twelve
// units) between one-pixel margins, two lines high.
class EditWrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowDesc d;
        d.style = WS_POPUP | WS_VISIBLE;
        d.rect = Rect::FromXywh(0, 0, 300, 200);
        parent = ws->Create(d, &parentR);
        WindowDesc e;
        e.className = "EditWindow";
        e.baseClass = BaseClass::Edit;
        e.style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL;
        e.rect = Rect::FromXywh(10, 20, 100, 2 * kLine);
        e.owner = parent;
        e.controlId = 168;
        edit = ws->Create(e, nullptr);
        ws->Edit(edit)->SetLimit(500);
        ws->SetFocus(edit);
        Pump();
    }
    void Pump()
    {
        Msg m;
        while (ws->PeekMessage(m, true))
            if (m.message != WM_QUIT) ws->Dispatch(m);
    }
    void Key(uint32_t vk, bool shift = false)
    {
        if (shift) display.InjectKeyDown(VK_SHIFT, kModShift);
        display.InjectKey(vk, shift ? kModShift : 0);
        if (shift) display.InjectKeyUp(VK_SHIFT);
        Pump();
    }
    size_t Caret() const
    {
        int s = 0, e = 0;
        ws->Edit(edit)->GetSel(s, e);
        return static_cast<size_t>(e);
    }
    // The caret's row in the field, from where the IME window is placed.
    int CaretRow() const { return (display.TextInputRect().top - 20) / kLine; }
    int CaretX() const { return display.TextInputRect().left - 10; }

    FakeClock clock;
    HeadlessDisplay display{clock};
    std::unique_ptr<IWindowSystem> ws = CreateWindowSystem(display, clock, CreateFallbackEditText());
    Recorder parentR{*ws};
    Hwnd parent = kNoWindow;
    Hwnd edit = kNoWindow;
};

TEST_F(EditWrapTest, CaretMovesAlongWrappedLinesAndTheViewFollows)
{
    display.InjectText("aaaa bbbb cccc dddd");  // "aaaa bbbb " / "cccc dddd"
    Pump();
    EXPECT_EQ(Caret(), 19u);
    EXPECT_EQ(CaretRow(), 1);
    EXPECT_EQ(CaretX(), 1 + 9 * kAdvance);

    Key(VK_UP);  // same x on the line above
    EXPECT_EQ(Caret(), 9u);
    EXPECT_EQ(CaretRow(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(Caret(), 19u);
    Key(VK_HOME);  // the start of the line as shown
    EXPECT_EQ(Caret(), 10u);
    EXPECT_EQ(CaretRow(), 1);
    Key(VK_UP);
    Key(VK_END);  // the end of the wrapped line: after its space, still on it
    EXPECT_EQ(Caret(), 10u);
    EXPECT_EQ(CaretRow(), 0);
    EXPECT_EQ(CaretX(), 1 + 10 * kAdvance);
    Key(VK_RIGHT);
    EXPECT_EQ(Caret(), 11u);
    EXPECT_EQ(CaretRow(), 1);

    // Enter still stores CRLF; the third line scrolls the view by one.
    Key(VK_END);
    display.InjectKey(VK_RETURN);
    display.InjectText("e");
    Pump();
    EXPECT_EQ(ws->GetText(edit), "aaaa bbbb cccc dddd\r\ne");
    EXPECT_EQ(Utf16Length(ws->GetText(edit)), 22u);
    EXPECT_EQ(CaretRow(), 1);  // the last visible row; "aaaa bbbb " scrolled away
    display.InjectKey(VK_HOME, kModCtrl);
    Pump();
    EXPECT_EQ(Caret(), 0u);
    EXPECT_EQ(CaretRow(), 0);
}

TEST_F(EditWrapTest, SelectionExtendsAcrossWrappedLinesByKeysAndMouse)
{
    ws->SetText(edit, "aaaa bbbb cccc dddd");
    Key(VK_UP, true);  // from the end, shift+up
    int s = 0, e = 0;
    ws->Edit(edit)->GetSel(s, e);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(e, 19);

    // A press past the end of the first row puts the caret at the end of that
    // row; a drag onto the second row selects across the break.
    Point origin = ws->ClientToScreen(parent, {10, 20});
    display.InjectMouseDown({origin.x + 95, origin.y + 5});
    display.InjectMouseMove({origin.x + 1 + 2 * kAdvance, origin.y + kLine + 5});
    display.InjectMouseUp({origin.x + 1 + 2 * kAdvance, origin.y + kLine + 5});
    Pump();
    ws->Edit(edit)->GetSel(s, e);
    EXPECT_EQ(s, 10);
    EXPECT_EQ(e, 12);
    display.InjectKey('C', kModCtrl);
    Pump();
    EXPECT_EQ(ws->GetClipboardText(), "cc");
}

TEST_F(EditWrapTest, AutoHScrollFieldsKeepLongLinesWhole)
{
    ws->SetStyle(edit, ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
    ws->SetText(edit, "aaaa bbbb cccc dddd");
    EXPECT_EQ(CaretRow(), 0);
    Key(VK_HOME);
    EXPECT_EQ(Caret(), 0u);
}

}  // namespace
}  // namespace kestry::platform::testing
