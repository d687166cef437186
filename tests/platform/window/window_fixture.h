#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/display/headless_display.h"
#include "platform/window/keys.h"
#include "platform/window/window_system.h"

namespace kestry::platform::testing {

// A window procedure that records every message and lets a test take some.
struct Recorder : IWindowHandler {
    explicit Recorder(IWindowSystem& ws) : ws(ws) {}
    LResult OnMessage(Hwnd h, uint32_t m, WParam w, LParam l) override
    {
        log.push_back({h, m, w, l, 0, {}});
        if (hook)
            if (auto r = hook(h, m, w, l)) return *r;
        return ws.DefWindowProc(h, m, w, l);
    }
    int Count(uint32_t message) const;
    std::vector<uint32_t> Messages(std::initializer_list<uint32_t> only) const;
    const Msg* Last(uint32_t message) const;

    IWindowSystem& ws;
    std::vector<Msg> log;
    std::function<std::optional<LResult>(Hwnd, uint32_t, WParam, LParam)> hook;
};

class WindowTest : public ::testing::Test {
protected:
    Hwnd MakeWindow(Recorder& r, Rect rect, Hwnd owner = kNoWindow, uint32_t style = WS_POPUP | WS_VISIBLE,
                    WindowKind kind = WindowKind::TopLevel, const std::string& title = "");
    // Dispatches everything that is ready, without waiting.
    void Pump();
    // The modal loop as the UI library runs it: ends when the window is gone,
    // returns the wParam of its WM_CLOSE, re-posts WM_QUIT.
    uint32_t ShowModal(Hwnd h, int cmdShow = SW_SHOW);

    FakeClock clock;
    HeadlessSession session{clock};
    IWindowSystem& ws = *session.ws;
    HeadlessDisplay& display = session.display;
};

}  // namespace kestry::platform::testing
