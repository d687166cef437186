/*
 * Implements a message-driven window layer on top of an IDisplay. It keeps a handle-keyed table of
 * window records and delivers messages to each window's handler, or to DefWindowProc when there is
 * none. Top-level windows get a native window on the display; children exist only as records
 * inside their parent. Calls made off the UI thread are run on it through RunOnUi or a queued
 * UiCall plus a display wake. The window table, rectangles, titles and dirty areas are guarded by
 * mu_. Embedded edit controls are painted over a kept copy of their parent's last presented image.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/core/utf16.h"
#include "platform/window/create.h"
#include "platform/window/keys.h"
#include "platform/window/window_system_impl.h"

namespace kestry::platform {
namespace {
// SetFocusInternal sets caretDue_ to now plus this delay, so every focus change restarts the caret
// blink.
constexpr uint32_t kCaretBlinkMs = 530;
}  // namespace

// Linear, case-sensitive search of a fixed table. On a miss it returns false and leaves out
// untouched.
bool CursorFromName(const std::string& name, CursorKind& out)
{
    static const struct {
        const char* name;
        CursorKind kind;
    } kNames[] = {{"arrow", CursorKind::Arrow},   {"wait", CursorKind::Wait},     {"cross", CursorKind::Cross},
                  {"sizewe", CursorKind::SizeWE}, {"sizens", CursorKind::SizeNS}, {"hand", CursorKind::Hand},
                  {"help", CursorKind::Help}};
    for (const auto& n : kNames) {
        if (name == n.name) {
            out = n.kind;
            return true;
        }
    }
    return false;
}

// A null text service is replaced by CreateDefaultEditText, so the implementation always has an
// IEditText for its edit controls.
std::unique_ptr<IWindowSystem> CreateWindowSystem(IDisplay& display, IClock& clock, std::unique_ptr<IEditText> text)
{
    return std::make_unique<WindowSystemImpl>(display, clock, text ? std::move(text) : CreateDefaultEditText());
}

// The constructing thread is stored as the UI thread, which every IsUiThread check compares
// against.
WindowSystemImpl::WindowSystemImpl(IDisplay& display, IClock& clock, std::unique_ptr<IEditText> text)
    : display_(display), clock_(clock), text_(std::move(text)), uiThread_(std::this_thread::get_id())
{
    // Until the program declares itself DPI-aware, the screen stretches it.
    SetDpiAware(false);
    cursor_ = display_.CursorPos();
}

// Without DPI awareness the display scales by dpi/96. For example, 144 dpi gives 1.5. Aware
// programs, and screens at 96 dpi or below, get 1.0.
void WindowSystemImpl::SetDpiAware(bool aware)
{
    dpiAware_ = aware;
    int dpi = display_.Dpi();
    display_.SetScale(aware || dpi <= 96 ? 1.0 : dpi / 96.0);
}

// Pending cross-thread calls are marked done and dropped, and waiters on callDone_ are woken.
// shuttingDown_ then makes Destroy refuse to queue more.
WindowSystemImpl::~WindowSystemImpl()
{
    {
        std::lock_guard lock(mu_);
        shuttingDown_ = true;
        for (auto& c : calls_) c->done = true;
        calls_.clear();
    }
    callDone_.notify_all();
    // Windows still alive here belong to handlers that may already be gone:
    // release them on the display without sending messages.
    for (auto& [h, w] : windows_)
        if (!w->child) display_.DestroyWindow(h);
    windows_.clear();
}

// The lock is held only for the lookup. The pointer stays usable until DestroyNow erases the
// record, and records that are being destroyed are still returned.
WindowSystemImpl::Window* WindowSystemImpl::Find(Hwnd hwnd) const
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
}

// Unknown handles yield 0 without dispatching. A window with no handler falls back to the default
// procedure.
LResult WindowSystemImpl::Call(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam)
{
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (w->handler) return w->handler->OnMessage(hwnd, message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Translates the Win32-style extended style bits into the display's boolean flags.
NativeWindowDesc WindowSystemImpl::NativeDesc(const Window& w) const
{
    NativeWindowDesc d;
    d.title = w.desc.title;
    d.rect = w.rect;
    d.kind = w.desc.kind;
    d.topmost = (w.desc.exStyle & WS_EX_TOPMOST) != 0;
    d.tool = (w.desc.exStyle & WS_EX_TOOLWINDOW) != 0;
    d.layered = (w.desc.exStyle & WS_EX_LAYERED) != 0;
    d.owner = w.desc.owner;
    return d;
}

// ---------------------------------------------------------------- windows

Hwnd WindowSystemImpl::Create(const WindowDesc& desc, IWindowHandler* handler)
{
    // Off the UI thread the whole creation runs on the UI thread via RunOnUi, and its handle is
    // handed back.
    if (!IsUiThread()) {
        Hwnd out = kNoWindow;
        RunOnUi([&] { out = Create(desc, handler); });
        return out;
    }
    auto rec = std::make_unique<Window>();
    Window* w = rec.get();
    w->desc = desc;
    // Either WS_CHILD or WindowKind::Child makes a child, and the kind is normalised so both forms
    // behave the same.
    w->child = (desc.style & WS_CHILD) != 0 || desc.kind == WindowKind::Child;
    if (w->child) w->desc.kind = WindowKind::Child;
    w->handler = handler;
    w->rect = desc.rect;
    w->enabled = (desc.style & WS_DISABLED) == 0;
    Window* parent = nullptr;
    // A child's owner is its parent. A missing parent fails creation before any handle is
    // allocated.
    if (w->child) {
        parent = Find(desc.owner);
        if (!parent) return kNoWindow;
    }
    Hwnd h;
    {
        // The record is inserted before any message is sent, so handlers receiving WM_NCCREATE and
        // WM_CREATE can already look the window up.
        std::lock_guard lock(mu_);
        h = nextHandle_++;
        w->hwnd = h;
        windows_.emplace(h, std::move(rec));
    }
    // The edit is attached before WM_NCCREATE so DefWindowProc can forward creation messages to
    // it.
    if (desc.baseClass == BaseClass::Edit) w->edit = std::make_unique<EditControl>(*this, *text_, h, desc.style);
    if (parent) parent->children.push_back(h);
    // Only top-level windows get a native window. If that fails, the record is erased without
    // sending any message.
    if (!w->child && !display_.CreateWindow(h, NativeDesc(*w))) {
        std::lock_guard lock(mu_);
        windows_.erase(h);
        return kNoWindow;
    }
    CreateStruct cs{desc.createParams,      desc.owner,        desc.rect, desc.style, desc.exStyle,
                    desc.className.c_str(), desc.title.c_str()};
    // WM_NCCREATE returning 0, or WM_CREATE returning -1, aborts creation. A handler may also
    // destroy the window itself, hence the IsWindow checks after each send.
    if (Call(h, WM_NCCREATE, 0, reinterpret_cast<LParam>(&cs)) == 0) {
        DestroyNow(h);
        return kNoWindow;
    }
    if (IsWindow(h) && Call(h, WM_CREATE, 0, reinterpret_cast<LParam>(&cs)) == -1) {
        DestroyNow(h);
        return kNoWindow;
    }
    if (!IsWindow(h)) return kNoWindow;
    // The first WM_SIZE reports the creation size as restored.
    Call(h, WM_SIZE, SIZE_RESTORED, MakeLParam(w->rect.Width(), w->rect.Height()));
    if (!IsWindow(h)) return kNoWindow;
    // WS_VISIBLE at creation: a child only asks its parent to recompose. A top-level window is
    // queued in pendingMap_ for mapping, fully invalidated and activated if allowed.
    if (w->desc.style & WS_VISIBLE) {
        w->visible = true;
        if (w->child) {
            ChildChanged(w);
        } else {
            pendingMap_.push_back(h);
            Invalidate(h, nullptr);
            if (Activatable(h)) Activate(h);
        }
    }
    return h;
}

// On the UI thread it destroys at once. Elsewhere it queues the destruction and wakes the display
// without waiting, so true means queued rather than done. It returns false during shutdown.
bool WindowSystemImpl::Destroy(Hwnd hwnd)
{
    if (!IsWindow(hwnd)) return false;
    if (IsUiThread()) {
        DestroyNow(hwnd);
        return true;
    }
    auto call = std::make_shared<UiCall>();
    call->fn = [this, hwnd] { DestroyNow(hwnd); };
    {
        std::lock_guard lock(mu_);
        if (shuttingDown_) return false;
        calls_.push_back(call);
    }
    display_.Wake();
    return true;
}

// Tears a window down in a fixed order. The window is first marked destroying, so IsWindow reports
// it gone and re-entrant destroys stop here, while Find and Call still reach its handler. Then it
// is hidden, and activation and focus are moved off it. WM_DESTROY is sent, then owned windows and
// children are destroyed recursively, then WM_NCDESTROY. Finally every stored reference is cleared
// and the record is erased.
void WindowSystemImpl::DestroyNow(Hwnd h)
{
    Window* w = Find(h);
    if (!w || w->destroying) return;
    {
        std::lock_guard lock(mu_);
        w->destroying = true;
    }
    if (w->visible) {
        w->visible = false;
        if (w->mapped) display_.ShowWindow(h, false, false);
        w->mapped = false;
        if (w->child) ChildChanged(w);
    }
    if (active_ == h) {
        Window* owner = Find(w->desc.owner);
        Activate(owner && owner->visible && owner->enabled && !owner->destroying ? owner->hwnd : kNoWindow);
    }
    // Checks whether the focus is h or any descendant of h by walking up the parent chain from the
    // focus.
    for (Hwnd f = focus_; f; f = GetParent(f)) {
        if (f == h) {
            // Focus falls back to the top-level window above a child, or nowhere for a top-level
            // window.
            SetFocusInternal(w->child ? TopLevelOf(GetParent(h)) : kNoWindow);
            break;
        }
    }
    Call(h, WM_DESTROY, 0, 0);
    // Owned top-level windows are collected under the lock and destroyed after it is released,
    // because DestroyNow re-enters Find and sends messages.
    std::vector<Hwnd> dependents;
    {
        std::lock_guard lock(mu_);
        for (auto& [oh, ow] : windows_)
            if (!ow->child && ow->desc.owner == h) dependents.push_back(oh);
    }
    dependents.insert(dependents.end(), w->children.begin(), w->children.end());
    for (Hwnd d : dependents) DestroyNow(d);
    if (capture_ == h) {
        capture_ = kNoWindow;
        display_.CaptureMouse(false);
    }
    Call(h, WM_NCDESTROY, 0, 0);
    // Handlers may have set these fields to h during WM_DESTROY or WM_NCDESTROY, so they are
    // cleared last to keep later input from targeting a dead handle.
    if (focus_ == h) focus_ = kNoWindow;
    if (active_ == h) active_ = kNoWindow;
    if (under_ == h) under_ = kNoWindow;
    if (tracking_.hwnd == h) tracking_ = {};
    if (lastClick_.hwnd == h) lastClick_ = {};
    if (dragging_ && drag_.hwnd == h) dragging_ = false;
    std::erase(pendingMap_, h);
    if (w->child) {
        if (Window* parent = Find(w->desc.owner)) std::erase(parent->children, h);
    } else {
        display_.DestroyWindow(h);
    }
    // The record is moved out under the lock and freed when this function returns, after the lock
    // is released.
    std::unique_ptr<Window> dead;
    {
        std::lock_guard lock(mu_);
        auto it = windows_.find(h);
        if (it != windows_.end()) {
            dead = std::move(it->second);
            windows_.erase(it);
        }
    }
    UpdateTextInput();
}

// Windows marked destroying count as gone, even though their record still exists.
bool WindowSystemImpl::IsWindow(Hwnd hwnd) const
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    return it != windows_.end() && !it->second->destroying;
}

// Returns the visibility before the call. Only SW_SHOW, SW_SHOWNORMAL, SW_RESTORE and SW_MAXIMIZE
// activate.
bool WindowSystemImpl::Show(Hwnd h, int cmd)
{
    Window* w = Find(h);
    if (!w || w->destroying) return false;
    bool was = w->visible;
    // Hiding drops any pending map, unmaps the native window, and releases capture held by h or
    // any descendant. It moves focus out of h and hands activation to the owner when that owner is
    // visible and enabled.
    if (cmd == SW_HIDE) {
        if (!was) return false;
        w->visible = false;
        std::erase(pendingMap_, h);
        if (w->mapped) display_.ShowWindow(h, false, false);
        w->mapped = false;
        for (Hwnd c = capture_; c; c = GetParent(c))
            if (c == h) ReleaseCapture();
        for (Hwnd f = focus_; f; f = GetParent(f)) {
            if (f == h) {
                SetFocusInternal(w->child ? TopLevelOf(w->desc.owner) : kNoWindow);
                break;
            }
        }
        if (w->child) {
            ChildChanged(w);
        } else if (active_ == h) {
            Window* owner = Find(w->desc.owner);
            Activate(owner && owner->visible && owner->enabled ? owner->hwnd : kNoWindow);
        }
        Call(h, WM_SHOWWINDOW, 0, 0);
        return was;
    }
    bool activate = cmd == SW_SHOW || cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_MAXIMIZE;
    w->visible = true;
    // A top-level window is mapped on the display the first time it is shown. Its pendingMap_
    // entry is removed so it is not mapped twice.
    if (!w->child && !w->mapped) {
        std::erase(pendingMap_, h);
        display_.ShowWindow(h, true, activate && Activatable(h));
        w->mapped = true;
    }
    switch (cmd) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            // Minimizing always drops activation, even for a window already minimized.
            if (!w->minimized && !w->child) {
                w->minimized = true;
                display_.Minimize(h);
                Call(h, WM_SIZE, SIZE_MINIMIZED, 0);
            }
            if (active_ == h) Activate(kNoWindow);
            activate = false;
            break;
        case SW_MAXIMIZE:
            // The handler may adjust the default maximized size and position in WM_GETMINMAXINFO;
            // the defaults come from the primary monitor's work area. The current rect is saved in
            // restoreRect for SW_RESTORE.
            if (!w->maximized && !w->child) {
                MinMaxInfo mmi;
                Monitor primary = PrimaryMonitor();
                mmi.maxSize = {primary.work.Width(), primary.work.Height()};
                mmi.maxPosition = {primary.work.left, primary.work.top};
                Call(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LParam>(&mmi));
                w->restoreRect = w->rect;
                w->maximized = true;
                SetWindowPos(h, kNoWindow, mmi.maxPosition.x, mmi.maxPosition.y, mmi.maxSize.x, mmi.maxSize.y,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            // Restoring leaves the minimized state if set. Otherwise it returns a maximized window
            // to its saved restoreRect.
            if (w->minimized) {
                w->minimized = false;
                display_.Restore(h);
                Call(h, WM_SIZE, SIZE_RESTORED, MakeLParam(w->rect.Width(), w->rect.Height()));
            } else if (w->maximized) {
                w->maximized = false;
                Rect r = w->restoreRect;
                SetWindowPos(h, kNoWindow, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        default:
            break;
    }
    // WM_SHOWWINDOW and the repaint happen only when the window actually becomes visible.
    if (!was) {
        Call(h, WM_SHOWWINDOW, 1, 0);
        if (w->child)
            ChildChanged(w);
        else
            Invalidate(h, nullptr);
    }
    if (activate && !w->child && Activatable(h)) Activate(h);
    return was;
}

// SWP_NOMOVE and SWP_NOSIZE substitute the current position or size. WM_WINDOWPOSCHANGING receives
// wp by pointer, and the new rect is taken from wp afterwards, so a handler can change the result.
// Negative sizes are clamped to 0.
bool WindowSystemImpl::SetWindowPos(Hwnd h, Hwnd after, int x, int y, int cx, int cy, uint32_t flags)
{
    Window* w = Find(h);
    if (!w || w->destroying) return false;
    WindowPos wp{h, after, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.Width();
        wp.cy = w->rect.Height();
    }
    Call(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&wp));
    // Z-order applies only to top-level windows. HWND_TOPMOST and HWND_NOTOPMOST also toggle
    // WS_EX_TOPMOST so GetExStyle reflects the change.
    if (!(flags & SWP_NOZORDER) && !w->child) {
        if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            bool top = after == HWND_TOPMOST;
            w->desc.exStyle = top ? (w->desc.exStyle | WS_EX_TOPMOST) : (w->desc.exStyle & ~WS_EX_TOPMOST);
            display_.SetTopmost(h, top);
        } else if (after == HWND_TOP) {
            display_.Raise(h);
        }
    }
    Rect old = w->rect;
    Rect now = Rect::FromXywh(wp.x, wp.y, std::max(0, wp.cx), std::max(0, wp.cy));
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = now.Width() != old.Width() || now.Height() != old.Height();
    if (moved || sized) {
        SetRect(w, now);
        if (w->child) {
            if (w->visible) {
                // A visible child that moves marks its parent for recomposition. When the parent
                // keeps no image, it repaints the union of the old and new rects. For example,
                // moving (0,0,50,20) to (30,0,80,20) invalidates (0,0,80,20).
                if (Window* parent = Find(w->desc.owner)) {
                    parent->editsDirty = true;
                    Rect dirty = old.Union(now);
                    if (parent->base.Empty()) Invalidate(parent->hwnd, &dirty);
                }
            }
        } else {
            display_.MoveWindow(h, now);
        }
    }
    if (flags & SWP_SHOWWINDOW) Show(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) Show(h, SW_HIDE);
    Call(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LParam>(&wp));
    if (moved) Call(h, WM_MOVE, 0, MakeLParam(now.left, now.top));
    // WM_SIZE reports SIZE_MAXIMIZED while the maximized flag is set, which SW_MAXIMIZE sets
    // before calling here.
    if (sized) {
        Call(h, WM_SIZE, w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED, MakeLParam(now.Width(), now.Height()));
        if (!w->child) Invalidate(h, nullptr);
    }
    return true;
}

// The rect is written under the lock because Invalidate reads it under the lock from any thread.
void WindowSystemImpl::SetRect(Window* w, const Rect& r)
{
    std::lock_guard lock(mu_);
    w->rect = r;
}

Rect WindowSystemImpl::GetWindowRect(Hwnd h) const
{
    Window* w = Find(h);
    return w ? w->rect : Rect{};
}

// The client area is the whole window rect moved to the origin; no non-client area is subtracted.
Rect WindowSystemImpl::GetClientRect(Hwnd h) const
{
    Window* w = Find(h);
    return w ? Rect{0, 0, w->rect.Width(), w->rect.Height()} : Rect{};
}

// Adds each rect's origin up the parent chain, ending at the top-level window, whose rect is in
// screen coordinates. Example: a top-level window at (100,50) with a child at (10,20) maps child
// point (0,0) to (110,70).
Point WindowSystemImpl::ClientToScreen(Hwnd h, Point p) const
{
    for (Window* w = Find(h); w; w = w->child ? Find(w->desc.owner) : nullptr) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

Point WindowSystemImpl::ScreenToClient(Hwnd h, Point p) const
{
    Point origin = ClientToScreen(h, {0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

// Returns whether the window was disabled before. An unchanged state returns early without sending
// WM_ENABLE.
bool WindowSystemImpl::Enable(Hwnd h, bool enable)
{
    Window* w = Find(h);
    if (!w) return false;
    bool wasDisabled = !w->enabled;
    if (w->enabled == enable) return wasDisabled;
    w->enabled = enable;
    if (enable)
        w->desc.style &= ~WS_DISABLED;
    else
        w->desc.style |= WS_DISABLED;
    // Disabling releases capture held by the window or any descendant, and ends an internal move
    // drag of this window.
    if (!enable) {
        for (Hwnd c = capture_; c; c = GetParent(c))
            if (c == h) ReleaseCapture();
        if (dragging_ && drag_.hwnd == h) {
            dragging_ = false;
            display_.CaptureMouse(false);
        }
    }
    Call(h, WM_ENABLE, enable ? 1 : 0, 0);
    if (w->child) ChildChanged(w);
    return wasDisabled;
}

bool WindowSystemImpl::IsEnabled(Hwnd h) const
{
    Window* w = Find(h);
    return w && w->enabled;
}

bool WindowSystemImpl::IsVisible(Hwnd h) const
{
    Window* w = Find(h);
    return w && w->visible && !w->destroying;
}

bool WindowSystemImpl::IsIconic(Hwnd h) const
{
    Window* w = Find(h);
    return w && w->minimized;
}

bool WindowSystemImpl::IsZoomed(Hwnd h) const
{
    Window* w = Find(h);
    return w && w->maximized;
}

// The state bits are rebuilt from the live flags rather than the stored style. For edits, the low
// 16 bits come from the edit's own style.
uint32_t WindowSystemImpl::GetStyle(Hwnd h) const
{
    Window* w = Find(h);
    if (!w) return 0;
    uint32_t s = w->desc.style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
    if (w->visible) s |= WS_VISIBLE;
    if (w->minimized) s |= WS_MINIMIZE;
    if (w->maximized) s |= WS_MAXIMIZE;
    if (!w->enabled) s |= WS_DISABLED;
    if (w->edit) s = (s & 0xFFFF0000u) | (w->edit->Style() & 0xFFFF);
    return s;
}

uint32_t WindowSystemImpl::GetExStyle(Hwnd h) const
{
    Window* w = Find(h);
    return w ? w->desc.exStyle : 0;
}

void WindowSystemImpl::SetStyle(Hwnd h, uint32_t style)
{
    Window* w = Find(h);
    if (!w) return;
    // The state bits keep their current values whatever the caller passes. Only the low word is
    // forwarded to an edit.
    w->desc.style = (style & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE)) |
                    (w->desc.style & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE));
    if (w->edit) w->edit->SetStyle(style & 0xFFFF);
}

void WindowSystemImpl::SetExStyle(Hwnd h, uint32_t exStyle)
{
    Window* w = Find(h);
    if (!w) return;
    uint32_t old = w->desc.exStyle;
    w->desc.exStyle = exStyle;
    if (w->child) return;
    // Only ex-style bits that changed are pushed to the display. Toggling layering also repaints,
    // because presentation differs between the two modes.
    if ((old ^ exStyle) & WS_EX_TOPMOST) display_.SetTopmost(h, (exStyle & WS_EX_TOPMOST) != 0);
    if ((old ^ exStyle) & WS_EX_TOOLWINDOW) display_.SetToolWindow(h, (exStyle & WS_EX_TOOLWINDOW) != 0);
    if ((old ^ exStyle) & WS_EX_LAYERED) {
        display_.SetLayered(h, (exStyle & WS_EX_LAYERED) != 0);
        Invalidate(h, nullptr);
    }
}

bool WindowSystemImpl::SetText(Hwnd h, const std::string& utf8)
{
    Window* w = Find(h);
    if (!w) return false;
    // An edit's text goes to the edit control, not the title.
    if (w->edit) {
        w->edit->SetTextFromWindow(utf8);
        return true;
    }
    {
        // The title is written under the lock because GetText reads it under the lock.
        std::lock_guard lock(mu_);
        w->desc.title = utf8;
    }
    if (!w->child) display_.SetTitle(h, utf8);
    return true;
}

std::string WindowSystemImpl::GetText(Hwnd h) const
{
    Window* w = Find(h);
    if (!w) return {};
    if (w->edit) return w->edit->Text();
    std::lock_guard lock(mu_);
    return w->desc.title;
}

std::string WindowSystemImpl::GetClassName(Hwnd h) const
{
    Window* w = Find(h);
    return w ? w->desc.className : std::string();
}

uint32_t WindowSystemImpl::GetControlId(Hwnd h) const
{
    Window* w = Find(h);
    return w ? w->desc.controlId : 0;
}

// Only top-level windows report an owner, and only while that owner is still a window. For
// children the owner field is the parent, reported by GetParent.
Hwnd WindowSystemImpl::GetOwner(Hwnd h) const
{
    Window* w = Find(h);
    return w && !w->child && IsWindow(w->desc.owner) ? w->desc.owner : kNoWindow;
}

Hwnd WindowSystemImpl::GetParent(Hwnd h) const
{
    Window* w = Find(h);
    return w && w->child ? w->desc.owner : kNoWindow;
}

// Skips children and dying windows. An empty className or title matches anything, and the first
// match in the table's iteration order wins.
Hwnd WindowSystemImpl::FindWindow(const std::string& className, const std::string& title) const
{
    std::lock_guard lock(mu_);
    for (auto& [h, w] : windows_) {
        if (w->child || w->destroying) continue;
        if (!className.empty() && w->desc.className != className) continue;
        if (!title.empty() && w->desc.title != title) continue;
        return h;
    }
    return kNoWindow;
}

// Replacing the owner also changes where activation falls back and which windows DestroyNow takes
// down with it.
void WindowSystemImpl::SetModalFor(Hwnd h, Hwnd owner)
{
    Window* w = Find(h);
    if (!w || w->child) return;
    w->desc.owner = owner;
    display_.SetModalFor(h, owner);
}

void WindowSystemImpl::BringToFront(Hwnd h)
{
    Window* w = Find(h);
    if (!w || w->child) return;
    // Hidden or minimized windows are shown or restored first, so raising has a visible effect.
    if (!w->visible || w->minimized) Show(h, w->minimized ? SW_RESTORE : SW_SHOW);
    display_.Raise(h);
    if (Activatable(h)) Activate(h);
}

void WindowSystemImpl::SetIcon(Hwnd h, const Surface& image)
{
    Window* w = Find(h);
    if (w && !w->child) display_.SetIcon(h, image);
}

void WindowSystemImpl::SetLayeredBackground(Hwnd h, Argb colour)
{
    // The alpha byte is forced to opaque.
    if (Window* w = Find(h)) w->layeredBackground = colour | 0xFF000000u;
}

// ---------------------------------------------------------------- painting

void WindowSystemImpl::Invalidate(Hwnd h, const Rect* rect)
{
    {
        std::lock_guard lock(mu_);
        auto it = windows_.find(h);
        if (it == windows_.end()) return;
        Window* w = it->second.get();
        // A child has no dirty area of its own. It only flags its parent for recomposition.
        if (w->child) {
            // Children are drawn over the parent's last image: recompose it.
            auto pit = windows_.find(w->desc.owner);
            if (pit != windows_.end()) pit->second->editsDirty = true;
        } else {
            // Top-level dirty areas are clipped to the client rect and accumulated by union.
            // Example: a 200x100 window invalidated at (150,80,300,200) adds (150,80,200,100).
            Rect client{0, 0, w->rect.Width(), w->rect.Height()};
            Rect r = rect ? rect->Intersect(client) : client;
            if (!r.IsEmpty()) w->dirty = w->dirty.Union(r);
        }
    }
    // Off the UI thread the display is woken so its loop notices the new dirty area.
    if (!IsUiThread()) display_.Wake();
}

void WindowSystemImpl::Validate(Hwnd h)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(h);
    if (it != windows_.end()) it->second->dirty = {};
}

bool WindowSystemImpl::GetUpdateRect(Hwnd h, Rect& out) const
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(h);
    if (it == windows_.end()) return false;
    const Window* w = it->second.get();
    // During WM_PAINT the update area covers both what is being painted and anything invalidated
    // since painting began.
    out = w->inPaint ? w->painting.Union(w->dirty) : w->dirty;
    return !out.IsEmpty();
}

void WindowSystemImpl::UpdateWindow(Hwnd h)
{
    Window* w = Find(h);
    if (!w || !w->visible) return;
    {
        std::lock_guard lock(mu_);
        if (w->dirty.IsEmpty()) return;
        // The dirty area moves into painting before WM_PAINT, so invalidations made by the handler
        // collect for the next paint instead of being lost.
        w->painting = w->dirty;
        w->dirty = {};
        w->inPaint = true;
    }
    Call(h, WM_PAINT, 0, 0);
    // The window is looked up again because the paint handler may have destroyed it.
    if ((w = Find(h))) {
        std::lock_guard lock(mu_);
        w->inPaint = false;
    }
}

void WindowSystemImpl::ChildChanged(Window* child)
{
    Window* parent = Find(child->desc.owner);
    if (!parent) return;
    parent->editsDirty = true;
    // Without a kept image of the parent, the parent repaints the area.
    if (parent->base.Empty()) Invalidate(parent->hwnd, &child->rect);
}

// Draws each visible edit child over frame at its rect, which is in the parent's coordinates, and
// grows dirty to cover it.
void WindowSystemImpl::ComposeEdits(Window* top, Surface& frame, Rect& dirty)
{
    for (Hwnd c : top->children) {
        Window* cw = Find(c);
        if (!cw || !cw->visible || !cw->edit) continue;
        cw->edit->Paint(frame, cw->rect);
        dirty = dirty.Union(cw->rect);
    }
}

// Returns the display's own framebuffer for direct painting only for a non-layered top-level
// window with no visible edit child whose buffer matches the window size. nullptr tells the caller
// to paint its own image and call Present. fresh reports whether the buffer was just made.
Surface* WindowSystemImpl::PaintTarget(Hwnd h, bool* fresh)
{
    Window* w = Find(h);
    if (!w || w->child || (w->desc.exStyle & WS_EX_LAYERED)) return nullptr;
    // Edits are drawn over a copy of the image, which needs an image of its own.
    for (Hwnd c : w->children) {
        Window* cw = Find(c);
        if (cw && cw->visible && cw->edit) return nullptr;
    }
    bool made = false;
    Surface* target = display_.Framebuffer(h, &made);
    if (!target || target->Width() != w->rect.Width() || target->Height() != w->rect.Height()) return nullptr;
    if (fresh) *fresh = made;
    return target;
}

void WindowSystemImpl::Present(Hwnd h, const Surface& image, const Rect& dirty)
{
    Window* w = Find(h);
    if (!w || w->child || image.Empty()) return;
    bool layered = (w->desc.exStyle & WS_EX_LAYERED) != 0;
    bool edits = false;
    for (Hwnd c : w->children) {
        Window* cw = Find(c);
        if (cw && cw->visible && cw->edit) edits = true;
    }
    // The dirty rect is clipped to the image.
    Rect d = dirty.Intersect({0, 0, image.Width(), image.Height()});
    // With no visible edits, no copy is kept and the image goes straight to the display.
    if (!edits) {
        w->base = Surface();
        w->editArea = {};
        display_.Present(h, image, d, layered, w->layeredBackground);
        return;
    }
    // With edits, the clean image is kept as base for later RecomposeEdits. The edits are drawn on
    // a second copy, and their area joins the presented dirty rect.
    w->base = image.Copy();
    Surface frame = image.Copy();
    Rect area;
    ComposeEdits(w, frame, area);
    w->editArea = area;
    d = d.Union(area);
    w->editsDirty = false;
    display_.Present(h, frame, d, layered, w->layeredBackground);
}

// editsDirty is taken and reset atomically under the lock, so a flag set by a concurrent
// Invalidate either joins this pass or stays for the next.
void WindowSystemImpl::RecomposeEdits()
{
    std::vector<Window*> todo;
    {
        std::lock_guard lock(mu_);
        for (auto& [h, w] : windows_)
            if (!w->child && w->editsDirty.exchange(false)) todo.push_back(w.get());
    }
    for (Window* w : todo) {
        // Windows without a kept image are skipped; they get their edits drawn on the next
        // Present.
        if (w->base.Empty() || !w->visible) continue;
        Surface frame = w->base.Copy();
        Rect now;
        ComposeEdits(w, frame, now);
        // Where an edit was and is no more, the kept parent image shows again.
        Rect dirty = now.Union(w->editArea).Intersect({0, 0, frame.Width(), frame.Height()});
        w->editArea = now;
        if (!dirty.IsEmpty())
            display_.Present(w->hwnd, frame, dirty, (w->desc.exStyle & WS_EX_LAYERED) != 0, w->layeredBackground);
        // Once no edit is visible, the kept copy is dropped and later paints go direct again.
        if (now.IsEmpty()) w->base = Surface();
    }
    // The IME window follows the caret of the focused edit.
    if (!todo.empty()) UpdateTextInput();
}

// ---------------------------------------------------------------- focus and activation

Hwnd WindowSystemImpl::TopLevelOf(Hwnd h) const
{
    Window* w = Find(h);
    while (w && w->child) w = Find(w->desc.owner);
    return w ? w->hwnd : kNoWindow;
}

// Walks the owner links, which for children are their parents, and checks whether any link on the
// chain from h equals owner.
bool WindowSystemImpl::IsOwnedBy(Hwnd h, Hwnd owner) const
{
    for (Window* w = Find(h); w; w = Find(w->desc.owner))
        if (w->desc.owner == owner) return true;
    return false;
}

bool WindowSystemImpl::Activatable(Hwnd top) const
{
    Window* w = Find(top);
    // Children, tooltips and WS_EX_NOACTIVATE windows never take activation.
    return w && !w->child && w->desc.kind != WindowKind::Tooltip && !(w->desc.exStyle & WS_EX_NOACTIVATE);
}

// Before deactivating, the old window's focused descendant is remembered in focusChild. The new
// window then gets focus back on that descendant if it is still a visible window under it, and
// otherwise on itself.
void WindowSystemImpl::Activate(Hwnd top)
{
    if (active_ == top) return;
    Hwnd old = active_;
    active_ = top;
    if (IsWindow(old)) {
        if (Window* ow = Find(old)) {
            if (focus_ && TopLevelOf(focus_) == old) ow->focusChild = focus_;
        }
        Call(old, WM_NCACTIVATE, 0, 0);
        Call(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LParam>(top));
    }
    if (active_ != top) return;  // a handler moved the activation on
    if (top && IsWindow(top)) {
        Call(top, WM_NCACTIVATE, 1, 0);
        Call(top, WM_ACTIVATE, WA_ACTIVE, static_cast<LParam>(old));
        Window* w = Find(top);
        Hwnd target = top;
        if (w && w->focusChild && IsWindow(w->focusChild) && TopLevelOf(w->focusChild) == top &&
            IsVisible(w->focusChild))
            target = w->focusChild;
        // Focus is skipped if a WM_ACTIVATE handler already moved activation elsewhere.
        if (active_ == top) SetFocusInternal(target);
    } else {
        SetFocusInternal(kNoWindow);
    }
}

// Returns the previous focus, or kNoWindow for an invalid target. Activating the target's
// top-level window first may already focus h through its remembered focusChild, in which case no
// second focus change is made.
Hwnd WindowSystemImpl::SetFocus(Hwnd h)
{
    Hwnd old = focus_;
    if (h == focus_) return old;
    if (h != kNoWindow) {
        if (!IsWindow(h)) return kNoWindow;
        Hwnd top = TopLevelOf(h);
        if (top != active_ && Activatable(top)) Activate(top);
        if (focus_ == h) return old;
    }
    SetFocusInternal(h);
    return old;
}

void WindowSystemImpl::SetFocusInternal(Hwnd h)
{
    if (focus_ == h) return;
    Hwnd old = focus_;
    focus_ = h;
    if (h) {
        // Each top-level window remembers its last focused descendant for Activate.
        if (Window* top = Find(TopLevelOf(h))) top->focusChild = h;
    }
    if (IsWindow(old)) Call(old, WM_KILLFOCUS, h, 0);
    // WM_SETFOCUS is skipped if the WM_KILLFOCUS handler moved focus elsewhere.
    if (focus_ == h && IsWindow(h)) Call(h, WM_SETFOCUS, old, 0);
    caretDue_ = clock_.NowMs() + kCaretBlinkMs;
    UpdateTextInput();
}

// The display's text input area follows the caret of a focused, visible edit, converted to screen
// coordinates. Turning it off is sent only once, tracked by textInputOn_.
void WindowSystemImpl::UpdateTextInput()
{
    Window* w = Find(focus_);
    bool on = w && w->edit && w->visible;
    if (on) {
        Rect caret = w->edit->CaretRect();
        Point origin = ClientToScreen(focus_, {0, 0});
        display_.SetTextInput(true, caret.Offset(origin.x, origin.y));
        textInputOn_ = true;
    } else if (textInputOn_) {
        display_.SetTextInput(false, {});
        textInputOn_ = false;
    }
}

// An invalid target leaves capture unchanged. The previous holder gets WM_CAPTURECHANGED with the
// new holder.
Hwnd WindowSystemImpl::SetCapture(Hwnd h)
{
    Hwnd old = capture_;
    if (h && !IsWindow(h)) return old;
    capture_ = h;
    display_.CaptureMouse(h != kNoWindow);
    if (old && old != h && IsWindow(old)) Call(old, WM_CAPTURECHANGED, 0, static_cast<LParam>(h));
    return old;
}

void WindowSystemImpl::ReleaseCapture()
{
    if (!capture_) return;
    Hwnd old = capture_;
    capture_ = kNoWindow;
    display_.CaptureMouse(false);
    if (IsWindow(old)) Call(old, WM_CAPTURECHANGED, 0, 0);
}

// TME_CANCEL clears only the given hover and leave bits. A request for another window replaces the
// tracking state, while a repeat request for the same window adds bits. A hover time of 0 means
// HOVER_DEFAULT, and the hover comes due that long after now from the current cursor position.
bool WindowSystemImpl::TrackMouseEvent(Hwnd h, uint32_t flags, uint32_t hoverMs)
{
    if (!IsWindow(h)) return false;
    if (flags & TME_CANCEL) {
        if (tracking_.hwnd == h) tracking_.flags &= ~(flags & (TME_HOVER | TME_LEAVE));
        return true;
    }
    if (tracking_.hwnd != h) tracking_ = {};
    tracking_.hwnd = h;
    tracking_.flags |= flags & (TME_HOVER | TME_LEAVE);
    tracking_.hoverMs = hoverMs == 0 ? HOVER_DEFAULT : hoverMs;
    tracking_.anchor = cursor_;
    tracking_.due = clock_.NowMs() + tracking_.hoverMs;
    // When the pointer is not over h, a WM_MOUSELEAVE is posted at once and tracking is cleared.
    if ((flags & TME_LEAVE) && under_ != h) {
        // The pointer is not over the window: the leave is due at once.
        tracking_.flags &= ~(TME_LEAVE | TME_HOVER);
        PostMessage(h, WM_MOUSELEAVE, 0, 0);
    }
    return true;
}

// Modifiers and mouse buttons come from their own masks. Other virtual keys come from the
// 256-entry keys_ table, and anything outside it reads as up.
bool WindowSystemImpl::KeyDown(uint32_t vk) const
{
    switch (vk) {
        case VK_SHIFT:
            return (mods_ & kModShift) != 0;
        case VK_CONTROL:
            return (mods_ & kModCtrl) != 0;
        case VK_MENU:
            return (mods_ & kModAlt) != 0;
        case VK_LBUTTON:
            return (buttons_ & MK_LBUTTON) != 0;
        case VK_RBUTTON:
            return (buttons_ & MK_RBUTTON) != 0;
        case VK_MBUTTON:
            return (buttons_ & MK_MBUTTON) != 0;
        default:
            return vk < 256 && keys_[vk];
    }
}

void WindowSystemImpl::SetCursor(CursorKind kind)
{
    cursorKind_ = kind;
    display_.SetCursor(kind);
}

// ---------------------------------------------------------------- timers

uint32_t WindowSystemImpl::SetTimer(Hwnd h, uint32_t id, uint32_t ms)
{
    Window* w = Find(h);
    if (!w || w->destroying) return 0;
    // A zero interval becomes 1 ms. Setting an existing id replaces its timer and restarts it from
    // now.
    ms = std::max<uint32_t>(ms, 1);
    w->timers[id] = Timer{clock_.NowMs() + ms, ms};
    return id;
}

bool WindowSystemImpl::KillTimer(Hwnd h, uint32_t id)
{
    Window* w = Find(h);
    return w && w->timers.erase(id) > 0;
}

IEmbeddedEdit* WindowSystemImpl::Edit(Hwnd h)
{
    Window* w = Find(h);
    return w ? w->edit.get() : nullptr;
}

// ---------------------------------------------------------------- screens and clipboard

std::vector<Monitor> WindowSystemImpl::Monitors() const
{
    std::vector<Monitor> m = display_.Monitors();
    // When the display reports no monitor, a single default 1920x1080 monitor keeps front() valid
    // for callers.
    if (m.empty()) m.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 96});
    return m;
}

uint64_t WindowSystemImpl::NativeWindowId(Hwnd h) const
{
    // Children live in their top-level window's native one.
    Hwnd top = h;
    // Children share their top-level window's native window, so the parent chain is walked up
    // first.
    for (Hwnd parent = GetParent(top); parent != kNoWindow; parent = GetParent(top)) top = parent;
    return IsWindow(top) ? display_.NativeId(top) : 0;
}

Monitor WindowSystemImpl::PrimaryMonitor() const
{
    return Monitors().front();
}

// Picks the monitor with the smallest squared distance from the point to its bounds, where right
// and bottom are exclusive; ties keep the earlier monitor. Example: bounds (0,0,1920,1080) and x =
// 1925 give dx = 6.
Monitor WindowSystemImpl::NearestMonitor(Point p) const
{
    std::vector<Monitor> all = Monitors();
    const Monitor* best = &all.front();
    long bestDistance = -1;
    for (const Monitor& m : all) {
        long dx = p.x < m.bounds.left ? m.bounds.left - p.x : (p.x >= m.bounds.right ? p.x - m.bounds.right + 1 : 0);
        long dy = p.y < m.bounds.top ? m.bounds.top - p.y : (p.y >= m.bounds.bottom ? p.y - m.bounds.bottom + 1 : 0);
        long d = dx * dx + dy * dy;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = &m;
        }
    }
    return *best;
}

// Picks the monitor with the largest overlap with r. With no overlap at all, it falls back to the
// monitor nearest r's centre.
Monitor WindowSystemImpl::NearestMonitor(const Rect& r) const
{
    std::vector<Monitor> all = Monitors();
    long bestArea = 0;
    const Monitor* best = nullptr;
    for (const Monitor& m : all) {
        Rect i = m.bounds.Intersect(r);
        long area = static_cast<long>(i.Width()) * i.Height();
        if (area > bestArea) {
            bestArea = area;
            best = &m;
        }
    }
    if (best) return *best;
    return NearestMonitor(Point{r.left + r.Width() / 2, r.top + r.Height() / 2});
}

// Clipboard access is always performed on the UI thread; other threads wait for the result through
// RunOnUi.
bool WindowSystemImpl::SetClipboardText(const std::string& utf8)
{
    if (IsUiThread()) return display_.SetClipboardText(utf8);
    bool ok = false;
    RunOnUi([&] { ok = display_.SetClipboardText(utf8); });
    return ok;
}

std::string WindowSystemImpl::GetClipboardText()
{
    if (IsUiThread()) return display_.ClipboardText();
    std::string out;
    RunOnUi([&] { out = display_.ClipboardText(); });
    return out;
}

// ---------------------------------------------------------------- default behaviour

LResult WindowSystemImpl::DefWindowProc(Hwnd h, uint32_t message, WParam wParam, LParam lParam)
{
    Window* w = Find(h);
    if (!w) return 0;
    // Edits receive every message. WM_NCCREATE is forced to 1 so creating an edit is never aborted
    // by its proc.
    if (w->edit) {
        LResult r = w->edit->Proc(message, wParam, lParam);
        return message == WM_NCCREATE ? 1 : r;
    }
    switch (message) {
        case WM_NCCREATE:
            return 1;
        case WM_CLOSE:
            DestroyNow(h);
            return 0;
        case WM_NCLBUTTONDOWN:
            // A press on the caption starts a move drag. lParam carries the screen point as signed
            // 16-bit halves.
            if (wParam == HTCAPTION)
                StartMoveDrag(h, {SignedLo(static_cast<uintptr_t>(lParam)), SignedHi(static_cast<uintptr_t>(lParam))});
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEWHEEL:
            // Unhandled wheel input bubbles from a child to its parent.
            if (w->child) return SendMessage(w->desc.owner, message, wParam, lParam);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 arrives as WM_SYSKEYDOWN and closes top-level windows through a posted
            // WM_CLOSE.
            if (wParam == VK_F4 && !w->child) PostMessage(h, WM_CLOSE, 0, 0);
            return 0;
        case WM_NCACTIVATE:
            return 1;
        default:
            return 0;
    }
}

// Drags the top-level window above h; maximized windows do not move. The display's native move is
// preferred. Otherwise an internal drag starts with mouse capture and records the start point and
// rect.
void WindowSystemImpl::StartMoveDrag(Hwnd h, Point screen)
{
    Hwnd top = TopLevelOf(h);
    Window* w = Find(top);
    if (!w || w->maximized) return;
    if (display_.BeginMoveDrag(top, screen)) {
        buttons_ = 0;  // the window manager owns the pointer until the drag ends
        return;
    }
    dragging_ = true;
    drag_ = {top, screen, w->rect};
    display_.CaptureMouse(true);
}

}  // namespace kestry::platform
