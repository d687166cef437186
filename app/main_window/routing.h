#pragma once

#include <cstdint>

#include "app/pages/page.h"

namespace kestry::app {

// Where a control notification of the main window goes: the page that owns
// the control, and whether every code reaches it or only clicks (code 2).
struct Route {
    uint32_t id;
    PageId page;
    bool everyCode;
};

// The route of a control id, or null for ids the pages do not own.
const Route* FindRoute(uint32_t id);

}  // namespace kestry::app
