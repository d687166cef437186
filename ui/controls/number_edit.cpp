/*
 * A small number field built on MPanel, with two child image buttons and a four-state face
 * (normal, hover, focused, disabled) drawn through cached faces. The buttons are created once, on
 * the first InitControl that has a manager, and are placed by Layout at the left and right edges.
 * A button click reaches OnMessage, which calls Step to move the value by one and report code 2.
 * Typed text lives in the in-place edit, and its commit hook copies it into the title and reports
 * code 26. Focus, clicks, visibility and enabling open or close that edit and move the face state.
 */
#include "ui/controls/number_edit.h"

#include <algorithm>
#include <cstdio>

#include "platform/window/keys.h"
#include "ui/controls/inplace_edit.h"
#include "ui/controls/medit.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

NumberEdit::NumberEdit(MObject* parent, uint32_t id, const Rect& rect, bool visible, bool enabled)
    : MPanel(parent, id, rect, visible, enabled), m_edit(*this)
{
    m_tabStop = true;
    m_textColor = Color{0xFF050505};
    m_hAlign = kAlignCenter;
    m_state = enabled ? kNormal : kDisabled;
    // The commit hook only acts when the typed text differs from the title, so re-committing the
    // same text reports no second code 26.
    m_edit.SetHooks({[this](const std::string& text) {
                         if (text == GetTitle()) return;
                         SetControlTitle(text);
                         SendMessageW(26, 0, 0);
                         UpdateControl(true);
                     },
                     nullptr, nullptr});
}

NumberEdit::~NumberEdit() = default;

void NumberEdit::InitControl(PaintManager* manager)
{
    MPanel::InitControl(manager);
    // The flag keeps a repeated InitControl from creating the buttons twice. A call with a null
    // manager leaves them uncreated, so a later call that has a manager can still make them.
    if (!manager || m_buttonsMade) return;
    m_buttonsMade = true;
    if (MControl* plus = CreateControl("CImageButton", kPlusId, Rect{}, std::string(), true, m_enabled))
        static_cast<MControlFont*>(plus)->SetImage("img_btn_addvalue.png", 4);
    if (MControl* minus = CreateControl("CImageButton", kMinusId, Rect{}, std::string(), true, m_enabled))
        static_cast<MControlFont*>(minus)->SetImage("img_btn_subtract.png", 4);
    Layout();
}

void NumberEdit::Layout()
{
    // The buttons are 15-pixel squares, 2 pixels in from each side and centred vertically; with
    // top 0 and height 30, mid is 15, so they span y 8 to 23.
    const int mid = m_rect.top + m_rect.Height() / 2;
    if (MControl* minus = GetControl(kMinusId))
        minus->SetRect(Rect{m_rect.left + 2, mid - 7, m_rect.left + 17, mid + 8});
    if (MControl* plus = GetControl(kPlusId))
        plus->SetRect(Rect{m_rect.right - 17, mid - 7, m_rect.right - 2, mid + 8});
}

void NumberEdit::SetControlRect(const Rect& rect)
{
    MPanel::SetControlRect(rect);
    Layout();
    // An open edit window is moved along with the recomputed text rect.
    if (m_edit.IsOpen()) m_edit.Move(GetTextRect());
}

Rect NumberEdit::GetTextRect() const
{
    // An explicit text rect wins; otherwise the height is the font width plus 6, centred, and the
    // text is inset 17 pixels on each side to clear the buttons (height 30, font width 12 gives h
    // 18 and top = rect top + 6).
    if (!m_textRect.IsEmpty()) return m_textRect;
    const int h = m_fontWidth + 6;
    const int top = m_rect.top + (m_rect.Height() - h) / 2;
    return Rect{m_rect.left + 17, top, m_rect.right - 17, top + h};
}

void NumberEdit::SetTextRect(const Rect& rect)
{
    m_textRect = rect;
    UpdateControl(true);
}

void NumberEdit::SetEditFont(const std::string& family, int size, uint32_t style)
{
    SetFont(family, size, style);
    UpdateControl(true);
}

std::string NumberEdit::GetEditText() const
{
    // While the edit is open, its text is current; the title only changes when the hook commits.
    return m_edit.IsOpen() ? m_edit.GetText() : GetTitle();
}

void NumberEdit::SetEditText(const std::string& text)
{
    SetControlTitle(text);
    if (m_edit.IsOpen()) m_edit.SetText(text);
    UpdateControl(true);
}

// ---------------------------------------------------------------- value

void NumberEdit::Step(int delta)
{
    // Values are clamped after stepping: 50 + 1 stays 50 and 0 + 1 gives 1, while a typed 99 minus
    // 1 gives 98.
    const int64_t value = SaturatingAtoi(GetEditText());
    const int64_t next = delta > 0 ? std::min<int64_t>(value + 1, kMaximum) : std::max<int64_t>(value - 1, kMinimum);
    char text[24];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(next));
    // At a bound the new text equals the current one, so nothing is reported or redrawn.
    if (text == GetEditText()) return;
    SetControlTitle(text);
    if (m_edit.IsOpen()) m_edit.SetText(text);
    SendMessageW(2, 0, 0);
    UpdateControl(true);
}

LResult NumberEdit::OnMessage(uint32_t id, uint32_t code, WParam w, LParam l)
{
    // Only code 2 from the two child buttons steps the value; step by +1 for plus and -1 for
    // minus.
    if (code == 2 && (id == kPlusId || id == kMinusId)) {
        Step(id == kPlusId ? 1 : -1);
        return 1;
    }
    return MPanel::OnMessage(id, code, w, l);
}

// ---------------------------------------------------------------- edit window

void NumberEdit::ShowEdit()
{
    // A disabled control or an already open edit is left alone, so no second window opens.
    if (!m_enabled || m_edit.IsOpen()) return;
    InplaceEditStyle& s = m_edit.Style();
    s.className = kNumberEditWnd;
    s.style = ES_CENTER | ES_AUTOHSCROLL | ES_NUMBER;
    s.font = GetGDIFont();
    s.limit = kLimit;
    s.textColour = ToColorRef(m_textColor).value;
    s.backColour = m_editBack;
    s.notifyOnKillFocus = true;
    OpenFieldEdit(m_edit, *this, GetTextRect(), m_keyFocused);
}

void NumberEdit::HideEdit()
{
    CloseFieldEdit(m_edit, *this, m_keyFocused);
}

void NumberEdit::SetState(int state)
{
    if (state == m_state) return;
    m_state = state;
    UpdateControl(false);
}

int NumberEdit::SetControlFocus(bool focus)
{
    MPanel::SetControlFocus(focus);
    // The base still records the focus change even when disabled, but the face and edit are left
    // untouched.
    if (!m_enabled) return 0;
    if (focus) {
        SetState(kFocused);
        ShowEdit();
    } else {
        SetState(kNormal);
        HideEdit();
    }
    return 0;
}

void NumberEdit::SetControlVisible(bool visible)
{
    MPanel::SetControlVisible(visible);
    if (!visible) HideEdit();
}

void NumberEdit::SetControlEnabled(bool enabled)
{
    MPanel::SetControlEnabled(enabled);
    if (!enabled) HideEdit();
    // The state is assigned directly rather than through SetState, so the redraw happens even when
    // the state number is unchanged.
    m_state = enabled ? kNormal : kDisabled;
    UpdateControl(false);
}

int NumberEdit::OnControlMouseMove(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    // While focused, hover tracking leaves the focused face in place.
    if (m_state != kFocused) SetState(PtInRect(p) ? kHover : kNormal);
    return 1;
}

int NumberEdit::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled || !PtInRect(p)) return 0;
    SetState(kFocused);
    ShowEdit();
    return 1;
}

int NumberEdit::OnControlLButtonUp(uint32_t, Point)
{
    return m_enabled ? 1 : 0;
}

int NumberEdit::OnControlKeyDown(uint32_t vk, uint32_t, uint32_t modifiers)
{
    // Space with no modifiers, only while the edit holds key focus, sends code 1 and then code 2.
    if (!m_keyFocused || vk != VK_SPACE || modifiers != 0) return 0;
    SendMessageW(1, 0, 0);
    SendMessageW(2, 0, 0);
    return 1;
}

// ---------------------------------------------------------------- drawing

void NumberEdit::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    DrawSkinNineGrid(p, m_image, face, faceRect, kFrameSize);
    // The text rect is in control coordinates and is shifted into the face's coordinates before
    // drawing.
    const Rect text = GetTextRect().Offset(faceRect.left - m_rect.left, faceRect.top - m_rect.top);
    const Color colour = face == kDisabled ? Color{0xFF808080} : m_textColor;
    TextRenderer::Draw(p, text, GetTitle(), GetGDIFont(), colour,
                       TextFormat{HAlign::Center, VAlign::Center, false, true, false, true});
}

void NumberEdit::DrawControl(Painter& dc, const Rect&)
{
    // A disabled control always shows the disabled face; otherwise the state number is the face
    // index among the 4 cached faces.
    const int face = m_enabled ? m_state : kDisabled;
    DrawCachedFaces(*this, dc, 4, face, [this](Painter& p, int f, const Rect& r) { RenderFace(p, f, r); });
}

}  // namespace kestry::ui
