// MRender: nine-grids, fades, colours, alignment and image loading.

#include "platform/gfx/painter.h"
#include "tests/ui/ui_fixture.h"
#include "ui/paint/mrender.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

// There are nine distinct colours, one for each cell of a nine-grid, named by position, so any
// probe shows which cell was drawn.
const Color TL{0xFFFF0000}, T{0xFF00FF00}, TR{0xFF0000FF}, L{0xFFFFFF00}, C{0xFF00FFFF}, R{0xFFFF00FF}, BL{0xFF800000},
    B{0xFF008000}, BR{0xFF000080};

// A 9 x 9 image of 3 x 3 cells, each its own colour.
Image NineCells(int left, int mid, int right, int top, int middle, int bottom)
{
    // A single-frame image is built whose column widths and row heights are the six arguments.
    std::vector<Surface> frames;
    frames.push_back(MakeGrid({left, mid, right}, {top, middle, bottom}, {{TL, T, TR}, {L, C, R}, {BL, B, BR}}));
    return Image(std::move(frames));
}

TEST(MRenderTest, NineGridKeepsCornersStretchesEdgesAndFillsTheCentre)
{
    Image img = NineCells(3, 3, 3, 3, 3, 3);
    Surface dst(30, 20);
    Painter p(dst);
    // The destination is 26 x 16 at (2,2) with 3-pixel corners. Columns 2..4 are left, 5..24 the
    // stretched middle and 25..27 right; rows 2..4, 5..14 and 15..17 split the same way.
    MRender::DrawImageFrame(p, &img, Rect{2, 2, 28, 18}, 0, 0, 9, 9, 3);
    struct Probe {
        int x, y;
        Color expected;
    };
    const Probe probes[] = {
        {2, 2, TL},  {4, 4, TL}, {5, 2, T},   {24, 4, T},   {25, 2, TR},  {27, 4, TR}, {2, 5, L},
        {4, 14, L},  {5, 5, C},  {24, 14, C}, {14, 10, C},  {25, 5, R},   {27, 14, R}, {2, 15, BL},
        {4, 17, BL}, {5, 15, B}, {24, 17, B}, {25, 15, BR}, {27, 17, BR},
    };
    for (const Probe& pr : probes) EXPECT_EQ(PixelColour(dst, pr.x, pr.y), pr.expected) << pr.x << "," << pr.y;
    EXPECT_EQ(dst.Pixel(1, 1), 0u);  // nothing outside the destination
    EXPECT_EQ(dst.Pixel(28, 18), 0u);
}

TEST(MRenderTest, NineGridSmallerThanTwoCornersOverlapsTheCornersAndDrawsNoCentre)
{
    Image img = NineCells(3, 3, 3, 3, 3, 3);
    Surface dst(4, 4);
    Painter p(dst);
    // A 4 x 4 destination is smaller than two 3-pixel corners, so the corners overlap, with (1,1)
    // inside all four; the middle size would be negative, so no centre is drawn.
    MRender::DrawImageFrame(p, &img, Rect{0, 0, 4, 4}, 0, 0, 9, 9, 3);
    EXPECT_EQ(PixelColour(dst, 0, 0), TL);
    EXPECT_EQ(PixelColour(dst, 3, 0), TR);
    EXPECT_EQ(PixelColour(dst, 0, 3), BL);
    EXPECT_EQ(PixelColour(dst, 3, 3), BR);
    EXPECT_EQ(PixelColour(dst, 1, 1), BR);  // the corners overlap; the last drawn shows
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_NE(PixelColour(dst, x, y), C);
}

TEST(MRenderTest, NineGridWithSeparateSidesAndASourceCellOfAStrip)
{
    // Second cell of a two-cell strip: left 2, top 1, right 4, bottom 3.
    Surface strip(18, 9);
    {
        Painter sp(strip);
        // Cell 0 is filled with a colour that must never reach the destination, which proves the
        // source x of 9 is honoured.
        sp.FillSolid({0, 0, 9, 9}, Color{0xFF123456});  // cell 0 never shows
        Surface cell = MakeGrid({2, 3, 4}, {1, 5, 3}, {{TL, T, TR}, {L, C, R}, {BL, B, BR}});
        sp.Blit(cell, {0, 0, 9, 9}, {9, 0});
    }
    std::vector<Surface> frames;
    frames.push_back(std::move(strip));
    Image img(std::move(frames));
    Surface dst(40, 30);
    Painter p(dst);
    // The sides are left 2, top 1, right 4 and bottom 3. In the 40 x 30 destination that gives
    // left columns 0..1, right columns 36..39, top row 0 and bottom rows 27..29.
    MRender::DrawImageFrameMID(p, &img, Rect{0, 0, 40, 30}, 9, 0, 9, 9, 2, 1, 4, 3);
    EXPECT_EQ(PixelColour(dst, 1, 0), TL);
    EXPECT_EQ(PixelColour(dst, 2, 0), T);
    EXPECT_EQ(PixelColour(dst, 36, 0), TR);
    EXPECT_EQ(PixelColour(dst, 1, 1), L);
    EXPECT_EQ(PixelColour(dst, 20, 15), C);
    EXPECT_EQ(PixelColour(dst, 39, 26), R);
    EXPECT_EQ(PixelColour(dst, 0, 27), BL);
    EXPECT_EQ(PixelColour(dst, 35, 29), B);
    for (int x = 0; x < 40; ++x) EXPECT_NE(PixelColour(dst, x, 15), (Color{0xFF123456}));

    // A null image must draw nothing and must not fault.
    MRender::DrawImageFrame(p, nullptr, Rect{0, 0, 40, 30}, 0, 0, 9, 9, 3);  // no image: nothing
}

TEST(MRenderTest, FadesCopyRowsAndColumnsWithLinearAlphas)
{
    struct Case {
        int from, to;
        std::vector<uint32_t> alphas;  // of the 5 rows (columns)
    };
    // The alphas match start + i * step, where start = 255 * (100 - from) / 100 and step = (end -
    // start) / 5 truncated. For 20 to 60, start is 204, end is 102 and step is -20, giving 204,
    // 184, 164, 144, 124.
    const Case cases[] = {
        {0, 100, {255, 204, 153, 102, 51}},
        {100, 0, {0, 51, 102, 153, 204}},
        {80, 80, {51, 51, 51, 51, 51}},
        {20, 60, {204, 184, 164, 144, 124}},
    };
    Surface src(5, 5);
    Painter(src).FillSolid({0, 0, 5, 5}, Color{0xFFFFFFFF});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        Surface rows(5, 5), columns(5, 5);
        Painter pr(rows), pc(columns);
        MRender::DrawVerticalTransition(pr, src, Rect{0, 0, 5, 5}, Rect{0, 0, 5, 5}, c.from, c.to);
        MRender::DrawHorizontalTransition(pc, src, Rect{0, 0, 5, 5}, Rect{0, 0, 5, 5}, c.from, c.to);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows.Pixel(2, i) >> 24, c.alphas[i]) << "row " << i;
            EXPECT_EQ(rows.Pixel(4, i) >> 24, c.alphas[i]) << "row " << i;
            EXPECT_EQ(columns.Pixel(i, 3) >> 24, c.alphas[i]) << "column " << i;
        }
    }
    // No rows or columns to fade: nothing drawn, no division by zero.
    Surface dst(5, 5);
    Painter p(dst);
    // An empty rectangle in either position must draw nothing.
    MRender::DrawVerticalTransition(p, src, Rect{0, 0, 5, 0}, Rect{0, 0, 5, 5}, 0, 100);
    MRender::DrawHorizontalTransition(p, src, Rect{0, 0, 5, 5}, Rect{0, 0, 0, 5}, 0, 100);
    EXPECT_EQ(dst.Pixel(0, 0), 0u);
}

TEST(MRenderTest, ColoursAlignmentAndShapes)
{
    uint32_t black = 0x000000, argbBlack = 0xFF000000, grey = 0x101010;
    // Only an RGB part of exactly zero changes: black becomes 0x000001 and the alpha byte is kept;
    // grey stays as it is.
    MRender::CheckAlphaColor(black);
    MRender::CheckAlphaColor(argbBlack);
    MRender::CheckAlphaColor(grey);
    EXPECT_EQ(black, 0x000001u);
    EXPECT_EQ(argbBlack, 0xFF000001u);
    EXPECT_EQ(grey, 0x101010u);

    Surface s(40, 20);
    Painter p(s);
    MRender::DrawColor(p, {0, 0, 40, 20}, Color{0x00FFFFFF});  // alpha 0: nothing
    EXPECT_EQ(s.Pixel(5, 5), 0u);
    MRender::DrawColor(p, {0, 0, 10, 10}, Color{0x80FF0000});
    EXPECT_EQ(s.Pixel(5, 5) >> 24, 0x80u);
    // The ColorRef keeps red in its low byte, so 0x0000FF is drawn as opaque red 0xFFFF0000.
    MRender::FillSolidRect(p, {10, 0, 20, 10}, ColorRef{0x0000FF});
    EXPECT_EQ(PixelColour(s, 15, 5), (Color{0xFFFF0000}));

    // The rectangle is 20 x 20 at x 20 with radius 6, so the corner pixel (20,0) stays clear while
    // the top edge at x 30 is filled.
    MRender::DrawRoundRectange(p, 20.0f, 0.0f, 20.0f, 20.0f, 6.0f, Color{0xFF00FF00});
    EXPECT_EQ(s.Pixel(20, 0), 0u);  // the rounded corner stays clear
    EXPECT_EQ(PixelColour(s, 30, 10), (Color{0xFF00FF00}));
    EXPECT_EQ(PixelColour(s, 30, 0), (Color{0xFF00FF00}));

    const Rect r{10, 10, 110, 50};
    const Size box{20, 10};
    // In a 100 x 40 rectangle a 20 x 10 box has 80 x 30 to spare: (1,4) places it halfway at
    // (50,25), and (2,8) places it at the far end, (90,40).
    EXPECT_EQ(MRender::GetOriginPoint(r, box, 0, 0), (Point{10, 10}));
    EXPECT_EQ(MRender::GetOriginPoint(r, box, 1, 4), (Point{50, 25}));
    EXPECT_EQ(MRender::GetOriginPoint(r, box, 2, 8), (Point{90, 40}));

    const FontSpec font{"Segoe UI", 14, kFontRegular};
    Size one = MRender::GetTextBounds(font, "Kestry");
    Size two = MRender::GetTextBounds(font, "Kestry Kestry");
    EXPECT_GT(one.cx, 0);
    EXPECT_GT(two.cx, one.cx);
    // Empty text reports that nothing was drawn.
    EXPECT_FALSE(MRender::DrawTextW(p, r, "", ColorRef{0xFFFFFF}, font, 0));
}

TEST(MRenderTest, ImageLoadingGivesNullForWhatCannotBeRead)
{
    EXPECT_EQ(MRender::LoadImageFromFile("/nonexistent/skin.png"), nullptr);
    EXPECT_EQ(MRender::LoadImageFromIDResource(424242, "PNG", "ptk"), nullptr);
    std::string path = ::testing::TempDir() + "ptk-render.png";
    Surface s(64, 32);
    Painter(s).FillSolid({0, 0, 64, 32}, Color{0xFF336699});
    ASSERT_TRUE(s.WritePng(path));
    auto full = MRender::LoadImageFromFile(path);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Width(), 64);
    // The Ex loader scales the 64 x 32 image down to the requested 16 x 8.
    auto thumb = MRender::LoadImageFromFileEx(path, 16, 8);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->Width(), 16);
    EXPECT_EQ(thumb->Height(), 8);
    EXPECT_NE(MRender::LoadIconFromFile("/usr/bin/env"), nullptr);  // a program: the generic icon
    EXPECT_EQ(MRender::CreateARGB32Bitmap(7, 3).Width(), 7);
}

}  // namespace
}  // namespace kestry::ui::testing
