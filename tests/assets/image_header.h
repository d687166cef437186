#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestry::tests {

// Sizes read from the headers of the image files the skins ship, enough to
// check them without decoding pixels.
struct ImageSize {
    int width = 0;
    int height = 0;
};

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path);

// PNG: the IHDR size. Empty when the bytes are not a PNG.
std::optional<ImageSize> PngSize(std::span<const uint8_t> bytes);

// GIF: the logical screen size and the number of frames (image descriptors).
struct GifInfo {
    ImageSize size;
    int frames = 0;
};
std::optional<GifInfo> ReadGif(std::span<const uint8_t> bytes);

// ICO: the size of every image in the directory. Empty when not an icon file.
std::optional<std::vector<ImageSize>> IcoSizes(std::span<const uint8_t> bytes);

}  // namespace kestry::tests
