#include "ui/gallery/gallery_dialog.h"

#include "platform/window/keys.h"

namespace kestry::ui::gallery {

using namespace platform;

void GalleryDialog::InitUI(const Rect&)
{
    if (page_.build) page_.build(*this);
}

LResult GalleryDialog::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) DoCancel();
    if (page_.message && message >= WM_USER && message != MSG_CLOSE_REQUEST)
        page_.message(*this, message, wParam, lParam);
    LResult r = MDialog::OnWindowMessage(message, wParam, lParam);
    if (message == WM_PAINT) presented_ = true;
    return r;
}

LResult GalleryDialog::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam)
{
    if (page_.notify) page_.notify(*this, id, code, wParam, lParam);
    return 0;
}

}  // namespace kestry::ui::gallery
