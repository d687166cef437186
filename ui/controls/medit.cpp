/*
 * Implements the text field, which keeps its text as the control's title and paints it into one of
 * four cached faces picked by m_state. An empty text shows the placeholder instead, and password
 * mode shows a mask. Focus or a press moves the state to focused and opens an in-place edit window
 * over GetTextRect, styled by EditStyle. That window's text hook copies each change into the
 * title, reports code 26 and repaints. Losing focus, hiding or disabling the field closes the
 * window, and setters that change the look request a redraw with UpdateControl(true).
 */
#include "ui/controls/medit.h"

#include "platform/core/utf16.h"
#include "platform/window/keys.h"
#include "ui/controls/skin_draw.h"
#include "ui/paint/paint_manager.h"

namespace kestry::ui {

using namespace platform;

namespace {
// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by range. For example, 0xE9 is below 0x800,
// so it gives 0xC0|0x03 = 0xC3 and then 0x80|0x29 = 0xA9.
std::string CodePointToUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}
}  // namespace

int FieldTextHeight(int fontSize)
{
    if (fontSize == 10) return 14;
    if (fontSize == 12) return 18;
    return fontSize + 6;
}

// The placeholder is not the title: the title starts empty, so the face shows the placeholder
// until text arrives.
MEdit::MEdit(MObject* parent, uint32_t id, const Rect& rect, const std::string& placeholder, bool visible, bool enabled)
    : MControlFont(parent, id, rect, std::string(), visible, enabled, true), m_placeholder(placeholder), m_edit(*this)
{
    m_tabStop = true;
    m_textColor = Color{0xFE050505};
    m_state = enabled ? kNormal : kDisabled;
    m_edit.SetHooks({[this](const std::string& text) {
                         // A text equal to the stored one is ignored, so an edit window that
                         // closes with unchanged text sends no code 26 and causes no repaint.
                         if (text == GetTitle()) return;
                         SetControlTitle(text);
                         SendMessageW(26, 0, 0);
                         UpdateControl(true);
                     },
                     nullptr, nullptr});
}

MEdit::~MEdit() = default;

void MEdit::SetTipInfo(const std::string& placeholder)
{
    m_placeholder = placeholder;
    UpdateControl(true);
}

std::string MEdit::GetEditText() const
{
    return m_edit.IsOpen() ? m_edit.GetText() : GetTitle();
}

void MEdit::SetEditText(const std::string& text)
{
    SetControlTitle(text);
    m_update = false;
}

void MEdit::EnablePassWord(bool enable)
{
    m_password = enable;
    UpdateControl(true);
}

void MEdit::SetPassWordChar(char32_t ch)
{
    m_passwordChar = ch;
    UpdateControl(true);
}

void MEdit::EnableMultLine(bool enable)
{
    m_multiLine = enable;
    UpdateControl(true);
}

void MEdit::SetFrameSize(int size)
{
    m_frameSize = size;
    UpdateControl(true);
}

void MEdit::SetTextRect(const Rect& rect)
{
    m_textRect = rect;
    if (m_edit.IsOpen()) m_edit.Move(GetTextRect());
    UpdateControl(true);
}

Rect MEdit::GetTextRect() const
{
    // An explicit text rectangle wins. Otherwise the text takes the control inset 6 pixels on the
    // left and right.
    if (!m_textRect.IsEmpty()) return m_textRect;
    Rect r{m_rect.left + 6, m_rect.top, m_rect.right - 6, m_rect.bottom};
    // Multi-line fields also lose 5 pixels at the top and bottom. Single-line fields instead get a
    // FieldTextHeight band centred vertically.
    if (m_multiLine) {
        r.top += 5;
        r.bottom -= 5;
        return r;
    }
    const int h = FieldTextHeight(m_fontWidth);
    // Example: a control from top 100 to 132 with the default 14-pixel font gets a 20-pixel band
    // from 106 to 126. With an odd spare height the extra pixel goes below.
    r.top = m_rect.top + (m_rect.Height() - h) / 2;
    r.bottom = r.top + h;
    return r;
}

// ---------------------------------------------------------------- edit window

InplaceEditStyle MEdit::EditStyle() const
{
    // Built afresh each time the window opens, so settings changed while it is open take effect
    // only on the next opening.
    InplaceEditStyle s;
    s.className = kEditWindow;
    s.style = m_multiLine ? (ES_MULTILINE | ES_AUTOVSCROLL) : ES_AUTOHSCROLL;
    if (m_hAlign == kAlignCenter) s.style |= ES_CENTER;
    if (m_hAlign == kAlignRight) s.style |= ES_RIGHT;
    if (m_password) s.style |= ES_PASSWORD;
    if (m_numberOnly) s.style |= ES_NUMBER;
    s.font = GetGDIFont();
    s.limit = static_cast<size_t>(m_limit);
    s.passwordChar = m_password ? m_passwordChar : 0;
    s.readOnly = m_readOnly;
    s.textColour = ToColorRef(m_textColor).value;
    s.backColour = m_editBack;
    s.charInput = m_charInput;
    s.notifyOnKillFocus = true;
    return s;
}

void MEdit::ShowEdit()
{
    // Read-only or disabled fields never open the window, and an already open window is not opened
    // again.
    if (m_readOnly || !m_enabled || m_edit.IsOpen()) return;
    m_edit.Style() = EditStyle();
    OpenFieldEdit(m_edit, *this, GetTextRect(), m_keyFocused);
}

void MEdit::HideEdit()
{
    CloseFieldEdit(m_edit, *this, m_keyFocused);
}

// ---------------------------------------------------------------- state

void MEdit::SetState(int state)
{
    if (state == m_state) return;
    m_state = state;
    UpdateControl(false);
}

int MEdit::SetControlFocus(bool focus)
{
    // The base class handles the focus first. A disabled field keeps its disabled face and opens
    // nothing.
    MControlFont::SetControlFocus(focus);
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

void MEdit::SetControlRect(const Rect& rect)
{
    m_rect = rect;
    // Only the stored rectangle changes and an open window follows it; no repaint is requested
    // here.
    if (m_edit.IsOpen()) m_edit.Move(GetTextRect());
}

void MEdit::SetControlVisible(bool visible)
{
    m_visible = visible;
    if (!visible) HideEdit();
}

void MEdit::SetControlWndVisible(bool visible)
{
    // The field's own visibility flag is untouched, but the edit window closes when the host
    // window hides.
    if (!visible) HideEdit();
}

void MEdit::SetControlEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) HideEdit();
    // Enabling returns the face to normal whatever state it had before it was disabled.
    m_state = enabled ? kNormal : kDisabled;
    UpdateControl(false);
}

int MEdit::OnControlMouseMove(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    // While focused, the face does not follow the pointer. An enabled field returns 1 even when
    // the pointer is outside it.
    if (m_state == kFocused) return 1;
    SetState(PtInRect(p) ? kHover : kNormal);
    return 1;
}

int MEdit::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled || !PtInRect(p)) return 0;
    SetState(kFocused);
    ShowEdit();
    SendMessageW(1, 0, 0);
    return 1;
}

int MEdit::OnControlLButtonUp(uint32_t, Point p)
{
    if (!m_enabled) return 0;
    if (PtInRect(p)) {
        // Code 2 goes out only when the face was focused, that is, after a press on the field or
        // while the edit window is open.
        const bool wasPressed = m_state == kFocused;
        // The face stays focused while the edit window is open.
        if (!m_edit.IsOpen()) SetState(kHover);
        if (wasPressed) SendMessageW(2, 0, 0);
    } else if (!m_edit.IsOpen()) {
        SetState(kNormal);
    }
    return 1;
}

int MEdit::OnControlKeyDown(uint32_t vk, uint32_t, uint32_t modifiers)
{
    // Space without modifiers, while m_keyFocused is set, imitates a click by reporting codes 1
    // and 2 in that order.
    if (!m_keyFocused || vk != VK_SPACE || modifiers != 0) return 0;
    SendMessageW(1, 0, 0);
    SendMessageW(2, 0, 0);
    return 1;
}

// ---------------------------------------------------------------- drawing

void MEdit::RenderFace(Painter& p, int face, const Rect& faceRect)
{
    DrawSkinNineGrid(p, m_image, face, faceRect, m_frameSize);
    // GetTextRect is in dialog coordinates. Shifting it by the face rectangle's offset from m_rect
    // places it inside the face being rendered, which may be a cached face elsewhere.
    const Rect text = GetTextRect().Offset(faceRect.left - m_rect.left, faceRect.top - m_rect.top);
    std::string shown = GetTitle();
    ColorRef colour = ToColorRef(m_textColor);
    uint8_t alpha = m_textColor.A();
    // An empty text shows the placeholder in a fixed opaque grey, even in password mode.
    if (shown.empty()) {
        shown = m_placeholder;
        colour = ColorRef{kPlaceholderColour};
        alpha = 255;
    } else if (m_password) {
        std::string mask;
        const std::string ch = CodePointToUtf8(m_passwordChar);
        // Writes one mask character per unit counted by Utf16Length, so the mask length follows
        // the same units as the limit.
        for (size_t i = Utf16Length(shown); i > 0; --i) mask += ch;
        shown = mask;
    }
    // The disabled face overrides both the text colour and the placeholder colour.
    if (face == kDisabled) {
        colour = ColorRef{kDisabledColour};
        alpha = 255;
    }
    TextFormat format;
    format.vAlign = VAlign::Center;
    if (m_multiLine) {
        // Vertical centring applies to single lines: wrapped text starts at the top, where the edit window shows it.
        format.vAlign = VAlign::Top;
        format.wordWrap = true;
    } else {
        format.singleLine = true;
        format.endEllipsis = true;
        // Single-line text is centred when m_hAlign is centre, and otherwise drawn at the near
        // side.
        format.hAlign = m_hAlign == kAlignCenter ? HAlign::Center : HAlign::Near;
    }
    TextRenderer::Draw(p, text, shown, GetGDIFont(), ToColor(colour, alpha), format);
}

void MEdit::DrawControl(Painter& dc, const Rect&)
{
    // A disabled field uses face 3 whatever m_state holds; four faces are cached, one per state.
    const int face = m_enabled ? m_state : kDisabled;
    DrawCachedFaces(*this, dc, 4, face, [this](Painter& p, int f, const Rect& r) { RenderFace(p, f, r); });
}

}  // namespace kestry::ui
