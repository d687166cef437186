#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"
#include "platform/window/messages.h"

namespace kestry::platform {

// A window handle. Handles are never reused within a process, so a handle of a
// destroyed window stays detectably stale. 0 is "no window".
using Hwnd = uint32_t;
inline constexpr Hwnd kNoWindow = 0;
inline constexpr Hwnd HWND_TOP = 0;
inline constexpr Hwnd HWND_TOPMOST = 0xFFFFFFFFu;
inline constexpr Hwnd HWND_NOTOPMOST = 0xFFFFFFFEu;

// How the display shows a top-level window.
enum class WindowKind {
    TopLevel,   // a normal frameless window (dialogs)
    Popup,      // a frameless pop-up that may take the focus
    PopupMenu,  // override-redirect menu or drop-down list; never takes the system focus
    Tooltip,    // override-redirect tip or bubble
    Child,      // a child window inside its parent's client area (edit windows)
};

// The class of built-in behaviour behind DefWindowProc.
enum class BaseClass {
    Window,  // plain window: close destroys, caption press moves
    Edit,    // the standard edit: text, caret, selection, clipboard
};

struct WindowDesc {
    std::string className = "MWindow";
    BaseClass baseClass = BaseClass::Window;
    std::string title;
    uint32_t style = 0;      // WS_* (and ES_* for edits)
    uint32_t exStyle = 0;    // WS_EX_*
    Rect rect;               // screen coordinates; parent client coordinates for Child
    Hwnd owner = kNoWindow;  // owner for top-level windows, parent for Child
    WindowKind kind = WindowKind::TopLevel;
    uint32_t controlId = 0;        // the id a child reports in WM_COMMAND
    bool doubleClicks = true;      // the class takes double clicks
    void* createParams = nullptr;  // handed back in WM_NCCREATE / WM_CREATE
};

// lParam of WM_NCCREATE and WM_CREATE points at this.
struct CreateStruct {
    void* createParams;
    Hwnd owner;
    Rect rect;
    uint32_t style;
    uint32_t exStyle;
    const char* className;
    const char* title;
};

// One queued or generated message.
struct Msg {
    Hwnd hwnd = kNoWindow;
    uint32_t message = WM_NULL;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;  // tick count when it was queued
    Point pt;           // cursor position in screen coordinates at that time
};

// The wParam of WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC points at this. The
// handler sets the colours (COLORREF, red in the low byte) and returns
// non-zero to have the background filled with backColour.
struct EditColours {
    uint32_t textColour = 0x000000;
    uint32_t backColour = 0xFFFFFF;
    bool transparent = false;  // when true, the parent's pixels show through
};

// lParam of WM_GETMINMAXINFO points at this.
struct MinMaxInfo {
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

// lParam of WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED points at this.
struct WindowPos {
    Hwnd hwnd;
    Hwnd insertAfter;
    int x, y, cx, cy;
    uint32_t flags;
};

enum class CursorKind { Arrow, Wait, Cross, SizeWE, SizeNS, Hand, Help };

// Cursor names as the skins and controls name them ("arrow", "wait", "cross",
// "sizewe", "sizens", "hand", "help"). False for an unknown name.
bool CursorFromName(const std::string& name, CursorKind& out);

struct Monitor {
    Rect bounds;
    Rect work;  // bounds less panels and task bars
    int dpi = 96;
};

}  // namespace kestry::platform
