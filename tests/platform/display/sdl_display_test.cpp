// The SDL display on a private X server: keys typed through XTest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/display/sdl_display.h"
#include "tests/platform/display/xtest_keys.h"
#include "tests/platform/input/x11_peer.h"

namespace kestry::platform {
namespace {

using testing::TypeThroughXTest;
using testing::WaitUntil;
using testing::XServer;

// A click opens an edit, and the keys typed right after it were read with the click, before the edit had
// the focus: they still give their text.
TEST(SdlDisplayTest, KeysReadBeforeAnEditTookTheFocusGiveTheirText)
{
    XServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb cannot be started";
    setenv("DISPLAY", server.Display().c_str(), 1);
    std::string error;
    std::unique_ptr<IDisplay> display = CreateSdlDisplay(&error);
    ASSERT_NE(display, nullptr) << error;
    constexpr Hwnd kWindow = 7;
    NativeWindowDesc desc;
    desc.title = "keys";
    desc.rect = Rect::FromXywh(0, 0, 640, 480);  // the whole screen: the pointer's window has the focus
    ASSERT_TRUE(display->CreateWindow(kWindow, desc));
    display->ShowWindow(kWindow, true, true);
    DisplayEvent e;
    ASSERT_TRUE(WaitUntil([&] {
        display->Wait(20);
        while (display->Poll(e))
            if (e.type == DisplayEventType::FocusGained || e.type == DisplayEventType::Exposed) return true;
        return false;
    })) << "the window was not shown";
    while (display->Poll(e)) {
    }

    ASSERT_TRUE(TypeThroughXTest(server.Display(), "ab"));
    // The first event read: both keys have been read with it.
    ASSERT_TRUE(WaitUntil([&] {
        display->Wait(20);
        return display->Poll(e) && e.type == DisplayEventType::KeyDown;
    })) << "no key arrived";
    display->SetTextInput(true, Rect::FromXywh(10, 10, 1, 16));  // an edit takes the focus now
    std::string text;
    WaitUntil(
        [&] {
            display->Wait(20);
            while (display->Poll(e))
                if (e.type == DisplayEventType::Text) text += e.text;
            return text.size() >= 2;
        },
        std::chrono::milliseconds(2000));
    EXPECT_EQ(text, "ab");
}

}  // namespace
}  // namespace kestry::platform
