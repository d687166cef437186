// The standard edit: its text model and the edit window's behaviour and notifications.

#include "platform/core/utf16.h"
#include "platform/gfx/text_renderer.h"
#include "platform/window/edit_model.h"
#include "tests/platform/window/window_fixture.h"

namespace kestry::platform::testing {
namespace {

TEST(EditModel, CaretStepsOverSurrogatePairsAndLineBreaks)
{
    EditModel m;
    m.SetMultiline(true);
    // Units are: a at 0, the surrogate pair at 1–2, b at 3, CR LF at 4–5, and c at 6, for a length
    // of 7.
    m.SetText(u"a\U0001F600b\r\nc");
    m.MoveTo(0, false);
    std::vector<size_t> stops;
    for (int i = 0; i < 6; ++i) {
        m.MoveRight(false, false);
        stops.push_back(m.Caret());
    }
    // Each step skips a whole pair or CRLF: 1, 3, 4, 6, then 7. The extra step stays clamped at
    // the end.
    EXPECT_EQ(stops, (std::vector<size_t>{1, 3, 4, 6, 7, 7}));
    EXPECT_EQ(m.Backspace(false), EditModel::Result::Changed);  // removes "c"
    EXPECT_EQ(m.Backspace(false), EditModel::Result::Changed);  // removes the whole "\r\n"
    EXPECT_EQ(m.Text(), u"a\U0001F600b");
    // Position 2 lies between the two halves of the pair.
    m.SetSel(2, 2);  // inside the pair: snapped before it
    EXPECT_EQ(m.Caret(), 1u);
}

TEST(EditModel, LimitNumberOnlyAndPasteFiltering)
{
    // A limit of 0 means no limit. The limit counts UTF-16 units: with a limit of 2, "a" plus a
    // pair needs 3 units, so the pair is dropped whole.
    struct Case {
        const char* name;
        bool multiline, number;
        size_t limit;
        std::u16string paste, expected;
    } cases[] = {
        {"cut to the limit", false, false, 4, u"abcdef", u"abcd"},
        {"never half a pair", false, false, 2, u"a\U0001F600", u"a"},
        {"single line stops at a break", false, false, 0, u"one\ntwo", u"one"},
        {"multi-line breaks become CRLF", true, false, 0, u"one\ntwo", u"one\r\ntwo"},
        {"number keeps digits", false, true, 0, u"1,600 dpi", u"1600"},
    };
    for (const Case& c : cases) {
        EditModel m;
        m.SetMultiline(c.multiline);
        m.SetNumberOnly(c.number);
        m.SetLimit(c.limit);
        m.Insert(c.paste);
        EXPECT_EQ(m.Text(), c.expected) << c.name;
    }
    EditModel n;
    n.SetNumberOnly(true);
    n.SetLimit(2);
    // Non-digits are refused. After "42", a third digit would exceed the limit of 2.
    EXPECT_EQ(n.TypeChar(U'x'), EditModel::Result::Refused);
    EXPECT_EQ(n.TypeChar(U'4'), EditModel::Result::Changed);
    EXPECT_EQ(n.TypeChar(U'2'), EditModel::Result::Changed);
    EXPECT_EQ(n.TypeChar(U'1'), EditModel::Result::Refused);
    n.SelectAll();
    // Selecting all first means the 1-unit insertion replaces 2 units, so it fits within the
    // limit.
    EXPECT_EQ(n.TypeChar(U'7'), EditModel::Result::Changed);  // replacing a selection fits
    EXPECT_EQ(n.Text(), u"7");
}

TEST(EditModel, WordMovesAndUndoOfATypingRun)
{
    EditModel m;
    m.SetText(u"hello big world");
    m.MoveTo(0, false);
    // The first flag steps by word and the second extends the selection. From 0, one word step
    // lands at 6, the start of "big".
    m.MoveRight(true, false);
    EXPECT_EQ(m.Caret(), 6u);
    m.MoveRight(true, true);
    EXPECT_EQ(m.SelectedText(), u"big ");
    m.MoveTo(m.Text().size(), false);
    // From the end at 15, a word step left lands at 10, the start of "world".
    m.MoveLeft(true, false);
    EXPECT_EQ(m.Caret(), 10u);
    // The three characters form one typing run, so a single Undo removes all of them.
    for (char16_t c : std::u16string(u"abc")) m.TypeChar(c);
    EXPECT_EQ(m.Text(), u"hello big abcworld");
    EXPECT_EQ(m.Undo(), EditModel::Result::Changed);
    EXPECT_EQ(m.Text(), u"hello big world");
}

// A dialog holding one edit child, as the UI library uses it.
class EditTest : public WindowTest {
protected:
    void SetUp() override
    {
        parent = MakeWindow(parentR, Rect::FromXywh(0, 0, 300, 200));
        Pump();
    }
    // Creates the edit, focuses it and pumps so the creation and focus messages settle. It then
    // clears both logs, so tests count only their own messages.
    Hwnd MakeEdit(uint32_t style, uint32_t id = 77, Rect r = Rect::FromXywh(20, 20, 120, 24))
    {
        WindowDesc d;
        d.className = "EditWindow";
        d.baseClass = BaseClass::Edit;
        d.style = WS_CHILD | WS_VISIBLE | style;
        d.rect = r;
        d.owner = parent;
        d.controlId = id;
        Hwnd h = ws.Create(d, &editR);
        ws.SetFocus(h);
        Pump();
        parentR.log.clear();
        editR.log.clear();
        return h;
    }
    // Counts WM_COMMAND messages to the parent whose notification code, in the high word of
    // wParam, equals code.
    int Notified(uint32_t code) const
    {
        int n = 0;
        for (const Msg& m : parentR.log)
            if (m.message == WM_COMMAND && static_cast<uint32_t>(HiWord(m.wParam)) == code) ++n;
        return n;
    }
    Recorder parentR{ws};
    Recorder editR{ws};
    Hwnd parent = kNoWindow;
};

TEST_F(EditTest, TypingNotifiesChangeOncePerEditWithIdAndHandle)
{
    Hwnd e = MakeEdit(ES_AUTOHSCROLL);
    display.InjectText("A");
    Pump();
    EXPECT_EQ(ws.GetText(e), "A");
    ASSERT_EQ(Notified(EN_CHANGE), 1);
    const Msg* cmd = parentR.Last(WM_COMMAND);
    // The low word of wParam carries the control id (77 by default), and lParam carries the edit's
    // handle.
    EXPECT_EQ(LoWord(cmd->wParam), 77);
    EXPECT_EQ(static_cast<Hwnd>(cmd->lParam), e);
    // The backspace changes the text and notifies a second time. Moving the caret changes nothing,
    // and SetText from the program sends no EN_CHANGE.
    display.InjectKey(VK_BACK);
    display.InjectKey(VK_LEFT);  // moving changes nothing
    Pump();
    EXPECT_EQ(ws.GetText(e), "");
    EXPECT_EQ(Notified(EN_CHANGE), 2);
    ws.SetText(e, "set by the program");
    EXPECT_EQ(Notified(EN_CHANGE), 2);
}

TEST_F(EditTest, CharactersCanBeFilteredByTheWindowAndNumbersAndLimitsHold)
{
    // For "x1y23", x and y are refused, 1 and 2 fill the limit of 2, and 3 overflows it, raising
    // EN_MAXTEXT.
    Hwnd e = MakeEdit(ES_NUMBER | ES_CENTER);
    ws.Edit(e)->SetLimit(2);
    display.InjectText("x1y23");
    Pump();
    EXPECT_EQ(ws.GetText(e), "12");
    EXPECT_GE(Notified(EN_MAXTEXT), 1);

    // The edit window's own procedure swallows WM_CHAR: nothing is typed.
    editR.hook = [](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_CHAR) return 0;
        return std::nullopt;
    };
    ws.SetText(e, "");
    editR.log.clear();
    display.InjectText("5");
    Pump();
    EXPECT_EQ(ws.GetText(e), "");
    EXPECT_EQ(editR.Count(WM_CHAR), 1);
}

TEST_F(EditTest, MultiLineEnterStoresCrLfCountingTwoUnits)
{
    // Stored text is a, b, CR, LF, c: five UTF-16 units.
    Hwnd e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, 168, Rect::FromXywh(10, 10, 200, 100));
    ws.Edit(e)->SetLimit(500);
    display.InjectText("ab");
    display.InjectKey(VK_RETURN);
    display.InjectText("c");
    Pump();
    EXPECT_EQ(ws.GetText(e), "ab\r\nc");
    EXPECT_EQ(Utf16Length(ws.GetText(e)), 5u);
    // Up returns to the first line, and End stops before the CRLF, so "!" goes after "ab".
    display.InjectKey(VK_UP);
    display.InjectKey(VK_END);
    display.InjectText("!");
    Pump();
    EXPECT_EQ(ws.GetText(e), "ab!\r\nc");
}

TEST_F(EditTest, SelectionAndClipboardKeys)
{
    Hwnd e = MakeEdit(ES_AUTOHSCROLL);
    ws.SetText(e, "hello world");
    display.InjectKey(VK_HOME);
    display.InjectKeyDown(VK_SHIFT, kModShift);
    // Shift with Ctrl+Right selects the first word and its trailing space, "hello ", which Ctrl+X
    // then cuts.
    display.InjectKey(VK_RIGHT, kModShift | kModCtrl);
    display.InjectKeyUp(VK_SHIFT, 0);
    display.InjectKey('X', kModCtrl);
    Pump();
    EXPECT_EQ(ws.GetClipboardText(), "hello ");
    EXPECT_EQ(ws.GetText(e), "world");
    display.InjectKey(VK_END);
    display.InjectKey('V', kModCtrl);
    Pump();
    EXPECT_EQ(ws.GetText(e), "worldhello ");
    display.InjectKey('A', kModCtrl);
    display.InjectKey('C', kModCtrl);
    Pump();
    EXPECT_EQ(ws.GetClipboardText(), "worldhello ");
    // Undo reverts only the paste, leaving "world".
    display.InjectKey('Z', kModCtrl);
    Pump();
    EXPECT_EQ(ws.GetText(e), "world");

    // A password edit never copies its text out.
    Hwnd p = MakeEdit(ES_PASSWORD, 78, Rect::FromXywh(20, 60, 120, 24));
    // The clipboard still holds the earlier copy after Ctrl+A, Ctrl+C here.
    ws.SetText(p, "secret");
    display.InjectKey('A', kModCtrl);
    display.InjectKey('C', kModCtrl);
    Pump();
    EXPECT_EQ(ws.GetClipboardText(), "worldhello ");
}

TEST_F(EditTest, FocusLossReachesTheEditWindowAndAClickSelectsThere)
{
    Hwnd e = MakeEdit(ES_AUTOHSCROLL);
    ws.SetText(e, "abc");
    // Text input is on while an edit has the focus.
    EXPECT_TRUE(display.TextInputOn());
    // Hiding the focused edit (the field closing it) moves the focus to the dialog.
    ws.Show(e, SW_HIDE);
    EXPECT_EQ(editR.Count(WM_KILLFOCUS), 1);
    EXPECT_EQ(Notified(EN_KILLFOCUS), 1);
    EXPECT_EQ(ws.GetFocus(), parent);
    EXPECT_FALSE(display.TextInputOn());

    // Shown again, a click at its left end takes the focus and puts the caret there.
    ws.Show(e, SW_SHOWNA);
    // x = 21 is one pixel inside the edit's left edge at 20, so the caret goes to 0.
    display.InjectClick({21, 30});
    Pump();
    EXPECT_EQ(ws.GetFocus(), e);
    int s = -1, end = -1;
    ws.Edit(e)->GetSel(s, end);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(parentR.Count(WM_LBUTTONDOWN), 0);  // the edit took the press

    // Deactivating the dialog also takes the focus from the edit.
    display.InjectFocusLoss(parent);
    Pump();
    EXPECT_EQ(editR.Count(WM_KILLFOCUS), 2);
}

TEST_F(EditTest, ColoursAreAskedOfTheParentAndDrawnOverItsImage)
{
    // The parent answers WM_CTLCOLOREDIT by filling the EditColours passed in wParam and returning
    // 1.
    parentR.hook = [](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
        if (m == WM_CTLCOLOREDIT) {
            auto* c = reinterpret_cast<EditColours*>(w);
            c->textColour = 0xFFFFFF;
            c->backColour = 0x0A0A0A;
            return 1;
        }
        return std::nullopt;
    };
    Hwnd e = MakeEdit(ES_AUTOHSCROLL, 168, Rect::FromXywh(20, 20, 100, 30));
    (void)e;
    Surface img(300, 200);
    img.Clear(0xFF336699);
    ws.Present(parent, img, Rect{0, 0, 300, 200});
    const Surface& shown = display.Presented(parent);
    EXPECT_EQ(shown.Pixel(5, 5), 0xFF336699u);
    // (110, 45) lies inside the edit's 20–120 by 20–50 area and shows the parent's back colour as
    // an opaque pixel. (5, 5) lies outside it and keeps the parent's image.
    EXPECT_EQ(shown.Pixel(110, 45), 0xFF0A0A0Au);
    EXPECT_GE(parentR.Count(WM_CTLCOLOREDIT), 1);

    // Hidden, the edit leaves the parent's own pixels.
    ws.Show(e, SW_HIDE);
    Pump();
    // After hiding, the next presented frame leaves that spot showing the parent's own colour.
    EXPECT_EQ(display.Presented(parent).Pixel(110, 45), 0xFF336699u);
}

}  // namespace
}  // namespace kestry::platform::testing

namespace kestry::platform::testing {
namespace {

// Counts the pixels inside r that differ from background, using r's right and bottom as exclusive
// bounds.
int InkPixels(const Surface& s, const Rect& r, Argb background)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (s.Pixel(x, y) != background) ++n;
    return n;
}

TEST_F(EditTest, TextAndCaretAreDrawnAndTheCaretBlinks)
{
    parentR.hook = [](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
        if (m != WM_CTLCOLOREDIT) return std::nullopt;
        auto* c = reinterpret_cast<EditColours*>(w);
        c->textColour = 0xFFFFFF;
        c->backColour = 0x0A0A0A;
        return 1;
    };
    Hwnd e = MakeEdit(ES_AUTOHSCROLL, 103, Rect::FromXywh(20, 20, 200, 30));
    ws.Edit(e)->SetFont("Segoe UI", 16);
    Surface img(300, 200);
    img.Clear(0xFF336699);
    ws.Present(parent, img, Rect{0, 0, 300, 200});
    Rect area = Rect::FromXywh(20, 20, 200, 30);
    // With no text yet, only the caret differs from the back colour.
    int empty = InkPixels(display.Presented(parent), area, 0xFF0A0A0A);  // only the caret
    display.InjectText("Hello 1600");
    Pump();
    int typed = InkPixels(display.Presented(parent), area, 0xFF0A0A0A);
    // Typing adds more than 50 ink pixels beyond the caret.
    EXPECT_GT(typed, empty + 50);

    // 530 ms later the caret is hidden, and back after another 530 ms.
    clock.Advance(530);
    Pump();
    int blinkOff = InkPixels(display.Presented(parent), area, 0xFF0A0A0A);
    clock.Advance(530);
    Pump();
    int blinkOn = InkPixels(display.Presented(parent), area, 0xFF0A0A0A);
    // The caret is hidden at the first 530 ms tick and shown again at the second, so the shown
    // frame matches the one right after typing.
    EXPECT_LT(blinkOff, blinkOn);
    EXPECT_EQ(blinkOn, typed);
}

TEST_F(EditTest, MultiLineFieldsDrawWrappedTextOnTheFollowingRows)
{
    parentR.hook = [](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
        if (m != WM_CTLCOLOREDIT) return std::nullopt;
        auto* c = reinterpret_cast<EditColours*>(w);
        c->textColour = 0xFFFFFF;
        c->backColour = 0x0A0A0A;
        return 1;
    };
    Hwnd e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, 168, Rect::FromXywh(20, 20, 200, 90));
    ws.Edit(e)->SetFont("Segoe UI", 16);
    ws.SetText(e, "the quick brown fox jumps over the lazy dog");
    // Taking the focus away removes the caret, so only text counts as ink.
    ws.SetFocus(parent);  // no caret
    Surface img(300, 200);
    img.Clear(0xFF336699);
    ws.Present(parent, img, Rect{0, 0, 300, 200});
    int lh = TextRenderer::LineHeight({"Segoe UI", 16, 0});
    const Surface& shown = display.Presented(parent);
    // Ink on both the first and second rows, each one line height tall, shows the sentence wrapped
    // onto the following row.
    EXPECT_GT(InkPixels(shown, Rect::FromXywh(20, 20, 200, lh), 0xFF0A0A0A), 50);
    EXPECT_GT(InkPixels(shown, Rect::FromXywh(20, 20 + lh, 200, lh), 0xFF0A0A0A), 50);
}

}  // namespace
}  // namespace kestry::platform::testing
