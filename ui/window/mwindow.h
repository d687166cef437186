#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/geometry.h"
#include "platform/window/messages.h"
#include "platform/window/window_system.h"
#include "platform/window/window_types.h"

namespace kestry::ui {

using platform::Hwnd;
using platform::LParam;
using platform::LResult;
using platform::Msg;
using platform::Point;
using platform::Rect;
using platform::WParam;

// A top-level window (or a super-classed child window) of the library. The
// object creates its window, receives every message of it through
// OnWindowMessage, and runs the modal loop dialogs live in. All calls on the
// UI thread of Manager's window system.
class MWindow {
public:
    MWindow() = default;
    // Destroys a window that is still live (without calling the derived
    // handlers, which are gone by then).
    virtual ~MWindow();
    MWindow(const MWindow&) = delete;
    MWindow& operator=(const MWindow&) = delete;

    // ---- Overridables ----
    // The class the window is registered under ("MWindow").
    virtual const char* GetWindowClassName() const { return "MWindow"; }
    // The class this one extends ("Edit" for the in-place editors), or null.
    virtual const char* GetSuperClassName() const { return nullptr; }
    // Shows the window; 0 when there is none, else whether it was visible before.
    virtual int ShowWindow(int cmdShow);
    // Every message of the window; the base passes it to the previous procedure.
    virtual LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam);
    // Called by the modal loop for every message; non-zero drops the message.
    virtual int PreTranslateMessage(Msg* msg);
    // Called once the window exists; returns 1.
    virtual int OnInitDialog() { return 1; }
    // Called after WM_NCDESTROY with the handle the window had.
    virtual void OnDestroyMessage(Hwnd) {}
    // How the display shows the window (pop-up menus and tips differ).
    virtual platform::WindowKind GetWindowKind() const { return platform::WindowKind::TopLevel; }

    // ---- Creation ----
    // Creates the window (or returns the live one), then calls OnInitDialog.
    // `controlId` is the id a child window reports (the menu of a top-level one).
    // Returns the handle, or 0 when the class cannot be registered or the
    // window cannot be made (OnInitDialog is then not called).
    Hwnd Create(Hwnd parent, const std::string& title, uint32_t style, uint32_t exStyle, const Rect& rect,
                uint32_t controlId = 0);
    // Title "MWindow", style 0x0000080B, no extended style, (0,0)-(800,600).
    Hwnd Create(Hwnd parent);
    Hwnd Create(Hwnd parent, const Rect& rect);

    // Registers GetWindowClassName as a plain class; true when it exists afterwards.
    bool RegisterWindowClass();
    // Registers GetWindowClassName as an extension of GetSuperClassName; false
    // when that class is unknown.
    bool RegisterSuperClass();

    // ---- Modal loop and placement ----
    // Shows the window and runs messages until it is gone. Returns the wParam
    // of the WM_CLOSE that ended it, 0 when it went away otherwise, and
    // 0xFFFFFFFF when there is no window. A WM_QUIT ends the loop and is posted
    // again for the loop outside.
    uint32_t ShowModal(int cmdShow = platform::SW_SHOW);
    // Centres the window on `other`, else on its parent (child) or owner, else
    // in the work area of the nearest monitor; kept inside that work area.
    void CenterWindow(MWindow* other = nullptr);
    // Raises, activates and shows (or restores) the window.
    void BringToTop();
    // The window icon from the embedded resource `resourceId` of Manager's
    // module (PNG, else ICO). False when there is no window or no icon.
    bool SetIcon(uint32_t resourceId);

    // ---- Thin wrappers: 0 / nothing without a live window ----
    Hwnd GetSafeHwnd() const { return m_hWnd; }
    Hwnd GetParentHwnd() const { return m_hParent; }
    bool IsLive() const;
    uint32_t GetStyle() const;
    uint32_t GetExStyle() const;
    bool GetClientRect(Rect& out) const;
    bool GetWindowRect(Rect& out) const;
    bool SetWindowTextW(const std::string& text);
    int GetWindowTextW(std::string& out) const;
    int GetWindowTextLengthW() const;  // UTF-16 units
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool InvalidateRect(const Rect* rect, bool erase = false);
    Hwnd SetCapture();
    bool ReleaseCapture();
    Hwnd SetFocus();
    uint32_t SetTimer(uint32_t id, uint32_t elapseMs);
    bool KillTimer(uint32_t id);
    bool ClientToScreen(Point& p) const;
    bool ClientToScreen(Rect& r) const;
    bool ScreenToClient(Point& p) const;
    bool ScreenToClient(Rect& r) const;
    bool SetWindowPos(Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t swpFlags);
    bool MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
    bool MoveWindow(const Rect& r, bool repaint = true);
    bool DestroyWindow();
    LResult SendMessageW(uint32_t message, WParam wParam = 0, LParam lParam = 0);
    bool PostMessageW(uint32_t message, WParam wParam = 0, LParam lParam = 0);
    // Style = (style & ~remove) | add; 0 when unchanged. With swpFlags the
    // frame is refreshed by SetWindowPos (no move, size, order or activation).
    int ModifyStyle(uint32_t remove, uint32_t add, uint32_t swpFlags = 0);
    int ModifyExStyle(uint32_t remove, uint32_t add, uint32_t swpFlags = 0);

protected:
    // The previous window procedure: the base class behaviour of the window system.
    LResult CallPrevProc(uint32_t message, WParam wParam, LParam lParam);
    platform::IWindowSystem* Ws() const;

    Hwnd m_hParent = platform::kNoWindow;
    Hwnd m_hWnd = platform::kNoWindow;

private:
    // The window procedure: the window system calls it through handler_
    // (kept apart so that derived classes may use the name OnMessage).
    LResult HandleMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
    struct Handler : platform::IWindowHandler {
        explicit Handler(MWindow& w) : window(w) {}
        LResult OnMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override
        {
            return window.HandleMessage(hwnd, message, wParam, lParam);
        }
        MWindow& window;
    };
    Handler handler_{*this};
    int ModifyStyleOf(bool ex, uint32_t remove, uint32_t add, uint32_t swpFlags);

    platform::BaseClass base_ = platform::BaseClass::Window;
    bool doubleClicks_ = true;
    bool destroying_ = false;  // in the destructor: no derived handlers any more
};

}  // namespace kestry::ui
