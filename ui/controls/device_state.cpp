#include "ui/controls/device_state.h"
#include "ui/controls/skin_draw.h"

namespace kestry::ui {

using namespace platform;

CDeviceState::CDeviceState(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible)
    : MControlFont(parent, id, rect, title, visible, true, true)
{
    m_hAlign = kAlignCenter;
    m_vAlign = kAlignVCenter;
}

void CDeviceState::SetControlTitle(const std::string& title)
{
    std::lock_guard lock(m_lock);
    m_title = title;
}

const std::string& CDeviceState::GetControlTitle() const
{
    // The reference is for the UI thread; other threads use TitleCopy.
    return m_title;
}

std::string CDeviceState::TitleCopy() const
{
    std::lock_guard lock(m_lock);
    return m_title;
}

void CDeviceState::DrawControl(Painter& dc, const Rect&)
{
    // One face, rendered again only when the control asked for a redraw.
    DrawCachedFaces(*this, dc, 1, 0, [this](Painter& p, int, const Rect& face) { Render(p, face); });
}

void CDeviceState::Render(Painter& dc, const Rect& r)
{
    if (m_image) DrawImageCell(dc, 0, r);
    TextFormat format = GetTextFormat();
    format.hAlign = HAlign::Center;
    format.vAlign = VAlign::Center;
    const std::string title = TitleCopy();
    if (!title.empty()) TextRenderer::Draw(dc, r, title, GetGDIFont(), m_textColor, format);
}

}  // namespace kestry::ui
