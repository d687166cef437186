#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/display/display.h"
#include "platform/window/window_system.h"

namespace kestry::platform {

// A display without a screen: windows are records and pixel buffers. Tests
// inject input (in screen coordinates, routed to the topmost window under the
// pointer, or to the window holding the pressed button) and read what was
// presented. With a FakeClock, waiting for a timer advances the clock instead
// of sleeping. Injection is safe from any thread; inspection on the UI thread.
class HeadlessDisplay : public IDisplay {
public:
    explicit HeadlessDisplay(IClock& clock);
    ~HeadlessDisplay() override;

    // ---- Input ----
    void InjectMouseMove(Point screen, uint32_t mods = 0);
    void InjectMouseDown(Point screen, MouseButton button = MouseButton::Left, uint32_t mods = 0);
    void InjectMouseUp(Point screen, MouseButton button = MouseButton::Left, uint32_t mods = 0);
    // A press and release at the same point.
    void InjectClick(Point screen, MouseButton button = MouseButton::Left, uint32_t mods = 0);
    void InjectWheel(Point screen, int notches);
    void InjectMouseLeave(Hwnd hwnd);
    void InjectKeyDown(uint32_t vk, uint32_t mods = 0, bool repeat = false);
    void InjectKeyUp(uint32_t vk, uint32_t mods = 0);
    // Key down and up.
    void InjectKey(uint32_t vk, uint32_t mods = 0);
    void InjectText(const std::string& utf8);
    void InjectPreedit(const std::string& utf8);
    void InjectClose(Hwnd hwnd);
    void InjectFocusLoss(Hwnd hwnd);
    void InjectFocusGain(Hwnd hwnd);

    // ---- Screens ----
    void SetMonitors(std::vector<Monitor> monitors);
    void SetDpi(int dpi) { dpi_ = dpi; }

    // ---- Inspection ----
    struct WindowState {
        NativeWindowDesc desc;
        bool mapped = false;
        bool minimized = false;
        Hwnd modalFor = kNoWindow;
        Surface presented;  // the last presented client image
        int presentCount = 0;
        bool hasIcon = false;
    };
    const WindowState* State(Hwnd hwnd) const;
    // The last presented image of the window (empty before the first present).
    const Surface& Presented(Hwnd hwnd) const;
    bool WritePng(Hwnd hwnd, const std::string& path) const;
    CursorKind Cursor() const { return cursorKind_; }
    bool MouseCaptured() const { return captured_; }
    bool TextInputOn() const { return textInput_; }
    Rect TextInputRect() const { return textInputRect_; }
    // Mapped windows from back to front.
    std::vector<Hwnd> ZOrder() const;

    // ---- IDisplay ----
    bool CreateWindow(Hwnd hwnd, const NativeWindowDesc& desc) override;
    void DestroyWindow(Hwnd hwnd) override;
    void ShowWindow(Hwnd hwnd, bool show, bool activate) override;
    void MoveWindow(Hwnd hwnd, const Rect& screen) override;
    void SetTitle(Hwnd hwnd, const std::string& title) override;
    void SetTopmost(Hwnd hwnd, bool topmost) override;
    void SetToolWindow(Hwnd hwnd, bool tool) override;
    void SetLayered(Hwnd hwnd, bool layered) override;
    void SetModalFor(Hwnd hwnd, Hwnd owner) override;
    void Raise(Hwnd hwnd) override;
    void Minimize(Hwnd hwnd) override;
    void Restore(Hwnd hwnd) override;
    void SetIcon(Hwnd hwnd, const Surface& image) override;
    void Present(Hwnd hwnd, const Surface& image, const Rect& dirty, bool layered, Argb layeredBackground) override;
    // The presented image itself, painted in place as on a real screen.
    Surface* Framebuffer(Hwnd hwnd, bool* fresh) override;
    bool BeginMoveDrag(Hwnd hwnd, Point screen) override;
    void SetCursor(CursorKind kind) override { cursorKind_ = kind; }
    void CaptureMouse(bool capture) override { captured_ = capture; }
    Point CursorPos() const override;
    std::vector<Monitor> Monitors() const override;
    int Dpi() const override { return dpi_; }
    void SetTextInput(bool on, const Rect& screenRect) override;
    bool SetClipboardText(const std::string& utf8) override;
    std::string ClipboardText() override;
    void Wait(int timeoutMs) override;
    bool Poll(DisplayEvent& event) override;
    void Wake() override;

private:
    void Push(DisplayEvent ev);
    void PushMouse(DisplayEventType type, Point screen, MouseButton button, uint32_t mods, int notches = 0);
    Hwnd WindowAt(Point screen) const;
    void ToTop(Hwnd hwnd);

    IClock& clock_;
    FakeClock* fake_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<DisplayEvent> events_;
    bool woken_ = false;
    std::map<Hwnd, WindowState> windows_;
    std::vector<Hwnd> z_;
    Hwnd grab_ = kNoWindow;
    int buttonsDown_ = 0;
    Point cursor_;
    std::vector<Monitor> monitors_;
    int dpi_ = 96;
    CursorKind cursorKind_ = CursorKind::Arrow;
    bool captured_ = false;
    bool textInput_ = false;
    Rect textInputRect_;
    std::string clipboard_;
};

// A headless display with its window system, for tests and --headless runs.
struct HeadlessSession {
    explicit HeadlessSession(IClock& clock);
    ~HeadlessSession();
    HeadlessDisplay display;
    std::unique_ptr<IWindowSystem> ws;
};

}  // namespace kestry::platform
