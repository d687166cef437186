#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/window/messages.h"

namespace kestry::ui::gallery {

class GalleryDialog;

// Scripted input for a page shown headless: coordinates are the dialog's
// client coordinates; Wait advances the clock and runs what falls due.
class GalleryScript {
public:
    virtual ~GalleryScript() = default;
    virtual GalleryDialog& Dialog() = 0;
    virtual void MoveTo(platform::Point client) = 0;
    virtual void Click(platform::Point client, bool right = false) = 0;
    virtual void Key(uint32_t vk, uint32_t mods = 0) = 0;
    virtual void Wait(uint32_t ms) = 0;
};

// One page of the gallery: a name for --page and a function that fills the
// dialog (background, controls). Optional: a script run before the headless
// screenshot, and handlers of control notifications and program messages.
// Each page file registers itself with a static GalleryPageRegistrar.
struct GalleryPage {
    std::string name;
    std::string description;
    int width = 640;
    int height = 420;
    void (*build)(GalleryDialog& dialog) = nullptr;
    void (*script)(GalleryScript& script) = nullptr;
    void (*notify)(GalleryDialog& dialog, uint32_t id, uint32_t code, platform::WParam, platform::LParam) = nullptr;
    void (*message)(GalleryDialog& dialog, uint32_t message, platform::WParam, platform::LParam) = nullptr;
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
