/*
 * A thin layer over the platform Painter, ImageLoader and TextRenderer. Loaders wrap a decoded
 * Image in a unique_ptr, or give null when decoding yields an empty image. The nine-grid, fade,
 * text and shape calls check their input and forward to one Painter or TextRenderer call each.
 * Fades draw only the overlap of the source and destination sizes.
 */
#include "ui/paint/mrender.h"

#include <algorithm>

namespace kestry::ui {

using namespace platform;

namespace {

// An empty image becomes null, so callers need only test the pointer.
std::unique_ptr<Image> Own(Image image)
{
    if (image.Empty()) return nullptr;
    return std::make_unique<Image>(std::move(image));
}

}  // namespace

std::unique_ptr<Image> MRender::LoadImageFromFile(const std::string& path)
{
    return Own(ImageLoader::FromFile(path));
}

std::unique_ptr<Image> MRender::LoadImageFromFileEx(const std::string& path, int cx, int cy)
{
    return Own(ImageLoader::ThumbnailFromFile(path, cx, cy));
}

std::unique_ptr<Image> MRender::LoadImageFromIDResource(uint32_t id, const std::string& type, const std::string& module)
{
    return Own(ImageLoader::FromResource(module, static_cast<int>(id), type));
}

std::unique_ptr<Image> MRender::LoadIconFromFile(const std::string& path)
{
    return Own(ImageLoader::IconFromFile(path));
}

void MRender::DrawImageFrame(Painter& g, const Image* image, const Rect& dst, int srcX, int srcY, int srcW, int srcH,
                             int corner)
{
    // One corner size is used for all four insets.
    DrawImageFrameMID(g, image, dst, srcX, srcY, srcW, srcH, corner, corner, corner, corner);
}

void MRender::DrawImageFrameMID(Painter& g, const Image* image, const Rect& dst, int srcX, int srcY, int srcW, int srcH,
                                int left, int top, int right, int bottom)
{
    if (!image || image->Empty()) return;
    // Only the image's first frame is drawn, cut to the given source rectangle.
    g.NineGrid(image->Frame(0), Rect::FromXywh(srcX, srcY, srcW, srcH), dst, Insets{left, top, right, bottom});
}

Surface MRender::CreateARGB32Bitmap(int width, int height)
{
    return Surface(width, height);
}

void MRender::CheckAlphaColor(uint32_t& colour)
{
    // The low 24 bits are zero here, so adding 1 cannot carry into the alpha byte. For example,
    // 0x80000000 becomes 0x80000001, and any colour with some red, green or blue is left
    // unchanged.
    if ((colour & 0x00FFFFFFu) == 0) colour += 1;
}

void MRender::DrawVerticalTransition(Painter& dst, const Surface& src, const Rect& dstRect, const Rect& srcRect,
                                     int from, int to)
{
    // For a 200x110 destination and a 140x110 source, this copies 110 rows of 140 pixels placed at
    // the destination's top-left.
    const int rows = std::min(dstRect.Height(), srcRect.Height());
    const int width = std::min(dstRect.Width(), srcRect.Width());
    if (rows <= 0 || width <= 0) return;
    dst.FadeRows(src, Rect::FromXywh(srcRect.left, srcRect.top, width, rows), {dstRect.left, dstRect.top}, from, to);
}

void MRender::DrawHorizontalTransition(Painter& dst, const Surface& src, const Rect& dstRect, const Rect& srcRect,
                                       int from, int to)
{
    const int columns = std::min(dstRect.Width(), srcRect.Width());
    const int height = std::min(dstRect.Height(), srcRect.Height());
    if (columns <= 0 || height <= 0) return;
    dst.FadeColumns(src, Rect::FromXywh(srcRect.left, srcRect.top, columns, height), {dstRect.left, dstRect.top}, from,
                    to);
}

bool MRender::DrawTextW(Painter& g, const Rect& rect, std::string_view text, ColorRef colour, const FontSpec& font,
                        uint32_t format)
{
    // Converts the ColorRef with ToColor and uses the alpha overload.
    return DrawTextW(g, rect, text, ToColor(colour), font, format);
}

bool MRender::DrawTextW(Painter& g, const Rect& rect, std::string_view text, Color colour, const FontSpec& font,
                        uint32_t format)
{
    // Empty text returns false without calling the renderer.
    if (text.empty()) return false;
    return TextRenderer::Draw(g, rect, text, font, colour, TextFormat::FromDrawTextFlags(format));
}

Size MRender::GetTextBounds(const FontSpec& font, std::string_view text, int wrapWidth)
{
    return TextRenderer::Measure(text, font, wrapWidth);
}

Point MRender::GetOriginPoint(const Rect& rect, Size size, uint32_t hAlign, uint32_t vAlign)
{
    Point p{rect.left, rect.top};
    // Any other hAlign or vAlign keeps the left or top edge. For example, rect {0, 0, 100, 40}
    // with a 60x20 size and alignments (1, 4) gives (20, 10). A box wider than the rect gives a
    // negative offset.
    if (hAlign == 1)
        p.x = rect.left + (rect.Width() - size.cx) / 2;
    else if (hAlign == 2)
        p.x = rect.right - size.cx;
    if (vAlign == 4)
        p.y = rect.top + (rect.Height() - size.cy) / 2;
    else if (vAlign == 8)
        p.y = rect.bottom - size.cy;
    return p;
}

void MRender::DrawColor(Painter& g, const Rect& rect, Color colour)
{
    // Alpha 0 draws nothing here, whereas FillSolidRect always paints.
    if (colour.A() == 0) return;
    g.Fill(rect, colour);
}

void MRender::FillSolidRect(Painter& g, const Rect& rect, ColorRef colour)
{
    g.FillSolid(rect, ToColor(colour));
}

void MRender::BitBlt(Painter& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy)
{
    if (w <= 0 || h <= 0) return;
    // SourceCopy replaces the destination pixels, alpha included, rather than blending over them.
    dst.Blit(src, Rect::FromXywh(sx, sy, w, h), {x, y}, BlendMode::SourceCopy);
}

void MRender::DrawRoundRectange(Painter& g, float x, float y, float w, float h, float radius, Color fill)
{
    g.FillRoundRect(RectF{x, y, w, h}, radius, fill);
}

void MRender::DrawRoundRectange(Painter& g, float x, float y, float w, float h, float radius, Color fill, Color border,
                                float borderWidth)
{
    // The fill is drawn first, so the stroke lies over its edge.
    g.FillRoundRect(RectF{x, y, w, h}, radius, fill);
    g.StrokeRoundRect(RectF{x, y, w, h}, radius, border, borderWidth);
}

void MRender::DrawRoundRectange(Painter& g, float x, float y, float w, float h, float radius, Color border,
                                float borderWidth)
{
    g.StrokeRoundRect(RectF{x, y, w, h}, radius, border, borderWidth);
}

}  // namespace kestry::ui
