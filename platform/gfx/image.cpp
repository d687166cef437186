/*
 * Decodes image bytes with gdk-pixbuf into premultiplied Surfaces wrapped in an Image. The file,
 * memory and resource loaders all obtain the whole content and pass it to Decode, which loads it
 * as a pixbuf animation. Only an unscaled GIF that the local header walk counts as having several
 * frames is expanded into every frame; otherwise the static image is used, scaled for thumbnails.
 * Anything that fails yields an empty Image, and files that are not images get a generic program
 * icon drawn with Painter.
 */
#include "platform/gfx/image.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/core/embedded_resource.h"
#include "platform/gfx/colour.h"
#include "platform/gfx/painter.h"

namespace kestry::platform {
namespace {

// The whole content of a regular file; empty on any failure.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    // The buffer is sized from fstat and shrunk to what was actually read, so a file that shrinks
    // while being read gives a shorter result. A directory or any other non-regular file gives an
    // empty result.
    std::vector<uint8_t> out;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = read(fd, out.data() + done, out.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        out.resize(done);
    }
    close(fd);
    return out;
}

// Converts a straight-alpha RGB(A) pixbuf to a premultiplied surface.
Surface FromPixbuf(GdkPixbuf* pixbuf)
{
    // Only 8-bit RGB pixbufs with 3 channels, or 4 when they have alpha, are accepted; anything
    // else gives an empty Surface.
    if (!pixbuf || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
        return {};
    }
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    if (channels != (alpha ? 4 : 3)) return {};
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    Surface out(w, h);
    if (out.Empty()) return out;
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which can exceed width times channels because of padding.
        // The size_t product avoids int overflow on large images.
        const guchar* in = pixels + static_cast<size_t>(y) * stride;
        Argb* row = out.Row(y);
        for (int x = 0; x < w; ++x, in += channels) {
            // gdk-pixbuf stores R, G, B, A in byte order; a missing alpha channel is treated as
            // opaque.
            row[x] = Premultiply(Color::FromArgb(alpha ? in[3] : 255, in[0], in[1], in[2]));
        }
    }
    // The pixels were written through Row, so the surface is told they changed, as Painter does
    // after its own pixel loops.
    out.MarkDirty();
    return out;
}

// Deleter that lets GPtr release a GObject reference on scope exit; null is skipped.
struct Unref {
    void operator()(gpointer p) const
    {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref>;

GdkPixbufAnimation* LoadAnimation(std::span<const uint8_t> bytes)
{
    // The stream borrows bytes without copying, and no destroy function is given, so bytes must
    // outlive it. The animation is fully loaded and the stream released before this function
    // returns.
    GPtr<GInputStream> stream(
        g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
    GError* error = nullptr;
    GdkPixbufAnimation* anim = gdk_pixbuf_animation_new_from_stream(stream.get(), nullptr, &error);
    // The error is dropped; a null result is the only sign of failure.
    if (error) g_error_free(error);
    return anim;
}

// Every frame of an animation, in order, composited as shown. The frame
// count comes from the file itself; the animation is stepped by each
// frame's own delay.
std::vector<Surface> AnimationFrames(GdkPixbufAnimation* anim, int frameCount)
{
    std::vector<Surface> frames;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal t{0, 0};
    GPtr<GdkPixbufAnimationIter> iter(gdk_pixbuf_animation_get_iter(anim, &t));
    // Time starts at 0 and advances by each frame's delay, converted from milliseconds to the
    // microseconds that g_time_val_add takes, so each advance lands on the next frame. A negative
    // delay means the frame is shown forever, so no later frame would be reached.
    for (int i = 0; iter && i < frameCount; ++i) {
        Surface s = FromPixbuf(gdk_pixbuf_animation_iter_get_pixbuf(iter.get()));
        if (s.Empty()) break;
        frames.push_back(std::move(s));
        const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter.get());
        if (delay < 0) break;
        g_time_val_add(&t, static_cast<glong>(delay) * 1000);
        gdk_pixbuf_animation_iter_advance(iter.get(), &t);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return frames;
}

Image Decode(std::span<const uint8_t> bytes, int cx, int cy)
{
    // Empty input, or bytes that gdk-pixbuf cannot load, give an empty Image.
    if (bytes.empty()) return {};
    GPtr<GdkPixbufAnimation> anim(LoadAnimation(bytes));
    if (!anim) return {};
    const int gifFrames = CountGifFrames(bytes);
    // A positive cx or cy asks for a scaled still image; thumbnails never keep the animation.
    const bool thumbnail = cx > 0 || cy > 0;
    // Frames are expanded only when both the GIF walk and gdk-pixbuf see an animation. The walked
    // count bounds how many frames are taken.
    if (!thumbnail && gifFrames > 1 && !gdk_pixbuf_animation_is_static_image(anim.get())) {
        return Image(AnimationFrames(anim.get(), gifFrames));
    }
    GdkPixbuf* still = gdk_pixbuf_animation_get_static_image(anim.get());  // owned by anim
    if (!still) return {};
    std::vector<Surface> frames;
    if (thumbnail) {
        // A zero dimension keeps the image's own. For a 200x100 image, cx 64 and cy 0 give 64x100,
        // without keeping the aspect ratio.
        const int w = cx > 0 ? cx : gdk_pixbuf_get_width(still);
        const int h = cy > 0 ? cy : gdk_pixbuf_get_height(still);
        GPtr<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(still, w, h, GDK_INTERP_BILINEAR));
        frames.push_back(FromPixbuf(scaled.get()));
    } else {
        frames.push_back(FromPixbuf(still));
    }
    if (frames.back().Empty()) return {};
    return Image(std::move(frames));
}

bool HasExtension(const std::string& path, std::string_view ext)
{
    // The ending is compared with ASCII letters folded to lower case, so "ICON.PNG" matches
    // ".png"; ext is expected in lower case.
    if (path.size() < ext.size()) return false;
    for (size_t i = 0; i < ext.size(); ++i) {
        char c = path[path.size() - ext.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

}  // namespace

const Surface& Image::Frame(int index) const
{
    // A shared empty surface lets out-of-range indices return a reference without allocating.
    static const Surface kNone;
    if (index < 0 || index >= FrameCount()) return kNone;
    return frames_[static_cast<size_t>(index)];
}

int CountGifFrames(std::span<const uint8_t> b)
{
    if (b.size() < 13 || b[0] != 'G' || b[1] != 'I' || b[2] != 'F') return 0;
    // A colour table is present when bit 7 of its flags is set, and it holds 2^(n+1) entries of 3
    // bytes each, where n is the low three bits: flags 0x87 give 3*256 = 768 bytes. The global
    // flags sit at byte 10 of the 13-byte header.
    auto tableSize = [](uint8_t flags) { return (flags & 0x80) ? 3 * (2 << (flags & 7)) : 0; };
    size_t pos = 13 + static_cast<size_t>(tableSize(b[10]));
    // Skips a chain of length-prefixed sub-blocks, up to and including the zero-length terminator.
    auto skipSubBlocks = [&] {
        while (pos < b.size()) {
            const uint8_t len = b[pos++];
            if (len == 0) return;
            pos += len;
        }
    };
    int frames = 0;
    while (pos < b.size()) {
        const uint8_t block = b[pos++];
        if (block == 0x21) {  // extension: label, then sub-blocks
            ++pos;
            skipSubBlocks();
        } else if (block == 0x2C) {  // image: descriptor, local table, LZW size, data
            // A frame is counted only when its whole 9-byte descriptor is present. Its flags are
            // the descriptor's last byte, and one LZW code-size byte follows the local table.
            if (pos + 9 > b.size()) break;
            ++frames;
            const uint8_t flags = b[pos + 8];
            pos += 9 + static_cast<size_t>(tableSize(flags)) + 1;
            skipSubBlocks();
        } else {  // trailer or garbage
            break;
        }
    }
    return frames;
}

Image ImageLoader::FromFile(const std::string& path)
{
    return Decode(ReadFile(path), 0, 0);
}

Image ImageLoader::FromMemory(std::span<const uint8_t> bytes)
{
    return Decode(bytes, 0, 0);
}

Image ImageLoader::FromResource(std::string_view module, int id, std::string_view type)
{
    return Decode(FindEmbeddedResource(module, id, type), 0, 0);
}

Image ImageLoader::ThumbnailFromFile(const std::string& path, int cx, int cy)
{
    // Negative sizes give an empty Image.
    if (cx < 0 || cy < 0) return {};
    return Decode(ReadFile(path), cx, cy);
}

Image ImageLoader::IconFromFile(const std::string& path, int size)
{
    // Decoded files keep their own size; size applies only to the generic icon.
    if (HasExtension(path, ".ico") || HasExtension(path, ".png") || HasExtension(path, ".gif")) {
        return Decode(ReadFile(path), 0, 0);
    }
    return GenericProgramIcon(size);
}

Image ImageLoader::GenericProgramIcon(int size)
{
    // A small window: grey frame, blue title bar, white body.
    Surface s(size, size);
    // For size 32, m is 2. That gives a grey frame at (2,4) sized 28x24 with radius 2, a title bar
    // at (4,6) sized 24x4, and a body at (4,10) sized 24x16.
    if (s.Empty()) return {};
    {
        // The Painter is scoped so its destructor finishes drawing on s before s is moved into the
        // frame list.
        Painter p(s);
        const double m = size / 16.0;
        p.FillRoundRect({m, 2 * m, size - 2 * m, size - 4 * m}, m, Color{0xFF606060});
        p.FillSolid(Rect::FromXywh(int(2 * m), int(3 * m), int(size - 4 * m), int(2 * m)), Color{0xFF3A78D8});
        p.FillSolid(Rect::FromXywh(int(2 * m), int(5 * m), int(size - 4 * m), int(size - 8 * m)), Color{0xFFFFFFFF});
    }
    std::vector<Surface> frames;
    frames.push_back(std::move(s));
    return Image(std::move(frames));
}

}  // namespace kestry::platform
