#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/surface.h"

namespace kestry::platform {

// Font style bits, with the values of the UI library's font style.
enum FontStyleBits : uint32_t {
    kFontRegular = 0,
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeout = 8,
};

struct FontSpec {
    std::string family;
    int pixelSize = 12;  // em size in pixels
    uint32_t style = kFontRegular;
};

enum class HAlign { Near, Center, Far };
enum class VAlign { Top, Center, Bottom };
enum class TextAntialias {
    Gray,      // for layered (per-pixel alpha) buffers
    Subpixel,  // for opaque buffers only: colour fringes on alpha
};

struct TextFormat {
    HAlign hAlign = HAlign::Near;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;     // break lines at words to fit the width
    bool singleLine = false;   // line feeds do not start new lines
    bool endEllipsis = false;  // cut with "…" when too wide (too long when wrapping)
    bool clip = true;          // nothing drawn outside the rectangle
    TextAntialias antialias = TextAntialias::Gray;

    // From the classic DrawText flags: 0x1 centre, 0x2 right, 0x4 vertical
    // centre, 0x8 bottom, 0x10 word break, 0x20 single line, 0x100 no clip,
    // 0x8000 end ellipsis, 0x40000 word ellipsis.
    static TextFormat FromDrawTextFlags(uint32_t flags);
};

// Text drawing and measuring with Pango, on the process's FontRegistry. Text
// is UTF-8. A family that is neither installed, private nor aliased draws
// nothing and measures as empty. Thread-safe (one lock for all text work).
class TextRenderer {
public:
    // Draws text inside rect in the colour, limited to the painter's clip.
    // True when something was laid out (known family, non-empty text,
    // visible colour).
    static bool Draw(Painter& painter, const Rect& rect, std::string_view text, const FontSpec& font, Color colour,
                     const TextFormat& format = {});
    static bool Draw(Surface& surface, const Rect& rect, std::string_view text, const FontSpec& font, Color colour,
                     const TextFormat& format = {});

    // The logical size of the text (trailing spaces included), on one line
    // per line feed, or wrapped at wrapWidth when it is > 0.
    static Size Measure(std::string_view text, const FontSpec& font, int wrapWidth = -1);
    // Where the text wraps to fit wrapWidth pixels: the byte offsets at which
    // its second and following lines start. Breaks fall between words; a word
    // wider than the width is broken between characters. Line feeds are not
    // breaks (one paragraph); empty for a family that resolves to nothing.
    static std::vector<size_t> LineStarts(std::string_view text, const FontSpec& font, int wrapWidth);
    // Height of one line of the font (its logical line height).
    static int LineHeight(const FontSpec& font);
    // The family name Pango actually draws a text in a font spec with, e.g.
    // for checking aliases; empty when the family resolves to nothing.
    static std::string DrawnFamily(const FontSpec& font, std::string_view text = {});
};

}  // namespace kestry::platform
