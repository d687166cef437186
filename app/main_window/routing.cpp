#include "app/main_window/routing.h"

#include <algorithm>
#include <iterator>

namespace kestry::app {

namespace {

constexpr bool kAll = true;
constexpr bool kClicks = false;

// Every page control the window routes. Sorted by id.
constexpr Route kRoutes[] = {
    // Keys.
    {69, PageId::Keys, kClicks},
    {71, PageId::Keys, kClicks},
    {75, PageId::Keys, kClicks},
    {76, PageId::Keys, kClicks},
    {77, PageId::Keys, kAll},
    {82, PageId::Keys, kAll},  // a press beside the buttons clears the picture's selection
    {94, PageId::Keys, kAll},
    {95, PageId::Keys, kClicks},
    // DPI and performance.
    {102, PageId::Dpi, kClicks},
    {103, PageId::Dpi, kAll},
    {104, PageId::Dpi, kAll},
    {105, PageId::Dpi, kClicks},
    {107, PageId::Dpi, kClicks},
    {111, PageId::Dpi, kClicks},
    {112, PageId::Dpi, kClicks},
    // Macros.
    {119, PageId::Macros, kAll},
    {120, PageId::Macros, kClicks},
    {121, PageId::Macros, kClicks},
    {122, PageId::Macros, kClicks},
    {131, PageId::Macros, kAll},  // the page acts on the edit's close (29) only
    {133, PageId::Macros, kClicks},
    {134, PageId::Macros, kClicks},
    {138, PageId::Macros, kClicks},
    {140, PageId::Macros, kAll},  // radio buttons: a click or Space (code 7)
    {141, PageId::Macros, kAll},
    {142, PageId::Macros, kAll},
    {144, PageId::Macros, kAll},
    {148, PageId::Macros, kAll},
    {149, PageId::Macros, kAll},
    {150, PageId::Macros, kAll},
    {151, PageId::Macros, kAll},
    {152, PageId::Macros, kAll},
    {153, PageId::Macros, kAll},
    {155, PageId::Macros, kClicks},
    // Texts.
    {162, PageId::Texts, kAll},
    {163, PageId::Texts, kClicks},
    {164, PageId::Texts, kClicks},
    {168, PageId::Texts, kAll},
    {170, PageId::Texts, kClicks},
    {171, PageId::Texts, kClicks},
    // Performance settings (the DPI page's second half) and the sleep time.
    // Check boxes and radio buttons also report Space (code 7), which toggles them as a click does.
    {213, PageId::Performance, kAll},
    {214, PageId::Performance, kAll},
    {218, PageId::Performance, kAll},  // the three sensor options share it
    {223, PageId::Performance, kAll},
    {224, PageId::Performance, kAll},
    {227, PageId::Performance, kClicks},
    {231, PageId::Performance, kAll},
    {254, PageId::Performance, kClicks},
};

static_assert(std::is_sorted(std::begin(kRoutes), std::end(kRoutes),
                             [](const Route& a, const Route& b) { return a.id < b.id; }));

}  // namespace

const Route* FindRoute(uint32_t id)
{
    const auto* it = std::lower_bound(std::begin(kRoutes), std::end(kRoutes), id,
                                      [](const Route& r, uint32_t v) { return r.id < v; });
    return it != std::end(kRoutes) && it->id == id ? it : nullptr;
}

}  // namespace kestry::app
