/*
 * Check boxes and radio buttons built on ButtonStateMachine. The mouse handlers feed it inside and
 * enabled facts and repaint through Show when the state changes; a completed click goes to the
 * virtual OnClick and Space to OnSpace. The face drawn is the machine state plus four when
 * checked, and RenderFace draws each cached face. Radio buttons override these paths to set the
 * check rather than toggle it, and to clear their group.
 */
#include "ui/controls/check_button.h"

#include "platform/window/keys.h"
#include "ui/controls/skin_draw.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

CCheckButton::CCheckButton(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible,
                           bool enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, true), m_checkedText(Manager::GetSelectColor())
{
    m_imageCount = 8;
    m_vAlign = kAlignVCenter;
    SetTabStop(true);
    SetCursorEx("hand");
    // The machine starts in the normal state, so a control built disabled must be moved to the
    // disabled face here.
    if (!enabled) m_machine.Enable(false);
}

void CCheckButton::Show(const ButtonStep& step)
{
    if (step.changed) UpdateControl(false);
}

void CCheckButton::SetControlEnabled(bool enabled)
{
    m_enabled = enabled;
    m_machine.Enable(enabled);
}

int CCheckButton::OnControlMouseMove(uint32_t, Point p)
{
    const bool inside = PtInRect(p);
    Show(m_machine.Move(m_enabled, inside));
    return inside ? 1 : 0;
}

int CCheckButton::OnControlLButtonDown(uint32_t, Point p)
{
    const ButtonStep step = m_machine.Press(m_enabled, PtInRect(p));
    Show(step);
    return step.pressed ? 1 : 0;
}

int CCheckButton::OnControlLButtonUp(uint32_t, Point p)
{
    const ButtonStep step = m_machine.Release(m_enabled, PtInRect(p));
    // OnClick repaints on its own, so Show is only needed when no click happened.
    if (step.clicked)
        OnClick();
    else
        Show(step);
    return 1;
}

void CCheckButton::OnClick()
{
    m_check = !m_check;
    UpdateControl(false);
    SendMessageW(2, 0, 0);
}

int CCheckButton::OnControlKeyDown(uint32_t vk, uint32_t, uint32_t modifiers)
{
    // Only plain Space on a focused, enabled control is handled; anything else returns 0 as
    // unhandled.
    if (vk != VK_SPACE || modifiers != 0 || !m_focused || !m_enabled) return 0;
    OnSpace();
    return 1;
}

void CCheckButton::OnSpace()
{
    SetCheck(!m_check);
    SendMessageW(7, 0, m_check ? 1 : 0);
}

bool CCheckButton::SetCheck(bool check)
{
    if (!m_enabled || check == m_check) return m_check;
    m_check = check;
    UpdateControl(false);
    return m_check;
}

void CCheckButton::SetCheckedTextColor(Color colour)
{
    m_checkedText = colour;
    UpdateControl(true);
}

void CCheckButton::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    int cellWidth = 0;
    if (HasSkin(m_image)) {
        cellWidth = m_image->cellWidth;
        const int y = faceRect.top + (faceRect.Height() - m_image->height) / 2;
        DrawSkinCell(p, m_image, face, {faceRect.left, y});
    }
    const std::string& title = GetTitle();
    if (title.empty()) return;
    Color colour = m_textColor;
    // Faces 3 and 7 are the disabled ones. For example, checked hover is 1 + 4 = 5, which takes
    // the checked text colour.
    if (face == kButtonDisabled || face == kButtonDisabled + kCheckedFaceOffset)
        colour = kDisabledText;
    else if (face >= kCheckedFaceOffset)
        colour = m_checkedText;
    // Without a skin cellWidth stays 0, so the text starts kTextGap pixels from the left edge.
    const Rect text{faceRect.left + cellWidth + kTextGap, faceRect.top, faceRect.right - 3, faceRect.bottom};
    DrawText(p, text, title, colour);
}

void CCheckButton::DrawControl(Painter& dc, const Rect&)
{
    DrawCachedFaces(*this, dc, 8, GetFace(),
                    [this](Painter& p, int face, const Rect& faceRect) { RenderFace(p, face, faceRect); });
}

// ---------------------------------------------------------------- CRadioButton

bool CRadioButton::SetCheck(bool check)
{
    if (!m_enabled || check == m_check) return m_check;
    m_check = check;
    // Runs on any change, so unchecking through SetCheck also clears the group's other members.
    ResetGroupCheck();
    UpdateControl(false);
    return m_check;
}

void CRadioButton::SetControlCheck(bool check)
{
    if (check == m_check) return;
    m_check = check;
    UpdateControl(false);
}

void CRadioButton::ResetGroupCheck()
{
    kestry::ui::ResetGroupCheck(*this, m_group, {"CRadioButton"});
}

void CRadioButton::ClearGroupCheck()
{
    m_check = false;
    // A disabled radio keeps its disabled face; any other drops a pending press and returns to
    // normal.
    if (m_machine.State() != kButtonDisabled) m_machine.Reset();
    UpdateControl(false);
}

void CRadioButton::OnClick()
{
    m_check = true;
    ResetGroupCheck();
    UpdateControl(false);
    SendMessageW(2, 0, 0);
}

void CRadioButton::OnSpace()
{
    SetCheck(true);
    SendMessageW(7, 0, m_check ? 1 : 0);
}

}  // namespace kestry::ui
