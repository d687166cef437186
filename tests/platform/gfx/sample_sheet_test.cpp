// Draws one sheet with every kind of drawing the graphics module offers and
// writes it to gfx_sample.png in the working folder, for a look by eye.
#include <gtest/gtest.h>

#include "platform/core/embedded_resource.h"
#include "platform/gfx/font_registry.h"
#include "platform/gfx/image.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/text_renderer.h"

namespace kestry::platform {
namespace {

// Only the text draws and the PNG round trip are asserted; the button strip, fades and shapes are
// drawn so the written file can be checked by eye.
TEST(SampleSheetTest, DrawsShapesNineGridFadesAndText)
{
    Surface sheet(640, 400);
    Painter p(sheet);
    // Rectangles here are left, top, right, bottom with the right and bottom edges excluded, so
    // the second fill, ending at 639 and 399, leaves a one-pixel frame of the first colour on
    // every side.
    p.FillSolid({0, 0, 640, 400}, Color{0xFF004BFF});
    p.FillSolid({1, 1, 639, 399}, Color{0xFF060606});

    // A button strip with four states, drawn as nine-grids of several sizes.
    Surface strip(120, 30);
    {
        // The block keeps this painter to building the strip, which is only read as a nine-grid
        // source after it closes.
        Painter s(strip);
        const Color faces[4] = {Color{0xFF3A3A3A}, Color{0xFF505050}, Color{0xFF004BFF}, Color{0xFF202020}};
        for (int i = 0; i < 4; ++i) {
            // State i is drawn inside the 30-pixel cell from x = 30i, the cell that CellRect(120,
            // 30, 4, i) picks out below; for i = 2 that cell runs from x 60 to 90.
            s.FillRoundRect({i * 30.0 + 0.5, 0.5, 29, 29}, 8, faces[i]);
            s.StrokeRoundRect({i * 30.0 + 0.5, 0.5, 29, 29}, 8, Color{0xFFB0B0B0}, 1);
        }
    }
    const FontSpec ui{"Segoe UI", 14, 0};
    TextFormat centred;
    centred.hAlign = HAlign::Center;
    centred.vAlign = VAlign::Center;
    centred.singleLine = true;
    const char* states[4] = {"Normal", "Hover", "Pressed", "Disabled"};
    for (int i = 0; i < 4; ++i) {
        const Rect r = Rect::FromXywh(20 + i * 150, 20, 130, 40);
        // The corner size 8 matches the radius 8 of the round rectangles, so the arcs are copied
        // unscaled and only the straight edges and centre stretch to the 130x40 button.
        p.NineGrid(strip, CellRect(120, 30, 4, i), r, 8);
        TextRenderer::Draw(p, r, states[i], ui, i == 3 ? Color{0xFF808080} : Color{0xFFFFFFFF}, centred);
    }

    // Fades: a white area fading down, one fading across, and the default 51.
    Surface white(180, 60);
    white.Clear(0xFFFFFFFF);
    // (0, 100) starts opaque on the first row and fades towards transparent, (100, 0) fades the
    // other way across the columns, and (80, 80) keeps a constant alpha of 51, as the painter
    // tests check.
    p.FadeRows(white, {0, 0, 180, 60}, {20, 80}, 0, 100);
    p.FadeColumns(white, {0, 0, 180, 60}, {220, 80}, 100, 0);
    p.FadeRows(white, {0, 0, 180, 60}, {420, 80}, 80, 80);

    // Shapes.
    p.FillRoundRect({20, 160, 120, 60}, 10, Color{0xFF2E8B57});
    p.StrokeRoundRect({160, 160, 120, 60}, 3, Color{0xFFFFD700}, 2);
    p.Line(300, 160, 420, 220, Color{0xFFFF4040}, 2);
    p.Fill({440, 160, 560, 220}, Color{0x80FF00FF});
    p.Frame({580, 160, 620, 220}, Color{0xFFFFFFFF}, 1);

    // Text in every family the program names, and the private font.
    const std::string priv = FontRegistry::Instance().AddPrivateResource(kLibraryModule, 106, "TTF");
    struct Line {
        FontSpec font;
        const char* text;
    };
    const Line lines[] = {
        {{"Segoe UI", 16, 0}, "Segoe UI: Profile 配置 Профиль"},
        {{"Arial", 16, kFontItalic | kFontUnderline}, "Arial italic underlined"},
        {{"楷体", 20, 0}, "楷体：按键设置"},
        {{"黑体", 18, kFontBold}, "黑体：设备列表 1600 DPI"},
        {{priv, 14, kFontBold}, "Private font: battery low"},
    };
    // Lines are 32 pixels apart in 30-pixel boxes, so the fifth line ends at 235 + 4 * 32 + 30 =
    // 393, inside the 400-pixel sheet.
    int y = 235;
    for (const Line& l : lines) {
        // Draw returns false when a family cannot be resolved, so this checks that each family,
        // including the private one, was found.
        EXPECT_TRUE(TextRenderer::Draw(p, {20, y, 400, y + 30}, l.text, l.font, Color{0xFFFFFFFF}));
        y += 32;
    }
    TextFormat wrap;
    wrap.wordWrap = true;
    wrap.endEllipsis = true;
    // Wrapping and the end ellipsis together cut the paragraph off at the last line that fits in
    // the 200x90 box.
    TextRenderer::Draw(
        p, {420, 240, 620, 330},
        "Word wrapped text in a box of two hundred pixels, cut with an ellipsis when it runs out of room "
        "for all of its lines.",
        ui, Color{0xFFDDDDDD}, wrap);
    // Without word wrap, the ellipsis shortens one line to fit the 200-pixel width.
    TextFormat ellipsis;
    ellipsis.endEllipsis = true;
    TextRenderer::Draw(p, {420, 340, 620, 370}, "A single line that is much too long to fit", ui, Color{0xFFDDDDDD},
                       ellipsis);

    // Reading the file back checks the PNG round trip on the border pixel at (0, 0) and on a pixel
    // inside the first button.
    ASSERT_TRUE(sheet.WritePng("gfx_sample.png"));
    const Image back = ImageLoader::FromFile("gfx_sample.png");
    ASSERT_FALSE(back.Empty());
    EXPECT_EQ(back.Frame().Pixel(0, 0), sheet.Pixel(0, 0));
    EXPECT_EQ(back.Frame().Pixel(100, 30), sheet.Pixel(100, 30));
}

}  // namespace
}  // namespace kestry::platform
