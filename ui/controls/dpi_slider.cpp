/*
 * A position m_pos (value minus m_min, kept within 0..m_max - m_min under m_lock) is set by the
 * value setters and by the mouse; each change asks for a repaint, and ThumbLocked maps the
 * position linearly onto the track. The mouse handlers drive a three-state machine (normal, over
 * thumb, dragging), and MoveThumbTo turns a dialog x back into a position. Each change sends code
 * 8 with the value, and each release of a press the control took sends code 2. While dragging,
 * OnControlTimer only posts one deferred kDeferTrack call at a time, and OnWindowMessage then
 * reads the cursor and moves the thumb on the UI thread. Drawing fills a single cached face
 * through Render.
 */
#include "ui/controls/dpi_slider.h"

#include <algorithm>

#include "platform/gfx/text_renderer.h"
#include "ui/controls/deferred_call.h"
#include "ui/controls/device_draw.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/mrender.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

constexpr int kBackgroundCorner = 10;
const Color kTickColour{0xFFFFFFFF};
// 836 - 80 = 756 pixels: the span that positions are mapped onto, both when placing the thumb and
// when reading a mouse x.
constexpr int kTrackWidth = DPISlider::kTrackRight - DPISlider::kTrackLeft;

}  // namespace

DPISlider::DPISlider(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    m_textColor = Color{0xFF050505};
    m_hAlign = kAlignCenter;
}

// ---------------------------------------------------------------- value

int DPISlider::SetProgress(int value)
{
    {
        std::lock_guard lock(m_lock);
        // A value below the minimum is ignored, not clamped, while one above the maximum is
        // clamped: with min 1 and max 240, a value of 0 leaves the thumb alone and 300 gives
        // position 239.
        if (value < m_min) return m_pos;
        const int pos = std::min(value - m_min, m_max - m_min);
        if (pos == m_pos) return m_pos;
        m_pos = pos;
    }
    // This runs after the lock is released, because Render takes m_lock itself.
    UpdateControl(true);
    // The position is read again, so it may reflect a change made by another thread after the lock
    // was dropped.
    return GetPosition();
}

int DPISlider::GetProgress() const
{
    std::lock_guard lock(m_lock);
    return m_pos + m_min;
}

int DPISlider::GetPosition() const
{
    std::lock_guard lock(m_lock);
    return m_pos;
}

void DPISlider::SetRange(int minimum, int maximum)
{
    {
        std::lock_guard lock(m_lock);
        m_min = minimum;
        // A maximum below the minimum is raised to it, giving an empty range; the position is then
        // clamped into the new range, so shrinking the range from 240 to 100 (with min 1) moves
        // position 200 to 99.
        m_max = std::max(maximum, minimum);
        m_pos = std::clamp(m_pos, 0, m_max - m_min);
    }
    UpdateControl(true);
}

int DPISlider::GetMinValue() const
{
    std::lock_guard lock(m_lock);
    return m_min;
}

int DPISlider::GetMaxValue() const
{
    std::lock_guard lock(m_lock);
    return m_max;
}

int DPISlider::GetState() const
{
    // m_state is atomic, so no lock is taken.
    return m_state;
}

Rect DPISlider::ThumbLocked() const
{
    const int range = m_max - m_min;
    // Example: range 239 and position 120 give 756 * 120 / 239 = 379, so the centre is at 459. An
    // empty range puts the thumb at the left end of the track.
    int centre = kTrackLeft + (range > 0 ? kTrackWidth * m_pos / range : 0);
    centre = std::clamp(centre, kTrackLeft, kTrackRight);
    return Rect::FromXywh(centre - m_thumbSize.cx / 2, kThumbTop, m_thumbSize.cx, m_thumbSize.cy);
}

Rect DPISlider::GetThumbRect() const
{
    std::lock_guard lock(m_lock);
    // ThumbLocked works in control coordinates; the offset gives dialog coordinates, the same ones
    // the mouse points use.
    return ThumbLocked().Offset(m_rect.left, m_rect.top);
}

// ---------------------------------------------------------------- images

bool DPISlider::SetBkgImage(const std::string& file)
{
    auto image = LoadSkinPicture(file);
    if (!image) return false;
    {
        std::lock_guard lock(m_lock);
        m_background = std::move(image);
    }
    UpdateControl(true);
    return true;
}

bool DPISlider::SetImage(const std::string& file, int)
{
    // The thumb always uses one image state, whatever the caller passes.
    if (!MControlFont::SetImage(file, 1)) return false;
    {
        std::lock_guard lock(m_lock);
        // The thumb size comes from the image, so hit tests match what is drawn.
        m_thumbSize = GetImageSize();
    }
    AddMTimer();
    SetRunTimer(true);
    UpdateControl(true);
    return true;
}

// ---------------------------------------------------------------- drawing

void DPISlider::DrawControl(Painter& dc, const Rect&)
{
    // One face, rendered again only when the control asked for a redraw.
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) { Render(p, face); });
}

void DPISlider::Render(Painter& dc, const Rect& r)
{
    std::lock_guard lock(m_lock);
    dc.PushClip(r);
    if (m_background && !m_background->Empty())
        MRender::DrawImageFrame(dc, m_background.get(), r, 0, 0, m_background->Width(), m_background->Height(),
                                kBackgroundCorner);
    const int x0 = r.left, y0 = r.top;
    // The ticks start at the left end of the track, 18 pixels apart: tick 42 lands at 80 + 18 * 42
    // = 836, the right end. Each tick is 1 pixel wide and runs from kTrackTop down to 45.
    for (int i = 0; i < kTicks; ++i) {
        const int x = x0 + kTrackLeft + kTickPitch * i;
        dc.Fill(Rect{x, y0 + kTrackTop, x + 1, y0 + 45}, kTickColour);
    }
    TextFormat format = GetTextFormat();
    format.hAlign = HAlign::Center;
    format.vAlign = VAlign::Center;
    const FontSpec font = GetGDIFont();
    TextRenderer::Draw(dc, Rect::FromXywh(x0 + 10, y0 + 30, 50, 20), "50", font, m_textColor, format);
    // The right label is m_max * 50, so a maximum of 240 shows "12000"; the left label is always
    // "50".
    TextRenderer::Draw(dc, Rect::FromXywh(x0 + 850, y0 + 30, 55, 20), std::to_string(m_max * 50), font, m_textColor,
                       format);
    if (m_image && !m_image->image.Empty())
        dc.StretchBlit(m_image->Bitmap(), m_image->Cell(0), ThumbLocked().Offset(x0, y0), BlendMode::SourceOver);
    dc.PopClip();
}

// ---------------------------------------------------------------- mouse

bool DPISlider::OverThumb(Point p) const
{
    return GetThumbRect().Contains(p);
}

void DPISlider::SetState(int state)
{
    // exchange makes a repeated state a no-op; entering the dragging state asks for timer ticks.
    if (m_state.exchange(state) == state) return;
    UpdateControl(false);
    if (state == kDragging) RequestTicks();
}

void DPISlider::MoveThumbTo(int x)
{
    int value;
    {
        std::lock_guard lock(m_lock);
        const int range = m_max - m_min;
        // Example: range 239 and an x offset of 378 into the track give 239 * 378 / 756 = 119.
        // Points left of the track give 0 and points past its right end give the full range.
        const int pos = std::clamp(range * (x - m_rect.left - kTrackLeft) / kTrackWidth, 0, std::max(range, 0));
        if (pos == m_pos) return;
        m_pos = pos;
        value = pos + m_min;
    }
    UpdateControl(true);
    // The notification is sent only on a change, after the lock is released, and carries the value
    // (position + minimum).
    SendMessageW(8, static_cast<WParam>(value), 0);
}

int DPISlider::OnControlMouseMove(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    // While dragging, every move steers the thumb, even outside the control.
    if (m_state == kDragging) {
        MoveThumbTo(p.x);
        return 1;
    }
    SetState(OverThumb(p) ? kOverThumb : kNormal);
    return PtInRect(p) ? 1 : 0;
}

int DPISlider::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled || !PtInRect(p)) return 0;
    m_pressed = true;
    // On the thumb, dragging starts at once. Elsewhere the thumb first jumps to the click x, and
    // dragging starts only if the moved thumb now lies under the pointer. A click past the track
    // end or outside the thumb's rows 50..63 therefore moves the thumb without starting a drag.
    if (OverThumb(p)) {
        SetState(kDragging);
        MoveThumbTo(p.x);
    } else {
        MoveThumbTo(p.x);
        if (OverThumb(p)) SetState(kDragging);
    }
    if (m_state == kDragging) {
        IWindowSystem* ws = Manager::GetWindowSystem();
        // This starts the auto-move clock, so the first timer step waits kAutoMoveMs.
        m_lastAutoMove = ws ? ws->Clock().TickCount32() : 0;
    }
    return 1;
}

int DPISlider::OnControlLButtonUp(uint32_t, Point p)
{
    // Only a press this control accepted is ended; code 2 follows even when the thumb did not
    // move.
    if (!m_pressed) return 0;
    m_pressed = false;
    SetState(OverThumb(p) ? kOverThumb : kNormal);
    SendMessageW(2, 0, 0);
    return 1;
}

int DPISlider::OnControlScroll(int, bool, Point)
{
    return 1;  // the wheel step is taken and ignored
}

int DPISlider::OnControlTimer()
{
    // Multimedia-timer thread: only decide whether a tracking step is due.
    if (m_state != kDragging || !m_manager) return 0;
    IWindowSystem* ws = Manager::GetWindowSystem();
    if (!ws) return 0;
    const uint32_t now = ws->Clock().TickCount32();
    // Unsigned subtraction stays right across a tick-count wrap: now 5 against a last value of
    // 0xFFFFFFF0 gives 21.
    if (now - m_lastAutoMove < kAutoMoveMs) return 0;
    m_lastAutoMove = now;
    // The flag keeps at most one tracking step pending; if the post fails, it is cleared so that a
    // later tick can retry.
    if (!m_trackPosted.exchange(true) && !PostDeferred(*this, kDeferTrack)) m_trackPosted = false;
    return 1;
}

LResult DPISlider::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    uint32_t what = 0;
    if (!IsDeferredFor(*this, message, wParam, lParam, what) || what != kDeferTrack) return 0;
    // The flag is cleared first, so the timer can post again even if this step returns early.
    m_trackPosted = false;
    IWindowSystem* ws = Manager::GetWindowSystem();
    if (m_state != kDragging || !ws || !m_manager) return 1;
    // The cursor is converted to dialog client coordinates, which MoveThumbTo expects.
    const Point client = ws->ScreenToClient(m_manager->GetPaintWnd(), ws->GetCursorPos());
    MoveThumbTo(client.x);
    return 1;
}

}  // namespace kestry::ui
