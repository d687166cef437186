// The SDL display on a private Xvfb server, driven by xdotool through XTest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/sdl_display.h"
#include "platform/window/keys.h"
#include "tests/platform/input/x11_peer.h"

namespace kestry::platform {
namespace {

bool OnPath(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class SdlDisplayOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is missing";
        ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
        if (const char* d = std::getenv("DISPLAY")) savedDisplay_ = d;
        if (const char* w = std::getenv("WAYLAND_DISPLAY")) savedWayland_ = w;
        setenv("DISPLAY", server_.Display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        std::string error;
        display_ = CreateSdlDisplay(&error);
        ASSERT_TRUE(display_) << error;
    }
    void TearDown() override
    {
        display_.reset();
        if (savedDisplay_)
            setenv("DISPLAY", savedDisplay_->c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (savedWayland_) setenv("WAYLAND_DISPLAY", savedWayland_->c_str(), 1);
    }

    testing::XServer server_;
    std::optional<std::string> savedDisplay_, savedWayland_;
    std::unique_ptr<IDisplay> display_;
};

// Keys typed faster than the program reads them (a loaded machine): each key
// event keeps the modifiers held when it was pressed, not those of the moment
// it is read, so that Ctrl+A stays Ctrl+A although Ctrl is up again by then.
TEST_F(SdlDisplayOnX, AKeyCarriesTheModifiersHeldWhenItWasPressed)
{
    const Hwnd window = 1;
    ASSERT_TRUE(display_->CreateWindow(window, NativeWindowDesc{"km-probe", Rect{20, 20, 220, 120}}));
    display_->ShowWindow(window, true, true);
    ASSERT_EQ(std::system("xdotool search --sync --name '^km-probe$' windowfocus --sync key --delay 0 ctrl+a"), 0);
    display_->CursorPos();  // a round trip: every key event is with the display before it is read

    std::vector<DisplayEvent> keys;
    auto ctrlReleased = [&] {
        DisplayEvent e;
        while (display_->Poll(e))
            if (e.type == DisplayEventType::KeyDown || e.type == DisplayEventType::KeyUp) keys.push_back(e);
        for (const DisplayEvent& k : keys)
            if (k.type == DisplayEventType::KeyUp && k.vk == VK_CONTROL) return true;
        return false;
    };
    ASSERT_TRUE(testing::WaitUntil(ctrlReleased)) << keys.size() << " key events";
    // Ctrl down, A down, then both up (in either order).
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0].type, DisplayEventType::KeyDown);
    EXPECT_EQ(keys[0].vk, VK_CONTROL);
    EXPECT_EQ(keys[1].type, DisplayEventType::KeyDown);
    EXPECT_EQ(keys[1].vk, static_cast<uint32_t>('A'));
    EXPECT_EQ(keys[1].mods, kModCtrl);
    EXPECT_EQ(keys.back().mods, 0u);  // everything let go
}

// A click opens an edit, and the keys typed right after it were read with the click, before the edit had
// the focus (a loaded machine): they still give their text.
TEST_F(SdlDisplayOnX, KeysReadBeforeAnEditTookTheFocusGiveTheirText)
{
    const Hwnd window = 1;
    ASSERT_TRUE(display_->CreateWindow(window, NativeWindowDesc{"km-probe", Rect{20, 20, 220, 120}}));
    display_->ShowWindow(window, true, true);
    ASSERT_EQ(std::system("xdotool search --sync --name '^km-probe$' windowfocus --sync type --delay 0 ab"), 0);
    display_->CursorPos();  // a round trip: every key event is with the display before it is read

    // The first key read: the others have been read with it. Now an edit takes the focus.
    DisplayEvent e;
    ASSERT_TRUE(testing::WaitUntil([&] { return display_->Poll(e) && e.type == DisplayEventType::KeyDown; }));
    display_->SetTextInput(true, Rect{30, 30, 31, 46});
    std::string text;
    testing::WaitUntil(
        [&] {
            while (display_->Poll(e))
                if (e.type == DisplayEventType::Text) text += e.text;
            return text.size() >= 2;
        },
        std::chrono::milliseconds(2000));
    EXPECT_EQ(text, "ab");
}

}  // namespace
}  // namespace kestry::platform
