/*
 * Paints two MControl-derived areas through DrawCachedFaces with a single face. CArea fills its
 * rectangle with its colour at alpha 254, either solid with an optional frame or faded between two
 * opacities along rows or columns; each of its setters stores the value and asks for a redraw.
 * CRoundArea fills its rectangle with its ARGB colour as given.
 */
#include "ui/controls/area.h"

#include "ui/controls/skin_draw.h"

namespace kestry::ui {

using namespace platform;

namespace {
constexpr uint8_t kFillAlpha = 0xFE;
}

CArea::CArea(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControl(parent, id, rect, visible, enabled, true)
{
}

void CArea::SetTransparent(int from, int to, ColorRef colour)
{
    m_from = from;
    m_to = to;
    m_colour = colour;
    UpdateControl(true);
}

void CArea::SetFrame(bool on, Color frameColour, int)
{
    m_frame = on;
    m_frameColour = frameColour;
    UpdateControl(true);
}

void CArea::SetDirection(int direction)
{
    m_direction = direction;
    UpdateControl(true);
}

void CArea::Render(Painter& p, const Rect& face) const
{
    const Color fill = ToColor(m_colour, kFillAlpha);
    // Both opacities at 0 select the solid fill. The frame colour covers the whole face, and the
    // fill, shrunk by one pixel on each side, leaves a 1-pixel border.
    if (m_from == 0 && m_to == 0) {
        if (m_frame) {
            p.Fill(face, m_frameColour);
            p.FillSolid(face.Inflate(-1, -1), fill);
        } else {
            p.Fill(face, fill);
        }
        return;
    }
    Surface layer(face.Width(), face.Height());
    {
        Painter lp(layer);
        lp.FillSolid(Rect{0, 0, face.Width(), face.Height()}, fill);
    }
    const Rect src{0, 0, face.Width(), face.Height()};
    // Any direction other than 1 fades along columns.
    if (m_direction == 1)
        p.FadeRows(layer, src, {face.left, face.top}, m_from, m_to);
    else
        p.FadeColumns(layer, src, {face.left, face.top}, m_from, m_to);
}

void CArea::DrawControl(Painter& dc, const Rect&)
{
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) { Render(p, face); });
}

CRoundArea::CRoundArea(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControl(parent, id, rect, visible, enabled, true)
{
}

void CRoundArea::SetColor(Color colour)
{
    m_colour = colour;
    UpdateControl(true);
}

void CRoundArea::DrawControl(Painter& dc, const Rect&)
{
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) { p.Fill(face, m_colour); });
}

}  // namespace kestry::ui
