#pragma once

#include "app/pages/page.h"

namespace kestry::app {

// The DPI page of the main window: the DPI levels and the DPI bar.
class DpiPage : public Page {
public:
    using Page::Page;
    void Build(const platform::Rect&) override {}
    void Layout(const platform::Rect&) override {}
    platform::LResult OnMessage(uint32_t, uint32_t, platform::WParam, platform::LParam) override { return 0; }
    // The mouse's DPI button chose a level (UI thread).
    void SelectLevelFromDevice(int) {}
};

}  // namespace kestry::app
