/*
 * Implements the dialog base: window messages go to overridable handlers, then to the paint
 * manager that owns the controls, then to the previous window procedure. Controls come from the
 * dialog factory and are registered with the paint manager; lookups search the control list, then
 * the area list. Closing goes through a posted close request that becomes WM_CLOSE, and
 * destruction releases the paint data before PostNcDestroy, which subclasses may use to delete
 * themselves.
 */
#include "ui/window/mdialog.h"

#include "ui/controls/control_factory.h"
#include "ui/controls/mcontrol.h"

namespace kestry::ui {

using namespace platform;

namespace {

Point PointOf(LParam lParam)
{
    // Signed halves keep points left of or above the client area negative.
    return {SignedLo(static_cast<uintptr_t>(lParam)), SignedHi(static_cast<uintptr_t>(lParam))};
}

// Style bits OnCreate keeps and adds: no caption or sizing frame; clipping
// of siblings and children.
constexpr uint32_t kCreateStyleKeep = 0xFF3BFFFF;
constexpr uint32_t kCreateStyleAdd = 0x06000008;

}  // namespace

MDialog::~MDialog()
{
    // While this class's handlers still run: the window goes with its
    // controls released through the normal path.
    DestroyWindow();
}

LResult MDialog::OnBaseMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam)
{
    return OnMessage(id, code, wParam, lParam);
}

LResult MDialog::OnControlUpdate(const Rect& rect, bool redraw, MControl* control)
{
    m_pm.OnControlUpdate(rect, redraw, control);
    return 1;
}

LResult MDialog::OnMessage(uint32_t, uint32_t, WParam, LParam)
{
    return 0;
}

int MDialog::PreTranslateMessage(Msg* msg)
{
    return m_pm.PreTranslateMessage(msg);
}

int MDialog::OnInitDialog()
{
    // Init runs first so the manager is bound to this window before InitUI creates controls.
    m_pm.Init(m_hWnd, this);
    GetClientRect(m_rcClient);
    InitUI(m_rcClient);
    return 1;
}

void MDialog::OnDestroyMessage(Hwnd hwnd)
{
    // Only the paint window's destruction releases the manager's data; PostNcDestroy comes last
    // because an override may delete this object.
    if (hwnd == m_pm.GetPaintWnd()) m_pm.ReleaseData();
    PostNcDestroy();
}

LResult MDialog::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    const uint32_t keys = static_cast<uint32_t>(wParam);
    switch (message) {
        case WM_CREATE:
            // Handler results are ignored here; only WM_ERASEBKGND and the close request return
            // directly, every other message goes on to the paint manager.
            OnCreate(reinterpret_cast<CreateStruct*>(lParam));
            break;
        case WM_DESTROY:
            OnDestroy();
            break;
        case WM_SIZE:
            OnSize(static_cast<uint32_t>(wParam), LoWord(static_cast<uintptr_t>(lParam)),
                   HiWord(static_cast<uintptr_t>(lParam)));
            break;
        case WM_PAINT:
            OnPaint();
            break;
        case WM_CLOSE:
            OnClose();
            break;
        case WM_ERASEBKGND:
            // Nonzero tells the system the background is erased, leaving all drawing to WM_PAINT.
            return 1;
        case WM_WINDOWPOSCHANGING:
            OnWindowPosChanging(reinterpret_cast<WindowPos*>(lParam));
            break;
        case WM_WINDOWPOSCHANGED:
            OnWindowPosChanged(reinterpret_cast<WindowPos*>(lParam));
            break;
        case WM_NCACTIVATE:
            OnNcActivate(wParam != 0);
            break;
        case WM_TIMER:
            OnTimer(static_cast<uint32_t>(wParam));
            break;
        case WM_MOUSEMOVE:
            OnMouseMove(keys, PointOf(lParam));
            break;
        case WM_LBUTTONDOWN:
            OnLButtonDown(keys, PointOf(lParam));
            break;
        case WM_LBUTTONUP:
            OnLButtonUp(keys, PointOf(lParam));
            break;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(keys, PointOf(lParam));
            break;
        case WM_RBUTTONDOWN:
            OnRButtonDown(keys, PointOf(lParam));
            break;
        case WM_RBUTTONUP:
            OnRButtonUp(keys, PointOf(lParam));
            break;
        case WM_RBUTTONDBLCLK:
            OnRButtonDblClk(keys, PointOf(lParam));
            break;
        case WM_MOUSEHOVER:
            OnMouseHover(wParam, lParam);
            break;
        case WM_MOUSELEAVE:
            OnMouseLeave(wParam, lParam);
            break;
        case MSG_CLOSE_REQUEST:
            return OnUserCloseWindow(wParam, lParam);
        default:
            break;
    }
    const LResult r = m_pm.OnWindowMessage(message, wParam, lParam);
    // A zero result from the paint manager means unhandled, so the previous window procedure gets
    // the message.
    return r ? r : CallPrevProc(message, wParam, lParam);
}

LResult MDialog::OnUserCloseWindow(WParam wParam, LParam lParam)
{
    PostMessageW(WM_CLOSE, wParam, lParam);
    return 1;
}

LResult MDialog::OnCreate(CreateStruct*)
{
    if (IWindowSystem* ws = Ws(); ws && m_hWnd)
        ws->SetStyle(m_hWnd, (ws->GetStyle(m_hWnd) & kCreateStyleKeep) | kCreateStyleAdd);
    return 1;
}

LResult MDialog::OnSize(uint32_t type, int, int)
{
    if (type == SIZE_MINIMIZED) return 0;
    // The translucent back (colour key and alpha) is never changed in this
    // system: nothing to apply.
    if (!GetClientRect(m_rcClient)) return 0;
    // Layout and the caption rectangle skip client areas of one pixel or less, but the window is
    // still invalidated.
    if (m_rcClient.Width() > 1 && m_rcClient.Height() > 1) {
        UISize(m_rcClient);
        m_pm.SetCaptionRect(m_rcClient);
    }
    InvalidateRect(&m_rcClient, false);
    return 0;
}

Point MDialog::GetAirBladderPoint(MControl* control, uint32_t where)
{
    if (!control) return {0, 0};
    const Rect& r = control->GetRect();
    // Example: a control from 10 to 110 with bottom 40 gives (10,40), (60,40) or (110,40) before
    // conversion to screen; any other `where` acts as 2.
    Point p{where == 0 ? r.left : where == 1 ? r.left + r.Width() / 2 : r.right, r.bottom};
    ClientToScreen(p);
    return p;
}

void MDialog::OnMinimize()
{
    ShowWindow(SW_MINIMIZE);
}

void MDialog::OnMaximize()
{
    // IsLive is checked before Ws() is used; a window that is not live is treated as not zoomed.
    const bool zoomed = IsLive() && Ws()->IsZoomed(m_hWnd);
    ShowWindow(zoomed ? SW_RESTORE : SW_MAXIMIZE);
}

MControl* MDialog::CreateControl(const std::string& className, uint32_t id, const Rect& rect, const std::string& title,
                                 bool visible, bool enabled)
{
    return AddControl(MakeControl(FactoryKind::Dialog, className, this, id, rect, title, visible, enabled));
}

MControl* MDialog::CreateArea(const std::string& className, uint32_t id, const Rect& rect, const std::string& title,
                              bool visible, bool enabled)
{
    return AddArea(MakeControl(FactoryKind::Dialog, className, this, id, rect, title, visible, enabled));
}

MControl* MDialog::AddControl(std::unique_ptr<MControl> control)
{
    if (!control) return nullptr;
    MControl* raw = control.get();
    // Parent and manager are set before ownership passes to the paint manager; the raw pointer
    // stays valid while the manager holds the control.
    raw->SetParent(this);
    raw->SetManager(&m_pm);
    m_pm.AddControl(std::move(control));
    return raw;
}

MControl* MDialog::AddArea(std::unique_ptr<MControl> control)
{
    if (!control) return nullptr;
    MControl* raw = control.get();
    raw->SetParent(this);
    raw->SetManager(&m_pm);
    m_pm.AddArea(std::move(control));
    return raw;
}

MControl* MDialog::GetControl(uint32_t id) const
{
    auto search = [id](const std::vector<MControl*>& list) -> MControl* {
        for (MControl* c : list) {
            if (c->GetControlID() == id) return c;
            if (MControl* found = c->GetControl(id)) return found;
        }
        return nullptr;
    };
    // The const_cast lets a const lookup take the locks; the control lock is released before the
    // area lock is taken, so both are never held at once.
    auto& pm = const_cast<PaintManager&>(m_pm);
    {
        std::lock_guard lock(pm.ControlLock());
        if (MControl* c = search(pm.GetControls())) return c;
    }
    std::lock_guard lock(pm.AreaLock());
    return search(pm.GetAreas());
}

void MDialog::KillMTimer(uint32_t id)
{
    // Id 0 never matches, so it cannot stop a timer.
    if (id != 0 && id == m_pm.GetMTimerId()) m_pm.KillMTimer();
}

void MDialog::PostCloseRequest(uint32_t result)
{
    // Both kNoWindow and -1 count as no window; the result travels as wParam to OnUserCloseWindow
    // and on to WM_CLOSE.
    if (m_hWnd != kNoWindow && m_hWnd != static_cast<Hwnd>(-1)) PostMessageW(MSG_CLOSE_REQUEST, result, 0);
}

}  // namespace kestry::ui
