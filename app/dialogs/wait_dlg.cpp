/*
 * Shows a small, always-on-top, draggable layered window that plays a looping loading animation,
 * created centred on its owner's window.
 */
#include "app/dialogs/wait_dlg.h"

#include "ui/controls/gif_picture.h"
#include "ui/window/manager.h"

namespace kestry::app {

using namespace platform;

int WaitDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    m_pm.SetBackColor(ColorRef{0x333333}, ColorRef{0x333333});
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetMTimer(10);
    EnableWndDrag(true);
    return 1;
}

void WaitDlg::InitUI(const ui::Rect&)
{
    SetLayeredWindow(true);
    if (auto* gif = dynamic_cast<ui::CGifPicture*>(CreateControl("CGifPicture", 30, Rect{1, 1, 101, 101}))) {
        gif->SetImage("loading.gif", 1);
        gif->SetRunState(true, 0);
        gif->AddMTimer();
    }
}

bool WaitDlg::CreateCentredOn(ui::Hwnd owner)
{
    IWindowSystem* ws = ui::Manager::GetWindowSystem();
    // Without a window system there is no owner rectangle to centre on, so no window is made.
    if (!ws) return false;
    const Rect o = ws->GetWindowRect(owner);
    // Example: an owner at left 100 that is 502 wide gives x = 100 + (502 - 102) / 2 = 300.
    const int x = o.left + (o.Width() - kSize) / 2;
    const int y = o.top + (o.Height() - kSize) / 2;
    return Create(owner, kWaitDlgTitle, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW,
                  Rect{x, y, x + kSize, y + kSize}) != kNoWindow;
}

}  // namespace kestry::app
