/*
 * Draws on a Surface by two routes. Fills, copies and blends write premultiplied pixels directly
 * through Surface rows, while rounded shapes, lines and scaled copies go through a cairo context
 * created over the same surface. Pixel loops Flush the surfaces before touching rows and MarkDirty
 * the target afterwards, and cairo drawing Flushes the target when done. The current clip
 * rectangle is applied both to cairo and to the pixel loops, and PushClip and PopClip keep a stack
 * of earlier clips. A Painter whose surface is empty, or whose context failed, draws nothing.
 */
#include "platform/gfx/painter.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace kestry::platform {
namespace {

cairo_t* Cr(void* p)
{
    return static_cast<cairo_t*>(p);
}
cairo_surface_t* Cs(const Surface& s)
{
    return static_cast<cairo_surface_t*>(s.NativeHandle());
}

Rect Bounds(const Surface& s)
{
    return Rect{0, 0, s.Width(), s.Height()};
}

// Premultiplied source-over of one pixel.
inline Argb Over(Argb s, Argb d)
{
    // For each channel, alpha included, out = s + d*(255 - sa)/255, clamped at 255. An opaque
    // source replaces d and a fully transparent one leaves it unchanged. For s 0x80400000 over
    // white, each channel gains about 127 from the destination, giving roughly 0xFFBF7F7F.
    uint32_t ia = 255 - (s >> 24);
    if (ia == 0) return s;
    if (ia == 255) return d;
    Argb out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t v = ((s >> shift) & 0xFF) + MulDiv255((d >> shift) & 0xFF, ia);
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

// Every channel of a premultiplied pixel scaled by alpha / 255.
inline Argb Scale(Argb s, uint32_t alpha)
{
    // An alpha of 255 returns the pixel unchanged, and 0 gives a fully transparent pixel.
    if (alpha == 255) return s;
    Argb out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= uint32_t(MulDiv255((s >> shift) & 0xFF, alpha)) << shift;
    return out;
}

// Clips a copy of srcRect at dst against the source bounds, the destination
// clip; returns the destination rectangle and moves srcRect to match.
Rect ClipCopy(const Surface& src, Rect& srcRect, Point dst, const Rect& clip)
{
    // Example: for a 100x100 source, srcRect (-10,0,50,20), dst (0,0) and clip (0,0,30,30), s is
    // (0,0,50,20), d is (10,0,60,20), the clipped dc is (10,0,30,20), and srcRect becomes
    // (0,0,20,20).
    Rect s = srcRect.Intersect(Bounds(src));
    if (s.IsEmpty()) return {};
    Rect d = Rect::FromXywh(dst.x + (s.left - srcRect.left), dst.y + (s.top - srcRect.top), s.Width(), s.Height());
    Rect dc = d.Intersect(clip);
    if (dc.IsEmpty()) return {};
    srcRect = Rect::FromXywh(s.left + (dc.left - d.left), s.top + (dc.top - d.top), dc.Width(), dc.Height());
    return dc;
}

void SetSource(cairo_t* cr, Color c)
{
    // cairo takes straight components in 0..1, so the colour is passed without premultiplying.
    cairo_set_source_rgba(cr, c.R() / 255.0, c.G() / 255.0, c.B() / 255.0, c.A() / 255.0);
}

void RoundRectPath(cairo_t* cr, const RectF& r, double radius)
{
    // The radius is clamped to between 0 and half the shorter side, so opposite corners can meet
    // but never cross; a radius of 0 draws a plain rectangle.
    radius = std::max(0.0, std::min(radius, std::min(r.width, r.height) / 2));
    cairo_new_path(cr);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        return;
    }
    const double right = r.x + r.width, bottom = r.y + r.height;
    // A new sub-path keeps the first arc from being joined to an earlier point. The arcs run
    // clockwise in cairo's y-down space, starting at the top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, right - radius, r.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, right - radius, bottom - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.x + radius, bottom - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

std::vector<uint8_t> FadeAlphas(int n, int fromPercent, int toPercent)
{
    std::vector<uint8_t> out;
    if (n <= 0) return out;
    // The percentages are transparency. a is the alpha at the lower percentage and b the alpha at
    // the higher one, and the n values step from one toward the other by a whole step, so the far
    // end is not reached. With n 4, from 0 and to 100: a is 255, b is 0 and step is 63, giving
    // 255, 192, 129, 66; from 100 and to 0 gives 0, 63, 126, 189.
    const int lo = std::min(fromPercent, toPercent), hi = std::max(fromPercent, toPercent);
    const int a = 255 - lo * 255 / 100;
    const int b = (100 - hi) * 255 / 100;
    const int step = (a - b) / n;
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<uint8_t>(fromPercent < toPercent ? a - i * step : b + i * step));
    return out;
}

Painter::Painter(Surface& target) : target_(target)
{
    // cr_ stays null on an empty target or a failed context, and every drawing call then returns
    // at once. The clip starts as the whole surface.
    if (target.Empty()) return;
    cairo_t* cr = cairo_create(Cs(target));
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return;
    }
    cr_ = cr;
    clip_ = Bounds(target);
}

Painter::~Painter()
{
    if (cr_) {
        // Only a Painter that got a context flushes the target, and it does so after releasing the
        // context.
        cairo_destroy(Cr(cr_));
        target_.Flush();
    }
}

void Painter::ApplyClip()
{
    if (!cr_) return;
    // clip_ already holds the intersection of every pushed clip, so cairo's clip is reset and set
    // to that one rectangle.
    cairo_reset_clip(Cr(cr_));
    cairo_rectangle(Cr(cr_), clip_.left, clip_.top, clip_.Width(), clip_.Height());
    cairo_clip(Cr(cr_));
}

void Painter::PushClip(const Rect& r)
{
    clipStack_.push_back(clip_);
    // Intersecting means an inner clip never widens the outer one; each PushClip needs a matching
    // PopClip to restore the earlier clip.
    clip_ = clip_.Intersect(r);
    ApplyClip();
}

void Painter::PopClip()
{
    // A pop without a matching push is ignored.
    if (clipStack_.empty()) return;
    clip_ = clipStack_.back();
    clipStack_.pop_back();
    ApplyClip();
}

void Painter::Fill(const Rect& r, Color c)
{
    if (!cr_ || c.A() == 0) return;
    // Transparent colours draw nothing, and opaque ones need no blending, so they are stored
    // directly.
    if (c.A() == 255) return FillSolid(r, c);
    const Rect d = r.Intersect(clip_);
    if (d.IsEmpty()) return;
    const Argb p = Premultiply(c);
    target_.Flush();
    for (int y = d.top; y < d.bottom; ++y) {
        Argb* row = target_.Row(y);
        // Each pixel is blended with the premultiplied colour. The clip is applied by intersecting
        // d, not by cairo.
        for (int x = d.left; x < d.right; ++x) row[x] = Over(p, row[x]);
    }
    target_.MarkDirty();
}

void Painter::FillSolid(const Rect& r, Color c)
{
    if (!cr_) return;
    const Rect d = r.Intersect(clip_);
    if (d.IsEmpty()) return;
    const Argb p = Premultiply(c);
    target_.Flush();
    // Pixels are replaced rather than blended, alpha included.
    for (int y = d.top; y < d.bottom; ++y) std::fill_n(target_.Row(y) + d.left, d.Width(), p);
    target_.MarkDirty();
}

void Painter::Frame(const Rect& r, Color c, int width)
{
    if (width <= 0 || r.IsEmpty()) return;
    // The width is capped at half the shorter side plus one, so the top and bottom bands meet
    // rather than overrun. For a 10x4 rectangle and width 3, w is 3: the top band covers rows 0-2,
    // the bottom band only row 3, and the side bands are empty and skipped by Fill.
    const int w = std::min(width, std::min(r.Width(), r.Height()) / 2 + 1);
    Fill({r.left, r.top, r.right, std::min(r.bottom, r.top + w)}, c);
    Fill({r.left, std::max(r.top + w, r.bottom - w), r.right, r.bottom}, c);
    Fill({r.left, r.top + w, std::min(r.right, r.left + w), r.bottom - w}, c);
    Fill({std::max(r.left + w, r.right - w), r.top + w, r.right, r.bottom - w}, c);
}

void Painter::Blit(const Surface& src, const Rect& srcRect, Point dst, BlendMode mode)
{
    if (!cr_ || src.Empty()) return;
    Rect s = srcRect;
    // s is moved in step with the clipped destination, so both rectangles have the same size.
    const Rect d = ClipCopy(src, s, dst, clip_);
    if (d.IsEmpty()) return;
    src.Flush();
    target_.Flush();
    for (int y = 0; y < d.Height(); ++y) {
        const Argb* in = src.Row(s.top + y) + s.left;
        Argb* out = target_.Row(d.top + y) + d.left;
        if (mode == BlendMode::SourceCopy) {
            // memmove is used rather than memcpy because src may be the target itself, with
            // overlapping rows.
            std::memmove(out, in, static_cast<size_t>(d.Width()) * sizeof(Argb));
        } else {
            for (int x = 0; x < d.Width(); ++x) out[x] = Over(in[x], out[x]);
        }
    }
    target_.MarkDirty();
}

void Painter::AlphaBlend(const Surface& src, const Rect& srcRect, Point dst, uint8_t alpha)
{
    // An alpha of 0 draws nothing; otherwise each source pixel is scaled by alpha/255 before
    // source-over.
    if (!cr_ || src.Empty() || alpha == 0) return;
    Rect s = srcRect;
    const Rect d = ClipCopy(src, s, dst, clip_);
    if (d.IsEmpty()) return;
    src.Flush();
    target_.Flush();
    for (int y = 0; y < d.Height(); ++y) {
        const Argb* in = src.Row(s.top + y) + s.left;
        Argb* out = target_.Row(d.top + y) + d.left;
        for (int x = 0; x < d.Width(); ++x) out[x] = Over(Scale(in[x], alpha), out[x]);
    }
    target_.MarkDirty();
}

void Painter::Fade(const Surface& src, const Rect& srcRect, Point dst, int fromPercent, int toPercent, bool rows)
{
    // n comes from the unclipped srcRect. Each row or column is blended as its own one-pixel strip
    // with the next alpha, starting at srcRect's top or left. An empty or inverted srcRect gives
    // no alphas and draws nothing.
    const int n = rows ? srcRect.Height() : srcRect.Width();
    const std::vector<uint8_t> alphas = FadeAlphas(n, fromPercent, toPercent);
    for (int i = 0; i < n; ++i) {
        if (rows) {
            AlphaBlend(src, {srcRect.left, srcRect.top + i, srcRect.right, srcRect.top + i + 1}, {dst.x, dst.y + i},
                       alphas[static_cast<size_t>(i)]);
        } else {
            AlphaBlend(src, {srcRect.left + i, srcRect.top, srcRect.left + i + 1, srcRect.bottom}, {dst.x + i, dst.y},
                       alphas[static_cast<size_t>(i)]);
        }
    }
}

void Painter::FadeRows(const Surface& src, const Rect& srcRect, Point dst, int fromPercent, int toPercent)
{
    Fade(src, srcRect, dst, fromPercent, toPercent, true);
}

void Painter::FadeColumns(const Surface& src, const Rect& srcRect, Point dst, int fromPercent, int toPercent)
{
    Fade(src, srcRect, dst, fromPercent, toPercent, false);
}

void Painter::StretchBlit(const Surface& src, const Rect& srcRect, const Rect& dst, BlendMode mode)
{
    if (!cr_ || src.Empty() || srcRect.IsEmpty() || dst.IsEmpty()) return;
    // Equal sizes take the exact pixel-copy path.
    if (srcRect.Width() == dst.Width() && srcRect.Height() == dst.Height()) {
        return Blit(src, srcRect, {dst.left, dst.top}, mode);
    }
    const Rect s = srcRect.Intersect(Bounds(src));
    if (s != srcRect) return;  // a stretch from outside the image has no defined pixels
    const Rect d = dst.Intersect(clip_);
    if (d.IsEmpty()) return;

    cairo_t* cr = Cr(cr_);
    src.Flush();
    // A sub-surface with padded edges confines sampling to srcRect.
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(Cs(src), s.left, s.top, s.Width(), s.Height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_matrix_t m;
    // The pattern matrix maps destination to source. Translating first and then scaling gives
    // x_src = (x - dst.left) * sw / dw, so a 10-pixel-wide source drawn 40 wide at left 100
    // samples source x 5 at x 120.
    cairo_matrix_init_scale(&m, double(s.Width()) / dst.Width(), double(s.Height()) / dst.Height());
    cairo_matrix_translate(&m, -dst.left, -dst.top);
    cairo_pattern_set_matrix(pattern, &m);

    // Only the clipped destination is filled; save and restore keep the operator and source from
    // leaking into later calls.
    cairo_save(cr);
    cairo_set_operator(cr, mode == BlendMode::SourceCopy ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, d.left, d.top, d.Width(), d.Height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(sub);
    target_.Flush();
}

void Painter::NineGrid(const Surface& src, const Rect& srcRect, const Rect& dst, const Insets& c)
{
    if (!cr_ || src.Empty() || srcRect.IsEmpty() || dst.IsEmpty()) return;
    // Column and row edges in the source and in the destination.
    const int sx[4] = {srcRect.left, srcRect.left + c.left, srcRect.right - c.right, srcRect.right};
    const int sy[4] = {srcRect.top, srcRect.top + c.top, srcRect.bottom - c.bottom, srcRect.bottom};
    const int dx[4] = {dst.left, dst.left + c.left, dst.right - c.right, dst.right};
    const int dy[4] = {dst.top, dst.top + c.top, dst.bottom - c.bottom, dst.bottom};
    // Middle cells first, corners last: when dst is smaller than two corners
    // the corners overlap and nothing is stretched between them.
    static constexpr int kOrder[9][2] = {{1, 1}, {0, 1}, {2, 1}, {1, 0}, {1, 2}, {0, 0}, {2, 0}, {0, 2}, {2, 2}};
    for (const auto& cell : kOrder) {
        const int col = cell[0], row = cell[1];
        const Rect s{sx[col], sy[row], sx[col + 1], sy[row + 1]};
        // A zero inset leaves its row or column of cells empty in the source, and those cells are
        // skipped.
        if (s.IsEmpty()) continue;
        Rect d;
        // Corners keep their size and stick to their corner of dst.
        d.left = col == 2 ? dst.right - c.right : dx[col];
        d.right = col == 0 ? dst.left + c.left : dx[col + 1];
        d.top = row == 2 ? dst.bottom - c.bottom : dy[row];
        d.bottom = row == 0 ? dst.top + c.top : dy[row + 1];
        // Middle cells vanish when dst is no wider or taller than the two insets together. With
        // 8-pixel left and right insets, a 20-pixel-wide dst stretches a 4-pixel middle column,
        // while a 12-pixel dst has none and its corners overlap by 4 pixels.
        if (d.IsEmpty()) continue;
        // Cells are blended with source-over, so transparent parts of the image keep what lies
        // underneath.
        StretchBlit(src, s, d, BlendMode::SourceOver);
    }
}

void Painter::FillRoundRect(const RectF& r, double radius, Color fill)
{
    // Nothing is drawn for a transparent colour or a non-positive size; the clip set on the
    // context limits the fill.
    if (!cr_ || fill.A() == 0 || r.width <= 0 || r.height <= 0) return;
    cairo_t* cr = Cr(cr_);
    cairo_save(cr);
    RoundRectPath(cr, r, radius);
    SetSource(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
    target_.Flush();
}

void Painter::StrokeRoundRect(const RectF& r, double radius, Color border, double width)
{
    if (!cr_ || border.A() == 0 || width <= 0 || r.width <= 0 || r.height <= 0) return;
    cairo_t* cr = Cr(cr_);
    cairo_save(cr);
    // cairo strokes centred on the path, so half the width falls outside r.
    RoundRectPath(cr, r, radius);
    SetSource(cr, border);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
    target_.Flush();
}

void Painter::Line(double x1, double y1, double x2, double y2, Color c, double width)
{
    if (!cr_ || c.A() == 0 || width <= 0) return;
    cairo_t* cr = Cr(cr_);
    cairo_save(cr);
    // A fresh path, so nothing left on the context is stroked along with the line.
    cairo_new_path(cr);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    SetSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
    target_.Flush();
}

}  // namespace kestry::platform
