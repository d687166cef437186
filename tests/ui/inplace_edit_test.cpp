// The in-place edit window of the text fields and lists: opening over a
// control, typing relayed to the field, colours, the character filter, the
// limit, focus loss, and the saturating number conversion.

#include "ui/controls/inplace_edit.h"
#include "platform/window/keys.h"
#include "tests/ui/control_fixture.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

class InplaceEditTest : public UiTest {
protected:
    static constexpr Point kOrigin{100, 100};

    void Open(TestDialog& d)
    {
        d.build = [this](TestDialog& self, const Rect&) {
            field = self.AddProbe(7, Rect{10, 10, 210, 40});
            other = self.AddProbe(8, Rect{10, 100, 210, 130});
        };
        d.Create(kNoWindow, "dialog", WS_POPUP | WS_VISIBLE, 0, Rect::FromXywh(kOrigin.x, kOrigin.y, 300, 200));
        Pump();
    }
    ProbeControl* field = nullptr;
    ProbeControl* other = nullptr;
};

TEST_F(InplaceEditTest, OpensOverTheFieldAndRelaysTypingFocusLossAndColours)
{
    TestDialog d;
    Open(d);
    std::vector<std::string> changes;
    int killed = 0;
    InplaceEdit edit(*field, {[&](const std::string& t) { changes.push_back(t); }, [&] { ++killed; }, nullptr});
    edit.Style().className = kValueEditWnd;
    edit.Style().limit = 4;
    edit.Style().textColour = 0x112233;
    edit.Style().backColour = 0x222527;
    ASSERT_TRUE(edit.Open(Rect{16, 15, 204, 35}, "ab"));
    Pump();
    ASSERT_TRUE(edit.IsOpen());
    EXPECT_TRUE(edit.HasFocus());
    EXPECT_EQ(ws.GetWindowRect(edit.GetHwnd()), (Rect{16, 15, 204, 35}));  // dialog client coordinates
    // Setting the text from the program is no change; typing is, up to the limit.
    EXPECT_TRUE(changes.empty());
    display.InjectText("cdef");
    Pump();
    EXPECT_EQ(edit.GetText(), "abcd");
    EXPECT_EQ(changes, (std::vector<std::string>{"abc", "abcd"}));

    // The colours of the field reach the edit through the dialog's reflection.
    EditColours colours;
    EXPECT_NE(ws.SendMessage(d.GetSafeHwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WParam>(&colours),
                             static_cast<LParam>(edit.GetHwnd())),
              0);
    EXPECT_EQ(colours.textColour, 0x112233u);
    EXPECT_EQ(colours.backColour, 0x222527u);

    // Closing hides it (focus loss: code 29 for the field, then the hook).
    std::string text;
    EXPECT_TRUE(edit.Close(&text));
    Pump();
    EXPECT_EQ(text, "abcd");
    EXPECT_FALSE(edit.IsOpen());
    EXPECT_TRUE(edit.Exists());
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(d.notes, (std::vector<RecordingParent::Note>{{7, 29, 0, 0}}));
    EXPECT_FALSE(edit.Close(&text));  // already closed

    // Reopened: the same window, moved, with the new text and the caret at the end.
    const Hwnd h = edit.GetHwnd();
    ASSERT_TRUE(edit.Open(Rect{20, 15, 100, 35}, "xyz12345"));
    EXPECT_EQ(edit.GetHwnd(), h);
    EXPECT_EQ(edit.GetText(), "xyz1");  // truncated to the limit
    int s = -1, e = -1;
    ws.Edit(h)->GetSel(s, e);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 4);
}

TEST_F(InplaceEditTest, SwallowsCharactersWhenCharacterInputIsOffAndForgetsADestroyedWindow)
{
    TestDialog d;
    Open(d);
    int destroyed = 0;
    InplaceEdit edit(*field, {nullptr, nullptr, [&] { ++destroyed; }});
    edit.Style().charInput = false;
    edit.Style().backColour = -1;
    ASSERT_TRUE(edit.Open(Rect{16, 15, 204, 35}, "keep"));
    display.InjectText("x");
    Pump();
    EXPECT_EQ(edit.GetText(), "keep");
    EditColours colours;
    EXPECT_EQ(ws.SendMessage(d.GetSafeHwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WParam>(&colours),
                             static_cast<LParam>(edit.GetHwnd())),
              0);  // no colours of its own

    d.DestroyWindow();
    Pump();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(edit.Exists());
}

TEST(SaturatingAtoi, ConvertsLikeTheClassicConversionWithoutOverflow)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"", 0},
                 {"abc", 0},
                 {"42", 42},
                 {"  -7x", -7},
                 {"+15", 15},
                 {"2147483647", 2147483647},
                 {"2147483648", 2147483647},
                 {"99999999999999999999", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"-99999999999999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(SaturatingAtoi(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace kestry::ui::testing
