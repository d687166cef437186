#pragma once

#include <string>

#include "app/pages/page.h"

namespace kestry::platform {
struct CapturedEvent;
}

namespace kestry::app {

// The macros page of the main window; its controls are built by its own work.
class MacrosPage : public Page {
public:
    using Page::Page;
    void Build(const platform::Rect&) override {}
    void Layout(const platform::Rect&) override {}
    platform::LResult OnMessage(uint32_t, uint32_t, platform::WParam, platform::LParam) override { return 0; }

    // ---- The window's global input capture (capture modes 1 and 12) ----
    // A key or button event while a recording runs (capture mode 1).
    void RecordCapturedEvent(const platform::CapturedEvent&) {}
    // A key taken for the insert area's key field (capture mode 12).
    void ShowInsertKey(int /*code*/, const std::string& /*name*/) {}
    // The window ended the capture of mode 1 or 12 (hidden window, closed pop-ups, exit).
    void CaptureEnded(int /*mode*/) {}
};

}  // namespace kestry::app
