/*
 * Implements IWindowSystem once for all display backends, on top of an IDisplay for native windows
 * and input and an IClock for time. Each window is a Window record owned by windows_ and keyed by
 * handle. The structure of that map, the dirty rects, the posted-message queue_ and the
 * cross-thread calls_ are shared under mu_, which is what lets the "any thread" entry points work.
 * Display events are turned into Msg values by Translate and its helpers. GetMessage and
 * PeekMessage draw on NextMessage, which, as the interface promises, hands out paint only when the
 * queue is otherwise empty and timers only when nothing needs paint.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/display/display.h"
#include "platform/window/edit_control.h"
#include "platform/window/window_system.h"

namespace kestry::platform {

// The window system shared by every display backend: handle table, message
// queue, timers, input routing, focus, capture and the edit class.
class WindowSystemImpl final : public IWindowSystem {
public:
    // display and clock are held as references (display_, clock_), so both must outlive this
    // object; the edit text service is owned.
    WindowSystemImpl(IDisplay& display, IClock& clock, std::unique_ptr<IEditText> text);
    ~WindowSystemImpl() override;

    Hwnd Create(const WindowDesc& desc, IWindowHandler* handler) override;
    bool Destroy(Hwnd hwnd) override;
    bool IsWindow(Hwnd hwnd) const override;
    bool Show(Hwnd hwnd, int cmdShow) override;
    bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t swpFlags) override;
    Rect GetWindowRect(Hwnd hwnd) const override;
    Rect GetClientRect(Hwnd hwnd) const override;
    Point ClientToScreen(Hwnd hwnd, Point p) const override;
    Point ScreenToClient(Hwnd hwnd, Point p) const override;
    bool Enable(Hwnd hwnd, bool enable) override;
    bool IsEnabled(Hwnd hwnd) const override;
    bool IsVisible(Hwnd hwnd) const override;
    bool IsIconic(Hwnd hwnd) const override;
    bool IsZoomed(Hwnd hwnd) const override;
    uint32_t GetStyle(Hwnd hwnd) const override;
    uint32_t GetExStyle(Hwnd hwnd) const override;
    void SetStyle(Hwnd hwnd, uint32_t style) override;
    void SetExStyle(Hwnd hwnd, uint32_t exStyle) override;
    bool SetText(Hwnd hwnd, const std::string& utf8) override;
    std::string GetText(Hwnd hwnd) const override;
    std::string GetClassName(Hwnd hwnd) const override;
    uint32_t GetControlId(Hwnd hwnd) const override;
    Hwnd GetOwner(Hwnd hwnd) const override;
    Hwnd GetParent(Hwnd hwnd) const override;
    Hwnd FindWindow(const std::string& className, const std::string& title) const override;
    void SetModalFor(Hwnd hwnd, Hwnd owner) override;
    void BringToFront(Hwnd hwnd) override;
    void SetIcon(Hwnd hwnd, const Surface& image) override;
    void SetLayeredBackground(Hwnd hwnd, Argb colour) override;

    void Invalidate(Hwnd hwnd, const Rect* rect) override;
    void Validate(Hwnd hwnd) override;
    bool GetUpdateRect(Hwnd hwnd, Rect& out) const override;
    void UpdateWindow(Hwnd hwnd) override;
    void Present(Hwnd hwnd, const Surface& image, const Rect& dirty) override;
    Surface* PaintTarget(Hwnd hwnd, bool* fresh) override;

    Hwnd SetFocus(Hwnd hwnd) override;
    Hwnd GetFocus() const override { return focus_; }
    Hwnd GetActiveWindow() const override { return active_; }
    Hwnd SetCapture(Hwnd hwnd) override;
    void ReleaseCapture() override;
    Hwnd GetCapture() const override { return capture_; }
    bool TrackMouseEvent(Hwnd hwnd, uint32_t flags, uint32_t hoverMs) override;
    // Asks the display on every call instead of using cursor_, so the answer is the position now.
    Point GetCursorPos() const override { return display_.CursorPos(); }
    bool KeyDown(uint32_t vk) const override;
    void SetCursor(CursorKind kind) override;
    CursorKind GetCursor() const override { return cursorKind_; }

    bool GetMessage(Msg& msg) override;
    bool PeekMessage(Msg& msg, bool remove) override;
    LResult Dispatch(const Msg& msg) override;
    bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override;
    LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override;
    void PostQuit(int exitCode) override;
    LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) override;
    bool RunOnUi(std::function<void()> fn) override;
    bool IsUiThread() const override { return std::this_thread::get_id() == uiThread_; }

    uint32_t SetTimer(Hwnd hwnd, uint32_t id, uint32_t ms) override;
    bool KillTimer(Hwnd hwnd, uint32_t id) override;

    IEmbeddedEdit* Edit(Hwnd hwnd) override;

    std::vector<Monitor> Monitors() const override;
    Monitor PrimaryMonitor() const override;
    Monitor NearestMonitor(Point p) const override;
    Monitor NearestMonitor(const Rect& r) const override;
    int Dpi() const override { return display_.Dpi(); }
    uint64_t NativeWindowId(Hwnd hwnd) const override;
    void SetDpiAware(bool aware) override;
    bool IsDpiAware() const override { return dpiAware_; }

    bool SetClipboardText(const std::string& utf8) override;
    std::string GetClipboardText() override;

    IClock& Clock() const override { return clock_; }

private:
    // One timer of one window. Window::timers keys these by id, so a window can never hold two
    // timers with the same id.
    struct Timer {
        uint64_t due = 0;
        uint32_t period = 0;
    };
    // Links to other windows (children, focusChild) are stored as handles and resolved through
    // Find, not held as pointers.
    struct Window {
        Hwnd hwnd = kNoWindow;
        WindowDesc desc;
        IWindowHandler* handler = nullptr;
        Rect rect;  // written under mu_ (Invalidate reads it from any thread)
        bool child = false;
        bool visible = false;
        // Kept apart from visible because a WS_VISIBLE window only appears on the display at the
        // next message-loop turn; pendingMap_ and MapPending cover that gap.
        bool mapped = false;
        bool enabled = true;
        bool minimized = false;
        bool maximized = false;
        bool destroying = false;  // written under mu_
        Rect restoreRect;
        Hwnd focusChild = kNoWindow;
        std::vector<Hwnd> children;
        std::map<uint32_t, Timer> timers;
        std::unique_ptr<EditControl> edit;
        Argb layeredBackground = 0xFF000000;
        Surface base;                         // the last presented client image, kept while edits are drawn over it
        std::atomic<bool> editsDirty{false};  // set from any thread
        Rect editArea;                        // where edits were last drawn over base
        // Guarded by mu_: written by Invalidate from any thread.
        Rect dirty;
        // Kept apart from dirty so that GetUpdateRect can report the area being painted inside
        // WM_PAINT as well as the area still waiting.
        Rect painting;
        bool inPaint = false;
    };
    // A function queued for the UI thread. It is held by shared_ptr so the record stays alive for
    // both the queue and a caller waiting on done.
    struct UiCall {
        std::function<void()> fn;
        bool wait = false;
        bool done = false;
    };
    struct Entry {
        Msg msg;
        bool raw = false;
        bool stampPoint = false;  // posted from another thread: cursor taken at retrieval
        DisplayEvent event;
    };
    // Only one of these exists (tracking_), so TrackMouseEvent state is kept for a single window
    // at a time.
    struct Tracking {
        Hwnd hwnd = kNoWindow;
        uint32_t flags = 0;
        uint32_t hoverMs = HOVER_DEFAULT;
        Point anchor;
        uint64_t due = 0;
    };
    // The previous button press, kept so a new press can be matched against it by window, button,
    // time and point to form a double click.
    struct Click {
        Hwnd hwnd = kNoWindow;
        MouseButton button = MouseButton::Left;
        uint64_t time = 0;
        Point pt;
        bool valid = false;
    };
    // The window, starting cursor point and starting rectangle of a caption move.
    struct Drag {
        Hwnd hwnd = kNoWindow;
        Point start;
        Rect startRect;
    };

    Window* Find(Hwnd hwnd) const;
    LResult Call(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
    bool NextMessage(Msg& out, bool remove);
    int NextDeadline() const;
    bool RunCalls();
    void MapPending();
    void PumpDisplay();
    void FireInternal();
    void RecomposeEdits();
    // Takes the same remove flag as PeekMessage, so a peek can report a paint or timer message
    // without using it up.
    bool TakePaint(Msg& out, bool remove);
    bool TakeTimer(Msg& out, bool remove);
    Msg MakeMsg(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) const;
    void Enqueue(const Msg& msg);
    // Returns a vector because one display event can yield several messages, or none.
    std::vector<Msg> Translate(const DisplayEvent& ev);
    void TranslateMouse(const DisplayEvent& ev, std::vector<Msg>& out);
    void TranslateKey(const DisplayEvent& ev, std::vector<Msg>& out);
    void SetUnder(Hwnd under, std::vector<Msg>& out);
    WParam MouseKeys() const;
    Hwnd TopLevelOf(Hwnd hwnd) const;
    Hwnd ChildAt(Hwnd top, Point screen) const;
    bool InputEnabled(Hwnd hwnd) const;
    bool IsOwnedBy(Hwnd hwnd, Hwnd owner) const;
    bool Activatable(Hwnd top) const;
    void Activate(Hwnd top);
    void SetFocusInternal(Hwnd hwnd);
    void BringModalChildForward(Hwnd top);
    void StartMoveDrag(Hwnd hwnd, Point screen);
    // Destroy called from another thread only queues the work; this is the step that runs on the
    // UI thread.
    void DestroyNow(Hwnd hwnd);
    void ChildChanged(Window* child);
    void ComposeEdits(Window* top, Surface& frame, Rect& dirty);
    void UpdateTextInput();
    // Goes through one helper because Window::rect must be written under mu_.
    void SetRect(Window* w, const Rect& r);
    NativeWindowDesc NativeDesc(const Window& w) const;

    IDisplay& display_;
    IClock& clock_;
    std::unique_ptr<IEditText> text_;
    std::thread::id uiThread_;

    mutable std::mutex mu_;  // windows_ structure, dirty rects, queue_, calls_
    // Wakes callers blocked on a UiCall whose wait flag is set.
    std::condition_variable callDone_;
    // unique_ptr values keep each Window at a fixed address while other entries are added or
    // erased, so a pointer from Find stays valid for as long as its entry lives.
    std::map<Hwnd, std::unique_ptr<Window>> windows_;
    std::deque<Entry> queue_;
    std::deque<std::shared_ptr<UiCall>> calls_;
    bool shuttingDown_ = false;
    // Starts above kNoWindow (which is also HWND_TOP), so no real handle equals either.
    Hwnd nextHandle_ = 0x10010;

    std::vector<Hwnd> pendingMap_;
    Hwnd focus_ = kNoWindow;
    Hwnd active_ = kNoWindow;
    Hwnd capture_ = kNoWindow;
    Hwnd under_ = kNoWindow;
    Tracking tracking_;
    Click lastClick_;
    Drag drag_;
    bool dragging_ = false;
    uint32_t buttons_ = 0;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON
    uint32_t mods_ = 0;
    // One flag per 8-bit virtual-key code.
    bool keys_[256] = {};
    Point cursor_;
    CursorKind cursorKind_ = CursorKind::Arrow;
    bool dpiAware_ = false;
    uint64_t caretDue_ = 0;
    bool textInputOn_ = false;
};

}  // namespace kestry::platform
