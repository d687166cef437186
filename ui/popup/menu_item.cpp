/*
 * A menu row control whose state (normal, hover or pressed) follows the mouse. It draws either a
 * one-pixel separator, or a highlight band, an icon cell, a check mark and the title. A checked
 * item is held in the pressed state, and mouse moves leave it unchanged. Releasing the left button
 * inside the row sets hover and calls SendMessageW(2, 0, 0).
 */
#include "ui/popup/menu_item.h"

#include <algorithm>

namespace kestry::ui {

using namespace platform;

namespace {
constexpr Color kItemText{0xFF050505};
constexpr Color kItemTextDisabled{0xFF808080};
constexpr Color kSeparatorColour{0xFF808080};
constexpr int kIconLeft = 4;
}  // namespace

MenuItem::MenuItem(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible, bool enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, true)
{
    // Three image cells by default; since DrawControl clamps the cell to m_imageCount - 1, a
    // disabled item (cell 3) draws cell 2.
    m_imageCount = 3;
    m_hAlign = kAlignCenter;
    m_vAlign = kAlignVCenter;
}

std::unique_ptr<MControl> MakeMenuItem(const ControlArgs& a)
{
    return std::make_unique<MenuItem>(a.parent, a.id, a.rect, a.title, a.visible, a.enabled);
}

void MenuItem::SetState(int state)
{
    // The control is updated only when the state actually changes.
    if (state == m_state) return;
    m_state = state;
    UpdateControl(false);
}

void MenuItem::SetCheck(bool check)
{
    // Ignored for non-checkable or disabled items; SetControlCheck itself has no such guard.
    if (!m_checkable || !m_enabled) return;
    SetControlCheck(check);
}

void MenuItem::SetControlCheck(bool check)
{
    m_check = check;
    m_state = check ? kPressed : kNormal;
    UpdateControl(true);
}

void MenuItem::DrawControl(Painter& dc, const Rect&)
{
    if (m_separator) {
        dc.Fill(Rect{m_rect.left, m_rect.top, m_rect.right, m_rect.top + 1}, kSeparatorColour);
        return;
    }
    // For a checkable item the pressed state means checked, so it gets no highlight band; a
    // non-checkable item is banded on hover and while pressed.
    const bool highlight = m_enabled && (m_state == kHover || (m_state == kPressed && !m_checkable));
    if (highlight) {
        const Rect band{m_rect.left + m_frameWidth, m_rect.top, m_rect.right - m_frameWidth, m_rect.bottom};
        if (m_highlightImage && !m_highlightImage->image.Empty())
            dc.StretchBlit(m_highlightImage->Bitmap(), m_highlightImage->Cell(0), band, BlendMode::SourceOver);
        else
            dc.Fill(band, m_highlightColor);
    }
    // The icon (normal, hover, pressed, disabled cells) at the left.
    if (m_image && !m_image->image.Empty()) {
        const int cell = !m_enabled ? 3 : m_state;
        // The icon height is clipped to the row and centred vertically in it.
        const int h = std::min(m_imageHeight, m_rect.Height());
        const Rect dst =
            Rect::FromXywh(m_rect.left + kIconLeft, m_rect.top + (m_rect.Height() - h) / 2, m_imageWidth, h);
        DrawImageCell(dc, std::min(cell, m_imageCount - 1), dst);
    }
    if (m_check) {
        if (m_checkImage && !m_checkImage->image.Empty()) {
            const Rect dst =
                Rect::FromXywh(m_rect.left + kIconLeft, m_rect.top + (m_rect.Height() - m_checkImage->height) / 2,
                               m_checkImage->cellWidth, m_checkImage->height);
            dc.Blit(m_checkImage->Bitmap(), m_checkImage->Cell(0), {dst.left, dst.top}, BlendMode::SourceOver);
        } else {
            // A drawn tick where no check image is given.
            const double x = m_rect.left + 8, y = m_rect.top + m_rect.Height() / 2.0;
            dc.Line(x, y, x + 3, y + 3, kItemText, 2.0);
            dc.Line(x + 3, y + 3, x + 9, y - 4, kItemText, 2.0);
        }
    }
    const Rect text{m_rect.left + m_textIndent, m_rect.top, m_rect.right, m_rect.bottom};
    DrawText(dc, text, GetTitle(), m_enabled ? kItemText : kItemTextDisabled);
}

int MenuItem::OnControlMouseMove(uint32_t, Point p)
{
    if (!m_enabled || m_separator) return 0;
    if (m_pressedInside) return 1;
    // A checked checkable item keeps its pressed look, so moves do not reset it to hover or
    // normal.
    if (m_checkable && m_check) return 1;
    SetState(PtInRect(p) ? kHover : kNormal);
    return 1;
}

int MenuItem::OnControlLButtonDown(uint32_t, Point p)
{
    // A press counts only inside the row; otherwise 0 is returned and the state stays unchanged.
    if (!m_enabled || m_separator || !PtInRect(p)) return 0;
    SetState(kPressed);
    return 1;
}

int MenuItem::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled || m_separator) return 0;
    // Only a release inside the row notifies; a release outside just returns the row to normal.
    if (PtInRect(p)) {
        SetState(kHover);
        SendMessageW(2, 0, 0);
    } else {
        SetState(kNormal);
    }
    return 1;
}

}  // namespace kestry::ui
