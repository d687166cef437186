/*
 * Draws the title through the cached-face helper as a single face, wrapping words only in
 * multi-line mode. Switching that mode forces a redraw, and an empty title draws nothing over the
 * face.
 */
#include "ui/controls/mtext.h"

#include "ui/controls/skin_draw.h"

namespace kestry::ui {

using namespace platform;

MText::MText(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible, bool enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, true)
{
}

void MText::EnableMultiLine(bool multiLine)
{
    // An unchanged mode returns early, so no redraw is forced.
    if (multiLine == m_multiLine) return;
    m_multiLine = multiLine;
    UpdateControl(true);
}

void MText::DrawControl(Painter& dc, const Rect&)
{
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& faceRect) {
        TextFormat f = GetTextFormat(m_multiLine);
        f.wordWrap = m_multiLine;
        if (!GetTitle().empty()) TextRenderer::Draw(p, faceRect, GetTitle(), GetGDIFont(), m_textColor, f);
    });
}

}  // namespace kestry::ui
