/*
 * The button stretches its single image cell over a cached face and uses mouse moves to show or
 * hide the dialog's bubble with its title. m_bubbleShown makes showing happen once per entry and
 * hiding once per exit, with the bubble keyed by the control id.
 */
#include "ui/controls/help_button.h"

#include "platform/window/window_system.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

CHelpButton::CHelpButton(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible,
                         bool enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, true)
{
    m_imageCount = 1;
}

void CHelpButton::DrawControl(Painter& dc, const Rect&)
{
    DrawCachedFaces(*this, dc, 1, 0,
                    [this](Painter& p, int, const Rect& faceRect) { DrawSkinStretched(p, m_image, 0, faceRect); });
}

int CHelpButton::OnControlMouseMove(uint32_t, Point p)
{
    const bool inside = PtInRect(p);
    // With no manager there is no bubble, but the hit result is still reported.
    if (!m_manager) return inside ? 1 : 0;
    if (inside && m_enabled && !GetTitle().empty()) {
        if (!m_bubbleShown) {
            // The anchor starts in dialog client coordinates and is converted to screen
            // coordinates only when both the window system and the dialog window exist.
            Point anchor{m_rect.left + kAnchorDx, m_rect.top};
            if (IWindowSystem* ws = Manager::GetWindowSystem(); ws && m_manager->GetPaintWnd())
                anchor = ws->ClientToScreen(m_manager->GetPaintWnd(), anchor);
            m_manager->SetAirBladderMsg(GetTitle(), anchor, kBubbleType, kBubbleMode);
            m_manager->ShowAirBladder(SW_SHOW, m_id);
            m_bubbleShown = true;
        }
    } else if (!inside && m_bubbleShown) {
        m_manager->ShowAirBladder(SW_HIDE, m_id);
        m_bubbleShown = false;
    }
    return inside ? 1 : 0;
}

}  // namespace kestry::ui
