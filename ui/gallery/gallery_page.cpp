/*
 * Keeps the page registry that GalleryPageRegistrar objects fill during static initialisation; the
 * function-local static exists before any registrar uses it. Each registration re-sorts by name,
 * and lookup is a linear scan returning the first match.
 */
#include "ui/gallery/gallery_page.h"

#include <algorithm>

namespace kestry::ui::gallery {
namespace {

std::vector<GalleryPage>& Registry()
{
    static std::vector<GalleryPage> pages;
    return pages;
}

}  // namespace

GalleryPageRegistrar::GalleryPageRegistrar(GalleryPage page)
{
    auto& pages = Registry();
    pages.push_back(std::move(page));
    // Re-sorting after each insert keeps name order whatever order registrars run in; std::sort
    // does not keep the order of equal names.
    std::sort(pages.begin(), pages.end(), [](const GalleryPage& a, const GalleryPage& b) { return a.name < b.name; });
}

const std::vector<GalleryPage>& GalleryPages()
{
    return Registry();
}

const GalleryPage* FindGalleryPage(const std::string& name)
{
    for (const GalleryPage& p : Registry())
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace kestry::ui::gallery
