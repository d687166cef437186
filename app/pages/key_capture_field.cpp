/*
 * Whenever the field gains the focus or is clicked, its edit window opens read-only and takes no
 * character input, and it hides again when the focus leaves. ShowText keeps the field and any open
 * edit window showing the same captured key.
 */
#include "app/pages/key_capture_field.h"

namespace kestry::app {

using namespace platform;

void KeyCaptureField::Open()
{
    if (!m_enabled || m_edit.IsOpen()) return;
    // The style is copied from EditStyle on each open, then the two capture settings are laid over
    // it.
    m_edit.Style() = EditStyle();
    m_edit.Style().readOnly = true;
    m_edit.Style().charInput = false;
    ui::OpenFieldEdit(m_edit, *this, GetTextRect(), m_keyFocused);
}

int KeyCaptureField::SetControlFocus(bool focus)
{
    MControlFont::SetControlFocus(focus);
    if (!m_enabled) return 0;
    if (focus) {
        SetState(kFocused);
        Open();
    } else {
        SetState(kNormal);
        HideEdit();
    }
    return 0;
}

int KeyCaptureField::OnControlLButtonDown(uint32_t, Point p)
{
    if (!m_enabled || !PtInRect(p)) return 0;
    SetState(kFocused);
    Open();
    SendMessageW(1, 0, 0);
    return 1;
}

void KeyCaptureField::ShowText(const std::string& text)
{
    SetEditText(text);
    if (m_edit.IsOpen()) m_edit.SetText(text);
    UpdateControl(true);
}

}  // namespace kestry::app
