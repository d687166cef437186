/*
 * Routes a gallery dialog's events to the hooks of its GalleryPage: build fills the dialog in
 * InitUI, message sees program messages and notify sees control notifications. Text builds a
 * labelled MText through the dialog's control factory.
 */
#include "ui/gallery/gallery_dialog.h"

#include "platform/window/keys.h"
#include "ui/controls/mtext.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {

using namespace platform;

void GalleryDialog::InitUI(const Rect&)
{
    if (page_.build) page_.build(*this);
}

LResult GalleryDialog::OnWindowMessage(uint32_t message, WParam wParam, LParam lParam)
{
    // Escape cancels, but the key message still goes on to the page hook check and MDialog.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) DoCancel();
    // Only messages from WM_USER up, except MSG_CLOSE_REQUEST, reach the page, and before MDialog
    // handles them.
    if (page_.message && message >= WM_USER && message != MSG_CLOSE_REQUEST)
        page_.message(*this, message, wParam, lParam);
    LResult r = MDialog::OnWindowMessage(message, wParam, lParam);
    // Set after MDialog has handled the first WM_PAINT.
    if (message == WM_PAINT) presented_ = true;
    return r;
}

LResult GalleryDialog::OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam)
{
    if (page_.notify) page_.notify(*this, id, code, wParam, lParam);
    return 0;
}

MText* Text(GalleryDialog& d, const Rect& r, const std::string& s, Color c, int size, uint32_t style, uint32_t align)
{
    // Created by class name through the dialog, then styled with the library's font name.
    auto* t = static_cast<MText*>(d.CreateControl("MText", 0, r, s));
    t->SetFont(Manager::GetFontName(), size, style);
    t->SetTextColor(c);
    t->SetAlignment(align, kAlignVCenter);
    return t;
}

}  // namespace kestry::ui::gallery
