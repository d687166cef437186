/*
 * Adds a title, font, text colour, alignment and an optional multi-state image to the base
 * control, and draws text and image cells for subclasses. Font name and width start from the
 * global Manager defaults, and the family is resolved through the paint manager when one is set.
 * Alignment and title changes repaint at once through FontChanged, while the font and colour
 * setters only store values. Images come from the paint manager's resource table, whose state
 * count and cell size are copied into the control.
 */
#include "ui/controls/mcontrol_font.h"

#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

MControlFont::MControlFont(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible,
                           bool enabled, bool response)
    : MControl(parent, id, rect, visible, enabled, response),
      m_title(title),
      m_fontName(Manager::GetFontName()),
      m_fontWidth(Manager::GetFontWidth())
{
}

void MControlFont::FontChanged()
{
    // Hidden controls skip the repaint; the new settings show when they are next drawn.
    if (m_visible) UpdateControl(true);
}

void MControlFont::SetTextFont(const std::string& family)
{
    m_fontName = family;
}

void MControlFont::SetTextColor(Color colour)
{
    m_textColor = colour;
}

bool MControlFont::SetImage(uint32_t id, const std::string& type, int states)
{
    // Both overloads fail without a manager, or when the manager returns no resource, and then
    // leave the previous image in place. On success the path holds the resource id in decimal or
    // the file name.
    if (!m_manager) return false;
    const ImgResInfo* info = m_manager->AddImgResInfo(id, type, states, false);
    if (!info) return false;
    m_image = info;
    m_imageCount = info->states;
    m_imageWidth = info->cellWidth;
    m_imageHeight = info->height;
    m_imagePath = std::to_string(id);
    UpdateControl(true);
    return true;
}

bool MControlFont::SetImage(const std::string& file, int states)
{
    if (!m_manager) return false;
    const ImgResInfo* info = m_manager->AddImgResInfo(file, states);
    if (!info) return false;
    m_image = info;
    m_imageCount = info->states;
    m_imageWidth = info->cellWidth;
    m_imageHeight = info->height;
    m_imagePath = file;
    UpdateControl(true);
    return true;
}

void MControlFont::SetTitle(const std::string& title)
{
    SetControlTitle(title);
    FontChanged();
}

void MControlFont::SetFont(const std::string& family, int size, uint32_t style)
{
    SetTextFont(family);
    m_fontWidth = size;
    m_fontStyle = style;
}

void MControlFont::SetFontWidth(int size)
{
    m_fontWidth = size;
}

void MControlFont::SetFontStyle(uint32_t style)
{
    m_fontStyle = style;
}

void MControlFont::SetAlignment(uint32_t h)
{
    // An unchanged alignment returns early and skips the repaint.
    if (h == m_hAlign) return;
    m_hAlign = h;
    FontChanged();
}

void MControlFont::SetVAlignment(uint32_t v)
{
    if (v == m_vAlign) return;
    m_vAlign = v;
    FontChanged();
}

void MControlFont::SetAlignment(uint32_t h, uint32_t v)
{
    if (h == m_hAlign && v == m_vAlign) return;
    m_hAlign = h;
    m_vAlign = v;
    FontChanged();
}

std::string MControlFont::GetFontFamily(const std::string& name) const
{
    return m_manager ? m_manager->ResolveFontFamily(name) : name;
}

FontSpec MControlFont::GetGDIFont() const
{
    return FontSpec{GetFontFamily(m_fontName), m_fontWidth, m_fontStyle};
}

TextFormat MControlFont::GetTextFormat(bool multiLine) const
{
    TextFormat f;
    // Values other than the named constants fall back to near and top alignment.
    f.hAlign = m_hAlign == kAlignCenter ? HAlign::Center : m_hAlign == kAlignRight ? HAlign::Far : HAlign::Near;
    f.vAlign = m_vAlign == kAlignVCenter ? VAlign::Center : m_vAlign == kAlignBottom ? VAlign::Bottom : VAlign::Top;
    f.singleLine = !multiLine;
    f.wordWrap = false;
    // Single-line text is clipped to its rectangle and multi-line text is not; word wrap is off in
    // both.
    f.clip = !multiLine;
    // The back buffer carries alpha (the background is drawn at 254), so
    // text is grey-scale anti-aliased whatever the hint.
    f.antialias = TextAntialias::Gray;
    return f;
}

bool MControlFont::DrawText(Painter& dc, const Rect& rect, const std::string& text, Color colour, bool multiLine) const
{
    // Empty text returns false before any font is resolved.
    if (text.empty()) return false;
    return TextRenderer::Draw(dc, rect, text, GetGDIFont(), colour, GetTextFormat(multiLine));
}

void MControlFont::DrawImageCell(Painter& dc, int index, const Rect& dst) const
{
    // Without an image, or with an empty one, nothing is drawn.
    if (!m_image || m_image->image.Empty()) return;
    dc.StretchBlit(m_image->Bitmap(), m_image->Cell(index), dst, BlendMode::SourceOver);
}

}  // namespace kestry::ui
