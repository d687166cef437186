#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/surface.h"

namespace kestry::platform {

// A decoded image: one premultiplied Surface per frame (animated GIFs have
// several, in order; everything else one). Empty when loading failed.
class Image {
public:
    Image() = default;
    explicit Image(std::vector<Surface> frames) : frames_(std::move(frames)) {}

    bool Empty() const { return frames_.empty(); }
    int Width() const { return Empty() ? 0 : frames_[0].Width(); }
    int Height() const { return Empty() ? 0 : frames_[0].Height(); }
    int FrameCount() const { return static_cast<int>(frames_.size()); }
    // Frame `index`; an empty surface when there is no such frame.
    const Surface& Frame(int index = 0) const;
    const std::vector<Surface>& Frames() const { return frames_; }

private:
    std::vector<Surface> frames_;
};

// Decodes PNG, GIF (every frame) and ICO images, each once, into
// premultiplied surfaces. Missing, unreadable or corrupt data gives an
// empty Image, never an error that escapes.
struct ImageLoader {
    static Image FromFile(const std::string& path);
    static Image FromMemory(std::span<const uint8_t> bytes);
    // An embedded resource of a module (see platform/core/embedded_resource.h).
    static Image FromResource(std::string_view module, int id, std::string_view type);
    // The first frame of a file scaled to cx x cy; both 0 keep its own size.
    static Image ThumbnailFromFile(const std::string& path, int cx, int cy);
    // The icon that stands for a file: .ico and image files are decoded;
    // anything else (a program) gets a generic program icon of `size` pixels.
    static Image IconFromFile(const std::string& path, int size = 32);
    // The generic program icon.
    static Image GenericProgramIcon(int size = 32);
};

// The number of images in a GIF stream; 0 when it is not a GIF.
int CountGifFrames(std::span<const uint8_t> bytes);

}  // namespace kestry::platform
