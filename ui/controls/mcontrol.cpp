#include "ui/controls/mcontrol.h"

namespace kestry::ui {

using platform::Rect;

MControl::MControl(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled, bool response)
    : m_parent(parent), m_id(id), m_rect(rect), m_visible(visible), m_enabled(enabled), m_response(response)
{
}

bool MControl::PtInRect(platform::Point p) const
{
    return m_visible && m_rect.Contains(p);
}

void MControl::DrawControl(platform::Painter&, const Rect&)
{
}

void MControl::SetUpdate(bool update, platform::ColorRef)
{
    m_update = update;
}

void MControl::Draw(platform::Painter& dc, const Rect& clip)
{
    if (!m_visible || !m_rect.Intersects(clip)) return;
    DrawControl(dc, clip);
}

void MControl::UpdateControl(bool redraw, bool force)
{
    UpdateControl(m_rect, force, redraw);
}

void MControl::UpdateControl(const Rect& rect, bool force, bool redraw)
{
    if ((m_visible || force) && m_parent) m_parent->OnControlUpdate(rect, redraw, this);
}

void MControl::SetRect(const Rect& rect)
{
    Rect old = m_rect;
    SetControlRect(rect);
    if (m_visible && m_parent) m_parent->OnControlUpdate(old.Union(m_rect), true, this);
}

void MControl::SetVisible(bool visible)
{
    if (visible == m_visible) return;
    SetControlVisible(visible);
    if (m_parent) m_parent->OnControlUpdate(m_rect, true, this);
}

void MControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    SetControlEnabled(enabled);
    if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, true, this);
}

platform::Surface& MControl::UpdateMemDC(int cx, int cy)
{
    if (m_memDC.Width() != cx || m_memDC.Height() != cy) m_memDC = platform::Surface(cx, cy);
    m_update = true;
    return m_memDC;
}

void MControl::SetManager(PaintManager* manager)
{
    m_manager = manager;
    InitControl(manager);
}

}  // namespace kestry::ui
