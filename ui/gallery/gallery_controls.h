#pragma once

// Simple controls of the gallery's own, for pages that show the dialog host
// and the pop-ups before the library's common controls exist.

#include <string>

#include "ui/controls/mcontrol_font.h"

namespace kestry::ui::gallery {

using platform::Rect;

// Text in a rectangle, wrapped at words.
class Caption : public MControlFont {
public:
    Caption(MObject* parent, const Rect& r, const std::string& text, int size = 14,
            platform::Color colour = platform::Color{0xFFFFFFFF}, bool bold = false, uint32_t id = 0)
        : MControlFont(parent, id, r, text, true, true, false)
    {
        SetFont("Segoe UI", size, bold ? uint32_t{platform::kFontBold} : 0u);
        SetTextColor(colour);
    }
    void DrawControl(platform::Painter& dc, const Rect&) override;
};

// A rounded box with a title: lighter while it is the dialog's hover control, orange while
// pressed, a ring when focused; a click (release inside) reports code 2.
class Box : public MControlFont {
public:
    Box(MObject* parent, uint32_t id, const Rect& r, const std::string& title, platform::Color fill);
    const char* GetClassNameW() const override { return "GalleryBox"; }
    void DrawControl(platform::Painter& dc, const Rect& clip) override;
    int OnControlMouseMove(uint32_t keys, platform::Point p) override;
    int OnControlLButtonDown(uint32_t keys, platform::Point p) override;
    int OnControlLButtonUp(uint32_t keys, platform::Point p) override;
    int SetControlFocus(bool focus) override;
    bool IsHot() const { return hot_; }

private:
    platform::Color fill_;
    bool hot_ = false;
    bool pressed_ = false;
};

}  // namespace kestry::ui::gallery
