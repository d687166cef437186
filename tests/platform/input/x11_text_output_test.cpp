// The text output on a real X server (Xvfb): typing into a window of another
// client, and the clipboard afterwards as another program (xclip) sees it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/clock.h"
#include "platform/input/clipboard_text_output.h"
#include "tests/platform/input/x11_peer.h"

namespace kestry::platform {
namespace {

using testing::TextField;
using testing::WaitUntil;
using testing::XServer;

bool OnPath(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

class X11TextOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb") || !OnPath("xclip")) GTEST_SKIP() << "Xvfb or xclip is missing";
        ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        savedWayland_ = wayland ? wayland : "";
        unsetenv("WAYLAND_DISPLAY");
        const char* display = std::getenv("DISPLAY");
        savedDisplay_ = display ? display : "";
        setenv("DISPLAY", server_.Display().c_str(), 1);
    }
    void TearDown() override
    {
        if (savedWayland_.empty())
            unsetenv("WAYLAND_DISPLAY");
        else
            setenv("WAYLAND_DISPLAY", savedWayland_.c_str(), 1);
        if (savedDisplay_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", savedDisplay_.c_str(), 1);
    }

    // Another program copies: xclip keeps serving the text in the background.
    static void CopyWithXclip(const std::string& text, const std::string& target)
    {
        FILE* in = popen(("xclip -selection clipboard -t " + target + " -i").c_str(), "w");
        ASSERT_NE(in, nullptr);
        fwrite(text.data(), 1, text.size(), in);
        pclose(in);
    }
    static std::string XclipOut(const std::string& target)
    {
        FILE* out = popen(("xclip -selection clipboard -t " + target + " -o 2>/dev/null").c_str(), "r");
        if (!out) return {};
        std::string text;
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
        pclose(out);
        return text;
    }

    XServer server_;
    std::string savedWayland_, savedDisplay_;
};

TEST_F(X11TextOutput, TypesIntoAnotherClientsWindowAndTheEarlierTextComesBack)
{
    TextField field(server_.Display());
    ASSERT_TRUE(field.WaitFocused());
    CopyWithXclip("earlier text", "UTF8_STRING");
    ASSERT_TRUE(WaitUntil([] { return XclipOut("UTF8_STRING") == "earlier text"; }));

    std::string error;
    auto service = StartX11ClipboardService(server_.Display(), &error);
    ASSERT_NE(service, nullptr) << error;
    auto keys = MakeXTestKeyInjector(server_.Display());
    ClipboardTextOutput output(*service, *keys, SystemClock());

    EXPECT_EQ(output.PasteText("typed into X11 ✓"), PasteResult::Typed);
    EXPECT_TRUE(field.WaitText("typed into X11 ✓")) << field.Text();
    const auto seen = field.Keys();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "Control_L");
    EXPECT_EQ(seen[1], "Ctrl+v");
    EXPECT_EQ(XclipOut("UTF8_STRING"), "earlier text");
}

// What the clipboard held goes back in the forms it was offered in, not only as text.
TEST_F(X11TextOutput, EarlierContentComesBackInItsOwnFormat)
{
    TextField field(server_.Display());
    ASSERT_TRUE(field.WaitFocused());
    CopyWithXclip("<b>bold</b>", "text/html");
    ASSERT_TRUE(WaitUntil([] { return XclipOut("text/html") == "<b>bold</b>"; }));

    auto output = MakeX11TextOutput(SystemClock(), server_.Display());
    EXPECT_EQ(output->PasteText("plain"), PasteResult::Typed);
    EXPECT_TRUE(field.WaitText("plain")) << field.Text();
    EXPECT_EQ(XclipOut("text/html"), "<b>bold</b>");
}

// In a Wayland session XTest reaches only XWayland's own windows: with none of them in front,
// nothing is typed and the clipboard stays as it was.
TEST_F(X11TextOutput, InAWaylandSessionOnlyXWindowsAreTypedInto)
{
    setenv("WAYLAND_DISPLAY", "wayland-km-test", 1);
    CopyWithXclip("earlier text", "UTF8_STRING");
    ASSERT_TRUE(WaitUntil([] { return XclipOut("UTF8_STRING") == "earlier text"; }));
    auto output = MakeX11TextOutput(SystemClock(), server_.Display());
    EXPECT_EQ(output->PasteText("not for a Wayland window"), PasteResult::CannotType);
    EXPECT_EQ(XclipOut("UTF8_STRING"), "earlier text");

    TextField field(server_.Display());
    ASSERT_TRUE(field.WaitFocused());
    EXPECT_EQ(output->PasteText("for an X window"), PasteResult::Typed);
    EXPECT_TRUE(field.WaitText("for an X window")) << field.Text();
}

TEST(X11TextOutputSetUp, WithoutAnXServerNothingStarts)
{
    std::string error;
    EXPECT_EQ(StartX11ClipboardService(":9999", &error), nullptr);
    EXPECT_NE(error, "");
    std::string why;
    EXPECT_FALSE(MakeXTestKeyInjector(":9999")->CanType(why));
    EXPECT_NE(why, "");
    auto output = MakeX11TextOutput(SystemClock(), ":9999");
    EXPECT_EQ(output->PasteText("text"), PasteResult::CannotType);
    EXPECT_FALSE(output->SetClipboardText("text"));
}

}  // namespace
}  // namespace kestry::platform
