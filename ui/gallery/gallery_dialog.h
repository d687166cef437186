#pragma once

#include <memory>
#include <string>

#include "ui/controls/mcontrol.h"
#include "ui/controls/mtext.h"
#include "ui/gallery/gallery_page.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/mdialog.h"

namespace kestry::ui::gallery {

// The window a page is shown in: a frameless dialog whose controls the page
// creates. Escape closes it; a press that no control takes moves it.
class GalleryDialog : public MDialog {
public:
    explicit GalleryDialog(const GalleryPage& page) : page_(page) {}

    PaintManager& Paint() { return m_pm; }
    // Adds a control to the page (drawn in the order added).
    template <typename T, typename... Args>
    T* Add(Args&&... args)
    {
        return static_cast<T*>(AddControl(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    bool Presented() const { return presented_; }
    const GalleryPage& Page() const { return page_; }

    void InitUI(const Rect& client) override;
    LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override;
    LResult OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam) override;

private:
    const GalleryPage& page_;
    bool presented_ = false;
};

// A text label of a page: the library's font at `size` pixels, vertically centred.
MText* Text(GalleryDialog& d, const Rect& r, const std::string& s, platform::Color c, int size = 13, uint32_t style = 0,
            uint32_t align = kAlignLeft);

}  // namespace kestry::ui::gallery
