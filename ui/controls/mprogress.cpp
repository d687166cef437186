/*
 * Implements a progress bar whose value, maximum, run flag and tick count are atomics. This is
 * because OnControlTimer advances the value on the timer thread while other calls set it.
 * SetProgress and SetMaxProgress keep the value within 0 .. maximum, and SetRun starts or stops
 * the cycling that OnControlTimer performs. DrawControl picks one of three looks: background and
 * foreground skin images, a two-cell control image, or plain fills. It can also print the value as
 * text, with a percent sign when the maximum is 100.
 */
#include "ui/controls/mprogress.h"

#include <algorithm>
#include <cstdio>

#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

MProgress::MProgress(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true), m_fillColour(Manager::GetSelectColor())
{
    m_imageCount = 2;
    m_textColor = kTextColour;
}

// The value is clamped to 0 .. max and the product is taken in 64 bits. For example, width 200,
// value 30 and max 120 give 200 x 30 / 120 = 50.
int MProgress::BarWidth(int width) const
{
    // The maximum is read once, so the check and the division see the same value.
    const int max = m_max;
    if (max <= 0) return 0;
    const int value = std::clamp<int>(m_value, 0, max);
    return static_cast<int>(static_cast<int64_t>(width) * value / max);
}

int MProgress::SetProgress(int value)
{
    if (!m_enabled) return m_value;
    // Values above the maximum are cut to it. Negative values are dropped, and the held value is
    // returned unchanged.
    value = std::min<int>(value, m_max);
    if (value >= 0 && value != m_value) {
        m_value = value;
        UpdateControl(true);
    }
    return m_value;
}

void MProgress::SetMaxProgress(int maximum)
{
    m_max = maximum;
    // A lowered maximum pulls the value down to it, or to 0 if the maximum is negative.
    if (m_value > maximum) m_value = std::max(0, maximum);
    UpdateControl(true);
}

void MProgress::SetRun(bool run, int value)
{
    if (!m_enabled) return;
    bool changed = m_running != run;
    m_running = run;
    // The tick count restarts, so the first advance after SetRun comes kTickDivisor ticks later.
    m_ticks = 0;
    if (value >= 0 && value <= m_max && value != m_value) {
        m_value = value;
        changed = true;
    }
    if (run) AddMTimer();
    SetRunTimer(run);
    if (changed) UpdateControl(true);
}

int MProgress::OnControlTimer()
{
    if (!m_running) return 0;
    // Only every kTickDivisor-th tick advances the value. With max 100, value 99 becomes 100,
    // which is >= 100 and wraps to 0, so the maximum itself is never shown while running.
    if (++m_ticks < kTickDivisor) return 0;
    m_ticks = 0;
    const int next = m_value + 1;
    m_value = next >= m_max ? 0 : next;
    UpdateControl(true);
    return 1;
}

void MProgress::EnableShowText(bool show)
{
    m_showText = show;
    UpdateControl(true);
}

bool MProgress::SetBackGroundImage(const std::string& file)
{
    // Without a paint manager no image can be registered. False is returned and the old image is
    // kept.
    const ImgResInfo* info = m_manager ? m_manager->AddImgResInfo(file, 1) : nullptr;
    if (!info) return false;
    m_back = info;
    UpdateControl(true);
    return true;
}

bool MProgress::SetBackGroundImage(uint32_t id)
{
    const ImgResInfo* info = m_manager ? m_manager->AddImgResInfo(id, "PNG", 1, false) : nullptr;
    if (!info) return false;
    m_back = info;
    UpdateControl(true);
    return true;
}

bool MProgress::SetForeGroundImage(const std::string& file)
{
    const ImgResInfo* info = m_manager ? m_manager->AddImgResInfo(file, 1) : nullptr;
    if (!info) return false;
    m_fore = info;
    UpdateControl(true);
    return true;
}

bool MProgress::SetForeGroundImage(uint32_t id)
{
    const ImgResInfo* info = m_manager ? m_manager->AddImgResInfo(id, "PNG", 1, false) : nullptr;
    if (!info) return false;
    m_fore = info;
    UpdateControl(true);
    return true;
}

void MProgress::DrawControl(Painter& dc, const Rect&)
{
    const Rect& r = m_rect;
    const int w = r.Width(), h = r.Height();
    const int bar = BarWidth(w);
    const Insets edges{kEdge, 0, kEdge, 0};
    // In the two-image look, both images keep kEdge-pixel fixed ends at left and right. A lit part
    // narrower than one end is stretched whole instead of drawn as a nine-grid.
    if (HasSkin(m_fore)) {
        DrawSkinNineGrid(dc, m_back, 0, r, edges);
        const Rect lit = Rect::FromXywh(r.left, r.top, bar, h);
        if (bar < kEdge)
            DrawSkinStretched(dc, m_fore, 0, lit);
        else
            DrawSkinNineGrid(dc, m_fore, 0, lit, edges);
    } else if (HasSkin(m_image)) {
        // Cell 0 of the control image is the track across the full width, and cell 1 is the lit
        // part. Both are kBarHeight high from the top.
        DrawSkinNineGrid(dc, m_image, 0, Rect::FromXywh(r.left, r.top, w, kBarHeight), 2);
        DrawSkinNineGrid(dc, m_image, 1, Rect::FromXywh(r.left, r.top, bar, kBarHeight), 2);
    } else {
        // Without images: a 1-pixel line two pixels above the bottom, with a 3-pixel bar over it
        // from the left.
        dc.Fill(Rect::FromXywh(r.left, r.top + h - 2, w, 1), kLineColour);
        dc.Fill(Rect::FromXywh(r.left, r.top + h - 3, bar, 3), m_fillColour);
    }
    if (m_showText) {
        char text[32];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(m_value));
        const std::string shown = GetTitle() + text + (m_max == 100 ? "%" : "");
        // The title and value sit in a 60 x 20 box, centred horizontally at the top of the
        // control.
        const Rect box = Rect::FromXywh(r.left + (w - 60) / 2, r.top, 60, 20);
        TextRenderer::Draw(dc, box, shown, GetGDIFont(), m_textColor,
                           TextFormat{HAlign::Center, VAlign::Center, false, true, false, true});
    }
}

}  // namespace kestry::ui
