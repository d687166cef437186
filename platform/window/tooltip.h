#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text_renderer.h"
#include "platform/window/window_system.h"

namespace kestry::platform {

// A tooltip window with one tool: an area of its owner window. The owner
// relays its mouse messages (RelayEvent); the tip shows its text at the
// cursor + (0, 20), inside the monitor, once the mouse has rested on the
// tool for the initial delay, and hides on leaving the tool, on a button or
// the wheel, and after the auto-hide time. A tip shown again soon after the
// last one waits the shorter re-show delay. The text wraps at the maximum
// width; the window is never activated. Timing runs on window timers of the
// tip window, so a fake clock drives it. UI thread only.
class Tooltip : private IWindowHandler {
public:
    static constexpr uint32_t kInitialMs = 500;
    static constexpr uint32_t kAutoPopMs = 5000;
    static constexpr uint32_t kReshowMs = 100;
    static constexpr int kCursorOffsetY = 20;

    Tooltip(IWindowSystem& ws, Hwnd owner);
    ~Tooltip() override;
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // The tip window (hidden until a tip shows); kNoWindow when it could not be made.
    Hwnd GetHwnd() const { return hwnd_; }
    // Wrap width of the text in pixels (<= 0: no wrapping).
    void SetMaxTipWidth(int width) { maxWidth_ = width; }
    void SetTipBkColor(ColorRef colour) { back_ = colour; }
    void SetTipTextColor(ColorRef colour) { textColour_ = colour; }
    // Extra space inside the frame around the text.
    void SetMargins(int left, int top, int right, int bottom);
    void SetFont(const FontSpec& font) { font_ = font; }
    // The tool: a rectangle in the owner's client coordinates.
    void SetToolRect(const Rect& rect) { tool_ = rect; }
    // The tip's text; a shown tip is redrawn with it. Empty hides the tip.
    void UpdateTipText(const std::string& utf8);
    const std::string& Text() const { return text_; }
    // Off hides the tip and ignores relayed messages.
    void Activate(bool active);
    bool IsActive() const { return active_; }
    // A mouse message of the owner (client coordinates in lParam; the wheel's
    // are screen coordinates).
    void RelayEvent(const Msg& msg);
    bool IsShown() const { return shown_; }
    // Hides the tip now.
    void Pop();

private:
    enum TimerIds : uint32_t { kShowTimer = 1, kHideTimer = 2 };
    LResult OnMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override;
    void Arm();  // starts the wait before showing
    void Show();
    void Hide(bool byUser);
    void Paint();
    Size TipSize() const;
    bool CursorInTool() const;

    IWindowSystem& ws_;
    Hwnd owner_;
    Hwnd hwnd_ = kNoWindow;
    std::string text_;
    FontSpec font_{"Segoe UI", 12, kFontRegular};
    int maxWidth_ = -1;
    ColorRef back_{0xF5F5F5};
    ColorRef textColour_{0x000000};
    int marginLeft_ = 0, marginTop_ = 0, marginRight_ = 0, marginBottom_ = 0;
    Rect tool_;
    bool active_ = false;
    bool shown_ = false;
    bool armed_ = false;
    bool suppressed_ = false;  // after a click or auto-hide: until the mouse leaves the tool
    uint64_t lastHiddenMs_ = 0;
    bool everShown_ = false;
    Point lastMove_{-1, -1};
    Surface image_;
};

}  // namespace kestry::platform
