#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"

namespace kestry::platform {

struct EditFont {
    std::string family = "Segoe UI";
    int pixelSize = 14;
    bool bold = false;
    bool italic = false;
};

// Measuring, wrapping and drawing one line of edit text. The window system uses the
// graphics module's text renderer; the fallback measures with fixed advances
// and draws nothing, so the edit logic works without fonts.
class IEditText {
public:
    virtual ~IEditText() = default;
    virtual int Width(std::string_view utf8, const EditFont& font) = 0;
    virtual int LineHeight(const EditFont& font) = 0;
    // Where a line of text wraps to fit `width` pixels: the UTF-16 offsets at
    // which its second and following lines start. Breaks fall between words;
    // a word wider than the width is broken between characters.
    virtual std::vector<size_t> WrapStarts(std::string_view utf8, const EditFont& font, int width) = 0;
    // Draws the line with its top-left corner at (x, y), clipped to clip.
    virtual void Draw(Surface& target, const Rect& clip, int x, int y, std::string_view utf8, const EditFont& font,
                      Argb colour) = 0;
};

std::unique_ptr<IEditText> CreateFallbackEditText();
// The real renderer when the graphics module provides one, else the fallback.
std::unique_ptr<IEditText> CreateDefaultEditText();

}  // namespace kestry::platform
