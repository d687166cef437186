// Drawing a dialog's worth of skinned controls: 60 nine-grid images and 60
// short texts into a 1280 x 780 back buffer. Goal: under 8 ms per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gfx/painter.h"
#include "platform/gfx/text_renderer.h"

namespace kestry::platform {
namespace {

// A four-state button strip, 4 x 60 x 30, with rounded faces.
Surface ButtonStrip()
{
    Surface s(240, 30);
    Painter p(s);
    const Color faces[4] = {Color{0xFF2A2A2A}, Color{0xFF3A3A3A}, Color{0xFF004BFF}, Color{0xFF202020}};
    for (int i = 0; i < 4; ++i) {
        // The 0.5 offsets and width 59 keep each face inside its 60-pixel cell: face 2 spans x
        // 120.5 to 179.5, so neighbouring faces never bleed into each other.
        p.FillRoundRect({i * 60.0 + 0.5, 0.5, 59, 29}, 6, faces[i]);
        p.StrokeRoundRect({i * 60.0 + 0.5, 0.5, 59, 29}, 6, Color{0xFF808080}, 1);
    }
    return s;
}

// Layout: column i % 6 and row i / 6, 205 and 75 apart; for example i = 13 lands at (225, 170),
// and the last row, i = 59, ends at y 745, inside the 780-high buffer.
void BM_SixtyNineGridsAndTexts(benchmark::State& state)
{
    Surface back(1280, 780);
    const Surface strip = ButtonStrip();
    const FontSpec font{"Segoe UI", 14, 0};
    TextFormat centred;
    centred.hAlign = HAlign::Center;
    centred.vAlign = VAlign::Center;
    centred.singleLine = true;
    std::vector<std::string> labels;
    // Labels are built before the timed loop so string building stays out of the figure.
    for (int i = 0; i < 60; ++i) labels.push_back("Button " + std::to_string(i + 1));

    for (auto _ : state) {
        Painter p(back);
        p.FillSolid({0, 0, 1280, 780}, Color{0xFF050505});
        for (int i = 0; i < 60; ++i) {
            const Rect r = Rect::FromXywh(20 + (i % 6) * 205, 20 + (i / 6) * 75, 180, 50);
            // Cell i % 4 cycles through all four faces of the strip.
            p.NineGrid(strip, CellRect(strip.Width(), strip.Height(), 4, i % 4), r, 8);
            TextRenderer::Draw(p, r, labels[static_cast<size_t>(i)], font, Color{0xFFFFFFFF}, centred);
        }
        // Reading a pixel inside the first button, which spans 20 to 200 by 20 to 70, keeps the
        // frame's drawing from being optimised away.
        benchmark::DoNotOptimize(back.Pixel(30, 30));
    }
}
BENCHMARK(BM_SixtyNineGridsAndTexts)->Unit(benchmark::kMillisecond);

// No background fill here; with BM_SixtyTexts this splits the combined frame's cost into its image
// and text parts.
void BM_SixtyNineGrids(benchmark::State& state)
{
    Surface back(1280, 780);
    const Surface strip = ButtonStrip();
    for (auto _ : state) {
        Painter p(back);
        for (int i = 0; i < 60; ++i) {
            const Rect r = Rect::FromXywh(20 + (i % 6) * 205, 20 + (i / 6) * 75, 180, 50);
            p.NineGrid(strip, CellRect(strip.Width(), strip.Height(), 4, i % 4), r, 8);
        }
        benchmark::DoNotOptimize(back.Pixel(30, 30));
    }
}
BENCHMARK(BM_SixtyNineGrids)->Unit(benchmark::kMillisecond);

void BM_SixtyTexts(benchmark::State& state)
{
    Surface back(1280, 780);
    const FontSpec font{"Segoe UI", 14, 0};
    for (auto _ : state) {
        Painter p(back);
        for (int i = 0; i < 60; ++i) {
            const Rect r = Rect::FromXywh(20 + (i % 6) * 205, 20 + (i / 6) * 75, 180, 50);
            // One fixed label with the default format, unlike the centred per-button labels above.
            TextRenderer::Draw(p, r, "Button label", font, Color{0xFFFFFFFF});
        }
        benchmark::DoNotOptimize(back.Pixel(30, 30));
    }
}
BENCHMARK(BM_SixtyTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestry::platform
