#pragma once

#include <memory>

#include "ui/controls/mcontrol.h"
#include "ui/gallery/gallery_page.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/mwindow.h"

namespace kestry::ui::gallery {

// The window a page is shown in: a frameless dialog whose paint manager
// draws the page. Escape closes it; a press anywhere moves it.
class GalleryDialog : public MWindow, public MObject {
public:
    explicit GalleryDialog(const GalleryPage& page) : page_(page) {}

    PaintManager& Paint() { return paint_; }
    // Adds a control to the page (drawn in the order added).
    template <typename T, typename... Args>
    T* Add(Args&&... args)
    {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = control.get();
        raw->SetManager(&paint_);
        paint_.AddControl(std::move(control));
        return raw;
    }
    bool Presented() const { return presented_; }

    int OnInitDialog() override;
    LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override;
    void OnDestroyMessage(Hwnd) override { paint_.ReleaseData(); }
    const char* GetClassNameW() const override { return "MDialog"; }
    LResult OnControlUpdate(const Rect& rect, bool redraw, MControl* control) override
    {
        paint_.OnControlUpdate(rect, redraw, control);
        return 1;
    }

private:
    const GalleryPage& page_;
    PaintManager paint_;
    bool presented_ = false;
};

}  // namespace kestry::ui::gallery
