#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/controls/mcontrol.h"
#include "ui/gallery/gallery_page.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/mdialog.h"

namespace kestry::ui::gallery {

// The window a page is shown in: a frameless dialog whose controls get the
// mouse and keys as in the program's dialogs. Escape closes it; a press that
// no control takes moves it. Every control notification is printed to
// standard output as "notify id=ID code=CODE w=W l=L" (one line, flushed), so
// scripts can follow what a click did; a page may add its own lines.
class GalleryDialog : public MDialog {
public:
    using MessageHook = std::function<void(GalleryDialog&, uint32_t id, uint32_t code, WParam w, LParam l)>;

    explicit GalleryDialog(const GalleryPage& page) : page_(page) {}

    PaintManager& Paint() { return m_pm; }
    // Adds a control to the page (drawn in the order added).
    template <typename T, typename... Args>
    T* Add(Args&&... args)
    {
        return static_cast<T*>(AddControl(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    bool Presented() const { return presented_; }
    // Called after the notification line is printed.
    void SetMessageHook(MessageHook hook) { hook_ = std::move(hook); }

    void InitUI(const Rect& client) override;
    LResult OnWindowMessage(uint32_t message, WParam wParam, LParam lParam) override;
    LResult OnMessage(uint32_t id, uint32_t code, WParam wParam, LParam lParam) override;

private:
    const GalleryPage& page_;
    bool presented_ = false;
    MessageHook hook_;
};

}  // namespace kestry::ui::gallery
