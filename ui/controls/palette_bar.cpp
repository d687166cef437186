/*
 * A hue bar that turns HSL into COLORREF values and paints one 1-pixel column per hue across the
 * width minus a 5-pixel margin each side, with a marker at m_huePos. Press, drag and wheel all
 * move the hue through MoveHue, which clamps it, recomputes the selected colour at full saturation
 * and redraws. A release inside the bar reports code 2. Every draw also recomputes the selected
 * colour, so a colour set with SetSelectColor lasts only until the next paint.
 */
#include "ui/controls/palette_bar.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/skin_draw.h"

namespace kestry::ui {

using namespace platform;

namespace {
constexpr uint32_t kOpaque = 0xFF000000u;

// The hue offset t is wrapped into 0..1 and mapped piecewise between p and q.
double HueToChannel(double p, double q, double t)
{
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

uint32_t ToByte(double v)
{
    // Channels are clamped before rounding, so each byte stays within 0..255.
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}
}  // namespace

PaletteBar::PaletteBar(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    // The initial colour comes from the default position 180 and the width given at construction.
    m_selectColour = PaletteHSLToRGB(200);
}

uint32_t PaletteBar::HslToColorRef(double h, double s, double l)
{
    double r, g, b;
    if (s <= 0) {
        r = g = b = l;
    } else {
        // Worked example: h 0, s 1, l 0.5 gives q 1 and p 0, so red (t 1/3) is 1, green (t 0) is 0
        // and blue (t 2/3) is 0, giving 0x0000FF.
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = HueToChannel(p, q, h + 1.0 / 3);
        g = HueToChannel(p, q, h);
        b = HueToChannel(p, q, h - 1.0 / 3);
    }
    return ToByte(r) | (ToByte(g) << 8) | (ToByte(b) << 16);
}

int PaletteBar::HueSpan() const
{
    // A bar 10 pixels wide or less has no span: treat it as one pixel.
    return std::max(1, m_rect.Width() - 2 * kMargin);
}

uint32_t PaletteBar::PaletteHSLToRGB(int saturation) const
{
    // The hue fraction is the position over the span, since the two 360s cancel: width 110 gives
    // span 100, and position 50 gives hue 0.5.
    const double hue = static_cast<double>(m_huePos) * 360 / HueSpan() / 360;
    return HslToColorRef(hue, saturation / 200.0, 0.5) | kOpaque;
}

void PaletteBar::SetSelectColor(uint32_t colour)
{
    m_selectColour = colour;
    UpdateControl(true);
}

void PaletteBar::SetCurrentHue(int position)
{
    MoveHue(position);
}

void PaletteBar::MoveHue(int position)
{
    // The upper bound is floored at 0, so a bar no wider than the margins pins the hue to 0.
    position = std::clamp(position, 0, std::max(0, m_rect.Width() - 2 * kMargin));
    if (position == m_huePos) return;
    m_huePos = position;
    m_selectColour = PaletteHSLToRGB(200);
    UpdateControl(true);
}

void PaletteBar::DrawControl(Painter& dc, const Rect&)
{
    const int w = m_rect.Width(), h = m_rect.Height();
    const int y = m_rect.top + h / 2 - 2;
    const int span = w - 2 * kMargin;
    // The span is used as is here, so a non-positive span draws no columns.
    for (int i = 0; i + 1 <= span; ++i) {
        uint32_t c = HslToColorRef(static_cast<double>(i) * 360 / span / 360, 1.0, 0.5);
        if (c == 0) c = 1;  // pure black is the transparent key of layered windows
        dc.FillSolid(Rect::FromXywh(m_rect.left + kMargin + i, y, 1, 3), ToColor(ColorRef{c}, 255));
    }
    if (HasSkin(m_image))
        DrawSkinCell(dc, m_image, 0, {m_rect.left + m_huePos, m_rect.top});
    else  // no marker image: a plain frame where the marker goes
        dc.Frame(Rect::FromXywh(m_rect.left + m_huePos + kMargin - 3, y - 3, 7, 9), Color{0xFFFFFFFF}, 1);
    // The selected colour is recomputed on every draw, overwriting any colour set directly.
    m_selectColour = PaletteHSLToRGB(200);
}

int PaletteBar::OnControlMouseMove(uint32_t, Point p)
{
    if (!m_enabled || !m_dragging) return 0;
    MoveHue(p.x - m_rect.left - kMargin);
    return 1;
}

int PaletteBar::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled || !PtInRect(p)) return 0;
    const Rect marker = Rect::FromXywh(m_rect.left + m_huePos, m_rect.top, kMarkerWidth, m_rect.Height());
    // A drag starts only when the press lands on the marker; a press elsewhere jumps the hue but
    // does not drag.
    m_dragging = marker.Contains(p);
    MoveHue(p.x - m_rect.left - kMargin);
    return 1;
}

int PaletteBar::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    m_dragging = false;
    if (PtInRect(p)) SendMessageW(2, 0, 0);
    return 1;
}

int PaletteBar::OnControlScroll(int, bool down, Point)
{
    if (!m_enabled) return 0;
    // Wheel down lowers the hue by 2 pixels and wheel up raises it by 2, both clamped in MoveHue.
    MoveHue(m_huePos + (down ? -2 : 2));
    return 1;
}

}  // namespace kestry::ui
