/*
 * Tests ImageLoader on PNG, GIF and ICO data, on thumbnails, and on missing or broken input.
 * MakeGif and MakeIco write each file byte by byte in little-endian order through Put16 and Put32,
 * and WriteTestPng paints a three-colour strip on a Surface and saves it. The checks compare Argb
 * pixels after premultiplication, so half-transparent colours have their channels scaled by alpha.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/gfx/image.h"
#include "platform/gfx/painter.h"

namespace kestry::platform {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v, low byte first; higher bits are lost.
void Put16(Bytes& b, int v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Writes the low 16-bit half first, so the whole value is little-endian.
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, int(v & 0xFFFF));
    Put16(b, int(v >> 16));
}

// A looping GIF of w x h whose frame i is filled with palette entry i % 4
// (red, green, blue, white), each shown for delayCs hundredths of a second.
// The image data is LZW with a clear code every two pixels, so the code
// width stays 3 bits.
Bytes MakeGif(int w, int h, int frames, int delayCs = 5)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, w);
    Put16(b, h);
    b.insert(b.end(), {0x81, 0, 0});  // global table of 4 colours
    b.insert(b.end(), {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    for (int f = 0; f < frames; ++f) {
        // A graphic control extension holding delayCs, then an image descriptor at 0,0 covering
        // the whole canvas with no local colour table.
        b.insert(b.end(), {0x21, 0xF9, 4, 0x04});
        Put16(b, delayCs);
        b.insert(b.end(), {0, 0});
        b.push_back(0x2C);
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, w);
        Put16(b, h);
        b.push_back(0);
        // With a minimum code size of 2, code 4 is clear and code 5 is end. Between clears only
        // one table entry, 6, is added, so every code fits in 3 bits.
        b.push_back(2);  // LZW minimum code size
        Bytes data;
        uint32_t acc = 0;
        int bits = 0;
        // Packs 3-bit codes least significant bit first and writes out each full byte.
        auto emit = [&](uint32_t code) {
            acc |= code << bits;
            bits += 3;
            while (bits >= 8) {
                data.push_back(uint8_t(acc));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int p = 0; p < w * h; ++p) {
            if (p % 2 == 0) emit(4);  // clear
            emit(uint32_t(f % 4));
        }
        emit(5);  // end of information
        // Any leftover bits go out in one last partial byte.
        if (bits) data.push_back(uint8_t(acc));
        // The data is split into sub-blocks of at most 255 bytes, each prefixed with its length;
        // the zero byte after them ends the frame.
        for (size_t i = 0; i < data.size(); i += 255) {
            const size_t n = std::min<size_t>(255, data.size() - i);
            b.push_back(uint8_t(n));
            b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
        }
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

// A 32-bit ICO of size x size, filled with one straight ARGB colour.
Bytes MakeIco(int size, uint32_t argb)
{
    Bytes b = {0, 0, 1, 0, 1, 0};
    // Each mask row uses 1 bit per pixel padded to 32 bits; a size of 16 gives 4 bytes per row.
    const int maskStride = ((size + 31) / 32) * 4;
    // Bitmap header plus pixels plus mask; a size of 16 gives 40 + 1024 + 64 = 1128 bytes.
    const uint32_t imageSize = uint32_t(40 + size * size * 4 + maskStride * size);
    // The size is stored in single bytes, so only sizes below 256 are written as they are.
    b.insert(b.end(), {uint8_t(size), uint8_t(size), 0, 0});
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, imageSize);
    // The image data starts after the 6-byte header and the 16-byte directory entry.
    Put32(b, 22);
    Put32(b, 40);
    Put32(b, uint32_t(size));
    // The bitmap height counts the colour rows and the mask rows, so it is twice the icon height.
    Put32(b, uint32_t(size * 2));
    Put16(b, 1);
    Put16(b, 32);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    for (int i = 0; i < size * size; ++i) Put32(b, argb);  // BGRA in memory
    // An all-zero mask leaves every pixel as its colour data says.
    b.insert(b.end(), size_t(maskStride * size), 0);
    return b;
}

std::string TempPath(const std::string& name)
{
    // Joined with no separator, relying on gtest's TempDir ending in one.
    return ::testing::TempDir() + name;
}

void WriteFile(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Paints a 100x20 strip of three cells: red, half-transparent green and blue. A failed write is
// reported through EXPECT, and the path is returned either way.
std::string WriteTestPng()
{
    Surface s(100, 20);
    Painter p(s);
    p.FillSolid({0, 0, 33, 20}, Color{0xFFFF0000});
    p.FillSolid({33, 0, 66, 20}, Color{0x8000FF00});  // half transparent
    p.FillSolid({66, 0, 100, 20}, Color{0xFF0000FF});
    const std::string path = TempPath("strip.png");
    EXPECT_TRUE(s.WritePng(path));
    return path;
}

TEST(ImageLoaderTest, PngFromFileAndMemoryIsPremultiplied)
{
    const std::string path = WriteTestPng();
    for (const Image& img : {ImageLoader::FromFile(path), ImageLoader::FromMemory(ReadFile(path))}) {
        ASSERT_FALSE(img.Empty());
        EXPECT_EQ(img.Width(), 100);
        EXPECT_EQ(img.Height(), 20);
        EXPECT_EQ(img.FrameCount(), 1);
        EXPECT_EQ(img.Frame().Pixel(0, 0), 0xFFFF0000u);
        // Pixel 40 lies in the middle cell. Alpha 0x80 scales green 0xFF down to 0x80, which gives
        // 0x80008000.
        EXPECT_EQ(img.Frame().Pixel(40, 5), 0x80008000u);
        // Three states of a 100-pixel strip: 33-pixel cells.
        EXPECT_EQ(CellWidth(img.Width(), 3), 33);
    }
}

TEST(ImageLoaderTest, GifGivesEveryFrameInOrder)
{
    const Bytes gif = MakeGif(6, 4, 4);
    EXPECT_EQ(CountGifFrames(gif), 4);
    const std::string path = TempPath("loading.gif");
    WriteFile(path, gif);
    const Image img = ImageLoader::FromFile(path);
    ASSERT_EQ(img.FrameCount(), 4);
    EXPECT_EQ(img.Width(), 6);
    const Argb expected[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // Frame i uses palette entry i % 4, so four frames show red, green, blue and white in turn.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(img.Frame(i).Pixel(3, 2), expected[i]) << i;
    EXPECT_TRUE(img.Frame(4).Empty());
    // A one-frame GIF is a still image.
    EXPECT_EQ(ImageLoader::FromMemory(MakeGif(3, 3, 1)).FrameCount(), 1);
    // Zero delays still give each frame once.
    EXPECT_EQ(ImageLoader::FromMemory(MakeGif(3, 3, 5, 0)).FrameCount(), 5);
}

TEST(ImageLoaderTest, IcoDecodesAndOtherFilesGetTheGenericIcon)
{
    const std::string path = TempPath("DeviceDriver.ico");
    WriteFile(path, MakeIco(16, 0xFF2040C0));
    const Image ico = ImageLoader::IconFromFile(path);
    ASSERT_FALSE(ico.Empty());
    EXPECT_EQ(ico.Width(), 16);
    // The ICO colour is fully opaque, so premultiplying leaves it unchanged.
    EXPECT_EQ(ico.Frame().Pixel(8, 8), 0xFF2040C0u);
    // A file that is not an icon gets the generic icon, drawn at the requested size of 32.
    const Image program = ImageLoader::IconFromFile("/usr/bin/true", 32);
    ASSERT_FALSE(program.Empty());
    EXPECT_EQ(program.Width(), 32);
}

TEST(ImageLoaderTest, ThumbnailScales)
{
    const std::string path = WriteTestPng();
    const Image t = ImageLoader::ThumbnailFromFile(path, 50, 10);
    ASSERT_FALSE(t.Empty());
    EXPECT_EQ(t.Width(), 50);
    EXPECT_EQ(t.Height(), 10);
    // Halving the 100x20 strip keeps x = 2 inside the red cell.
    EXPECT_EQ(t.Frame().Pixel(2, 5), 0xFFFF0000u);
    const Image own = ImageLoader::ThumbnailFromFile(path, 0, 0);
    EXPECT_EQ(own.Width(), 100);
}

TEST(ImageLoaderTest, MissingOrCorruptDataGivesAnEmptyImage)
{
    const Bytes png = ReadFile(WriteTestPng());
    Bytes truncated(png.begin(), png.begin() + long(png.size() / 2));
    Bytes garbage(500);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    Bytes gif = MakeGif(4, 4, 3);
    // These 20 bytes hold the header, the screen descriptor and only part of the palette.
    Bytes badGif(gif.begin(), gif.begin() + 20);
    EXPECT_TRUE(ImageLoader::FromFile(TempPath("no-such-file.png")).Empty());
    // "/" is a directory, so it cannot be read as an image.
    EXPECT_TRUE(ImageLoader::FromFile("/").Empty());
    EXPECT_TRUE(ImageLoader::FromMemory({}).Empty());
    EXPECT_TRUE(ImageLoader::FromMemory(garbage).Empty());
    EXPECT_TRUE(ImageLoader::FromMemory(badGif).Empty());
    EXPECT_TRUE(ImageLoader::FromResource("ptk", 9999, "PNG").Empty());
    // A truncated PNG may decode partially or not at all, but never crashes.
    const Image partial = ImageLoader::FromMemory(truncated);
    EXPECT_TRUE(partial.Empty() || partial.Width() == 100);
    EXPECT_EQ(CountGifFrames(garbage), 0);
}

}  // namespace
}  // namespace kestry::platform
