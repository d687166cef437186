#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/image.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text_renderer.h"

namespace kestry::ui {

// The drawing operations of the library: image loading, nine-grid
// stretching, fades, text, fills and rounded rectangles. All static; each
// draws through a Painter limited to its clip.
struct MRender {
    // ---- Images (null when the file or resource cannot be decoded) ----
    static std::unique_ptr<platform::Image> LoadImageFromFile(const std::string& path);
    // A thumbnail of cx x cy; both 0 keep the image's own size.
    static std::unique_ptr<platform::Image> LoadImageFromFileEx(const std::string& path, int cx, int cy);
    // An embedded image resource of `module` (see Manager::GetInstance).
    static std::unique_ptr<platform::Image> LoadImageFromIDResource(uint32_t id, const std::string& type,
                                                                    const std::string& module);
    // The icon that stands for a file (a program the user picked).
    static std::unique_ptr<platform::Image> LoadIconFromFile(const std::string& path);

    // ---- Nine-grid ----
    // Draws the source rectangle (srcX, srcY, srcW, srcH) of the image over
    // dst: corners of corner x corner unscaled, edges stretched along the
    // sides, the centre over the rest. A dst smaller than two corners shows
    // overlapping corners and no centre.
    static void DrawImageFrame(platform::Painter& g, const platform::Image* image, const platform::Rect& dst, int srcX,
                               int srcY, int srcW, int srcH, int corner);
    // The same with a left width, top height, right width and bottom height.
    static void DrawImageFrameMID(platform::Painter& g, const platform::Image* image, const platform::Rect& dst,
                                  int srcX, int srcY, int srcW, int srcH, int left, int top, int right, int bottom);

    // ---- Buffers and colours ----
    // A transparent 32-bit ARGB buffer (rows top-down).
    static platform::Surface CreateARGB32Bitmap(int width, int height);
    static platform::Surface CreateCompatibleBitmap(int width, int height) { return CreateARGB32Bitmap(width, height); }
    // Pure black (red, green and blue all 0) becomes 0x000001; the alpha
    // byte is kept. Text passed through it stays visible on layered buffers.
    static void CheckAlphaColor(uint32_t& colour);

    // ---- Fades ----
    // Copies srcRect to dstRect's top-left row by row (Vertical) or column by
    // column (Horizontal) with a constant alpha moving linearly from the
    // opacity `from` to `to` (percent): (0, 100) fades from opaque to
    // transparent. No rows or columns: nothing is drawn.
    static void DrawVerticalTransition(platform::Painter& dst, const platform::Surface& src,
                                       const platform::Rect& dstRect, const platform::Rect& srcRect, int from, int to);
    static void DrawHorizontalTransition(platform::Painter& dst, const platform::Surface& src,
                                         const platform::Rect& dstRect, const platform::Rect& srcRect, int from,
                                         int to);

    // ---- Text ----
    // Draws text in rect with the classic DrawText flags (0x1 centre, 0x2
    // right, 0x4 vertical centre, 0x8 bottom, 0x10 word break, 0x20 single
    // line, 0x100 no clip, 0x8000 end ellipsis). Nothing for empty text.
    static bool DrawTextW(platform::Painter& g, const platform::Rect& rect, std::string_view text,
                          platform::ColorRef colour, const platform::FontSpec& font, uint32_t format);
    // The same with a colour that has alpha.
    static bool DrawTextW(platform::Painter& g, const platform::Rect& rect, std::string_view text,
                          platform::Color colour, const platform::FontSpec& font, uint32_t format);
    // The size of a text in a font, on one line or wrapped at wrapWidth (> 0).
    static platform::Size GetTextBounds(const platform::FontSpec& font, std::string_view text, int wrapWidth = -1);
    // Where a box of `size` goes inside rect for an alignment: horizontal 0
    // left, 1 centre, 2 right; vertical 0 top, 4 centre, 8 bottom.
    static platform::Point GetOriginPoint(const platform::Rect& rect, platform::Size size, uint32_t hAlign,
                                          uint32_t vAlign);

    // ---- Fills and shapes ----
    // Fills rect with an ARGB colour; nothing when its alpha is 0.
    static void DrawColor(platform::Painter& g, const platform::Rect& rect, platform::Color colour);
    // Replaces rect with an opaque colour.
    static void FillSolidRect(platform::Painter& g, const platform::Rect& rect, platform::ColorRef colour);
    // Copies (w x h) of src at (sx, sy) to (x, y), replacing what is there.
    static void BitBlt(platform::Painter& dst, int x, int y, int w, int h, const platform::Surface& src, int sx,
                       int sy);
    // A rounded rectangle: four edges and four quarter arcs of the radius.
    static void DrawRoundRectange(platform::Painter& g, float x, float y, float w, float h, float radius,
                                  platform::Color fill);
    static void DrawRoundRectange(platform::Painter& g, float x, float y, float w, float h, float radius,
                                  platform::Color fill, platform::Color border, float borderWidth);
    // The outline alone.
    static void DrawRoundRectange(platform::Painter& g, float x, float y, float w, float h, float radius,
                                  platform::Color border, float borderWidth);
};

}  // namespace kestry::ui
