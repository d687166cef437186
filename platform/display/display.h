#pragma once

#include <string>
#include <vector>

#include "platform/gfx/surface.h"
#include "platform/window/window_types.h"

namespace kestry::platform {

// What a display backend reports; the window system turns these into messages.
enum class DisplayEventType {
    MouseMove,
    MouseDown,
    MouseUp,
    Wheel,
    MouseLeave,  // the pointer left the window
    KeyDown,
    KeyUp,
    Text,         // committed text input (UTF-8)
    TextEditing,  // IME pre-edit text (UTF-8; empty ends it)
    Close,        // the window manager asks the window to close
    FocusGained,
    FocusLost,
    Moved,  // rect holds the new screen rectangle
    Resized,
    Exposed,  // the window's pixels were lost and must be shown again
    Minimized,
    Restored,
};

enum class MouseButton { Left, Right, Middle };

struct DisplayEvent {
    DisplayEventType type = DisplayEventType::MouseMove;
    Hwnd hwnd = kNoWindow;  // the top-level window the event belongs to, if any
    Point screen;           // pointer position, screen coordinates
    MouseButton button = MouseButton::Left;
    int wheelNotches = 0;  // positive away from the user
    uint32_t vk = 0;       // virtual key
    uint32_t mods = 0;     // kModShift | kModCtrl | kModAlt
    bool repeat = false;
    std::string text;
    Rect rect;
};

// How a top-level window is made on the display.
struct NativeWindowDesc {
    std::string title;
    Rect rect;  // screen coordinates
    WindowKind kind = WindowKind::TopLevel;
    bool topmost = false;
    bool tool = false;  // no taskbar button
    bool layered = false;
    Hwnd owner = kNoWindow;
};

// A display backend: native windows, presenting pixels, and the event source.
// Every call except Wake() comes from the UI thread.
class IDisplay {
public:
    virtual ~IDisplay() = default;

    virtual bool CreateWindow(Hwnd hwnd, const NativeWindowDesc& desc) = 0;
    virtual void DestroyWindow(Hwnd hwnd) = 0;
    virtual void ShowWindow(Hwnd hwnd, bool show, bool activate) = 0;
    virtual void MoveWindow(Hwnd hwnd, const Rect& screen) = 0;
    virtual void SetTitle(Hwnd hwnd, const std::string& title) = 0;
    virtual void SetTopmost(Hwnd hwnd, bool topmost) = 0;
    virtual void SetToolWindow(Hwnd hwnd, bool tool) = 0;
    // The window became layered (per-pixel alpha) or stopped being layered.
    virtual void SetLayered(Hwnd hwnd, bool layered) = 0;
    virtual void SetModalFor(Hwnd hwnd, Hwnd owner) = 0;
    virtual void Raise(Hwnd hwnd) = 0;
    virtual void Minimize(Hwnd hwnd) = 0;
    virtual void Restore(Hwnd hwnd) = 0;
    virtual void SetIcon(Hwnd hwnd, const Surface& image) = 0;
    // The whole client image; only `dirty` changed. For a layered window the
    // image carries per-pixel alpha and `layeredBackground` is the opaque
    // colour to composite over when the display cannot show alpha.
    virtual void Present(Hwnd hwnd, const Surface& image, const Rect& dirty, bool layered, Argb layeredBackground) = 0;
    // The window's on-screen pixels as a surface to paint into, so that no
    // second window-sized image is kept: Present of this very surface then only
    // shows the dirty area. Null when the backend cannot hand them out (layered,
    // shaped or scaled windows). `fresh` is set when its pixels are not those
    // last presented (just made or remade). Valid until the next event is polled.
    virtual Surface* Framebuffer(Hwnd hwnd, bool* fresh)
    {
        (void)hwnd;
        (void)fresh;
        return nullptr;
    }
    // Starts a window-manager move of the window; false when the backend cannot,
    // and the window system then moves the window itself.
    virtual bool BeginMoveDrag(Hwnd hwnd, Point screen) = 0;

    virtual void SetCursor(CursorKind kind) = 0;
    virtual void CaptureMouse(bool capture) = 0;
    virtual Point CursorPos() const = 0;
    virtual std::vector<Monitor> Monitors() const = 0;  // the primary first
    virtual int Dpi() const = 0;
    // Logical-to-device scale for a program that is not DPI-aware: windows,
    // pixels and pointer positions are scaled by it on the screen while the
    // window system works in logical pixels. 1 shows pixels as they are.
    virtual void SetScale(double scale) { (void)scale; }
    // An edit has the focus (on; rect is where the caret is) or none has
    // (off). A backend may keep text input on throughout, so that keys it
    // read before an edit took the focus still give their text.
    virtual void SetTextInput(bool on, const Rect& screenRect) = 0;
    virtual bool SetClipboardText(const std::string& utf8) = 0;
    virtual std::string ClipboardText() = 0;

    // Waits until an event may be ready, Wake() was called, or timeoutMs passed
    // (-1: no limit).
    virtual void Wait(int timeoutMs) = 0;
    virtual bool Poll(DisplayEvent& event) = 0;
    // Ends a Wait early. Any thread.
    virtual void Wake() = 0;

    // The window's id in the native window system (an X11 window), for other programs' windows
    // that belong to it (a file chooser made transient for it); 0 when there is none.
    virtual uint64_t NativeId(Hwnd hwnd) const
    {
        (void)hwnd;
        return 0;
    }
};

}  // namespace kestry::platform
