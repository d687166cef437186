#include "ui/gallery/gallery_dialog.h"

#include <cstdio>

#include "platform/window/keys.h"

namespace kestry::ui::gallery {

using namespace platform;

void GalleryDialog::InitUI(const Rect&)
{
    if (page_.build) page_.build(*this);
}

LResult GalleryDialog::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) PostMessageW(WM_CLOSE, 2, 0);
    const LResult r = MDialog::OnWindowMessage(message, wParam, lParam);
    if (message == WM_PAINT) presented_ = true;
    return r;
}

LResult GalleryDialog::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam)
{
    std::printf("notify id=%u code=%u w=%lld l=%lld\n", id, code, static_cast<long long>(wParam),
                static_cast<long long>(lParam));
    if (hook_) hook_(*this, id, code, wParam, lParam);
    std::fflush(stdout);
    return 0;
}

}  // namespace kestry::ui::gallery
