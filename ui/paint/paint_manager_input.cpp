// The paint manager's message dispatch: controls first, then painting, size
// limits, activation, keys, timers, mouse routing and reflection; and the
// pre-translation of the modal loop (Tab focus, tooltip relay).

#include "platform/window/keys.h"
#include "platform/window/tooltip.h"
#include "platform/window/window_system.h"
#include "ui/controls/mcontrol.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

// Splits a packed coordinate into a signed x (low half) and a signed y (high half), so a point
// left of or above the client area stays negative instead of wrapping to a large positive value.
Point PointOf(LParam lParam)
{
    return {SignedLo(static_cast<uintptr_t>(lParam)), SignedHi(static_cast<uintptr_t>(lParam))};
}

// A control takes the mouse at a point: visible, responding, inside and willing.
bool TakesMouse(MControl* c, uint32_t keys, Point p)
{
    // The visibility, response and bounds checks run first, so OnCheckMouseResponse is only asked
    // about a point inside the control; a null control never takes the mouse.
    return c && c->IsVisible() && c->GetRresponse() && c->PtInRect(p) && c->OnCheckMouseResponse(keys, p);
}

// Sent as the position when the pointer has gone or the activation is lost, so the control sees a
// point off the client area and drops its hover or pressed look.
constexpr Point kNowhere{-1, -1};

}  // namespace

// Dispatch order is window-state bookkeeping, then every control in list order, then the manager's
// own handlers; the first control that answers nonzero ends dispatch with 0, so later controls and
// the switch below never see that message.
LResult PaintManager::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    // Runs before the controls so the visible and minimised flags used by the multimedia timer
    // stay current even when a control consumes the message.
    OnWindowState(message, wParam);
    {
        std::lock_guard lock(m_controlLock);
        for (size_t i = 0; i < m_controls.size(); ++i)
            if (m_controls[i]->OnWindowMessage(message, wParam, lParam)) return 0;
    }
    // For mouse messages wParam carries the button and modifier key state; it is computed once and
    // handed to each mouse handler.
    const uint32_t keys = static_cast<uint32_t>(wParam);
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 1;
        case WM_GETMINMAXINFO:
            return OnGetMinMaxInfo(reinterpret_cast<MinMaxInfo*>(lParam));
        case WM_NCDESTROY:
            ReleaseData();
            return 1;
        case WM_CREATE:
        case WM_DESTROY:
        case WM_SIZE:
        case WM_CHAR:
        case WM_RBUTTONDBLCLK:
        case WM_MOUSEHOVER:
            // These kinds are acknowledged with 1 and get no further handling here.
            return 1;
        case WM_NCACTIVATE:
            return OnNcActivate(wParam != 0);
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return OnKeyDown(static_cast<uint32_t>(wParam));
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return 0;
        case WM_TIMER:
            OnTimerMessage(static_cast<uint32_t>(wParam));
            return 0;
        case WM_MOUSEMOVE:
            return OnMouseMove(keys, PointOf(lParam));
        case WM_MOUSELEAVE:
            return OnMouseLeave();
        case WM_LBUTTONDOWN:
            return OnButtonDown(true, keys, PointOf(lParam));
        case WM_LBUTTONUP:
            return OnButtonUp(true, keys, PointOf(lParam));
        case WM_LBUTTONDBLCLK:
            return OnButtonDblClk(true, keys, PointOf(lParam));
        case WM_RBUTTONDOWN:
            return OnButtonDown(false, keys, PointOf(lParam));
        case WM_RBUTTONUP:
            return OnButtonUp(false, keys, PointOf(lParam));
        case WM_MOUSEWHEEL:
            return OnMouseWheel(wParam, lParam);
        case WM_COMMAND:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // The in-place edits see their own notifications and colour requests.
            if (lParam != 0) {
                IWindowSystem* ws = Ws();
                const Hwnd target = static_cast<Hwnd>(lParam);
                // Only a non-null lParam that names a live window is reflected; the message number
                // is shifted by kReflectOffset and the child's answer becomes this message's
                // result.
                if (ws && ws->IsWindow(target))
                    return ws->SendMessage(target, message + kReflectOffset, wParam, lParam);
            }
            return 0;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- mouse

void PaintManager::SetControlCursor(CursorKind kind)
{
    // Tells OnMouseMove that a control chose a cursor during this move, so it does not put the
    // arrow back afterwards; SetCursor is only called when the cursor actually changes.
    m_cursorSet = true;
    if (IWindowSystem* ws = Ws(); ws && ws->GetCursor() != kind) ws->SetCursor(kind);
}

// Keeps the current hover control while it still takes the point; otherwise every control gets the
// move and the hover becomes the last visible, responding control in list order whose rect holds
// the point, or null if none does. While a button is held, m_hover is not rescanned.
LResult PaintManager::OnMouseMove(uint32_t keys, Point p)
{
    IWindowSystem* ws = Ws();
    // Hover and leave tracking is requested once; OnMouseLeave and deactivation clear m_tracking,
    // so the next move requests it again.
    if (!m_tracking && ws) {
        ws->TrackMouseEvent(m_hwnd, TME_HOVER | TME_LEAVE, kHoverTimeMs);
        m_tracking = true;
    }
    // Cleared before dispatch; SetControlCursor sets it again if a control picks a cursor during
    // this move.
    m_cursorSet = false;
    // On this path only the hover control sees the move; the other controls get no moves while it
    // keeps the pointer.
    if (TakesMouse(m_hover, keys, p) && m_tracking) {
        m_hover->OnMouseMove(keys, p);
    } else {
        if (m_hover) ClearTooltip();
        if (!m_buttonHeld) {
            MControl* hover = nullptr;
            std::lock_guard lock(m_controlLock);
            for (size_t i = 0; i < m_controls.size(); ++i) {
                MControl* c = m_controls[i];
                // Every control gets the move, not only the one under the pointer, so a control
                // the pointer has just left can restore its look.
                c->OnMouseMove(keys, p);
                if (c->IsVisible() && c->GetRresponse() && c->PtInRect(p)) hover = c;
            }
            m_hover = hover;
        }
    }
    // The window class has no cursor of its own: away from controls that
    // set one, the arrow comes back.
    if (!m_cursorSet && ws && ws->GetCursor() != CursorKind::Arrow) ws->SetCursor(CursorKind::Arrow);
    return 1;
}

// The pointer left the client area: tracking is reset so the next move re-arms it, and with no
// button held the hover control gets a move at kNowhere; m_hover is cleared before that call, so a
// move arriving during it sees no hover.
LResult PaintManager::OnMouseLeave()
{
    ClearTooltip();
    m_tracking = false;
    if (!m_buttonHeld) {
        if (MControl* hover = m_hover) {
            m_hover = nullptr;
            hover->OnMouseMove(0, kNowhere);
        }
    }
    return 1;
}

// Focus leaves a control the press is not on. The hover control, if it takes the point, gets the
// press, the focus and then mouse capture. Otherwise a left press inside the caption rect starts a
// window drag.
LResult PaintManager::OnButtonDown(bool left, uint32_t keys, Point p)
{
    m_dblClick = false;
    // m_focus is cleared before SetControlFocus(false), so the callback already sees no focus
    // control.
    if (m_focus && m_focus != m_hover) {
        MControl* old = m_focus;
        m_focus = nullptr;
        old->SetControlFocus(false);
    }
    IWindowSystem* ws = Ws();
    if (TakesMouse(m_hover, keys, p)) {
        m_buttonHeld = true;
        m_focus = m_hover;
        // Kept in a local because the press handler may change m_hover.
        MControl* hover = m_hover;
        if (left)
            hover->OnLButtonDown(keys, p);
        else
            hover->OnRButtonDown(keys, p);
        // Capture is taken once, and only if the handler left this control as the hover and it
        // still takes the point; m_captured tells OnButtonUp to release it.
        if (ws && ws->GetCapture() != m_hwnd && m_hover == hover && hover->OnCheckMouseResponse(keys, p)) {
            ws->SetCapture(m_hwnd);
            m_captured = true;
        }
        return 1;
    }
    // Capture is released and a caption press is sent in screen coordinates, so the system moves
    // the window as if its title bar were pressed. For example, client (10, 5) with the client
    // origin at screen (200, 100) is sent as (210, 105).
    if (left && m_wndDrag && ws && m_captionRect.Contains(p)) {
        ws->ReleaseCapture();
        const Point screen = ws->ClientToScreen(m_hwnd, p);
        ws->SendMessage(m_hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MakeLParam(screen.x, screen.y));
    }
    return 1;
}

// The release goes to the hover control even when the pointer is outside it, so the control can
// tell a click from a press dragged away. The hover is dropped afterwards if the release was
// outside and the handler did not change m_hover.
LResult PaintManager::OnButtonUp(bool left, uint32_t keys, Point p)
{
    IWindowSystem* ws = Ws();
    if (m_captured && ws) {
        m_captured = false;
        ws->ReleaseCapture();
    }
    m_buttonHeld = false;
    if (MControl* hover = m_hover; hover && hover->IsVisible() && hover->GetRresponse()) {
        // Taken before the handler runs, so the test uses the rect the control had at the release.
        const bool inside = hover->GetRect().Contains(p);
        if (left)
            hover->OnLButtonUp(keys, p);
        else
            hover->OnRButtonUp(keys, p);
        if (!inside && m_hover == hover) m_hover = nullptr;
    } else {
        m_hover = nullptr;
    }
    return 1;
}

LResult PaintManager::OnButtonDblClk(bool left, uint32_t keys, Point p)
{
    // Stays set until the next button-down clears it; a double click sets neither focus nor
    // capture.
    m_dblClick = true;
    if (MControl* hover = m_hover; hover && hover->IsVisible() && hover->GetRresponse()) {
        const bool inside = hover->GetRect().Contains(p);
        if (left)
            hover->OnLButtonDblClk(keys, p);
        else
            hover->OnRButtonDblClk(keys, p);
        if (!inside && m_hover == hover) m_hover = nullptr;
    }
    return 1;
}

// The wheel position arrives in screen coordinates, hence ScreenToClient. Each whole notch is
// offered once, first to the hover control and then to the controls in order until one takes it.
// For example, a high word of -240 gives -2 notches: two downward steps. A delta smaller than
// WHEEL_DELTA gives no steps and returns 0.
LResult PaintManager::OnMouseWheel(WParam wParam, LParam lParam)
{
    IWindowSystem* ws = Ws();
    if (!ws) return 0;
    const Point p = ws->ScreenToClient(m_hwnd, PointOf(lParam));
    const int notches = SignedHi(static_cast<uintptr_t>(wParam)) / WHEEL_DELTA;
    const bool down = notches <= 0;
    bool took = false;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        if (m_hover && m_hover->OnScroll(1, down, p)) {
            took = true;
            continue;
        }
        // The lock is taken per notch, and only when the hover control did not take it.
        std::lock_guard lock(m_controlLock);
        for (size_t k = 0; k < m_controls.size(); ++k) {
            if (m_controls[k]->OnScroll(1, down, p)) {
                took = true;
                break;
            }
        }
    }
    return took ? 1 : 0;
}

LResult PaintManager::OnNcActivate(bool active)
{
    // Losing the activation ends all mouse state, because no button-up or leave message can be
    // relied on afterwards; Invalidate runs for both activation and deactivation.
    if (!active) {
        m_tracking = false;
        m_captured = false;
        m_dblClick = false;
        if (MControl* hover = m_hover) {
            m_hover = nullptr;
            // A button held when the window loses the activation ends
            // outside the control: its look returns to normal, no click.
            if (m_buttonHeld)
                hover->OnLButtonUp(0, kNowhere);
            else
                hover->OnMouseMove(0, kNowhere);
        }
        // Cleared only after the hover notification, so the choice above still sees whether a
        // button was held.
        m_buttonHeld = false;
    }
    Invalidate();
    return 1;
}

// ---------------------------------------------------------------- keys and focus

LResult PaintManager::OnKeyDown(uint32_t vk)
{
    IWindowSystem* ws = Ws();
    if (!ws) return 0;
    // Alt takes precedence over Shift (with both held, only VK_MENU is reported); Control is ORed
    // on, so Ctrl+Shift gives VK_SHIFT | VK_CONTROL.
    uint32_t modifiers = ws->KeyDown(VK_MENU) ? VK_MENU : ws->KeyDown(VK_SHIFT) ? VK_SHIFT : 0;
    if (ws->KeyDown(VK_CONTROL)) modifiers |= VK_CONTROL;
    // The hover control is asked first, then the controls in list order, each with a repeat count
    // of 1; the first that takes the key stops the search.
    if (m_hover && m_hover->OnKeyDown(vk, 1, modifiers)) return 1;
    std::lock_guard lock(m_controlLock);
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i]->OnKeyDown(vk, 1, modifiers)) return 1;
    return 1;
}

// Nothing happens for the control that already has focus; m_focus is updated before both
// callbacks, so each of them sees the new focus.
void PaintManager::SetFocusControl(MControl* control)
{
    if (control == m_focus) return;
    MControl* old = m_focus;
    m_focus = control;
    if (old) old->SetControlFocus(false);
    if (control) control->SetControlFocus(true);
}

// Unlike SetFocusControl, this sends SetControlFocus(true) again even to the control that already
// has focus, and never takes focus away from it.
void PaintManager::TakeFocus(MControl* control)
{
    MControl* old = m_focus;
    m_focus = control;
    if (old && old != control) old->SetControlFocus(false);
    if (control) control->SetControlFocus(true);
}

// Walks the list cyclically from the focus control to the next visible, enabled tab stop. With no
// focus, forward starts at index 0 and backward at n-1. For example, with n = 4 and focus at 1,
// backward visits 0, 3, 2 and then 1. SetFocusControl runs while m_controlLock is held.
bool PaintManager::MoveTabFocus(bool backwards)
{
    std::lock_guard lock(m_controlLock);
    const size_t n = m_controls.size();
    if (n == 0) return false;
    auto focusable = [](MControl* c) { return c->IsVisible() && c->IsEnabled() && c->IsTabStop(); };
    size_t start = n;  // no focus control: the first (or last) focusable one
    for (size_t i = 0; i < n; ++i)
        if (m_controls[i] == m_focus) start = i;
    for (size_t step = 1; step <= n; ++step) {
        size_t i;
        if (start == n)
            i = backwards ? n - step : step - 1;
        else
            i = backwards ? (start + n - step) % n : (start + step) % n;
        MControl* c = m_controls[i];
        if (!focusable(c)) continue;
        // Reached after wrapping all the way round to the focus itself, so there is no other
        // control to move to.
        if (c == m_focus) return false;
        SetFocusControl(c);
        return true;
    }
    return false;
}

// Plain Tab (or Shift+Tab, which moves backward) returns 1, which swallows the key, only when
// focus actually moved; Alt or Ctrl combinations pass through with 0. Mouse messages for this
// window are relayed to the tooltip so it can time showing and hiding, and are never swallowed.
int PaintManager::PreTranslateMessage(Msg* msg)
{
    if (!msg) return 0;
    IWindowSystem* ws = Ws();
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_TAB && ws) {
        const bool alt = ws->KeyDown(VK_MENU), ctrl = ws->KeyDown(VK_CONTROL), shift = ws->KeyDown(VK_SHIFT);
        if (!alt && !ctrl && MoveTabFocus(shift)) return 1;
        return 0;
    }
    switch (msg->message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL:
            if (m_tooltip && msg->hwnd == m_hwnd) m_tooltip->RelayEvent(*msg);
            break;
        default:
            break;
    }
    return 0;
}

// ---------------------------------------------------------------- size limits

LResult PaintManager::OnGetMinMaxInfo(MinMaxInfo* info)
{
    IWindowSystem* ws = Ws();
    if (!info || !ws) return 1;
    // A limit applies only when both dimensions are positive; zero or negative leaves the system
    // default in place.
    if (m_minSize.cx > 0 && m_minSize.cy > 0) info->minTrackSize = {m_minSize.cx, m_minSize.cy};
    if (m_maxSize.cx > 0 && m_maxSize.cy > 0) {
        info->maxTrackSize = {m_maxSize.cx, m_maxSize.cy};
        info->maxSize = {m_maxSize.cx, m_maxSize.cy};
    }
    // A maximised dialog covers the work area of the primary monitor and
    // leaves its panels free.
    const Rect work = ws->PrimaryMonitor().work;
    info->maxSize = {work.Width(), work.Height()};
    info->maxPosition = {work.left, work.top};
    return 1;
}

}  // namespace kestry::ui
