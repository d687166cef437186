#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/gfx/surface.h"
#include "platform/window/window_types.h"

namespace kestry::platform {

// Receives every message of a window, like a window procedure. Whatever it does
// not handle it passes to IWindowSystem::DefWindowProc.
class IWindowHandler {
public:
    virtual ~IWindowHandler() = default;
    virtual LResult OnMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) = 0;
};

// The standard edit behind windows of BaseClass::Edit. The window's own calls
// (Show, Move, Enable, SetFocus, SetText/GetText) apply to it as to any window;
// these are the edit-specific settings. UI thread only.
class IEmbeddedEdit {
public:
    virtual ~IEmbeddedEdit() = default;
    // Maximum length in UTF-16 units; 0 restores the default (30000).
    virtual void SetLimit(size_t units) = 0;
    virtual size_t Limit() const = 0;
    // 0 switches password display off.
    virtual void SetPasswordChar(char32_t ch) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    // Selection in UTF-16 units; end -1 means the end of the text. The caret goes to end.
    virtual void SetSel(int start, int end) = 0;
    virtual void GetSel(int& start, int& end) const = 0;
    virtual void ReplaceSel(const std::string& utf8) = 0;
    virtual void SetModify(bool modified) = 0;
    virtual bool Modified() const = 0;
    // Font of the text: family, pixel size, bold, italic.
    virtual void SetFont(const std::string& family, int pixelSize, bool bold = false, bool italic = false) = 0;
    // Inner margins in pixels.
    virtual void SetMargins(int left, int right) = 0;
    virtual bool CanUndo() const = 0;
    virtual void Undo() = 0;
    // The IME pre-edit text shown at the caret (empty when none).
    virtual std::string Preedit() const = 0;
};

// The window manager of one UI thread: windows and their handles, the message
// queue, timers, input routing, focus and capture. Created by a display backend
// (platform/display). Unless a function says "any thread", call it on the UI
// thread (the thread that created the window system).
class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // ---- Windows ----
    // Windows left when the window system is destroyed are released without
    // messages: destroy them first when their handlers need WM_DESTROY.
    // Creates a window. WM_NCCREATE, WM_CREATE and WM_SIZE are sent before this
    // returns. A WS_VISIBLE window is shown at the next message-loop turn.
    // Returns kNoWindow when WM_NCCREATE returns 0 or WM_CREATE returns -1.
    virtual Hwnd Create(const WindowDesc& desc, IWindowHandler* handler) = 0;
    // Destroys the window, its children and the windows it owns (WM_DESTROY,
    // WM_NCDESTROY). Any thread: from another thread the destruction is queued
    // to the UI thread and the call returns at once.
    virtual bool Destroy(Hwnd hwnd) = 0;
    // Any thread.
    virtual bool IsWindow(Hwnd hwnd) const = 0;
    virtual bool Show(Hwnd hwnd, int cmdShow) = 0;  // returns whether it was visible
    virtual bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t swpFlags) = 0;
    bool Move(Hwnd hwnd, const Rect& r)
    {
        return SetWindowPos(hwnd, kNoWindow, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    virtual Rect GetWindowRect(Hwnd hwnd) const = 0;  // screen coordinates (parent client for children)
    virtual Rect GetClientRect(Hwnd hwnd) const = 0;  // (0, 0, width, height)
    virtual Point ClientToScreen(Hwnd hwnd, Point p) const = 0;
    virtual Point ScreenToClient(Hwnd hwnd, Point p) const = 0;
    virtual bool Enable(Hwnd hwnd, bool enable) = 0;  // returns whether it was disabled
    virtual bool IsEnabled(Hwnd hwnd) const = 0;
    virtual bool IsVisible(Hwnd hwnd) const = 0;
    virtual bool IsIconic(Hwnd hwnd) const = 0;
    virtual bool IsZoomed(Hwnd hwnd) const = 0;
    virtual uint32_t GetStyle(Hwnd hwnd) const = 0;
    virtual uint32_t GetExStyle(Hwnd hwnd) const = 0;
    // Writing WS_EX_TOPMOST, WS_EX_LAYERED or WS_EX_TOOLWINDOW takes effect on the display.
    virtual void SetStyle(Hwnd hwnd, uint32_t style) = 0;
    virtual void SetExStyle(Hwnd hwnd, uint32_t exStyle) = 0;
    // The title of a window; the content of an edit.
    virtual bool SetText(Hwnd hwnd, const std::string& utf8) = 0;
    virtual std::string GetText(Hwnd hwnd) const = 0;
    virtual std::string GetClassName(Hwnd hwnd) const = 0;
    virtual uint32_t GetControlId(Hwnd hwnd) const = 0;
    virtual Hwnd GetOwner(Hwnd hwnd) const = 0;   // owner of a top-level window
    virtual Hwnd GetParent(Hwnd hwnd) const = 0;  // parent of a child window
    // Finds a live top-level window by class and title (an empty string matches
    // anything). Any thread.
    virtual Hwnd FindWindow(const std::string& className, const std::string& title) const = 0;
    // Owned windows keep above their owner; the display marks the window modal for it.
    virtual void SetModalFor(Hwnd hwnd, Hwnd owner) = 0;
    // Shows, restores, raises and activates the window.
    virtual void BringToFront(Hwnd hwnd) = 0;
    virtual void SetIcon(Hwnd hwnd, const Surface& image) = 0;
    // Colour that the transparent parts of a layered window are composited over
    // when the display cannot show per-pixel alpha (ARGB, opaque).
    virtual void SetLayeredBackground(Hwnd hwnd, Argb colour) = 0;

    // ---- Painting ----
    // Marks part of the client area (all of it for nullptr) as needing paint.
    // Any thread. WM_PAINT follows when the queue is otherwise empty.
    virtual void Invalidate(Hwnd hwnd, const Rect* rect = nullptr) = 0;
    virtual void Validate(Hwnd hwnd) = 0;
    // The area being painted (inside WM_PAINT) or waiting to be. False when empty.
    virtual bool GetUpdateRect(Hwnd hwnd, Rect& out) const = 0;
    // Sends WM_PAINT at once when part of the window needs paint.
    virtual void UpdateWindow(Hwnd hwnd) = 0;
    // Puts the client pixels on the screen: `image` covers the client area and
    // `dirty` (client coordinates) says what changed. Layered windows
    // (WS_EX_LAYERED) show per-pixel alpha. Visible edit children are drawn on top.
    virtual void Present(Hwnd hwnd, const Surface& image, const Rect& dirty) = 0;
    // Inside WM_PAINT: the window's on-screen pixels to paint into and then
    // Present, instead of an image of the painter's own; null when the window
    // cannot be painted in place (layered, with visible edits over it, or the
    // display keeps no such buffer). `fresh` is set when the pixels are not
    // those last presented, so the whole client must be painted.
    virtual Surface* PaintTarget(Hwnd hwnd, bool* fresh)
    {
        (void)hwnd;
        (void)fresh;
        return nullptr;
    }

    // ---- Input state ----
    virtual Hwnd SetFocus(Hwnd hwnd) = 0;  // returns the previous focus window
    virtual Hwnd GetFocus() const = 0;
    virtual Hwnd GetActiveWindow() const = 0;
    virtual Hwnd SetCapture(Hwnd hwnd) = 0;
    virtual void ReleaseCapture() = 0;
    virtual Hwnd GetCapture() const = 0;
    // TME_LEAVE and/or TME_HOVER for the window under the cursor; hover after hoverMs.
    virtual bool TrackMouseEvent(Hwnd hwnd, uint32_t flags, uint32_t hoverMs = HOVER_DEFAULT) = 0;
    virtual Point GetCursorPos() const = 0;  // screen coordinates, now (not as of the last message)
    // Whether the virtual key is down now (VK_MENU, VK_SHIFT, VK_CONTROL, letters, ...).
    virtual bool KeyDown(uint32_t vk) const = 0;
    // Process-wide pointer shape; kept until changed.
    virtual void SetCursor(CursorKind kind) = 0;
    virtual CursorKind GetCursor() const = 0;

    // ---- Messages ----
    // Waits for the next message. False when it is WM_QUIT (msg holds the exit code in wParam).
    virtual bool GetMessage(Msg& msg) = 0;
    // Takes (or only looks at) the next message without waiting. False when there is none.
    virtual bool PeekMessage(Msg& msg, bool remove = true) = 0;
    // Calls the window's handler. Messages for destroyed windows are dropped (0).
    virtual LResult Dispatch(const Msg& msg) = 0;
    // Queues a message. Any thread. False for a stale handle. kNoWindow posts a
    // thread message that GetMessage returns without dispatching.
    virtual bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam = 0, LParam lParam = 0) = 0;
    // Calls the handler now and returns its result. From another thread the call
    // runs on the UI thread and this waits for it.
    virtual LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam = 0, LParam lParam = 0) = 0;
    // Posts WM_QUIT. Any thread.
    virtual void PostQuit(int exitCode) = 0;
    // The built-in behaviour of the window's base class for a message the
    // handler does not take (close destroys, caption press moves the window,
    // the edit class edits).
    virtual LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) = 0;
    // Runs fn on the UI thread and waits for it. Any thread; on the UI thread it
    // runs at once. False when the window system is shutting down.
    virtual bool RunOnUi(std::function<void()> fn) = 0;
    virtual bool IsUiThread() const = 0;

    // ---- Timers ----
    // WM_TIMER with wParam = id every `ms` milliseconds, once the queue is idle
    // and nothing needs paint; at most one pending per (window, id). Setting an
    // existing id restarts it. Returns id, or 0 for a stale window.
    virtual uint32_t SetTimer(Hwnd hwnd, uint32_t id, uint32_t ms) = 0;
    virtual bool KillTimer(Hwnd hwnd, uint32_t id) = 0;

    // ---- Edits ----
    // The edit behind a window of BaseClass::Edit, or nullptr.
    virtual IEmbeddedEdit* Edit(Hwnd hwnd) = 0;

    // ---- Screens ----
    virtual std::vector<Monitor> Monitors() const = 0;
    virtual Monitor PrimaryMonitor() const = 0;
    virtual Monitor NearestMonitor(Point p) const = 0;
    virtual Monitor NearestMonitor(const Rect& r) const = 0;
    // Effective DPI of the primary screen (96 = 100 %).
    virtual int Dpi() const = 0;
    // The native window system's id of a top-level window (an X11 window); 0 when it has none.
    virtual uint64_t NativeWindowId(Hwnd hwnd) const = 0;
    virtual void SetDpiAware(bool aware) = 0;
    virtual bool IsDpiAware() const = 0;

    // ---- Clipboard (any thread; marshalled to the UI thread) ----
    virtual bool SetClipboardText(const std::string& utf8) = 0;
    virtual std::string GetClipboardText() = 0;

    virtual IClock& Clock() const = 0;
};

}  // namespace kestry::platform
