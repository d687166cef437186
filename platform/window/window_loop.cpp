// The message queue and loop primitives of the window system, and the
// translation of display events into window messages.

#include <algorithm>

#include "platform/core/utf16.h"
#include "platform/window/keys.h"
#include "platform/window/window_system_impl.h"

namespace kestry::platform {
namespace {

// FireInternal toggles the focused edit's caret at this period.
constexpr uint32_t kCaretBlinkMs = 530;
constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickHalf = 2;  // a 4 x 4 pixel box around the first press
// The cursor may wander up to 2 pixels either way from the hover anchor without restarting the
// hover wait.
constexpr int kHoverHalf = 2;

}  // namespace

// The message is stamped with the current tick count and cursor position at the moment it is made,
// not when it is taken.
Msg WindowSystemImpl::MakeMsg(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) const
{
    Msg m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = clock_.TickCount32();
    m.pt = cursor_;
    return m;
}

void WindowSystemImpl::Enqueue(const Msg& msg)
{
    // Unlike PostMessage, this checks neither shutdown nor whether the window exists; it is used
    // for messages the loop itself makes.
    std::lock_guard lock(mu_);
    Entry e;
    e.msg = msg;
    queue_.push_back(std::move(e));
}

bool WindowSystemImpl::PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam)
{
    Msg m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = clock_.TickCount32();
    {
        std::lock_guard lock(mu_);
        // A post is refused once shutdown has begun, and for a window that is missing or being
        // destroyed. A post to kNoWindow, such as WM_QUIT, needs no window.
        if (shuttingDown_) return false;
        if (hwnd != kNoWindow) {
            auto it = windows_.find(hwnd);
            if (it == windows_.end() || it->second->destroying) return false;
        }
        Entry e;
        e.msg = m;
        // cursor_ is read only on the UI thread, so an entry from another thread is marked and
        // gets its cursor position stamped in NextMessage when it is handed out.
        if (IsUiThread())
            e.msg.pt = cursor_;
        else
            e.stampPoint = true;
        queue_.push_back(std::move(e));
    }
    // A post from another thread must wake the display wait so that GetMessage sees the new entry.
    if (!IsUiThread()) display_.Wake();
    return true;
}

void WindowSystemImpl::PostQuit(int exitCode)
{
    // Because WM_QUIT goes through PostMessage, it is dropped once shutdown has begun; GetMessage
    // returns false when it takes it.
    PostMessage(kNoWindow, WM_QUIT, static_cast<WParam>(exitCode), 0);
}

LResult WindowSystemImpl::SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam)
{
    if (IsUiThread()) return Call(hwnd, message, wParam, lParam);
    LResult r = 0;
    // From another thread, the call runs on the UI thread and this thread blocks until it is done,
    // so r can be captured by reference.
    RunOnUi([&] { r = Call(hwnd, message, wParam, lParam); });
    return r;
}

bool WindowSystemImpl::RunOnUi(std::function<void()> fn)
{
    if (IsUiThread()) {
        fn();
        return true;
    }
    // The call is held by a shared pointer so that both the waiting thread and RunCalls keep it
    // alive.
    auto call = std::make_shared<UiCall>();
    call->fn = std::move(fn);
    call->wait = true;
    std::unique_lock lock(mu_);
    if (shuttingDown_) return false;
    calls_.push_back(call);
    display_.Wake();
    // This thread blocks until RunCalls marks the call done; RunCalls sets done under mu_, and the
    // waiter checks it under mu_.
    callDone_.wait(lock, [&] { return call->done; });
    // The result is false only when shutdown has begun and fn was never cleared, meaning RunCalls
    // did not finish the call.
    return !shuttingDown_ || call->fn == nullptr;
}

bool WindowSystemImpl::RunCalls()
{
    // ran is false on the first pass and true on every later one, so the return value says whether
    // at least one call ran.
    for (bool ran = false;; ran = true) {
        std::shared_ptr<UiCall> call;
        {
            std::lock_guard lock(mu_);
            if (calls_.empty()) return ran;
            call = calls_.front();
            calls_.pop_front();
        }
        // The call runs outside the lock, so it may post messages, which take mu_ themselves.
        call->fn();
        {
            std::lock_guard lock(mu_);
            // Clearing fn under the lock also releases whatever the lambda captured before the
            // waiter resumes.
            call->fn = nullptr;
            call->done = true;
        }
        if (call->wait) callDone_.notify_all();
    }
}

LResult WindowSystemImpl::Dispatch(const Msg& msg)
{
    // Messages for kNoWindow, such as WM_QUIT and WM_NULL, or for a window that has gone since
    // queuing, are dropped with result 0.
    if (msg.hwnd == kNoWindow || !IsWindow(msg.hwnd)) return 0;
    if (msg.message != WM_PAINT) return Call(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    LResult r = Call(msg.hwnd, WM_PAINT, msg.wParam, msg.lParam);
    // After the handler returns, the paint state set by TakePaint is cleared, whether or not the
    // handler painted.
    if (Window* w = Find(msg.hwnd)) {
        std::lock_guard lock(mu_);
        w->inPaint = false;
        w->painting = {};
    }
    return r;
}

bool WindowSystemImpl::GetMessage(Msg& msg)
{
    for (;;) {
        // This loops until a message exists, and hands out WM_QUIT but returns false for it.
        // Between tries, Wait sleeps until the earliest timer, hover or caret deadline, or until a
        // Wake.
        if (NextMessage(msg, true)) return msg.message != WM_QUIT;
        display_.Wait(NextDeadline());
    }
}

bool WindowSystemImpl::PeekMessage(Msg& msg, bool remove)
{
    return NextMessage(msg, remove);
}

void WindowSystemImpl::MapPending()
{
    std::vector<Hwnd> pending;
    // The pending list is swapped out first, so it is empty while its windows are shown; any
    // window added meanwhile waits for the next pass.
    pending.swap(pendingMap_);
    for (Hwnd h : pending) {
        Window* w = Find(h);
        // A window that was hidden, already mapped or destroyed since it was queued is skipped.
        if (!w || !w->visible || w->mapped || w->destroying) continue;
        display_.ShowWindow(h, true, active_ == h);
        w->mapped = true;
    }
}

void WindowSystemImpl::PumpDisplay()
{
    DisplayEvent ev;
    // Display events are queued raw; NextMessage translates them in turn, in order with the posted
    // messages.
    while (display_.Poll(ev)) {
        std::lock_guard lock(mu_);
        Entry e;
        e.raw = true;
        e.event = std::move(ev);
        queue_.push_back(std::move(e));
        // The moved-from event is reset before Poll fills it again.
        ev = DisplayEvent();
    }
}

void WindowSystemImpl::FireInternal()
{
    uint64_t now = clock_.NowMs();
    // Hover fires once: its flag is cleared, so WM_MOUSEHOVER is not repeated until tracking is
    // requested again.
    if ((tracking_.flags & TME_HOVER) && now >= tracking_.due && IsWindow(tracking_.hwnd)) {
        tracking_.flags &= ~TME_HOVER;
        Point c = ScreenToClient(tracking_.hwnd, cursor_);
        Enqueue(MakeMsg(tracking_.hwnd, WM_MOUSEHOVER, MouseKeys(), MakeLParam(c.x, c.y)));
    }
    Window* f = Find(focus_);
    if (f && f->edit && f->visible && now >= caretDue_) {
        f->edit->ToggleCaret();
        Invalidate(focus_, nullptr);
        // The next blink is a full period from now, not from the missed deadline.
        caretDue_ = now + kCaretBlinkMs;
    }
}

int WindowSystemImpl::NextDeadline() const
{
    uint64_t now = clock_.NowMs();
    uint64_t next = UINT64_MAX;
    {
        std::lock_guard lock(mu_);
        for (auto& [h, w] : windows_)
            for (auto& [id, t] : w->timers) next = std::min(next, t.due);
    }
    if ((tracking_.flags & TME_HOVER) && tracking_.hwnd) next = std::min(next, tracking_.due);
    Window* f = Find(focus_);
    if (f && f->edit && f->visible) next = std::min(next, caretDue_);
    if (next == UINT64_MAX) return -1;
    // The result -1 means wait with no deadline, and a past deadline gives 0. With the next
    // deadline at 10530 and now at 10000, it returns 530. The cap of 2^30 ms keeps the cast to int
    // from overflowing.
    return next <= now ? 0 : static_cast<int>(std::min<uint64_t>(next - now, 1u << 30));
}

bool WindowSystemImpl::NextMessage(Msg& out, bool remove)
{
    if (RunCalls()) {
        // Calls from other threads may have ended what a loop waits for
        // (a window destroyed): hand out a WM_NULL so that it looks again.
        out = MakeMsg(kNoWindow, WM_NULL, 0, 0);
        return true;
    }
    // Pending maps are done first, then new display events are queued, then hover and caret
    // deadlines fire, so the queue reflects all of them before a message is taken.
    MapPending();
    PumpDisplay();
    FireInternal();
    for (;;) {
        Entry e;
        {
            std::lock_guard lock(mu_);
            if (queue_.empty()) break;
            // A ready message at the front goes out as it is. A raw event at the front is
            // translated, and its messages are pushed back onto the front in reverse, so they keep
            // their order and come before anything queued after the event.
            if (!queue_.front().raw) {
                out = queue_.front().msg;
                if (queue_.front().stampPoint) out.pt = cursor_;
                // A peek leaves the entry in place with stampPoint still set, so a later removal
                // stamps the cursor again.
                if (remove) queue_.pop_front();
                return true;
            }
            e = std::move(queue_.front());
            queue_.pop_front();
        }
        std::vector<Msg> msgs = Translate(e.event);
        std::lock_guard lock(mu_);
        for (auto it = msgs.rbegin(); it != msgs.rend(); ++it) {
            Entry m;
            m.msg = *it;
            queue_.push_front(std::move(m));
        }
    }
    // Paint and timer messages are made only once the queue is empty, so queued messages come
    // first, then paints, then timers.
    RecomposeEdits();
    if (TakePaint(out, remove)) return true;
    return TakeTimer(out, remove);
}

bool WindowSystemImpl::TakePaint(Msg& out, bool remove)
{
    std::lock_guard lock(mu_);
    for (auto& [h, w] : windows_) {
        // Only visible, unminimized top-level windows with a dirty area that are not being
        // destroyed get WM_PAINT.
        if (w->child || !w->visible || w->destroying || w->minimized || w->dirty.IsEmpty()) continue;
        out = Msg{};
        out.hwnd = h;
        out.message = WM_PAINT;
        out.time = clock_.TickCount32();
        out.pt = cursor_;
        if (remove) {
            // Removing moves the dirty area into painting and sets inPaint until Dispatch
            // finishes; a peek leaves the window dirty.
            w->painting = w->dirty;
            w->dirty = {};
            w->inPaint = true;
        }
        return true;
    }
    return false;
}

bool WindowSystemImpl::TakeTimer(Msg& out, bool remove)
{
    uint64_t now = clock_.NowMs();
    Window* best = nullptr;
    uint32_t bestId = 0;
    uint64_t bestDue = UINT64_MAX;
    {
        std::lock_guard lock(mu_);
        for (auto& [h, w] : windows_) {
            if (w->destroying) continue;
            for (auto& [id, t] : w->timers) {
                // The earliest overdue timer across all windows wins; on a tie, the first one
                // found is kept.
                if (t.due <= now && t.due < bestDue) {
                    best = w.get();
                    bestId = id;
                    bestDue = t.due;
                }
            }
        }
    }
    if (!best) return false;
    out = MakeMsg(best->hwnd, WM_TIMER, bestId, 0);
    if (remove) {
        // Late timers are not caught up: one WM_TIMER, then a full period.
        Timer& t = best->timers[bestId];
        // For example, a 100 ms timer due at 1000 and taken at 1350 next fires at 1450, not at
        // 1100.
        t.due = now + t.period;
    }
    return true;
}

// ---------------------------------------------------------------- input translation

WParam WindowSystemImpl::MouseKeys() const
{
    // buttons_ already holds the MK_ button bits; Shift and Ctrl are added from the modifiers, and
    // Alt has no bit.
    WParam k = buttons_;
    if (mods_ & kModShift) k |= MK_SHIFT;
    if (mods_ & kModCtrl) k |= MK_CONTROL;
    return k;
}

Hwnd WindowSystemImpl::ChildAt(Hwnd top, Point screen) const
{
    Window* w = Find(top);
    if (!w) return kNoWindow;
    // Children are tested against a point measured from the top-left corner of the top-level
    // window's rectangle.
    Point client{screen.x - w->rect.left, screen.y - w->rect.top};
    // Children are searched from the last one back, so the one added last wins where children
    // overlap; only one level is searched.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = Find(*it);
        if (c && c->visible && c->rect.Contains(client)) return *it;
    }
    return top;
}

bool WindowSystemImpl::InputEnabled(Hwnd h) const
{
    // The walk climbs through owners while the window is a child, and any disabled or dying window
    // on the way blocks input; for a top-level window, only the window itself is checked.
    for (Window* w = Find(h); w; w = w->child ? Find(w->desc.owner) : nullptr)
        if (!w->enabled || w->destroying) return false;
    return h != kNoWindow;
}

void WindowSystemImpl::BringModalChildForward(Hwnd top)
{
    Hwnd best = kNoWindow;
    {
        std::lock_guard lock(mu_);
        for (auto& [h, w] : windows_)
            if (!w->child && w->visible && w->enabled && !w->destroying && h > best) best = h;
    }
    // The newest enabled window owned (directly or not) by the disabled one.
    if (best && IsOwnedBy(best, top)) BringToFront(best);
}

void WindowSystemImpl::SetUnder(Hwnd under, std::vector<Msg>& out)
{
    if (under == under_) return;
    // Leaving the window that is tracked for leave sends one WM_MOUSELEAVE and ends all tracking,
    // hover included.
    if (tracking_.hwnd && tracking_.hwnd == under_ && (tracking_.flags & TME_LEAVE)) {
        out.push_back(MakeMsg(tracking_.hwnd, WM_MOUSELEAVE, 0, 0));
        tracking_ = {};
    }
    under_ = under;
}

std::vector<Msg> WindowSystemImpl::Translate(const DisplayEvent& ev)
{
    std::vector<Msg> out;
    Window* w = Find(ev.hwnd);
    switch (ev.type) {
        case DisplayEventType::MouseMove:
        case DisplayEventType::MouseDown:
        case DisplayEventType::MouseUp:
        case DisplayEventType::Wheel:
        case DisplayEventType::MouseLeave:
            TranslateMouse(ev, out);
            break;
        case DisplayEventType::KeyDown:
        case DisplayEventType::KeyUp:
        case DisplayEventType::Text:
            TranslateKey(ev, out);
            break;
        case DisplayEventType::TextEditing: {
            Window* f = Find(focus_);
            if (f && f->edit) {
                f->edit->SetPreedit(ev.text);
                Invalidate(focus_, nullptr);
            }
            break;
        }
        case DisplayEventType::Close:
            if (!w) break;
            // A close request on a disabled window does not send WM_CLOSE; the enabled window it
            // owns is raised instead.
            if (InputEnabled(ev.hwnd))
                out.push_back(MakeMsg(ev.hwnd, WM_CLOSE, 0, 0));
            else
                BringModalChildForward(ev.hwnd);
            break;
        case DisplayEventType::FocusGained:
            if (!w || ev.hwnd == active_) break;
            // Focus arriving at a disabled window passes on to the newest enabled window it owns;
            // other windows are activated only if they can be.
            if (!w->enabled)
                BringModalChildForward(ev.hwnd);
            else if (Activatable(ev.hwnd))
                Activate(ev.hwnd);
            break;
        case DisplayEventType::FocusLost: {
            // Menus and lists never hold the system focus: they lose the
            // activation with the window that does.
            Window* a = Find(active_);
            bool passive = a && (a->desc.kind == WindowKind::PopupMenu || a->desc.kind == WindowKind::Tooltip);
            if (active_ == ev.hwnd || (passive && IsOwnedBy(active_, ev.hwnd))) Activate(kNoWindow);
            break;
        }
        case DisplayEventType::Moved:
            // Only a change of position produces WM_MOVE, and the size is kept.
            if (w && (w->rect.left != ev.rect.left || w->rect.top != ev.rect.top)) {
                SetRect(w, w->rect.Offset(ev.rect.left - w->rect.left, ev.rect.top - w->rect.top));
                out.push_back(MakeMsg(ev.hwnd, WM_MOVE, 0, MakeLParam(w->rect.left, w->rect.top)));
            }
            break;
        case DisplayEventType::Resized:
            if (w && (w->rect.Width() != ev.rect.Width() || w->rect.Height() != ev.rect.Height())) {
                SetRect(w, Rect::FromXywh(w->rect.left, w->rect.top, ev.rect.Width(), ev.rect.Height()));
                // WM_SIZE is sent at once with Call rather than queued, so the handler lays out
                // before the repaint that Invalidate requests.
                Call(ev.hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(ev.rect.Width(), ev.rect.Height()));
                Invalidate(ev.hwnd, nullptr);
            }
            break;
        case DisplayEventType::Exposed:
            if (w) Invalidate(ev.hwnd, nullptr);
            break;
        case DisplayEventType::Minimized:
            if (w && !w->minimized) {
                w->minimized = true;
                Call(ev.hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
                // A window that is minimized while active loses the activation.
                if (active_ == ev.hwnd) Activate(kNoWindow);
            }
            break;
        case DisplayEventType::Restored:
            if (w && w->minimized) {
                w->minimized = false;
                Call(ev.hwnd, WM_SIZE, SIZE_RESTORED, MakeLParam(w->rect.Width(), w->rect.Height()));
                Invalidate(ev.hwnd, nullptr);
            }
            break;
    }
    return out;
}

void WindowSystemImpl::TranslateMouse(const DisplayEvent& ev, std::vector<Msg>& out)
{
    cursor_ = ev.screen;
    // A leave event carries no modifier state, so the previous modifiers are kept.
    mods_ = ev.type == DisplayEventType::MouseLeave ? mods_ : ev.mods;
    // Any button that is neither left nor right counts as the middle button.
    uint32_t bit = ev.button == MouseButton::Left    ? MK_LBUTTON
                   : ev.button == MouseButton::Right ? MK_RBUTTON
                                                     : MK_MBUTTON;
    if (dragging_) {
        // Our own window move, when the window manager does not run one.
        Window* w = Find(drag_.hwnd);
        if (w && (ev.type == DisplayEventType::MouseMove || ev.type == DisplayEventType::MouseUp)) {
            // For example, a window at (100, 100) with the drag started at (150, 110) and the
            // cursor now at (170, 140) moves to (120, 130).
            Rect r = drag_.startRect.Offset(ev.screen.x - drag_.start.x, ev.screen.y - drag_.start.y);
            SetWindowPos(drag_.hwnd, kNoWindow, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The drag ends on release, or when the dragged window is gone; mouse capture then stays
        // on only if a window still holds capture.
        if (ev.type == DisplayEventType::MouseUp || !w) {
            dragging_ = false;
            buttons_ &= ~bit;
            display_.CaptureMouse(capture_ != kNoWindow);
        }
        return;
    }
    Window* top = Find(ev.hwnd);
    Hwnd under = kNoWindow;
    // Only visible top-level windows are routed by position; a leave event means there is no
    // window under the cursor.
    if (ev.type != DisplayEventType::MouseLeave && top && top->visible && !top->child)
        under = ChildAt(ev.hwnd, ev.screen);
    SetUnder(under, out);
    if (ev.type == DisplayEventType::MouseDown) buttons_ |= bit;
    if (ev.type == DisplayEventType::MouseUp) buttons_ &= ~bit;
    if (ev.type == DisplayEventType::MouseLeave) return;
    // A window holding capture gets every mouse message; otherwise the message goes to the window
    // under the cursor.
    Hwnd target = capture_ ? capture_ : under;
    if (!target) return;
    // A disabled target swallows the input; a press on it raises the modal window instead.
    if (!InputEnabled(target)) {
        if (ev.type == DisplayEventType::MouseDown) BringModalChildForward(TopLevelOf(target));
        return;
    }
    Point c = ScreenToClient(target, ev.screen);
    LParam pos = MakeLParam(c.x, c.y);
    switch (ev.type) {
        case DisplayEventType::MouseMove:
            // The hover wait restarts only when the cursor moves more than kHoverHalf from the
            // anchor. A 1-pixel jitter keeps the old deadline, while a 3-pixel move resets it to
            // now plus hoverMs.
            if (tracking_.hwnd == target && (tracking_.flags & TME_HOVER) &&
                (std::abs(ev.screen.x - tracking_.anchor.x) > kHoverHalf ||
                 std::abs(ev.screen.y - tracking_.anchor.y) > kHoverHalf)) {
                tracking_.anchor = ev.screen;
                tracking_.due = clock_.NowMs() + tracking_.hoverMs;
            }
            out.push_back(MakeMsg(target, WM_MOUSEMOVE, MouseKeys(), pos));
            break;
        case DisplayEventType::MouseDown: {
            Hwnd t = TopLevelOf(target);
            if (t != active_ && Activatable(t)) Activate(t);
            // Activation may have destroyed the target, so it is checked again.
            if (!IsWindow(target)) return;
            uint64_t now = clock_.NowMs();
            Window* tw = Find(target);
            // For example, a press at (200, 200) at 1000 ms followed by one at (202, 199) at 1400
            // ms, with the same button and window, is a double click. The window must ask for
            // double clicks, and lastClick_ is then cleared, so a third press starts over.
            bool dbl = tw && tw->desc.doubleClicks && lastClick_.valid && lastClick_.hwnd == target &&
                       lastClick_.button == ev.button && now - lastClick_.time <= kDoubleClickMs &&
                       std::abs(ev.screen.x - lastClick_.pt.x) <= kDoubleClickHalf &&
                       std::abs(ev.screen.y - lastClick_.pt.y) <= kDoubleClickHalf;
            if (dbl)
                lastClick_ = {};
            else
                lastClick_ = {target, ev.button, now, ev.screen, true};
            uint32_t msg;
            if (ev.button == MouseButton::Left)
                msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
            else if (ev.button == MouseButton::Right)
                msg = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
            else
                msg = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
            out.push_back(MakeMsg(target, msg, MouseKeys(), pos));
            break;
        }
        case DisplayEventType::MouseUp: {
            uint32_t msg = ev.button == MouseButton::Left    ? WM_LBUTTONUP
                           : ev.button == MouseButton::Right ? WM_RBUTTONUP
                                                             : WM_MBUTTONUP;
            out.push_back(MakeMsg(target, msg, MouseKeys(), pos));
            break;
        }
        case DisplayEventType::Wheel: {
            // One WM_MOUSEWHEEL is sent per notch: -3 gives three messages each carrying -120, and
            // 0 gives none. lParam holds screen coordinates here.
            int notches = ev.wheelNotches;
            int step = notches > 0 ? 1 : -1;
            for (int i = 0; i != notches; i += step)
                out.push_back(MakeMsg(target, WM_MOUSEWHEEL,
                                      MakeWParam(static_cast<int>(MouseKeys()), step * WHEEL_DELTA),
                                      MakeLParam(ev.screen.x, ev.screen.y)));
            break;
        }
        default:
            break;
    }
}

void WindowSystemImpl::TranslateKey(const DisplayEvent& ev, std::vector<Msg>& out)
{
    if (ev.type != DisplayEventType::Text) {
        mods_ = ev.mods;
        // Key-down state is kept only for codes below 256; Text events change neither the
        // modifiers nor the key state.
        if (ev.vk < 256) keys_[ev.vk] = ev.type == DisplayEventType::KeyDown;
    }
    // Keys go to the focus window, or to the active window when nothing has focus.
    Hwnd target = focus_ ? focus_ : active_;
    if (!target || !InputEnabled(target)) return;
    if (ev.type == DisplayEventType::Text) {
        std::u16string units = Utf8ToUtf16(ev.text);
        for (size_t i = 0; i < units.size(); ++i) {
            char32_t ch = units[i];
            // A high surrogate followed by another unit is joined into one code point: 0xD83D then
            // 0xDE00 gives 0x1F600.
            if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < units.size()) {
                ch = 0x10000 + ((ch - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            }
            // Control characters in text are dropped; the ones for Backspace, Tab, Enter and
            // Escape come from the key-down path below.
            if (ch < 0x20) continue;
            out.push_back(MakeMsg(target, WM_CHAR, ch, 1));
        }
        return;
    }
    bool alt = (ev.mods & kModAlt) != 0;
    // Alt held down, VK_MENU itself or VK_F1 + 9 produce the system key messages.
    bool sys = alt || ev.vk == VK_MENU || ev.vk == VK_F1 + 9;
    // The repeat count of 1 sits in the low bits, and bit 30 is set for an autorepeat.
    LParam lp = 1 | (ev.repeat ? (1 << 30) : 0);
    if (ev.type == DisplayEventType::KeyDown) {
        out.push_back(MakeMsg(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, ev.vk, lp));
        // Keys that type a control character, as TranslateMessage makes them.
        if (!(ev.mods & (kModCtrl | kModAlt)) &&
            (ev.vk == VK_BACK || ev.vk == VK_TAB || ev.vk == VK_RETURN || ev.vk == VK_ESCAPE))
            out.push_back(MakeMsg(target, WM_CHAR, ev.vk, lp));
    } else {
        // A key-up always has bits 30 and 31 set, so its lParam is at least 0xC0000001.
        out.push_back(MakeMsg(target, sys ? WM_SYSKEYUP : WM_KEYUP, ev.vk, lp | (1 << 30) | (1u << 31)));
    }
}

}  // namespace kestry::platform
