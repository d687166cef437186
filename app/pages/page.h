#pragma once

#include <cstdint>

#include "platform/gfx/geometry.h"
#include "platform/window/window_types.h"

namespace kestry::app {

class IPageHost;

// The pages of the main window, in the order they are built and laid out.
enum class PageId { Keys, Dpi, Macros, Texts, Performance, Settings };

// One page of the main window: builds its controls in its container, lays
// them out, handles the notifications routed to it, reloads from the store
// and sets its language texts again. UI thread only.
class Page {
public:
    explicit Page(IPageHost& host) : host_(host) {}
    virtual ~Page() = default;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    virtual void Build(const platform::Rect& client) = 0;
    virtual void Layout(const platform::Rect& client) = 0;
    // A notification of one of the page's controls; 0 when the page does not take it.
    virtual platform::LResult OnMessage(uint32_t id, uint32_t code, platform::WParam wParam,
                                        platform::LParam lParam) = 0;
    // Reloads what the page shows from the store, keeping what the user is doing.
    virtual void Refresh() {}
    virtual void ApplyLanguageTexts() {}
    // A device change closes what is open: pop-ups, a running recording, an open edit.
    virtual void CloseTransient() {}

protected:
    IPageHost& host_;
};

}  // namespace kestry::app
