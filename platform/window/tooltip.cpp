/*
 * Implements a tooltip with a single tool as a topmost popup window driven by two window timers. A
 * relayed mouse move inside the tool arms the show timer, and its WM_TIMER calls Show, which sizes
 * and places the tip near the cursor, paints it into an off-screen surface and starts the hide
 * timer. Button presses, the wheel, leaving the tool, empty text and deactivation all end in Hide.
 * The flags shown_, armed_ and suppressed_ coordinate these paths, and lastHiddenMs_ lets a tip
 * that follows soon after the previous one use the short re-show delay. WM_PAINT only re-presents
 * the cached image and never redraws the text.
 */
#include "platform/window/tooltip.h"

#include <algorithm>

#include "platform/gfx/painter.h"

namespace kestry::platform {

namespace {
constexpr Color kFrameColour{0xFF767676};
// Space between the frame and the text before any margins.
constexpr int kPadX = 4;
constexpr int kPadY = 2;
}  // namespace

Tooltip::Tooltip(IWindowSystem& ws, Hwnd owner) : ws_(ws), owner_(owner)
{
    WindowDesc d;
    d.className = "tooltips_class32";
    d.style = WS_POPUP;
    d.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    // The window is created at 1 x 1 and hidden; Show sets the real position and size each time
    // the tip appears.
    d.rect = Rect::FromXywh(0, 0, 1, 1);
    d.owner = owner;
    d.kind = WindowKind::Tooltip;
    // This object is registered as the window's handler, so the tip's WM_TIMER and WM_PAINT
    // messages arrive in OnMessage.
    hwnd_ = ws_.Create(d, this);
}

Tooltip::~Tooltip()
{
    // The window may already be gone, because WM_NCDESTROY clears hwnd_, so only a window that
    // still exists is destroyed.
    if (hwnd_ != kNoWindow && ws_.IsWindow(hwnd_)) ws_.Destroy(hwnd_);
}

void Tooltip::SetMargins(int left, int top, int right, int bottom)
{
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
}

void Tooltip::UpdateTipText(const std::string& utf8)
{
    // Setting the same text does nothing, so repeated updates neither restart a pending wait nor
    // clear a suppression.
    if (utf8 == text_) return;
    text_ = utf8;
    // New text lifts a suppression left by a click or by auto-hide, so it can show without the
    // mouse leaving the tool first.
    suppressed_ = false;
    if (text_.empty()) {
        Hide(false);
        return;
    }
    if (shown_) {
        Show();  // new size and picture in place
    } else if (active_ && CursorInTool()) {
        // The wait is armed only when the cursor is already over the tool; otherwise the next
        // relayed move inside the tool arms it.
        Arm();
    }
}

void Tooltip::Activate(bool active)
{
    if (active == active_) return;
    active_ = active;
    if (!active_) {
        Hide(false);
        return;
    }
    // Turning the tip on with the cursor already inside the tool starts the wait at once instead
    // of waiting for a move.
    if (!text_.empty() && CursorInTool()) Arm();
}

bool Tooltip::CursorInTool() const
{
    if (!ws_.IsWindow(owner_)) return false;
    // The tool rectangle is in the owner's client coordinates, so the screen cursor position is
    // converted before the test.
    const Point c = ws_.ScreenToClient(owner_, ws_.GetCursorPos());
    return tool_.Contains(c);
}

void Tooltip::RelayEvent(const Msg& msg)
{
    if (!active_ || text_.empty() || hwnd_ == kNoWindow) return;
    switch (msg.message) {
        case WM_MOUSEMOVE: {
            const Point p{SignedLo(static_cast<uintptr_t>(msg.lParam)), SignedHi(static_cast<uintptr_t>(msg.lParam))};
            // A move in another window, or outside the tool, hides the tip and forgets the last
            // position, so coming back in counts as a move and can arm the wait again.
            if (msg.hwnd != owner_ || !tool_.Contains(p)) {
                Hide(false);
                suppressed_ = false;
                lastMove_ = {-1, -1};
                return;
            }
            // A repeated move to the same point does not restart the wait.
            const bool moved = p.x != lastMove_.x || p.y != lastMove_.y;
            lastMove_ = p;
            // The tip waits for the mouse to rest: every move starts the wait again.
            if (!shown_ && !suppressed_ && moved) Arm();
            return;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL:
            // A button release does nothing while no tip is shown or pending, so suppressed_ stays
            // as it was. A press or the wheel always hides the tip and suppresses it until the
            // mouse leaves the tool.
            if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_MBUTTONUP) {
                if (!shown_ && !armed_) return;
            }
            Hide(true);
            suppressed_ = true;
            return;
        default:
            return;
    }
}

void Tooltip::Arm()
{
    const uint64_t now = ws_.Clock().NowMs();
    // For example, a tip hidden at 10000 ms and re-armed at 10300 ms waits kReshowMs (100), since
    // 300 < 500; re-armed at 10600 ms it waits the full 500. everShown_ keeps the very first tip
    // from taking the short delay while lastHiddenMs_ is still 0.
    const bool recent = everShown_ && now - lastHiddenMs_ < kInitialMs;
    ws_.SetTimer(hwnd_, kShowTimer, recent ? kReshowMs : kInitialMs);
    armed_ = true;
}

void Tooltip::Pop()
{
    Hide(false);
}

Size Tooltip::TipSize() const
{
    // The text is measured at maxWidth_, or without a limit (-1). Each side adds 1 pixel of frame,
    // the pad and its margin, so 80 x 15 text with no margins gives a tip of 90 x 21.
    const Size text = TextRenderer::Measure(text_, font_, maxWidth_ > 0 ? maxWidth_ : -1);
    return {text.cx + 2 * (1 + kPadX) + marginLeft_ + marginRight_,
            text.cy + 2 * (1 + kPadY) + marginTop_ + marginBottom_};
}

void Tooltip::Show()
{
    armed_ = false;
    ws_.KillTimer(hwnd_, kShowTimer);
    // The armed state and the show timer are cleared before the checks, so a show that fails
    // leaves nothing pending.
    if (text_.empty() || !ws_.IsWindow(hwnd_)) return;
    const Size size = TipSize();
    const Point cursor = ws_.GetCursorPos();
    const Rect area = ws_.NearestMonitor(cursor).bounds;
    int x = cursor.x, y = cursor.y + kCursorOffsetY;
    // This clamps the tip inside the monitor: with the cursor at x 1900 on a monitor spanning 0 to
    // 1920 and a 90-wide tip, x becomes min(1900, 1830) = 1830. The left and top clamps are
    // applied last, so a tip wider than the monitor starts at its left edge.
    x = std::max(area.left, std::min(x, area.right - size.cx));
    y = std::max(area.top, std::min(y, area.bottom - size.cy));
    ws_.SetWindowPos(hwnd_, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE);
    // Paint reads the client rectangle, so it must run after SetWindowPos has applied the new
    // size.
    Paint();
    // The window is shown only on its first appearance; a tip that is already shown, given new
    // text, is just moved and repainted.
    if (!shown_) ws_.Show(hwnd_, SW_SHOWNA);
    shown_ = true;
    everShown_ = true;
    // The hide timer is set on every Show, including a redraw with new text.
    ws_.SetTimer(hwnd_, kHideTimer, kAutoPopMs);
}

void Tooltip::Hide(bool)
{
    if (armed_) ws_.KillTimer(hwnd_, kShowTimer);
    armed_ = false;
    if (!shown_) return;
    shown_ = false;
    // Only a tip that was actually shown records this time, and Arm compares against it to choose
    // the short re-show delay.
    lastHiddenMs_ = ws_.Clock().NowMs();
    ws_.KillTimer(hwnd_, kHideTimer);
    if (ws_.IsWindow(hwnd_)) ws_.Show(hwnd_, SW_HIDE);
}

void Tooltip::Paint()
{
    const Rect client = ws_.GetClientRect(hwnd_);
    if (client.IsEmpty()) return;
    // A new surface is made at the client size each time, because the tip's size follows its text.
    image_ = Surface(client.Width(), client.Height());
    {
        Painter p(image_);
        p.FillSolid(client, ToColor(back_));
        p.Frame(client, kFrameColour, 1);
        // The text box sits inside the 1-pixel frame, the pad and the margin on each side,
        // matching the sizes used in TipSize.
        const Rect text{1 + kPadX + marginLeft_, 1 + kPadY + marginTop_, client.right - 1 - kPadX - marginRight_,
                        client.bottom - 1 - kPadY - marginBottom_};
        TextFormat f;
        f.wordWrap = maxWidth_ > 0;
        f.clip = false;
        TextRenderer::Draw(p, text.Inflate(0, 0), text_, font_, ToColor(textColour_), f);
    }
    // The whole image is pushed now; a later WM_PAINT only re-presents its update rectangle from
    // this same image.
    ws_.Present(hwnd_, image_, client);
}

LResult Tooltip::OnMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
        case WM_TIMER:
            if (wParam == kShowTimer) {
                ws_.KillTimer(hwnd_, kShowTimer);
                // The conditions are checked again when the timer fires, because the mouse may
                // have left the tool without a relayed move arriving. The tip shows only if it is
                // still armed, active and has the cursor inside the tool.
                if (armed_ && active_ && CursorInTool()) Show();
                armed_ = false;
            } else if (wParam == kHideTimer) {
                Hide(false);
                // Auto-hide suppresses the tip so that it does not come back while the mouse stays
                // inside the tool.
                suppressed_ = true;
            }
            return 0;
        case WM_PAINT:
            if (!image_.Empty()) {
                Rect r;
                if (ws_.GetUpdateRect(hwnd, r)) ws_.Present(hwnd, image_, r);
            }
            // The window is validated in every case, so its update area is cleared even when there
            // is no image to present.
            ws_.Validate(hwnd);
            return 0;
        case WM_NCDESTROY:
            // From here on the window is gone; clearing hwnd_ keeps the destructor and RelayEvent
            // from using the handle.
            hwnd_ = kNoWindow;
            return ws_.DefWindowProc(hwnd, message, wParam, lParam);
        default:
            return ws_.DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace kestry::platform
