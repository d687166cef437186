#pragma once

#include <cstdint>
#include <string>

namespace kestry::platform {

// A 32-bit ARGB pixel, premultiplied alpha, as stored in a Surface: 0xAARRGGBB.
using Argb = uint32_t;

// An owned image in memory: ARGB32, premultiplied, rows top-down. It is the
// back buffer of windows, the render cache of controls, and a decoded image.
// Backed by a Cairo image surface; no Cairo type appears here.
class Surface {
public:
    Surface() = default;
    // A transparent (all-zero) surface; width or height <= 0 gives an empty one.
    Surface(int width, int height);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool Empty() const { return handle_ == nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return stride_; }  // bytes per row

    // Direct pixel access. Call MarkDirty() after writing through these so
    // that later drawing sees the change.
    Argb* Row(int y);
    const Argb* Row(int y) const;
    Argb Pixel(int x, int y) const;  // 0 outside the surface
    void MarkDirty();
    void Flush() const;  // finishes pending drawing before raw reads

    void Clear(Argb colour = 0);
    Surface Copy() const;

    // Writes the surface as a PNG file. False on failure.
    bool WritePng(const std::string& path) const;

    // The underlying cairo_surface_t*, for the graphics module only.
    void* NativeHandle() const { return handle_; }
    // Takes ownership of a cairo image surface of format ARGB32.
    static Surface Adopt(void* cairoImageSurface);
    // A surface over pixels owned elsewhere (a window's on-screen buffer): 32
    // bits a pixel, rows `stride` bytes apart (a multiple of 4). The pixels must
    // outlive the surface; empty when they cannot be used.
    static Surface Wrap(void* pixels, int width, int height, int stride);

private:
    void* handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
};

}  // namespace kestry::platform
