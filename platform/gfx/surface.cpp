/*
 * Wraps a Cairo ARGB32 image surface as an owning, move-only Surface. The constructor and Wrap
 * both create the Cairo surface and hand it to Adopt, which takes ownership and caches its width,
 * height and stride; any failure leaves the Surface empty (null handle, zero sizes). Raw pixel
 * access goes through Row, so callers follow a fixed order: Flush before reading pixels so pending
 * Cairo drawing lands, and MarkDirty after writing so Cairo drops its cached view. Clear, Copy and
 * Pixel keep that order themselves, and moving transfers the handle and leaves the source empty.
 */
#include "platform/gfx/surface.h"

#include <cairo.h>

#include <cstring>
#include <utility>

namespace kestry::platform {
namespace {
cairo_surface_t* C(void* h)
{
    return static_cast<cairo_surface_t*>(h);
}
}  // namespace

Surface::Surface(int width, int height)
{
    // Non-positive sizes return before any Cairo call, so the object stays default-constructed and
    // Empty() is true.
    if (width <= 0 || height <= 0) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A failed create still returns a surface object that must be destroyed, after which this
    // Surface stays empty.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    *this = Adopt(s);
}

// A null pointer gives an empty Surface; otherwise the size and stride are read once here and
// cached, so later calls never query Cairo for them.
Surface Surface::Adopt(void* cairoImageSurface)
{
    Surface out;
    if (!cairoImageSurface) return out;
    cairo_surface_t* s = C(cairoImageSurface);
    out.handle_ = s;
    out.width_ = cairo_image_surface_get_width(s);
    out.height_ = cairo_image_surface_get_height(s);
    out.stride_ = cairo_image_surface_get_stride(s);
    return out;
}

Surface Surface::Wrap(void* pixels, int width, int height, int stride)
{
    // The stride must be a whole number of pixels and at least the minimum Cairo computes for this
    // width, or the wrap is refused with an empty Surface.
    if (!pixels || width <= 0 || height <= 0 || stride % 4 != 0 ||
        stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        return {};
    cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                             width, height, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return {};
    }
    return Adopt(s);
}

Surface::~Surface()
{
    if (handle_) cairo_surface_destroy(C(handle_));
}

// Members are default-initialised before the assignment runs, so the assignment finds a null
// handle and destroys nothing.
Surface::Surface(Surface&& other) noexcept
{
    *this = std::move(other);
}

Surface& Surface::operator=(Surface&& other) noexcept
{
    // A self-move is a no-op; otherwise the current image is released first, then the other's
    // fields are taken and it is left empty with zero sizes.
    if (this != &other) {
        if (handle_) cairo_surface_destroy(C(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        stride_ = std::exchange(other.stride_, 0);
    }
    return *this;
}

Argb* Surface::Row(int y)
{
    // No bounds or empty check: y must lie in [0, height) on a non-empty surface; the offset is
    // computed in size_t so y * stride cannot overflow int.
    return reinterpret_cast<Argb*>(cairo_image_surface_get_data(C(handle_)) + static_cast<size_t>(y) * stride_);
}

const Argb* Surface::Row(int y) const
{
    return reinterpret_cast<const Argb*>(cairo_image_surface_get_data(C(handle_)) + static_cast<size_t>(y) * stride_);
}

Argb Surface::Pixel(int x, int y) const
{
    // Out-of-range coordinates or an empty surface return 0 (fully transparent) rather than
    // reading memory.
    if (!handle_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    cairo_surface_flush(C(handle_));
    return Row(y)[x];
}

void Surface::MarkDirty()
{
    if (handle_) cairo_surface_mark_dirty(C(handle_));
}

void Surface::Flush() const
{
    if (handle_) cairo_surface_flush(C(handle_));
}

void Surface::Clear(Argb colour)
{
    if (!handle_) return;
    // Flush before the raw writes and MarkDirty after them; the colour is stored as given, so it
    // must already be premultiplied.
    Flush();
    for (int y = 0; y < height_; ++y) {
        Argb* row = Row(y);
        for (int x = 0; x < width_; ++x) row[x] = colour;
    }
    MarkDirty();
}

Surface Surface::Copy() const
{
    Surface out(width_, height_);
    if (out.Empty()) return out;
    Flush();
    // Only width * 4 bytes are copied per row, so any stride padding is left as the new surface
    // has it.
    for (int y = 0; y < height_; ++y) std::memcpy(out.Row(y), Row(y), static_cast<size_t>(width_) * 4);
    out.MarkDirty();
    return out;
}

bool Surface::WritePng(const std::string& path) const
{
    if (!handle_) return false;
    return cairo_surface_write_to_png(C(handle_), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace kestry::platform
