#include <gtest/gtest.h>

#include "platform/gfx/painter.h"

namespace kestry::platform {
namespace {

constexpr Argb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// A source cell whose corners, edges and centre have distinct colours:
// 3x3 blocks of `c` pixels each.
Surface GridSource(int c)
{
    static constexpr Argb colours[3][3] = {{0xFF100000, 0xFF200000, 0xFF300000},
                                           {0xFF400000, 0xFF500000, 0xFF600000},
                                           {0xFF700000, 0xFF800000, 0xFF900000}};
    Surface s(3 * c, 3 * c);
    for (int y = 0; y < 3 * c; ++y) {
        for (int x = 0; x < 3 * c; ++x) s.Row(y)[x] = colours[y / c][x / c];
    }
    s.MarkDirty();
    return s;
}

TEST(PainterTest, NineGridPutsCornersUnscaledAtTheCorners)
{
    const Surface src = GridSource(4);
    Surface dst(40, 30);
    Painter p(dst);
    p.NineGrid(src, {0, 0, 12, 12}, {5, 5, 35, 25}, 4);
    // Corners: every pixel of each 4x4 corner block, at each destination corner.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(dst.Pixel(5 + i, 5 + j), 0xFF100000u);
            EXPECT_EQ(dst.Pixel(34 - i, 5 + j), 0xFF300000u);
            EXPECT_EQ(dst.Pixel(5 + i, 24 - j), 0xFF700000u);
            EXPECT_EQ(dst.Pixel(34 - i, 24 - j), 0xFF900000u);
        }
    }
    // Edges and centre stretched, each in its own colour.
    EXPECT_EQ(dst.Pixel(20, 5), 0xFF200000u);
    EXPECT_EQ(dst.Pixel(5, 15), 0xFF400000u);
    EXPECT_EQ(dst.Pixel(20, 15), 0xFF500000u);
    EXPECT_EQ(dst.Pixel(34, 15), 0xFF600000u);
    EXPECT_EQ(dst.Pixel(20, 24), 0xFF800000u);
    // Nothing outside the destination.
    EXPECT_EQ(dst.Pixel(4, 4), 0u);
    EXPECT_EQ(dst.Pixel(35, 25), 0u);
}

TEST(PainterTest, NineGridOfOneStripCellNeverBleedsFromItsNeighbours)
{
    // A strip of three 10x10 cells: red, green, blue. Stretch the green one.
    Surface strip(30, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 30; ++x) strip.Row(y)[x] = x < 10 ? kRed : x < 20 ? kGreen : kBlue;
    }
    strip.MarkDirty();
    Surface dst(200, 120);
    Painter p(dst);
    const Rect cell = CellRect(30, 10, 3, 1);
    p.NineGrid(strip, cell, {0, 0, 200, 120}, 3);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) ASSERT_EQ(dst.Pixel(x, y), kGreen) << x << "," << y;
    }
}

TEST(PainterTest, NineGridSmallerThanTwoCornersOverlapsCornersWithoutCentre)
{
    const Surface src = GridSource(4);
    Surface dst(6, 6);
    Painter p(dst);
    p.NineGrid(src, {0, 0, 12, 12}, {0, 0, 6, 6}, 4);
    // The bottom-right corner is drawn last and covers its 4x4 block.
    EXPECT_EQ(dst.Pixel(5, 5), 0xFF900000u);
    EXPECT_EQ(dst.Pixel(2, 2), 0xFF900000u);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFF100000u);
    EXPECT_EQ(dst.Pixel(5, 0), 0xFF300000u);
    EXPECT_EQ(dst.Pixel(0, 5), 0xFF700000u);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_NE(dst.Pixel(x, y), 0xFF500000u);
    }
}

TEST(PainterTest, FadeAlphas)
{
    // (0, 100): opaque to transparent along the rows.
    const auto down = FadeAlphas(5, 0, 100);
    EXPECT_EQ(down, (std::vector<uint8_t>{255, 204, 153, 102, 51}));
    // (100, 0): the other way.
    const auto up = FadeAlphas(5, 100, 0);
    EXPECT_EQ(up, (std::vector<uint8_t>{0, 51, 102, 153, 204}));
    // (80, 80): constant 51.
    for (uint8_t a : FadeAlphas(37, 80, 80)) EXPECT_EQ(a, 51);
    EXPECT_TRUE(FadeAlphas(0, 0, 100).empty());
}

TEST(PainterTest, FadeRowsBlendsEachRowWithItsConstantAlpha)
{
    Surface src(4, 5);
    src.Clear(kWhite);
    Surface dst(4, 5);
    Painter p(dst);
    p.FadeRows(src, {0, 0, 4, 5}, {0, 0}, 0, 100);
    const auto alphas = FadeAlphas(5, 0, 100);
    for (int y = 0; y < 5; ++y) {
        const Argb a = alphas[static_cast<size_t>(y)];
        EXPECT_EQ(dst.Pixel(3, y), (a << 24) | (a << 16) | (a << 8) | a) << y;
    }
    // Columns: (100, 0) leaves the first column untouched.
    Surface wide(5, 2);
    wide.Clear(kWhite);
    Surface cols(5, 2);
    Painter pc(cols);
    pc.FadeColumns(wide, {0, 0, 5, 2}, {0, 0}, 100, 0);
    EXPECT_EQ(cols.Pixel(0, 1), 0u);
    EXPECT_EQ(cols.Pixel(4, 1) >> 24, 204u);
}

TEST(PainterTest, AreaDefaultFadeGivesConstantAlpha51)
{
    // An area with the default (80, 80) blends its fill at alpha 51 over
    // a transparent back buffer and over an opaque one.
    Surface fill(20, 10);
    fill.Clear(Premultiply(Color{0xFFFFFFFF}));
    Surface clear(20, 10);
    Painter p(clear);
    p.FadeRows(fill, {0, 0, 20, 10}, {0, 0}, 80, 80);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(clear.Pixel(7, y), 0x33333333u);

    Surface black(20, 10);
    black.Clear(0xFF000000);
    Painter q(black);
    q.FadeColumns(fill, {0, 0, 20, 10}, {0, 0}, 80, 80);
    for (int x = 0; x < 20; ++x) EXPECT_EQ(black.Pixel(x, 3), 0xFF333333u);
}

TEST(PainterTest, BlitCopyOverAndClip)
{
    Surface src(4, 4);
    src.Clear(0x80800000);  // half-transparent red, premultiplied
    Surface dst(10, 10);
    dst.Clear(kBlue);
    Painter p(dst);
    p.Blit(src, {0, 0, 4, 4}, {1, 1}, BlendMode::SourceCopy);
    EXPECT_EQ(dst.Pixel(1, 1), 0x80800000u);
    p.Blit(src, {0, 0, 4, 4}, {6, 6}, BlendMode::SourceOver);
    EXPECT_EQ(dst.Pixel(6, 6), 0xFF80007Fu);
    // Clipped: only the clip rectangle changes; partly outside the surface is fine.
    p.PushClip({0, 0, 8, 3});
    p.FillSolid({-5, -5, 20, 20}, Color{0xFF00FF00});
    p.PopClip();
    EXPECT_EQ(dst.Pixel(7, 2), kGreen);
    EXPECT_EQ(dst.Pixel(8, 2), kBlue);
    EXPECT_EQ(dst.Pixel(4, 3), 0x80800000u);
    // A colour with alpha 0 draws nothing.
    p.Fill({0, 0, 10, 10}, Color{0x00FFFFFF});
    EXPECT_EQ(dst.Pixel(9, 9), 0xFF80007Fu);
    // A blit from outside the source copies only the part that exists.
    p.Blit(src, {2, 2, 8, 8}, {0, 0}, BlendMode::SourceCopy);
    EXPECT_EQ(dst.Pixel(1, 1), 0x80800000u);
    EXPECT_EQ(dst.Pixel(2, 2), kGreen);
}

TEST(PainterTest, ConstantAlphaBlendIsExact)
{
    Surface src(1, 1);
    src.Clear(kWhite);
    for (int alpha : {1, 51, 127, 128, 254, 255}) {
        Surface dst(1, 1);
        dst.Clear(0xFF000000);
        Painter p(dst);
        p.AlphaBlend(src, {0, 0, 1, 1}, {0, 0}, static_cast<uint8_t>(alpha));
        const Argb a = static_cast<Argb>(alpha);
        EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u | (a << 16) | (a << 8) | a) << alpha;
    }
}

TEST(PainterTest, FrameAndRoundRect)
{
    Surface dst(20, 20);
    Painter p(dst);
    p.FillSolid({0, 0, 20, 20}, Color{0xFF333333});
    p.Frame({2, 2, 18, 18}, Color{0xFFFF0000}, 1);
    EXPECT_EQ(dst.Pixel(2, 2), kRed);
    EXPECT_EQ(dst.Pixel(17, 10), kRed);
    EXPECT_EQ(dst.Pixel(3, 3), 0xFF333333u);
    EXPECT_EQ(dst.Pixel(18, 18), 0xFF333333u);

    Surface r(20, 20);
    Painter q(r);
    q.FillRoundRect({0, 0, 20, 20}, 6, Color{0xFFFFFFFF});
    EXPECT_EQ(r.Pixel(0, 0), 0u);       // outside the arc
    EXPECT_EQ(r.Pixel(10, 0), kWhite);  // straight edge
    EXPECT_EQ(r.Pixel(10, 10), kWhite);
}

TEST(PainterTest, ColourConversionsKeepChannels)
{
    const ColorRef ref = ColorRef::FromRgb(0x11, 0x22, 0x33);
    EXPECT_EQ(ref.value, 0x332211u);
    EXPECT_EQ(ToColor(ref).value, 0xFF112233u);
    EXPECT_EQ(ToColor(ref, 0xFE).value, 0xFE112233u);
    EXPECT_EQ(ToColorRef(Color{0x80112233}), ref);
    EXPECT_EQ(Premultiply(Color{0x80FF0000}), 0x80800000u);
    EXPECT_EQ(Unpremultiply(0x80800000).value, 0x80FF0000u);
    EXPECT_EQ(CheckAlphaColor(Color{0xFF000000}).value, 0xFF000001u);
    EXPECT_EQ(CheckAlphaColor(Color{0xFF010000}).value, 0xFF010000u);
    EXPECT_EQ(CellWidth(100, 3), 33);
    EXPECT_EQ(CellRect(100, 20, 3, 2), Rect::FromXywh(66, 0, 33, 20));
}

}  // namespace
}  // namespace kestry::platform
