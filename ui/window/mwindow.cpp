/*
 * Ties a C++ object to one window of the window system that Manager holds. Create registers the
 * class, fills a WindowDesc and passes the embedded Handler, so the window system routes the
 * window's messages through HandleMessage to the virtual OnWindowMessage. HandleMessage records
 * the handle on WM_NCCREATE, and on WM_NCDESTROY clears it and removes the object from Manager, so
 * m_hWnd is set only while the window exists. Most other methods check IsLive and forward to the
 * window system, returning 0, false or kNoWindow when there is no window. ShowModal runs a nested
 * message loop that keeps the owner disabled until the window is gone.
 */
#include "ui/window/mwindow.h"

#include "platform/core/utf16.h"
#include "platform/gfx/image.h"
#include "ui/window/manager.h"
#include "ui/window/window_class.h"

namespace kestry::ui {

using namespace platform;

namespace {
// Class style of the library's windows: vertical and horizontal redraw,
// double clicks (the value of the default style of Create(parent)).
constexpr uint32_t kDefaultStyle = 0x0000080B;
}  // namespace

MWindow::~MWindow()
{
    IWindowSystem* ws = Ws();
    if (ws && IsLive()) {
        // Once this is set, HandleMessage sends the remaining messages, WM_DESTROY included, to
        // DefWindowProc and skips OnDestroyMessage, because the derived parts of the object have
        // already been destroyed.
        destroying_ = true;
        Hwnd h = m_hWnd;
        // Destroy synchronously, so that no message reaches this object after it is gone.
        if (ws->IsUiThread())
            ws->Destroy(h);
        else
            ws->RunOnUi([ws, h] { ws->Destroy(h); });
    }
    // Runs whether or not a window was destroyed above. When WM_NCDESTROY was handled during the
    // Destroy call, DeleteWnd has already been called once from HandleMessage.
    Manager::DeleteWnd(this);
}

IWindowSystem* MWindow::Ws() const
{
    return Manager::GetWindowSystem();
}

bool MWindow::IsLive() const
{
    IWindowSystem* ws = Ws();
    // The stored handle is also checked with IsWindow, so a handle whose window has been destroyed
    // counts as not live.
    return ws && m_hWnd != kNoWindow && ws->IsWindow(m_hWnd);
}

int MWindow::ShowWindow(int cmdShow)
{
    if (!IsLive()) return 0;
    return Ws()->Show(m_hWnd, cmdShow) ? 1 : 0;
}

LResult MWindow::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    return CallPrevProc(message, wParam, lParam);
}

int MWindow::PreTranslateMessage(Msg*)
{
    return 0;
}

LResult MWindow::CallPrevProc(uint32_t message, WParam wParam, LParam lParam)
{
    IWindowSystem* ws = Ws();
    // Returns 0 once WM_NCDESTROY has cleared m_hWnd or before any window exists.
    return ws && m_hWnd ? ws->DefWindowProc(m_hWnd, message, wParam, lParam) : 0;
}

// The window procedure of every window of the library: the object is the
// handler the window was created with.
LResult MWindow::HandleMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam)
{
    if (message == WM_NCCREATE) {
        // Setting the handle here, and not only after ws->Create returns, lets handlers of the
        // creation messages already use the wrappers.
        m_hWnd = hwnd;
        Manager::AddWnd(this);
    }
    if (message == WM_NCDESTROY) {
        // The default processing runs while m_hWnd still holds the handle. Only then is the object
        // detached, so OnDestroyMessage sees an empty m_hWnd and gets the old handle as its
        // argument.
        LResult r = Ws()->DefWindowProc(hwnd, message, wParam, lParam);
        Hwnd old = m_hWnd;
        m_hWnd = kNoWindow;
        Manager::DeleteWnd(this);
        if (!destroying_) OnDestroyMessage(old);
        return r;
    }
    // During the destructor, derived overrides of OnWindowMessage must not be reached, so messages
    // go straight to the default procedure.
    if (destroying_) return Ws()->DefWindowProc(hwnd, message, wParam, lParam);
    return OnWindowMessage(message, wParam, lParam);
}

bool MWindow::RegisterWindowClass()
{
    const char* name = GetWindowClassName();
    if (!name || !RegisterWindowClassName(name, WindowClassInfo{BaseClass::Window, true})) return false;
    WindowClassInfo info;
    // The info is read back instead of using the one just passed, because a name registered
    // earlier keeps its first info.
    if (!FindWindowClass(name, info)) return false;
    base_ = info.base;
    doubleClicks_ = info.doubleClicks;
    return true;
}

bool MWindow::RegisterSuperClass()
{
    const char* super = GetSuperClassName();
    const char* name = GetWindowClassName();
    WindowClassInfo info;
    if (!super || !name || !FindWindowClass(super, info)) return false;
    // The new class behaves as the class it extends: its windows get that
    // class's built-in behaviour as their previous procedure.
    if (!RegisterWindowClassName(name, info)) return false;
    // Read back for the same reason: an earlier registration of this name wins over the info
    // copied from the super class.
    if (!FindWindowClass(name, info)) return false;
    base_ = info.base;
    doubleClicks_ = info.doubleClicks;
    return true;
}

Hwnd MWindow::Create(Hwnd parent, const std::string& title, uint32_t style, uint32_t exStyle, const Rect& rect,
                     uint32_t controlId)
{
    IWindowSystem* ws = Ws();
    if (!ws) return kNoWindow;
    // A second Create on a live object returns the existing handle without changing m_hParent or
    // calling OnInitDialog again.
    if (IsLive()) return m_hWnd;
    m_hParent = parent;
    if (!(GetSuperClassName() ? RegisterSuperClass() : RegisterWindowClass())) return kNoWindow;

    WindowDesc d;
    d.className = GetWindowClassName();
    d.baseClass = base_;
    d.title = title;
    d.style = style;
    d.exStyle = exStyle;
    d.rect = rect;
    d.owner = parent;
    // WS_CHILD takes precedence over GetWindowKind: a window with that style is always created as
    // Child.
    d.kind = (style & WS_CHILD) ? WindowKind::Child : GetWindowKind();
    d.controlId = controlId;
    d.doubleClicks = doubleClicks_;
    d.createParams = this;
    Hwnd h = ws->Create(d, &handler_);
    // A window that could not be made gets no initialisation: nothing would
    // own the controls and workers it starts.
    if (h == kNoWindow || !ws->IsWindow(h)) {
        m_hWnd = kNoWindow;
        return kNoWindow;
    }
    // m_hWnd may already hold h from WM_NCCREATE. It is set again so that it holds the handle
    // ws->Create returned.
    m_hWnd = h;
    OnInitDialog();
    return h;
}

Hwnd MWindow::Create(Hwnd parent)
{
    return Create(parent, Rect{0, 0, 800, 600});
}

Hwnd MWindow::Create(Hwnd parent, const Rect& rect)
{
    return Create(parent, "MWindow", kDefaultStyle, 0, rect);
}

uint32_t MWindow::ShowModal(int cmdShow)
{
    IWindowSystem* ws = Ws();
    // 0xFFFFFFFF marks "no window", which is distinct from the 0 returned when the window goes
    // away without a WM_CLOSE.
    if (!IsLive()) return 0xFFFFFFFFu;
    const Hwnd h = m_hWnd;
    const Hwnd owner = ws->GetOwner(h);
    ShowWindow(cmdShow);
    if (owner) {
        // The owner stays disabled while the loop runs, so input cannot reach it. It is enabled
        // again on WM_CLOSE and once more after the loop.
        ws->SetModalFor(h, owner);
        ws->Enable(owner, false);
    }
    uint32_t result = 0;
    bool quit = false;
    int quitCode = 0;
    Msg msg;
    // `this` is used only while the window lives: a dialog may delete itself
    // when its window is destroyed.
    while (ws->IsWindow(h)) {
        // A false result means a quit message was taken from the queue. Its wParam is kept and
        // reposted after the loop, so the enclosing loop ends too.
        if (!ws->GetMessage(msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // On WM_CLOSE to this window, the owner is enabled and focused before the message is
        // dispatched. The WM_CLOSE wParam becomes the result, and a later WM_CLOSE overwrites it.
        if (msg.message == WM_CLOSE && msg.hwnd == h) {
            result = static_cast<uint32_t>(msg.wParam);
            if (owner) {
                ws->Enable(owner, true);
                ws->SetFocus(owner);
            }
        }
        if (!PreTranslateMessage(&msg)) ws->Dispatch(msg);
    }
    // Covers windows that went away without WM_CLOSE, as well as the quit exit. The owner is
    // checked first because it may already be destroyed.
    if (owner && ws->IsWindow(owner)) {
        ws->Enable(owner, true);
        ws->SetFocus(owner);
    }
    if (quit) ws->PostQuit(quitCode);
    return result;
}

void MWindow::CenterWindow(MWindow* other)
{
    if (!IsLive()) return;
    IWindowSystem* ws = Ws();
    const bool child = (ws->GetStyle(m_hWnd) & WS_CHILD) != 0;
    // The reference window is `other` when it has a handle, else the parent for a child window or
    // the owner for a top-level one. A handle that is no longer a window is dropped on the next
    // line.
    Hwnd ref = other && other->m_hWnd ? other->m_hWnd : (child ? ws->GetParent(m_hWnd) : ws->GetOwner(m_hWnd));
    if (ref && !ws->IsWindow(ref)) ref = kNoWindow;
    const Rect own = ws->GetWindowRect(m_hWnd);
    const int w = own.Width(), h = own.Height();

    Rect area, center;
    // A child is placed in its parent's client coordinates. A reference other than the parent has
    // its client rect shifted by its client origin as seen in the parent.
    if (child) {
        const Hwnd parent = ws->GetParent(m_hWnd);
        area = ws->GetClientRect(parent);
        if (!ref || ref == parent) {
            center = area;
        } else {
            Point origin = ws->ScreenToClient(parent, ws->ClientToScreen(ref, {0, 0}));
            center = ws->GetClientRect(ref).Offset(origin.x, origin.y);
        }
    } else {
        // A hidden or minimised reference is not used. The window is then centred in the work area
        // of the monitor nearest to itself.
        const bool usable = ref && ws->IsVisible(ref) && !ws->IsIconic(ref);
        const Monitor m = ws->NearestMonitor(usable ? ws->GetWindowRect(ref) : own);
        area = m.work;
        center = usable ? ws->GetWindowRect(ref) : area;
    }
    // Worked example: centre rect (100,100)-(500,400) and a 200x100 window give x = 300 - 100 =
    // 200 and y = 250 - 50 = 200.
    int x = (center.left + center.right) / 2 - w / 2;
    int y = (center.top + center.bottom) / 2 - h / 2;
    // Right and bottom are clamped before left and top, so a window larger than the area ends with
    // its left or top edge on the area's edge. For example, area right 1000, w 300 and x 800 give
    // x 700.
    if (x + w > area.right) x = area.right - w;
    if (x < area.left) x = area.left;
    if (y + h > area.bottom) y = area.bottom - h;
    if (y < area.top) y = area.top;
    ws->SetWindowPos(m_hWnd, kNoWindow, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
}

void MWindow::BringToTop()
{
    if (!IsLive()) return;
    IWindowSystem* ws = Ws();
    // Minimisation is read before BringToFront, so that a minimised window is restored rather than
    // merely shown.
    const bool minimised = (ws->GetStyle(m_hWnd) & WS_MINIMIZE) != 0 || ws->IsIconic(m_hWnd);
    ws->BringToFront(m_hWnd);
    ShowWindow(minimised ? SW_RESTORE : SW_SHOW);
}

bool MWindow::SetIcon(uint32_t resourceId)
{
    if (!IsLive()) return false;
    const std::string& module = Manager::GetInstance();
    Image icon = ImageLoader::FromResource(module, static_cast<int>(resourceId), "PNG");
    // ICO is tried only when the PNG lookup yields an empty image. The first frame of whichever
    // loaded is set.
    if (icon.Empty()) icon = ImageLoader::FromResource(module, static_cast<int>(resourceId), "ICO");
    if (icon.Empty()) return false;
    Ws()->SetIcon(m_hWnd, icon.Frame(0));
    return true;
}

// ---------------------------------------------------------------- wrappers

uint32_t MWindow::GetStyle() const
{
    return IsLive() ? Ws()->GetStyle(m_hWnd) : 0;
}

uint32_t MWindow::GetExStyle() const
{
    return IsLive() ? Ws()->GetExStyle(m_hWnd) : 0;
}

bool MWindow::GetClientRect(Rect& out) const
{
    if (!IsLive()) return false;
    out = Ws()->GetClientRect(m_hWnd);
    return true;
}

bool MWindow::GetWindowRect(Rect& out) const
{
    if (!IsLive()) return false;
    out = Ws()->GetWindowRect(m_hWnd);
    return true;
}

bool MWindow::SetWindowTextW(const std::string& text)
{
    return IsLive() && Ws()->SetText(m_hWnd, text);
}

int MWindow::GetWindowTextW(std::string& out) const
{
    if (!IsLive()) return 0;
    out = Ws()->GetText(m_hWnd);
    // The count is in UTF-16 units of the text, which can differ from out.size().
    return static_cast<int>(Utf16Length(out));
}

int MWindow::GetWindowTextLengthW() const
{
    return IsLive() ? static_cast<int>(Utf16Length(Ws()->GetText(m_hWnd))) : 0;
}

bool MWindow::EnableWindow(bool enable)
{
    return IsLive() && Ws()->Enable(m_hWnd, enable);
}

bool MWindow::IsWindowEnabled() const
{
    return IsLive() && Ws()->IsEnabled(m_hWnd);
}

bool MWindow::IsWindowVisible() const
{
    return IsLive() && Ws()->IsVisible(m_hWnd);
}

bool MWindow::IsIconic() const
{
    return IsLive() && Ws()->IsIconic(m_hWnd);
}

bool MWindow::InvalidateRect(const Rect* rect, bool)
{
    if (!IsLive()) return false;
    Ws()->Invalidate(m_hWnd, rect);
    return true;
}

Hwnd MWindow::SetCapture()
{
    return IsLive() ? Ws()->SetCapture(m_hWnd) : kNoWindow;
}

bool MWindow::ReleaseCapture()
{
    if (!IsLive()) return false;
    Ws()->ReleaseCapture();
    return true;
}

Hwnd MWindow::SetFocus()
{
    return IsLive() ? Ws()->SetFocus(m_hWnd) : kNoWindow;
}

uint32_t MWindow::SetTimer(uint32_t id, uint32_t elapseMs)
{
    return IsLive() ? Ws()->SetTimer(m_hWnd, id, elapseMs) : 0;
}

bool MWindow::KillTimer(uint32_t id)
{
    return IsLive() && Ws()->KillTimer(m_hWnd, id);
}

bool MWindow::ClientToScreen(Point& p) const
{
    if (!IsLive()) return false;
    p = Ws()->ClientToScreen(m_hWnd, p);
    return true;
}

bool MWindow::ClientToScreen(Rect& r) const
{
    if (!IsLive()) return false;
    // Only the top-left corner is converted, and the rect is shifted by that corner's offset,
    // keeping its size. For example, (10,20)-(110,70) with the client origin at screen (300,200)
    // becomes (310,220)-(410,270).
    Point tl = Ws()->ClientToScreen(m_hWnd, {r.left, r.top});
    r = r.Offset(tl.x - r.left, tl.y - r.top);
    return true;
}

bool MWindow::ScreenToClient(Point& p) const
{
    if (!IsLive()) return false;
    p = Ws()->ScreenToClient(m_hWnd, p);
    return true;
}

bool MWindow::ScreenToClient(Rect& r) const
{
    if (!IsLive()) return false;
    Point tl = Ws()->ScreenToClient(m_hWnd, {r.left, r.top});
    r = r.Offset(tl.x - r.left, tl.y - r.top);
    return true;
}

bool MWindow::SetWindowPos(Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t swpFlags)
{
    return IsLive() && Ws()->SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, swpFlags);
}

bool MWindow::MoveWindow(int x, int y, int cx, int cy, bool repaint)
{
    if (!IsLive()) return false;
    bool ok = Ws()->SetWindowPos(m_hWnd, kNoWindow, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The whole window is invalidated only after a successful move.
    if (ok && repaint) Ws()->Invalidate(m_hWnd);
    return ok;
}

bool MWindow::MoveWindow(const Rect& r, bool repaint)
{
    return MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint);
}

bool MWindow::DestroyWindow()
{
    return IsLive() && Ws()->Destroy(m_hWnd);
}

LResult MWindow::SendMessageW(uint32_t message, WParam wParam, LParam lParam)
{
    return IsLive() ? Ws()->SendMessage(m_hWnd, message, wParam, lParam) : 0;
}

bool MWindow::PostMessageW(uint32_t message, WParam wParam, LParam lParam)
{
    return IsLive() && Ws()->PostMessage(m_hWnd, message, wParam, lParam);
}

int MWindow::ModifyStyle(uint32_t remove, uint32_t add, uint32_t swpFlags)
{
    return ModifyStyleOf(false, remove, add, swpFlags);
}

int MWindow::ModifyExStyle(uint32_t remove, uint32_t add, uint32_t swpFlags)
{
    return ModifyStyleOf(true, remove, add, swpFlags);
}

int MWindow::ModifyStyleOf(bool ex, uint32_t remove, uint32_t add, uint32_t swpFlags)
{
    if (!IsLive()) return 0;
    IWindowSystem* ws = Ws();
    const uint32_t old = ex ? ws->GetExStyle(m_hWnd) : ws->GetStyle(m_hWnd);
    // Example: old 0x0F, remove 0x03 and add 0x10 give (0x0F & ~0x03) | 0x10 = 0x1C.
    const uint32_t style = (old & ~remove) | add;
    // When the bits do not change, nothing is written and no SetWindowPos is sent.
    if (style == old) return 0;
    if (ex)
        ws->SetExStyle(m_hWnd, style);
    else
        ws->SetStyle(m_hWnd, style);
    if (swpFlags != 0)
        ws->SetWindowPos(m_hWnd, kNoWindow, 0, 0, 0, 0,
                         swpFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

}  // namespace kestry::ui
