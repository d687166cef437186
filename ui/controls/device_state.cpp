#include "ui/controls/device_state.h"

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
    if (m_image) DrawImageCell(dc, 0, m_rect);
    TextFormat format = GetTextFormat();
    format.hAlign = HAlign::Center;
    format.vAlign = VAlign::Center;
    const std::string title = TitleCopy();
    if (!title.empty()) TextRenderer::Draw(dc, m_rect, title, GetGDIFont(), m_textColor, format);
}

}  // namespace kestry::ui
