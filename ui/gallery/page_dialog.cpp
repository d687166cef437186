// The "dialog" page: the dialog host with overlapping controls. The later
// of two overlapping boxes takes the mouse; Tab moves a focus ring among the
// tab stops (the disabled and hidden ones are skipped); clicks are reported.

#include "platform/window/keys.h"
#include "ui/gallery/gallery_controls.h"
#include "ui/gallery/gallery_dialog.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

constexpr uint32_t kStatusId = 90;

void Build(GalleryDialog& d)
{
    d.Add<Caption>(&d, Rect{20, 8, 620, 36}, "Ptk gallery \xE2\x80\x94 dialog host", 15, Color{0xFFFFFFFF}, true);
    d.Add<Caption>(&d, Rect{20, 40, 620, 80},
                   "B overlaps A and was made later, so it takes the mouse where they meet. Tab and Shift+Tab move "
                   "the white ring among the tab stops.",
                   12, Color{0xFFB3B3B3});
    Box* a = d.Add<Box>(&d, 1, Rect::FromXywh(40, 100, 220, 140), "A", Color{0xFF3A5A8C});
    Box* b = d.Add<Box>(&d, 2, Rect::FromXywh(180, 170, 220, 140), "B", Color{0xFF5A3A8C});
    Box* c = d.Add<Box>(&d, 3, Rect::FromXywh(440, 100, 160, 60), "C (disabled)", Color{0xFF3A3A3A});
    Box* e = d.Add<Box>(&d, 4, Rect::FromXywh(440, 180, 160, 60), "D", Color{0xFF2E6B4F});
    for (Box* box : {a, b, c, e}) box->SetTabStop(true);
    c->SetEnabled(false);
    a->SetTooltip("Box A: made first");
    b->SetTooltip("Box B: made later, drawn on top");
    d.Add<Caption>(&d, Rect{40, 340, 600, 370}, "Nothing clicked yet", 13, Color{0xFFFFB000}, false, kStatusId);
}

void Notify(GalleryDialog& d, uint32_t id, uint32_t code, WParam, LParam)
{
    if (code != 2) return;
    auto* line = dynamic_cast<Caption*>(d.GetControl(kStatusId));
    if (line) line->SetTitle(std::string("Clicked ") + static_cast<char>('A' + id - 1));
}

void Script(GalleryScript& s)
{
    s.Click({230, 200});  // the overlap: B is clicked and takes the focus
    s.Key(VK_TAB);        // on to D: C is disabled
    s.MoveTo({230, 200});
    s.Wait(100);
}

const GalleryPageRegistrar kRegistrar(GalleryPage{"dialog", "dialog host: overlapping controls, Tab focus, clicks", 640,
                                                  420, &Build, &Script, &Notify, nullptr});

}  // namespace
}  // namespace kestry::ui::gallery
