#pragma once

#include <string>
#include <vector>

namespace kestry::ui::gallery {

class GalleryDialog;

// One page of the gallery: a name for --page and a function that fills the
// dialog (background, controls). Each page file registers itself with a
// static GalleryPageRegistrar.
struct GalleryPage {
    std::string name;
    std::string description;
    int width = 640;
    int height = 420;
    void (*build)(GalleryDialog& dialog) = nullptr;
};

// All pages, in name order.
const std::vector<GalleryPage>& GalleryPages();
const GalleryPage* FindGalleryPage(const std::string& name);

struct GalleryPageRegistrar {
    explicit GalleryPageRegistrar(GalleryPage page);
};

// The gallery's own embedded resources (module "ptk-gallery").
inline constexpr char kGalleryModule[] = "ptk-gallery";
inline constexpr unsigned kGalleryBackgroundId = 1;  // PNG, nine-grid with 30-pixel corners

}  // namespace kestry::ui::gallery
