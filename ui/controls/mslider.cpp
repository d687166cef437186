/*
 * Implements a horizontal slider whose value is kept relative to the minimum. PlaceThumb turns
 * that value into a track and a thumb rectangle, and reruns whenever the value, the bounds, the
 * rectangle or the thumb image change. A press on the control jumps the thumb to the pointer, and
 * MoveThumbPos maps x back to a value and reports code 8. While a drag is held, OnControlTimer
 * runs on the timer thread and posts a deferred message every kAutoTrackMs. OnWindowMessage then
 * reads the cursor on the window thread and moves the thumb. A release ends tracking and reports
 * code 2.
 */
#include "ui/controls/mslider.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/clock.h"
#include "platform/window/window_system.h"
#include "ui/controls/deferred_call.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

MSlider::MSlider(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    m_textColor = Color{0xFF050505};
    SetRunTimer(true);
    // The thumb rectangle is made valid now, before any image is set, using the default 30-pixel
    // thumb size.
    PlaceThumb();
}

bool MSlider::SetImage(const std::string& file, int states)
{
    const bool ok = MControlFont::SetImage(file, states);
    // The slider is registered for ticks whether or not the image loaded.
    AddMTimer();
    return ok;
}

bool MSlider::SetThumbImage(const std::string& file)
{
    if (!m_manager) return false;
    const ImgResInfo* info = m_manager->AddImgResInfo(file, 1);
    if (!HasSkin(info)) return false;
    m_thumbImage = info;
    m_thumbWidth = info->cellWidth;
    m_thumbHeight = info->height;
    // The track is inset by half the new cell width, so both the track and the thumb must be
    // placed again.
    PlaceThumb();
    UpdateControl(true);
    return true;
}

void MSlider::SetControlRect(const Rect& rect)
{
    m_rect = rect;
    PlaceThumb();
}

void MSlider::PlaceThumb()
{
    // The track keeps half a thumb image free at each end (none without one).
    const int half = m_thumbImage ? m_thumbImage->cellWidth / 2 : 0;
    m_track = Rect{m_rect.left + half, m_rect.top, m_rect.right - half, m_rect.bottom};
    const int trackWidth = std::max(0, m_track.Width());
    int centre = 0;
    // Example: rect 0..200, cell width 20 gives track 10..190 (width 180); with min 0, max 10 and
    // value 5, centre = 180*5/10 = 90 and the thumb spans 90..110. The 64-bit product avoids
    // overflow, and a range below 1 leaves the centre at 0.
    if (Range() >= 1) centre = static_cast<int>(static_cast<int64_t>(trackWidth) * m_value / Range());
    centre = std::clamp(centre, 0, trackWidth);
    const int x = m_track.left + centre - m_thumbWidth / 2;
    m_thumb = Rect{x, m_rect.top, x + m_thumbWidth, m_rect.bottom};
}

int MSlider::SetProgress(int value)
{
    // Example with min 10 and max 20: 15 gives 5; 25 gives min(10, 15) = 10, the top end; 5 gives
    // -5 and leaves the value as it was.
    const int64_t relative = std::min<int64_t>(Range(), static_cast<int64_t>(value) - m_min);
    if (relative < 0 || relative > std::max(0, Range())) return m_value;
    if (relative != m_value) {
        m_value = static_cast<int>(relative);
        PlaceThumb();
        UpdateControl(true);
    }
    return m_value;
}

void MSlider::SetMinProgress(int minimum)
{
    m_min = minimum;
    // The value stays relative, so a new minimum moves the absolute value while keeping the value
    // within 0..range.
    m_value = std::clamp<int>(m_value, 0, std::max(0, Range()));
    PlaceThumb();
    UpdateControl(true);
}

void MSlider::SetMaxProgress(int maximum)
{
    m_max = maximum;
    m_value = std::clamp<int>(m_value, 0, std::max(0, Range()));
    PlaceThumb();
    UpdateControl(true);
}

void MSlider::SetShowText(bool show)
{
    m_showText = show;
    UpdateControl(true);
}

void MSlider::SetScale(int scale)
{
    m_scale = scale;
    UpdateControl(true);
}

void MSlider::MoveThumbPos(Point p)
{
    const int trackWidth = m_track.Width();
    int64_t relative = 0;
    // This is the inverse of PlaceThumb. For the track 10..190 with range 10, x = 100 gives
    // (90*10)/180 = 5.
    if (trackWidth > 0) relative = static_cast<int64_t>(p.x - m_track.left) * Range() / trackWidth;
    relative = std::clamp<int64_t>(relative, 0, std::max(0, Range()));
    if (relative == m_value) return;
    m_value = static_cast<int>(relative);
    PlaceThumb();
    UpdateControl(true);
    // The parent receives the absolute value, minimum plus relative.
    SendMessageW(8, static_cast<WParam>(m_min + m_value), 0);
}

void MSlider::SetState(int state)
{
    if (state == m_state) return;
    m_state = state;
    UpdateControl(true);
}

int MSlider::OnControlMouseMove(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    if (m_state == kDragging) {
        MoveThumbPos(p);
        return 1;
    }
    // The hover state needs the point inside both the thumb and the control.
    SetState(m_thumb.Contains(p) && PtInRect(p) ? kOverThumb : kIdle);
    return 1;
}

int MSlider::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled || !PtInRect(p)) return 0;
    // The hit is tested before the jump; a track press that lands the thumb under the pointer also
    // starts a drag.
    const bool onThumb = m_thumb.Contains(p);
    MoveThumbPos(p);
    if (onThumb || m_thumb.Contains(p)) {
        SetState(kDragging);
        m_autoTrack = true;
        IClock* clock = Manager::GetWindowSystem() ? &Manager::GetWindowSystem()->Clock() : nullptr;
        // The drag start time paces the first auto-track step, and NeedsTicks turns true through
        // m_autoTrack.
        m_lastTrack = clock ? clock->TickCount32() : 0;
        RequestTicks();
    }
    return 1;
}

int MSlider::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    m_autoTrack = false;
    SetState(m_thumb.Contains(p) && PtInRect(p) ? kOverThumb : kIdle);
    SendMessageW(2, 0, 0);
    return 1;
}

int MSlider::OnControlTimer()
{
    if (!m_autoTrack) return 0;
    IWindowSystem* ws = Manager::GetWindowSystem();
    if (!ws) return 0;
    const uint32_t now = ws->Clock().TickCount32();
    // Unsigned subtraction keeps the interval right across wrap-around of the 32-bit tick count.
    if (now - m_lastTrack < kAutoTrackMs) return 0;
    m_lastTrack = now;
    // The move itself (cursor, notification) belongs to the window thread.
    PostDeferred(*this, kDeferredTrack);
    return 1;
}

platform::LResult MSlider::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    uint32_t what = 0;
    // Messages that are not this slider's deferred calls return 0.
    if (!IsDeferredFor(*this, message, wParam, lParam, what)) return 0;
    IWindowSystem* ws = Manager::GetWindowSystem();
    // The drag may have ended between the post and this message, so the state is checked again
    // here.
    if (what == kDeferredTrack && m_autoTrack && m_state == kDragging && ws && m_manager)
        MoveThumbPos(ws->ScreenToClient(m_manager->GetPaintWnd(), ws->GetCursorPos()));
    return 1;
}

void MSlider::DrawControl(Painter& dc, const Rect&)
{
    // The track: a 2-pixel line across the middle.
    const int mid = m_rect.top + m_rect.Height() / 2 - 1;
    if (m_track.Width() > 0) dc.Fill(Rect{m_track.left, mid, m_track.right, mid + 2}, kLineColour);
    // The lit part and the thumb are drawn only with a thumb image and a non-empty range.
    if (HasSkin(m_thumbImage) && m_min < m_max) {
        const int centre = m_thumb.left + m_thumbWidth / 2;
        if (centre > m_track.left) dc.Fill(Rect{m_track.left, mid, centre, mid + 2}, Manager::GetSelectColor());
        const int y = m_rect.top + (m_rect.Height() - m_thumbHeight) / 2;
        DrawSkinStretched(dc, m_thumbImage, 0, Rect::FromXywh(m_thumb.left, y, m_thumbWidth, m_thumbHeight));
    }
    if (m_showText) {
        char text[64];
        const int scale = m_scale == 0 ? 1 : m_scale;
        // A scale of 0 counts as 1. Integer division is used: min 0, value 57 and scale 10 show
        // "5".
        std::snprintf(text, sizeof text, "%d", (m_min + m_value) / scale);
        const std::string shown = GetTitle() + text + (m_max == 100 ? "%" : "");
        // The caption fills the bottom 20 pixels; a maximum of exactly 100 adds a percent sign.
        const Rect band{m_rect.left, m_rect.bottom - 20, m_rect.right, m_rect.bottom};
        TextRenderer::Draw(dc, band, shown, GetGDIFont(), m_textColor,
                           TextFormat{HAlign::Center, VAlign::Center, false, true, false, true});
    }
}

}  // namespace kestry::ui
