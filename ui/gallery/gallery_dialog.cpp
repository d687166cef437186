#include "ui/gallery/gallery_dialog.h"

#include "platform/window/keys.h"

namespace kestry::ui::gallery {

using namespace platform;

int GalleryDialog::OnInitDialog()
{
    paint_.Init(m_hWnd, this);
    if (page_.build) page_.build(*this);
    return 1;
}

LResult GalleryDialog::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) PostMessageW(WM_CLOSE, 2, 0);
            break;
        case WM_LBUTTONDOWN: {
            Point p{SignedLo(static_cast<uintptr_t>(lParam)), SignedHi(static_cast<uintptr_t>(lParam))};
            ClientToScreen(p);
            SendMessageW(WM_NCLBUTTONDOWN, HTCAPTION, MakeLParam(p.x, p.y));
            return 0;
        }
        default:
            break;
    }
    LResult r = paint_.OnWindowMessage(message, wParam, lParam);
    if (message == WM_PAINT) presented_ = true;
    return r ? r : CallPrevProc(message, wParam, lParam);
}

}  // namespace kestry::ui::gallery
