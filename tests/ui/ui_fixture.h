#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/display/headless_display.h"
#include "platform/gfx/surface.h"
#include "ui/controls/mcontrol.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"
#include "ui/window/mwindow.h"
#include "ui/window/ui_session.h"

namespace kestry::ui::testing {

// A window that counts its initialisations and lets a test handle messages.
class TestWindow : public MWindow {
public:
    int OnInitDialog() override
    {
        ++inits;
        return 1;
    }
    LResult OnWindowMessage(uint32_t m, WParam w, LParam l) override
    {
        messages.push_back(m);
        if (hook) {
            LResult r = 0;
            if (hook(m, w, l, r)) return r;
        }
        return MWindow::OnWindowMessage(m, w, l);
    }
    void OnDestroyMessage(Hwnd) override { ++destroyed; }
    int Count(uint32_t m) const;

    int inits = 0;
    int destroyed = 0;
    std::vector<uint32_t> messages;
    // Returns true when it handled the message (result in r).
    std::function<bool(uint32_t, WParam, LParam, LResult& r)> hook;
};

// A dialog as the dialog host builds one: a window with a paint manager that
// paints it and takes its controls' repaint requests.
class PaintedWindow : public MWindow, public MObject {
public:
    int OnInitDialog() override
    {
        paint.Init(m_hWnd, this);
        return 1;
    }
    LResult OnWindowMessage(uint32_t m, WParam w, LParam l) override
    {
        if (m == platform::WM_ERASEBKGND) return 1;
        LResult r = paint.OnWindowMessage(m, w, l);
        return r ? r : MWindow::OnWindowMessage(m, w, l);
    }
    // WM_NCDESTROY reaches the object as OnDestroyMessage.
    void OnDestroyMessage(Hwnd) override { paint.ReleaseData(); }
    LResult OnControlUpdate(const Rect& rect, bool redraw, MControl* control) override
    {
        paint.OnControlUpdate(rect, redraw, control);
        return 1;
    }
    PaintManager paint;
};

// A control that fills its rectangle, counts its draws and keeps its cache flag.
class SolidControl : public MControl {
public:
    SolidControl(MObject* parent, const Rect& r, platform::Color colour)
        : MControl(parent, 0, r, true, true, true), colour(colour)
    {
    }
    void DrawControl(platform::Painter& dc, const Rect&) override;
    platform::Color colour;
    int draws = 0;
};

class UiTest : public ::testing::Test {
protected:
    UiTest();
    ~UiTest() override;
    // Dispatches everything that is ready without waiting.
    void Pump();
    // A visible top-level window.
    Hwnd CreateWindow(MWindow& w, const Rect& r, Hwnd owner = platform::kNoWindow,
                      uint32_t style = platform::WS_POPUP | platform::WS_VISIBLE);
    // A temporary skin folder holding PNGs written by the test.
    std::string SkinFolder();
    void WriteSkin(const std::string& name, const platform::Surface& s);

    platform::FakeClock clock;
    std::unique_ptr<UiSession> session = UiSession::OpenHeadless(clock);
    platform::IWindowSystem& ws = session->Ws();
    platform::HeadlessDisplay& display = *session->Headless();

private:
    std::string skinFolder_;
};

// A surface of w x h split into colour blocks: cells[row][col] on a grid
// of the given column widths and row heights.
platform::Surface MakeGrid(const std::vector<int>& widths, const std::vector<int>& heights,
                           const std::vector<std::vector<platform::Color>>& colours);
// The straight colour of a presented or drawn pixel.
platform::Color PixelColour(const platform::Surface& s, int x, int y);

}  // namespace kestry::ui::testing
