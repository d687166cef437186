#pragma once

#include "app/pages/page.h"

namespace kestry::app {

// The macros page of the main window; its controls are built by its own work.
class MacrosPage : public Page {
public:
    using Page::Page;
    void Build(const platform::Rect&) override {}
    void Layout(const platform::Rect&) override {}
    platform::LResult OnMessage(uint32_t, uint32_t, platform::WParam, platform::LParam) override { return 0; }
};

}  // namespace kestry::app
