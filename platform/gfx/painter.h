#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/colour.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"

namespace kestry::platform {

// How a copied image meets what is already there.
enum class BlendMode {
    SourceCopy,  // replace the destination pixels (a plain bit copy)
    SourceOver,  // composite with the source's per-pixel alpha
};

// Corner and edge sizes of a nine-grid: widths of the left and right
// columns, heights of the top and bottom rows, in source pixels.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    static constexpr Insets Uniform(int c) { return {c, c, c, c}; }
};

// Drawing operations on one Surface. A Painter keeps a clip rectangle stack;
// every operation is limited to the current clip and to the surface. It
// is cheap to create; make one per paint and per render cache. Not shared
// between threads.
class Painter {
public:
    explicit Painter(Surface& target);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    Surface& Target() { return target_; }
    bool Valid() const { return cr_ != nullptr; }

    // Clip: PushClip intersects the current clip with r; PopClip restores it.
    void PushClip(const Rect& r);
    void PopClip();
    Rect Clip() const { return clip_; }

    // Fills r with a colour, composited over what is there. A colour with
    // alpha 0 draws nothing.
    void Fill(const Rect& r, Color c);
    // Replaces the pixels of r with the colour (alpha included): a solid
    // rectangle fill without blending.
    void FillSolid(const Rect& r, Color c);
    // Outline of r, `width` pixels wide, inside r.
    void Frame(const Rect& r, Color c, int width = 1);

    // Copies src's rectangle srcRect to dst (top-left corner), 1:1.
    void Blit(const Surface& src, const Rect& srcRect, Point dst, BlendMode mode = BlendMode::SourceCopy);
    // Copies srcRect stretched onto dst. Samples only inside srcRect, so
    // neighbouring cells of a strip never bleed in.
    void StretchBlit(const Surface& src, const Rect& srcRect, const Rect& dst, BlendMode mode = BlendMode::SourceOver);
    // Source-over of srcRect at dst with a constant alpha on top of the
    // source's own alpha: each channel becomes src * alpha / 255 + dst *
    // (255 - srcA * alpha / 255) / 255, exact to 8-bit rounding.
    void AlphaBlend(const Surface& src, const Rect& srcRect, Point dst, uint8_t alpha);

    // Fades: copy srcRect to dst row by row (Rows) or column by column
    // (Columns) with a constant alpha that moves linearly from the opacity
    // `fromPercent` to `toPercent` (see FadeAlphas).
    void FadeRows(const Surface& src, const Rect& srcRect, Point dst, int fromPercent, int toPercent);
    void FadeColumns(const Surface& src, const Rect& srcRect, Point dst, int fromPercent, int toPercent);

    // Nine-grid: cuts srcRect into corners, edges and centre by `corners`,
    // draws the corners unscaled at dst's corners, stretches the edges
    // along dst's sides and the centre over the rest. A dst smaller than two
    // corners draws the corners overlapping and no centre.
    void NineGrid(const Surface& src, const Rect& srcRect, const Rect& dst, const Insets& corners);
    void NineGrid(const Surface& src, const Rect& srcRect, const Rect& dst, int corner)
    {
        NineGrid(src, srcRect, dst, Insets::Uniform(corner));
    }

    // A rounded rectangle: four straight edges and four quarter arcs of the
    // given radius. Fill and outline (the outline centred on the path).
    void FillRoundRect(const RectF& r, double radius, Color fill);
    void StrokeRoundRect(const RectF& r, double radius, Color border, double width);
    // A straight line of the given width between pixel positions.
    void Line(double x1, double y1, double x2, double y2, Color c, double width = 1.0);

    // The cairo_t* of this painter, for the graphics module (text) only.
    void* NativeContext() const { return cr_; }

private:
    void ApplyClip();
    void Fade(const Surface& src, const Rect& srcRect, Point dst, int fromPercent, int toPercent, bool rows);

    Surface& target_;
    void* cr_ = nullptr;
    Rect clip_;
    std::vector<Rect> clipStack_;
};

// The constant alphas of a fade over n rows or columns: with lo/hi the
// smaller/larger percentage, a = 255 - lo*255/100, b = (100-hi)*255/100,
// step = (a-b)/n; step i is a - i*step when from < to, else b + i*step,
// kept to its low 8 bits. (0, 100) fades opaque to transparent; (80, 80)
// gives 51 throughout.
std::vector<uint8_t> FadeAlphas(int n, int fromPercent, int toPercent);

// Width of one state cell of a horizontal strip image: integer division,
// so a 100-pixel image with 3 states has 33-pixel cells. 0 for no states.
constexpr int CellWidth(int imageWidth, int stateCount)
{
    return stateCount > 0 ? imageWidth / stateCount : 0;
}
// The source rectangle of cell `index` of such a strip.
constexpr Rect CellRect(int imageWidth, int imageHeight, int stateCount, int index)
{
    int w = CellWidth(imageWidth, stateCount);
    return Rect::FromXywh(index * w, 0, w, imageHeight);
}

}  // namespace kestry::platform
