/*
 * Keeps windows as records in a map plus a back-to-front z-order vector, queues injected input in
 * a deque guarded by one mutex and a condition variable, and stores each window's presented
 * pixels. Each Inject call builds an event, resolves its target window under the lock, then
 * appends it and wakes any waiter. Wait blocks until an event or Wake arrives, or, with a
 * FakeClock, advances fake time instead of sleeping; Poll then drains the queue in order. Present
 * and Framebuffer both write into the per-window presented surface that tests read back through
 * Presented or WritePng, and HeadlessSession builds a window system on top of the display.
 */
#include "platform/display/headless_display.h"

#include <algorithm>
#include <chrono>

#include "platform/window/create.h"

namespace kestry::platform {

// fake_ is null for any clock that is not a FakeClock, and Wait then sleeps in real time.
HeadlessDisplay::HeadlessDisplay(IClock& clock) : clock_(clock), fake_(dynamic_cast<FakeClock*>(&clock))
{
    // One default monitor: full bounds, a work area 40 pixels shorter, and 96 as its last field.
    monitors_.push_back({{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96});
}

HeadlessDisplay::~HeadlessDisplay() = default;

void HeadlessDisplay::Push(DisplayEvent ev)
{
    {
        std::lock_guard lock(mu_);
        events_.push_back(std::move(ev));
    }
    // Notified after the lock is released, so a woken Wait does not immediately block on mu_
    // again.
    cv_.notify_all();
}

// Caller holds mu_. z_ runs back to front, so walking it in reverse finds the frontmost mapped,
// unminimized window containing the point.
Hwnd HeadlessDisplay::WindowAt(Point p) const
{
    for (auto it = z_.rbegin(); it != z_.rend(); ++it) {
        auto w = windows_.find(*it);
        if (w != windows_.end() && w->second.mapped && !w->second.minimized && w->second.desc.rect.Contains(p))
            return *it;
    }
    return kNoWindow;
}

void HeadlessDisplay::PushMouse(DisplayEventType type, Point screen, MouseButton button, uint32_t mods, int notches)
{
    DisplayEvent ev;
    ev.type = type;
    ev.screen = screen;
    ev.button = button;
    ev.mods = mods;
    ev.wheelNotches = notches;
    {
        std::lock_guard lock(mu_);
        cursor_ = screen;
        // While a button is held the pressed window keeps the pointer, as X does.
        Hwnd under = WindowAt(screen);
        // Only the first of several held buttons sets the grab. The target is chosen before a
        // MouseUp decrements the count, so the release still goes to the grab window. Example:
        // down over A (count 1, grab A), move over B (goes to A), up over B (goes to A, count 0,
        // grab cleared). A press over no window grabs kNoWindow.
        if (type == DisplayEventType::MouseDown && buttonsDown_++ == 0) grab_ = under;
        ev.hwnd = buttonsDown_ > 0 ? grab_ : under;
        // An unmatched MouseUp leaves the count at 0 rather than going negative.
        if (type == DisplayEventType::MouseUp && buttonsDown_ > 0 && --buttonsDown_ == 0) grab_ = kNoWindow;
    }
    Push(std::move(ev));
}

void HeadlessDisplay::InjectMouseMove(Point s, uint32_t mods)
{
    PushMouse(DisplayEventType::MouseMove, s, MouseButton::Left, mods);
}
void HeadlessDisplay::InjectMouseDown(Point s, MouseButton b, uint32_t mods)
{
    PushMouse(DisplayEventType::MouseDown, s, b, mods);
}
void HeadlessDisplay::InjectMouseUp(Point s, MouseButton b, uint32_t mods)
{
    PushMouse(DisplayEventType::MouseUp, s, b, mods);
}
void HeadlessDisplay::InjectWheel(Point s, int notches)
{
    PushMouse(DisplayEventType::Wheel, s, MouseButton::Left, 0, notches);
}

// Both events are routed when injected, so a window that appears between them does not change the
// target.
void HeadlessDisplay::InjectClick(Point s, MouseButton b, uint32_t mods)
{
    InjectMouseDown(s, b, mods);
    InjectMouseUp(s, b, mods);
}

void HeadlessDisplay::InjectMouseLeave(Hwnd hwnd)
{
    DisplayEvent ev;
    ev.type = DisplayEventType::MouseLeave;
    ev.hwnd = hwnd;
    {
        std::lock_guard lock(mu_);
        // Carries the last injected pointer position.
        ev.screen = cursor_;
    }
    Push(std::move(ev));
}

void HeadlessDisplay::InjectKeyDown(uint32_t vk, uint32_t mods, bool repeat)
{
    // Key, text and focus-free events leave hwnd as kNoWindow; their target is left to whoever
    // polls them.
    DisplayEvent ev;
    ev.type = DisplayEventType::KeyDown;
    ev.vk = vk;
    ev.mods = mods;
    ev.repeat = repeat;
    Push(std::move(ev));
}

void HeadlessDisplay::InjectKeyUp(uint32_t vk, uint32_t mods)
{
    DisplayEvent ev;
    ev.type = DisplayEventType::KeyUp;
    ev.vk = vk;
    ev.mods = mods;
    Push(std::move(ev));
}

void HeadlessDisplay::InjectKey(uint32_t vk, uint32_t mods)
{
    InjectKeyDown(vk, mods);
    InjectKeyUp(vk, mods);
}

void HeadlessDisplay::InjectText(const std::string& utf8)
{
    DisplayEvent ev;
    ev.type = DisplayEventType::Text;
    ev.text = utf8;
    Push(std::move(ev));
}

void HeadlessDisplay::InjectPreedit(const std::string& utf8)
{
    DisplayEvent ev;
    ev.type = DisplayEventType::TextEditing;
    ev.text = utf8;
    Push(std::move(ev));
}

void HeadlessDisplay::InjectClose(Hwnd hwnd)
{
    DisplayEvent ev;
    ev.type = DisplayEventType::Close;
    ev.hwnd = hwnd;
    Push(std::move(ev));
}

void HeadlessDisplay::InjectFocusLoss(Hwnd hwnd)
{
    DisplayEvent ev;
    ev.type = DisplayEventType::FocusLost;
    ev.hwnd = hwnd;
    Push(std::move(ev));
}

void HeadlessDisplay::InjectFocusGain(Hwnd hwnd)
{
    DisplayEvent ev;
    ev.type = DisplayEventType::FocusGained;
    ev.hwnd = hwnd;
    Push(std::move(ev));
}

void HeadlessDisplay::SetMonitors(std::vector<Monitor> monitors)
{
    std::lock_guard lock(mu_);
    monitors_ = std::move(monitors);
}

// The pointer is used after the lock is released; std::map keeps it valid across inserts, but not
// after that window is destroyed.
const HeadlessDisplay::WindowState* HeadlessDisplay::State(Hwnd hwnd) const
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

const Surface& HeadlessDisplay::Presented(Hwnd hwnd) const
{
    // Unknown windows get this shared empty surface instead of a null reference.
    static const Surface kEmpty;
    const WindowState* s = State(hwnd);
    return s ? s->presented : kEmpty;
}

bool HeadlessDisplay::WritePng(Hwnd hwnd, const std::string& path) const
{
    return Presented(hwnd).WritePng(path);
}

std::vector<Hwnd> HeadlessDisplay::ZOrder() const
{
    std::lock_guard lock(mu_);
    std::vector<Hwnd> out;
    // at() requires every id in z_ to be in windows_; CreateWindow and DestroyWindow keep the two
    // in step.
    for (Hwnd h : z_)
        if (windows_.at(h).mapped) out.push_back(h);
    return out;
}

// Caller holds mu_. A non-topmost window is inserted just below the first topmost one; a topmost
// window goes to the end. Example: z_ = [A, T] with T topmost; raising B gives [A, B, T].
void HeadlessDisplay::ToTop(Hwnd hwnd)
{
    std::erase(z_, hwnd);
    // Topmost windows stay above the others.
    auto it = z_.end();
    if (!windows_[hwnd].desc.topmost) {
        it = std::find_if(z_.begin(), z_.end(), [this](Hwnd h) { return windows_[h].desc.topmost; });
    }
    z_.insert(it, hwnd);
}

bool HeadlessDisplay::CreateWindow(Hwnd hwnd, const NativeWindowDesc& desc)
{
    std::lock_guard lock(mu_);
    windows_[hwnd].desc = desc;
    // A new window is put on top of z_ but stays unmapped, so ZOrder and WindowAt ignore it until
    // ShowWindow.
    ToTop(hwnd);
    return true;
}

void HeadlessDisplay::DestroyWindow(Hwnd hwnd)
{
    std::lock_guard lock(mu_);
    windows_.erase(hwnd);
    std::erase(z_, hwnd);
    // buttonsDown_ is left as is, so later mouse events go to kNoWindow until the held buttons are
    // released.
    if (grab_ == hwnd) grab_ = kNoWindow;
}

// Hiding keeps the window's z_ slot; only showing raises it.
void HeadlessDisplay::ShowWindow(Hwnd hwnd, bool show, bool)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    it->second.mapped = show;
    if (show) ToTop(hwnd);
}

void HeadlessDisplay::MoveWindow(Hwnd hwnd, const Rect& screen)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.desc.rect = screen;
}

void HeadlessDisplay::SetTitle(Hwnd hwnd, const std::string& title)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.desc.title = title;
}

void HeadlessDisplay::SetTopmost(Hwnd hwnd, bool topmost)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    it->second.desc.topmost = topmost;
    ToTop(hwnd);
}

void HeadlessDisplay::SetToolWindow(Hwnd hwnd, bool tool)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.desc.tool = tool;
}

void HeadlessDisplay::SetLayered(Hwnd hwnd, bool layered)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.desc.layered = layered;
}

void HeadlessDisplay::SetModalFor(Hwnd hwnd, Hwnd owner)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.modalFor = owner;
}

void HeadlessDisplay::Raise(Hwnd hwnd)
{
    std::lock_guard lock(mu_);
    if (windows_.count(hwnd)) ToTop(hwnd);
}

void HeadlessDisplay::Minimize(Hwnd hwnd)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.minimized = true;
}

void HeadlessDisplay::Restore(Hwnd hwnd)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.minimized = false;
}

void HeadlessDisplay::SetIcon(Hwnd hwnd, const Surface& image)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    // Only whether an icon was set is recorded, not its pixels.
    if (it != windows_.end()) it->second.hasIcon = !image.Empty();
}

Surface* HeadlessDisplay::Framebuffer(Hwnd hwnd, bool* fresh)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || it->second.desc.layered) return nullptr;
    WindowState& s = it->second;
    const Rect r = s.desc.rect;
    bool made = false;
    // The surface is remade whenever the window's rect size changes. Example: after resizing from
    // 200x100 to 300x100 a blank 300x100 surface is made and fresh is true, so the caller must
    // paint it all.
    if (s.presented.Width() != r.Width() || s.presented.Height() != r.Height()) {
        s.presented = Surface(r.Width(), r.Height());
        made = true;
    }
    // A zero-sized rect yields an empty surface and null, and fresh is then left untouched.
    if (s.presented.Empty()) return nullptr;
    if (fresh) *fresh = made;
    return &s.presented;
}

void HeadlessDisplay::Present(Hwnd hwnd, const Surface& image, const Rect& dirty, bool layered, Argb)
{
    std::lock_guard lock(mu_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    WindowState& s = it->second;
    s.desc.layered = layered;
    // Counted before the early return, so in-place presents are counted too.
    ++s.presentCount;
    if (&image == &s.presented) return;  // painted in place
    // A size change or a full-size dirty rect replaces the stored image with a copy; otherwise
    // only dirty rows are copied, which needs equal sizes.
    if (s.presented.Width() != image.Width() || s.presented.Height() != image.Height() ||
        dirty == Rect{0, 0, image.Width(), image.Height()}) {
        s.presented = image.Copy();
        return;
    }
    // Only the dirty rows change, as on a real screen.
    image.Flush();
    // Clipped to the image bounds. Example: dirty {-5, 0, 10, 4} on a 100x50 image copies columns
    // 0 to 9 of rows 0 to 3.
    Rect d = dirty.Intersect({0, 0, image.Width(), image.Height()});
    for (int y = d.top; y < d.bottom; ++y)
        std::copy(image.Row(y) + d.left, image.Row(y) + d.right, s.presented.Row(y) + d.left);
    s.presented.MarkDirty();
}

bool HeadlessDisplay::BeginMoveDrag(Hwnd, Point)
{
    // Always false, so the window system moves the window itself.
    return false;
}

Point HeadlessDisplay::CursorPos() const
{
    std::lock_guard lock(mu_);
    return cursor_;
}

std::vector<Monitor> HeadlessDisplay::Monitors() const
{
    std::lock_guard lock(mu_);
    return monitors_;
}

void HeadlessDisplay::SetTextInput(bool on, const Rect& screenRect)
{
    textInput_ = on;
    textInputRect_ = screenRect;
}

bool HeadlessDisplay::SetClipboardText(const std::string& utf8)
{
    std::lock_guard lock(mu_);
    clipboard_ = utf8;
    return true;
}

std::string HeadlessDisplay::ClipboardText()
{
    std::lock_guard lock(mu_);
    return clipboard_;
}

void HeadlessDisplay::Wait(int timeoutMs)
{
    std::unique_lock lock(mu_);
    // A pending event or an earlier Wake returns at once and consumes the wake flag.
    if (!events_.empty() || woken_) {
        woken_ = false;
        return;
    }
    if (timeoutMs < 0) {
        cv_.wait(lock, [this] { return !events_.empty() || woken_; });
    } else if (fake_) {
        // Fake time: the wait for the next timer takes no real time.
        lock.unlock();
        // The clock advances by the whole timeout even if input is injected meanwhile. Example:
        // Wait(16) on an empty queue moves fake time 16 ms and returns immediately.
        fake_->Advance(static_cast<uint64_t>(timeoutMs));
        return;
    } else {
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty() || woken_; });
    }
    // Cleared so that the next Wait blocks again.
    woken_ = false;
}

bool HeadlessDisplay::Poll(DisplayEvent& event)
{
    std::lock_guard lock(mu_);
    if (events_.empty()) return false;
    // Events come out in the order they were pushed; Poll never blocks.
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}

void HeadlessDisplay::Wake()
{
    {
        std::lock_guard lock(mu_);
        woken_ = true;
    }
    cv_.notify_all();
}

// display is declared before ws, so it is built first and already exists when the window system is
// created over it.
HeadlessSession::HeadlessSession(IClock& clock) : display(clock), ws(CreateWindowSystem(display, clock))
{
}

HeadlessSession::~HeadlessSession()
{
    // The window system built over the display is released before the display itself is destroyed.
    ws.reset();
}

}  // namespace kestry::platform
