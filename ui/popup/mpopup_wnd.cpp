/*
 * Gives pop-ups their window style on creation, closes them on losing activation, and forwards
 * notifications to the parent object.
 */
#include "ui/popup/mpopup_wnd.h"

#include "ui/popup/popup_style.h"

namespace kestry::ui {

using namespace platform;

LResult MPopupWnd::OnCreate(CreateStruct* cs)
{
    ApplyPopupStyle(*this, cs);
    return 1;
}

LResult MPopupWnd::OnNcActivate(bool active)
{
    if (!active) CloseWindow();
    return 0;
}

LResult MPopupWnd::SendMessageToParent(uint32_t code, WParam wParam, LParam lParam)
{
    return m_parentObject ? m_parentObject->OnBaseMessage(0, code, wParam, lParam) : 0;
}

void MPopupWnd::CloseWindow()
{
    // Posting defers the close until the current message is handled.
    PostMessageW(WM_CLOSE, 0, 0);
}

}  // namespace kestry::ui
