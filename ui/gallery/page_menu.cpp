// The "menu" page: a right click opens the context menu at the cursor; the
// chosen item arrives as a posted message and is shown.

#include "ui/gallery/gallery_controls.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/popup/menu_wnd.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

constexpr uint32_t kMenuMessage = WM_USER + 0x101;
constexpr uint32_t kStatusId = 90;
constexpr int kMenuWidth = 160;

// A panel that opens the menu on a right click.
class MenuArea : public Box {
public:
    using Box::Box;
    int OnControlRButtonUp(uint32_t, Point p) override
    {
        if (!PtInRect(p)) return 0;
        auto* dialog = dynamic_cast<GalleryDialog*>(m_parent);
        if (!dialog) return 0;
        Point at{p.x + 2, p.y + 2};
        dialog->ClientToScreen(at);
        auto* menu = new MenuWnd(dialog);  // deletes itself when closed
        if (!menu->Create(dialog->GetSafeHwnd(), at, kMenuMessage, kMenuWidth)) {
            delete menu;
            return 1;
        }
        menu->AddMenu("Copy", 101);
        menu->AddMenu("Delete", 102);
        menu->AddSeparator();
        menu->AddMenu("Show grid", 103);
        menu->AddMenu("Paste", 104);
        menu->SetItemCheck("Show grid", true);
        menu->SetItemEnable("Paste", false);
        menu->ShowWindow(SW_SHOW);
        return 1;
    }
};

void Build(GalleryDialog& d)
{
    d.Add<Caption>(&d, Rect{20, 8, 620, 36}, "Ptk gallery \xE2\x80\x94 context menu", 15, Color{0xFFFFFFFF}, true);
    d.Add<MenuArea>(&d, 1, Rect::FromXywh(40, 60, 560, 260), "Right-click here", Color{0xFF2C3440});
    d.Add<Caption>(&d, Rect{40, 340, 600, 370}, "No choice yet", 13, Color{0xFFFFB000}, false, kStatusId);
}

void Message(GalleryDialog& d, uint32_t message, WParam, LParam lParam)
{
    if (message != kMenuMessage) return;
    if (auto* status = dynamic_cast<Caption*>(d.GetControl(kStatusId)))
        status->SetTitle("Chosen: item " + std::to_string(static_cast<uint32_t>(lParam)));
}

void Script(GalleryScript& s)
{
    s.Click({200, 120}, true);
    s.Wait(20);
    // Over "Delete", the second item.
    s.MoveTo({202 + kMenuWidth / 2, 122 + MenuWnd::kMargin + MenuWnd::kItemHeight + 12});
    s.Wait(20);
}

const GalleryPageRegistrar kRegistrar(GalleryPage{"menu", "context menu: items, check, separator, disabled item", 640,
                                                  420, &Build, &Script, nullptr, &Message});

}  // namespace
}  // namespace kestry::ui::gallery
