/*
 * The colour swatch. ButtonStateMachine tracks hover and press, m_check marks the chosen swatch of
 * a group, and GetFace merges both into one of four cached faces. A press checks the swatch and
 * clears its group at once; the release only completes the click.
 */
#include "ui/controls/color_button.h"

#include "ui/controls/skin_draw.h"

namespace kestry::ui {

using namespace platform;

namespace {
constexpr Color kFrameWhite{0xFFFFFFFF};
constexpr Color kFrameGrey{0xFF808080};
constexpr int kFrameWidth = 2;
}  // namespace

CColorButton::CColorButton(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible,
                           bool enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, true)
{
    SetCursorEx("hand");
    if (!enabled) m_machine.Enable(false);
}

int CColorButton::GetFace() const
{
    const int state = m_machine.State();
    if (state == kButtonDisabled) return state;
    // A checked swatch shows the pressed face whatever its hover state, unless disabled: checked
    // and hovered gives 2, disabled gives 3.
    return m_check ? kButtonPressed : state;
}

void CColorButton::SetColor(ColorRef colour)
{
    if (colour == m_colour) return;
    m_colour = colour;
    UpdateControl(true);
}

void CColorButton::SetVisibleBorder(bool visible)
{
    if (visible == m_border) return;
    m_border = visible;
    UpdateControl(true);
}

void CColorButton::SetControlEnabled(bool enabled)
{
    m_enabled = enabled;
    m_machine.Enable(enabled);
}

bool CColorButton::SetCheck(bool check)
{
    if (!m_enabled || check == m_check) return m_check;
    m_check = check;
    ResetGroupCheck();
    UpdateControl(false);
    return m_check;
}

void CColorButton::SetControlCheck(bool check)
{
    if (check == m_check) return;
    m_check = check;
    UpdateControl(false);
}

void CColorButton::ResetGroupCheck()
{
    // GetClassNameW is virtual, so a ColorButtonEx clears only ColorButtonEx siblings and a
    // CColorButton only CColorButton ones.
    kestry::ui::ResetGroupCheck(*this, m_group, {GetClassNameW()});
}

void CColorButton::ClearGroupCheck()
{
    m_check = false;
    if (m_machine.State() != kButtonDisabled) m_machine.Reset();
    UpdateControl(false);
}

int CColorButton::OnControlMouseMove(uint32_t, Point p)
{
    const bool inside = PtInRect(p);
    if (m_machine.Move(m_enabled, inside).changed) UpdateControl(false);
    return inside ? 1 : 0;
}

int CColorButton::OnControlLButtonDown(uint32_t, Point p)
{
    const ButtonStep step = m_machine.Press(m_enabled, PtInRect(p));
    // A press outside or while disabled changes nothing in the machine, so there is nothing to
    // repaint.
    if (!step.pressed) return 0;
    m_check = true;
    ResetGroupCheck();
    UpdateControl(false);
    SendMessageW(1, 0, 0);
    return 1;
}

int CColorButton::OnControlLButtonUp(uint32_t, Point p)
{
    const ButtonStep step = m_machine.Release(m_enabled, PtInRect(p));
    if (step.changed) UpdateControl(false);
    // Code 2 only follows a press that started inside this swatch. The check set on press stays
    // even when the release is outside.
    if (step.clicked) SendMessageW(2, 0, 0);
    return 1;
}

void CColorButton::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    p.Fill(faceRect, ToColor(m_colour, 0xFF));
    // With the border on, the normal face has no frame. Hover and pressed get the same white
    // frame, and disabled gets a grey one.
    if (!m_border || face == kButtonNormal) return;
    const Rect frame{faceRect.left + 1, faceRect.top + 1, faceRect.right - 1, faceRect.bottom - 1};
    p.Frame(frame, face == kButtonDisabled ? kFrameGrey : kFrameWhite, kFrameWidth);
}

void CColorButton::DrawControl(Painter& dc, const Rect&)
{
    DrawCachedFaces(*this, dc, 4, GetFace(),
                    [this](Painter& p, int face, const Rect& faceRect) { RenderFace(p, face, faceRect); });
}

void ColorButtonEx::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    CColorButton::RenderFace(p, face, faceRect);
    DrawText(p, faceRect, GetTitle(), m_textColor);
}

}  // namespace kestry::ui
