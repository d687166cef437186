/*
 * Reads raw file bytes and parses just enough of PNG, GIF and ICO headers to report sizes, a GIF's
 * frame count and an icon's directory of sizes, without decoding pixels. Each parser takes a byte
 * span and returns nullopt when the signature or layout does not match. Be32 and Le16 read big-
 * and little-endian integers at an offset. They do no bounds checks, so every caller checks the
 * length first.
 */
#include "tests/assets/image_header.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kestry::tests {
namespace {

// Big-endian, as PNG stores its numbers. The caller guarantees four bytes from at onward.
uint32_t Be32(std::span<const uint8_t> b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Little-endian, as GIF and ICO store their numbers.
uint16_t Le16(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file that opens gives an engaged, empty vector rather than nullopt.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<ImageSize> PngSize(std::span<const uint8_t> bytes)
{
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes covers the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
    // the 4-byte width and 4-byte height.
    if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) {
        return std::nullopt;
    }
    // Only the four characters of "IHDR" are compared; the literal's terminator is not.
    if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return std::nullopt;
    return ImageSize{static_cast<int>(Be32(bytes, 16)), static_cast<int>(Be32(bytes, 20))};
}

std::optional<GifInfo> ReadGif(std::span<const uint8_t> b)
{
    // Only the "GIF89a" signature is accepted. 13 bytes covers the 6-byte signature plus the
    // 7-byte logical screen descriptor, whose width and height sit at offsets 6 and 8.
    if (b.size() < 13 || !std::equal(b.begin(), b.begin() + 6, "GIF89a")) return std::nullopt;
    GifInfo info;
    info.size = {Le16(b, 6), Le16(b, 8)};
    size_t at = 13;
    // The table holds 3 bytes per colour and 2^(n+1) colours. With n = 7, that is 3 << 8 = 768
    // bytes.
    if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);  // global colour table
    // Each sub-block starts with its length byte, and a zero length ends the chain. This may step
    // past the end, which the outer loop's bound then stops.
    auto skipSubBlocks = [&] {
        while (at < b.size() && b[at] != 0) at += b[at] + 1u;
        ++at;  // block terminator
    };
    while (at < b.size()) {
        const uint8_t kind = b[at];
        if (kind == 0x3B) return info;  // trailer
        if (kind == 0x21) {             // extension: label, then sub-blocks
            // Steps over the introducer byte and the label byte.
            at += 2;
            skipSubBlocks();
        } else if (kind == 0x2C) {  // image: descriptor, local table, LZW size, data
            // The descriptor is 10 bytes: the separator, four 2-byte position and size fields,
            // then the packed flags at offset 9.
            if (at + 10 > b.size()) return std::nullopt;
            const uint8_t flags = b[at + 9];
            at += 10;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);
            // Skips the LZW minimum code size byte.
            ++at;
            skipSubBlocks();
            ++info.frames;
        } else {
            return std::nullopt;
        }
    }
    // Running out of bytes before the 0x3B trailer is a failure, even if frames were counted.
    return std::nullopt;  // no trailer
}

std::optional<std::vector<ImageSize>> IcoSizes(std::span<const uint8_t> b)
{
    // ICO header: reserved 0, type 1, then the image count. Each directory entry is 16 bytes, so 3
    // images need at least 54 bytes.
    if (b.size() < 6 || Le16(b, 0) != 0 || Le16(b, 2) != 1) return std::nullopt;
    const size_t count = Le16(b, 4);
    if (b.size() < 6 + 16 * count) return std::nullopt;
    std::vector<ImageSize> sizes;
    for (size_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * i;
        // A width or height byte of 0 stands for 256.
        sizes.push_back({b[e] ? b[e] : 256, b[e + 1] ? b[e + 1] : 256});
    }
    return sizes;
}

}  // namespace kestry::tests
