#pragma once

#include <string>

#include "platform/gfx/image.h"

namespace kestry::ui {

// One skin image of a dialog, shared by every control that names it. The
// image is a horizontal strip of `states` equally wide cells.
struct ImgResInfo {
    platform::Image image;
    int cellWidth = 0;  // image width / states (integer division)
    int height = 0;
    int states = 1;
    std::string key;  // the file name, or the resource id as text

    const platform::Surface& Bitmap() const { return image.Frame(0); }
    // The source rectangle of cell `index`.
    platform::Rect Cell(int index) const { return platform::Rect::FromXywh(index * cellWidth, 0, cellWidth, height); }
};

}  // namespace kestry::ui
