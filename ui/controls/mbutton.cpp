/*
 * Implements the skinned push buttons and their variants. MButton feeds pointer events to a
 * ButtonStateMachine, whose steps say whether the state changed, a press started or a click
 * finished. Changes trigger a redraw, and presses and clicks call the virtual OnPress and OnClick.
 * Drawing goes through DrawCachedFaces, which asks the virtual RenderFace for the face that
 * GetFace picks, so subclasses change only how a face looks or which face shows. MButton2 and
 * MButton3 add a checked state that forces the pressed face, CTextButton draws text only, and
 * LongPressButton sends code 32 repeatedly from a manager timer while the button is held.
 */
#include "ui/controls/mbutton.h"

#include <algorithm>

#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"

namespace kestry::ui {

using namespace platform;

namespace {

constexpr Color kWhite{0xFFFFFFFF};
constexpr Color kDarkText{0xFF050505};
constexpr Color kIconButtonDisabled{0xFF323232};
constexpr Color kTextButtonDisabled{0xFF49FFE6};
// Frame size that MButton2 passes to the nine-grid drawing.
constexpr int kButton2Corner = 10;

// Single-line, clipped, centred text; only CTextButton turns on the end ellipsis.
TextFormat CentredFormat(bool ellipsis = false)
{
    TextFormat f;
    f.hAlign = HAlign::Center;
    f.vAlign = VAlign::Center;
    f.singleLine = true;
    f.wordWrap = false;
    f.clip = true;
    f.endEllipsis = ellipsis;
    f.antialias = TextAntialias::Gray;
    return f;
}

}  // namespace

// ---------------------------------------------------------------- MButton

MButton::MButton(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible, bool enabled)
    : MButton(parent, id, rect, title, visible, enabled, ButtonStateMachine::Options{})
{
}

MButton::MButton(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible, bool enabled,
                 ButtonStateMachine::Options options)
    : MControlFont(parent, id, rect, title, visible, enabled, true), m_machine(options)
{
    // Buttons built through this constructor use the hand cursor.
    SetCursorEx("hand");
    // A button created disabled also starts its state machine disabled.
    if (!enabled) m_machine.Enable(false);
}

void MButton::Show(const ButtonStep& step)
{
    // Only a step that changed the state causes a redraw.
    if (step.changed) UpdateControl(false);
}

void MButton::SetControlEnabled(bool enabled)
{
    m_enabled = enabled;
    // SetEnabled repaints the control afterwards.
    m_machine.Enable(enabled);
}

int MButton::OnControlMouseMove(uint32_t, Point p)
{
    // Claims the move only while the pointer is over the button.
    const bool inside = PtInRect(p);
    Show(m_machine.Move(m_enabled, inside));
    return inside ? 1 : 0;
}

int MButton::OnControlLButtonDown(uint32_t, Point p)
{
    const ButtonStep step = m_machine.Press(m_enabled, PtInRect(p));
    // OnPress runs before the redraw, so a subclass such as LongPressButton starts its work as
    // soon as the press is accepted.
    if (step.pressed) OnPress();
    Show(step);
    // A press the machine did not accept returns 0 and so is not claimed.
    return step.pressed ? 1 : 0;
}

int MButton::OnControlLButtonUp(uint32_t, Point p)
{
    const ButtonStep step = m_machine.Release(m_enabled, PtInRect(p));
    // The face is updated before OnClick, which may send a message; the release is always claimed.
    Show(step);
    if (step.clicked) OnClick();
    return 1;
}

void MButton::SetFrameSize(int size)
{
    // The same size causes no redraw.
    if (size == m_frameSize) return;
    m_frameSize = size;
    UpdateControl(true);
}

void MButton::SetTextRect(const Rect& rect)
{
    m_textRect = rect;
    UpdateControl(true);
}

bool MButton::SetIconImage(const std::string& file, int cells)
{
    if (!m_manager) return false;
    const ImgResInfo* icon = m_manager->AddImgResInfo(file, cells);
    if (!icon) return false;
    m_icon = icon;
    // The cell count comes from the loaded image's states, not directly from the argument.
    m_iconCells = icon->states;
    UpdateControl(true);
    return true;
}

Rect MButton::FaceTextRect(const Rect& faceRect) const
{
    // An empty m_textRect uses the whole face; otherwise it is relative to the face's top-left, so
    // a text rect at (4, 2) on a face at (100, 0) starts at (104, 2).
    if (m_textRect.IsEmpty()) return faceRect;
    return m_textRect.Offset(faceRect.left, faceRect.top);
}

void MButton::DrawCentredTitle(Painter& p, const Rect& rect, Color colour, bool pressed) const
{
    const std::string& title = GetTitle();
    if (title.empty()) return;
    // A pressed face moves the title one pixel right and one pixel down.
    const Rect r = pressed ? rect.Offset(1, 1) : rect;
    TextRenderer::Draw(p, r, title, GetGDIFont(), colour, CentredFormat());
}

void MButton::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    DrawSkinNineGrid(p, m_image, face, faceRect, m_frameSize);
    // The disabled face uses the fixed kDisabledText colour instead of m_textColor.
    const Color colour = face == kButtonDisabled ? kDisabledText : m_textColor;
    DrawCentredTitle(p, FaceTextRect(faceRect), colour, face == kButtonPressed);
}

void MButton::DrawControl(Painter& dc, const Rect&)
{
    // RenderFace draws the faces and the virtual GetFace picks one; MButton2 and MButton3 override
    // GetFace.
    DrawCachedFaces(*this, dc, FaceCount(), GetFace(),
                    [this](Painter& p, int face, const Rect& faceRect) { RenderFace(p, face, faceRect); });
}

// ---------------------------------------------------------------- CImageButton

void CImageButton::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    // The background cell is drawn unscaled at the face's top-left.
    DrawSkinCell(p, m_image, face, {faceRect.left, faceRect.top});
    if (HasSkin(m_icon)) {
        // The icon is centred, then shifted 2 pixels right and 4 pixels up.
        const int x = faceRect.left + (faceRect.Width() - m_icon->cellWidth) / 2 + 2;
        const int y = faceRect.top + (faceRect.Height() - m_icon->height) / 2 - 4;
        // A single-cell icon uses cell 0 for every face.
        DrawSkinCell(p, m_icon, m_iconCells > 1 ? face : 0, {x, y});
    }
}

// ---------------------------------------------------------------- CIconButton

CIconButton::CIconButton(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible,
                         bool enabled)
    : MButton(parent, id, rect, title, visible, enabled), m_colours{kWhite, kWhite, kWhite, kIconButtonDisabled}
{
}

// Both rectangles are relative to the face's top-left; an empty icon rect places the icon at the
// face's left edge, centred vertically on the whole face.
void CIconButton::SetTextRect(const Rect& text, const Rect& icon)
{
    m_textRect = text;
    m_iconRect = icon;
    UpdateControl(true);
}

// RenderFace indexes this array by face number clamped to 0..3, so a face numbered 5 uses the
// disabled entry.
void CIconButton::SetTextButtonColor(Color normal, Color hovered, Color pressed, Color disabled)
{
    m_colours[0] = normal;
    m_colours[1] = hovered;
    m_colours[2] = pressed;
    m_colours[3] = disabled;
    UpdateControl(true);
}

void CIconButton::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    DrawSkinNineGrid(p, m_image, face, faceRect, m_frameSize);
    if (HasSkin(m_icon)) {
        // The icon is left-aligned in its box and centred vertically.
        const Rect box = m_iconRect.IsEmpty() ? faceRect : m_iconRect.Offset(faceRect.left, faceRect.top);
        const int y = box.top + (box.Height() - m_icon->height) / 2;
        DrawSkinCell(p, m_icon, m_iconCells > 1 ? face : 0, {box.left, y});
    }
    DrawCentredTitle(p, FaceTextRect(faceRect), m_colours[std::clamp(face, 0, 3)], face == kButtonPressed);
}

// ---------------------------------------------------------------- MButton2

MButton2::MButton2(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible, bool enabled)
    : MButton(parent, id, rect, title, visible, enabled, ButtonStateMachine::Options{kButtonPressed, false})
{
    // Sets the nine-grid frame size to kButton2Corner.
    m_frameSize = kButton2Corner;
}

int MButton2::GetFace() const
{
    // A checked button shows the pressed face in every state except disabled.
    const int state = m_machine.State();
    if (state == kButtonDisabled) return state;
    return m_check ? kButtonPressed : state;
}

bool MButton2::SetCheck(bool check)
{
    // Ignored while disabled or when unchanged; returns the resulting check state either way.
    if (!m_enabled || check == m_check) return m_check;
    m_check = check;
    // The group reset runs after any change, whether to checked or to unchecked.
    ResetGroupCheck();
    UpdateControl(false);
    return m_check;
}

void MButton2::SetControlCheck(bool check)
{
    // Unlike SetCheck, this works while disabled and leaves the group alone.
    if (check == m_check) return;
    m_check = check;
    UpdateControl(false);
}

void MButton2::ResetGroupCheck()
{
    // Passes the group and the class names MButton2 and MComboBox2 to the shared group reset.
    kestry::ui::ResetGroupCheck(*this, m_group, {"MButton2", "MComboBox2"});
}

void MButton2::ClearGroupCheck()
{
    m_check = false;
    // A disabled machine is not reset, so the button keeps its disabled face.
    if (m_machine.State() != kButtonDisabled) m_machine.Reset();
    UpdateControl(false);
}

void MButton2::OnClick()
{
    // A click only checks, never unchecks, then resets the group and reports code 2.
    m_check = true;
    ResetGroupCheck();
    UpdateControl(false);
    SendMessageW(2, 0, 0);
}

// ---------------------------------------------------------------- MButton3

MButton3::MButton3(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible, bool enabled)
    : MButton(parent, id, rect, title, visible, enabled, ButtonStateMachine::Options{kButtonPressed, false})
{
}

int MButton3::GetFace() const
{
    const int state = m_machine.State();
    if (state == kButtonDisabled) return state;
    // Same face rule as MButton2.
    return m_check ? kButtonPressed : state;
}

bool MButton3::SetCheck(bool check)
{
    // There is no group reset: each MButton3 check stands alone.
    if (!m_enabled || check == m_check) return m_check;
    m_check = check;
    UpdateControl(false);
    return m_check;
}

void MButton3::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    DrawSkinNineGrid(p, m_image, face, faceRect, m_frameSize);
    // Pressed faces, checked ones included, draw their text in kDarkText.
    const Color colour = face == kButtonDisabled ? kDisabledText : face == kButtonPressed ? kDarkText : m_textColor;
    DrawCentredTitle(p, FaceTextRect(faceRect), colour, face == kButtonPressed);
}

void MButton3::OnClick()
{
    // Each click flips the check and reports code 2.
    m_check = !m_check;
    UpdateControl(false);
    SendMessageW(2, 0, 0);
}

// ---------------------------------------------------------------- CTextButton

CTextButton::CTextButton(MObject* parent, uint32_t id, const Rect& rect, const std::string& title, bool visible,
                         bool enabled)
    : MButton(parent, id, rect, title, visible, enabled),
      m_colours{kWhite, Manager::GetSelectColor(), Manager::GetSelectColor(), kTextButtonDisabled}
{
}

// The constructor's defaults are white for normal, the library's select colour for hovered and
// pressed, and a fixed colour for disabled.
void CTextButton::SetTextButtonColor(Color normal, Color hovered, Color pressed, Color disabled)
{
    m_colours[0] = normal;
    m_colours[1] = hovered;
    m_colours[2] = pressed;
    m_colours[3] = disabled;
    UpdateControl(true);
}

void CTextButton::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    const std::string& title = GetTitle();
    // No background is drawn, so an empty title leaves the face blank.
    if (title.empty()) return;
    TextRenderer::Draw(p, faceRect, title, GetGDIFont(), m_colours[std::clamp(face, 0, 3)], CentredFormat(true));
}

// ---------------------------------------------------------------- LongPressButton

void LongPressButton::OnPress()
{
    // Each new press restarts the count and starts the repeat timer at kRepeatMs.
    MButton::OnPress();
    m_ticks = 0;
    if (m_manager) m_manager->SetTimer(this, kTimerKey, kRepeatMs);
}

void LongPressButton::StopRepeat()
{
    // Kills the timer and clears the count; this runs on release, on disable, and when a tick
    // finds the press is over.
    if (m_manager) m_manager->KillTimer(this, kTimerKey);
    m_ticks = 0;
}

int LongPressButton::OnControlTimer()
{
    // A tick that comes after the press ended or the button was disabled stops the timer instead
    // of repeating.
    if (!m_machine.PressPending() || !m_enabled) {
        StopRepeat();
        return 0;
    }
    // Code 32 first goes out on tick kDelayTicks + 1 and then on every tick while the button is
    // held.
    if (++m_ticks > kDelayTicks) SendMessageW(32, 0, 0);
    return 1;
}

int LongPressButton::OnControlLButtonUp(uint32_t keys, Point p)
{
    // The timer stops before the base release handler can send a click.
    StopRepeat();
    return MButton::OnControlLButtonUp(keys, p);
}

void LongPressButton::SetControlEnabled(bool enabled)
{
    // Repeating stops before the machine is disabled; enabling does not restart it.
    if (!enabled) StopRepeat();
    MButton::SetControlEnabled(enabled);
}

}  // namespace kestry::ui
