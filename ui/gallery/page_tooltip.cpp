// The "tooltip" page: controls with tooltips; the tip appears once the mouse
// has rested on a control for half a second.

#include "ui/gallery/gallery_controls.h"
#include "ui/gallery/gallery_dialog.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

void Build(GalleryDialog& d)
{
    d.Add<Caption>(&d, Rect{20, 8, 620, 36}, "Ptk gallery \xE2\x80\x94 tooltips", 15, Color{0xFFFFFFFF}, true);
    Box* a = d.Add<Box>(&d, 39, Rect::FromXywh(60, 80, 200, 60), "Language", Color{0xFF3A5A8C});
    a->SetTooltip("Language text 5: the language the program's pages are shown in");
    Box* b = d.Add<Box>(&d, 40, Rect::FromXywh(300, 80, 200, 60), "Long tip", Color{0xFF5A3A8C});
    b->SetTooltip(
        "A longer tooltip wraps at 256 pixels: the tip window keeps its width and grows downwards as the text "
        "needs.");
    d.Add<Box>(&d, 41, Rect::FromXywh(60, 180, 200, 60), "No tip", Color{0xFF2E6B4F});
}

void Script(GalleryScript& s)
{
    s.MoveTo({150, 100});
    s.Wait(600);
}

const GalleryPageRegistrar kRegistrar(GalleryPage{"tooltip", "tooltips of controls", 640, 420, &Build, &Script, nullptr,
                                                  nullptr});

}  // namespace
}  // namespace kestry::ui::gallery
