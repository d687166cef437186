/*
 * Toggles a check state with a skinned switch of four cached faces. The ButtonStateMachine turns
 * mouse events into a state, and that state is the index of the face DrawCachedFaces shows. All
 * faces are drawn from the image matching m_check, so a check change repaints with redraw true to
 * rebuild the cache, while a state change repaints with false and only selects another face.
 */
#include "ui/controls/switch_button.h"

#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

CSwitchButton::CSwitchButton(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true)
{
    m_vAlign = kAlignVCenter;
    SetTabStop(true);
    SetCursorEx("hand");
    if (!enabled) m_machine.Enable(false);
}

bool CSwitchButton::SetImage(const std::string& checkedFile, const std::string& uncheckedFile, int cells)
{
    // Without a paint manager no image can be loaded and nothing changes.
    if (!m_manager) return false;
    const ImgResInfo* on = m_manager->AddImgResInfo(checkedFile, cells);
    const ImgResInfo* off = m_manager->AddImgResInfo(uncheckedFile, cells);
    // A failed load keeps the earlier image for that look, so one bad file does not blank both;
    // the result is still false.
    if (on) m_checkedImage = on;
    if (off) m_uncheckedImage = off;
    UpdateControl(true);
    return on && off;
}

bool CSwitchButton::SetCheck(bool check)
{
    // No repaint and no state reset when the check is unchanged.
    if (check == m_check) return m_check;
    m_check = check;
    if (m_enabled) m_machine.Reset();
    UpdateControl(true);
    return m_check;
}

void CSwitchButton::SetControlEnabled(bool enabled)
{
    m_enabled = enabled;
    m_machine.Enable(enabled);
}

int CSwitchButton::OnControlMouseMove(uint32_t, Point p)
{
    const bool inside = PtInRect(p);
    if (m_machine.Move(m_enabled, inside).changed) UpdateControl(false);
    return inside ? 1 : 0;
}

int CSwitchButton::OnControlLButtonDown(uint32_t, Point p)
{
    const ButtonStep step = m_machine.Press(m_enabled, PtInRect(p));
    if (step.changed) UpdateControl(false);
    return step.pressed ? 1 : 0;
}

int CSwitchButton::OnControlLButtonUp(uint32_t, Point p)
{
    const ButtonStep step = m_machine.Release(m_enabled, PtInRect(p));
    if (step.clicked) {
        m_check = !m_check;
        UpdateControl(true);  // the faces come from the other image now
        // Sent after the repaint; lParam is 1 when the switch is now checked, 0 when unchecked.
        SendMessageW(2, 0, m_check ? 1 : 0);
    } else if (step.changed) {
        UpdateControl(false);
    }
    return 1;
}

void CSwitchButton::DrawControl(Painter& dc, const Rect&)
{
    // Four faces, one per state; the current face is the machine's state.
    DrawCachedFaces(*this, dc, 4, m_machine.State(), [this](Painter& p, int face, const Rect& faceRect) {
        DrawSkinStretched(p, m_check ? m_checkedImage : m_uncheckedImage, face, faceRect);
    });
}

}  // namespace kestry::ui
