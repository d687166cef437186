// PaintManager: the image caches, the background, layered painting, repaint
// requests and the pause after each paint.

#include <fstream>
#include <iterator>

#include "platform/core/embedded_resource.h"
#include "platform/gfx/font_registry.h"
#include "platform/gfx/painter.h"
#include "platform/gfx/text_renderer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/paint/mrender.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

const Color kRed{0xFFFF0000}, kGreen{0xFF00FF00}, kBlue{0xFF0000FF}, kWhite{0xFFFFFFFF};

Surface Solid(int w, int h, Color c)
{
    Surface s(w, h);
    Painter(s).FillSolid({0, 0, w, h}, c);
    return s;
}

std::vector<uint8_t> PngBytes(const Surface& s)
{
    std::string path = ::testing::TempDir() + "ptk-resource.png";
    s.WritePng(path);
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(UiTest, TheFirstStateCountOfAnImageWinsAndCellsUseIntegerDivision)
{
    WriteSkin("strip.png", Solid(100, 20, kRed));
    WriteSkin("icon/button.png", Solid(80, 10, kGreen));
    PaintManager pm;

    ImgResInfo* strip = pm.AddImgResInfo("strip.png", 3);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->states, 3);
    EXPECT_EQ(strip->cellWidth, 33);  // the last column is never shown
    EXPECT_EQ(strip->height, 20);
    EXPECT_EQ(strip->Cell(2), Rect::FromXywh(66, 0, 33, 20));
    EXPECT_EQ(pm.AddImgResInfo("strip.png", 1), strip);
    EXPECT_EQ(strip->states, 3);

    ImgResInfo* button = pm.AddImgResInfo("icon\\button.png", 4);  // names use backslashes
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->cellWidth, 20);
    EXPECT_EQ(pm.AddImgResInfo("icon\\button.png", 1)->states, 4);

    // No states: one picture, not a division by zero.
    ImgResInfo* none = pm.AddImgResInfo(std::string("strip2.png"), 0);
    EXPECT_EQ(none, nullptr);  // missing: nothing cached ...
    WriteSkin("strip2.png", Solid(50, 5, kBlue));
    none = pm.AddImgResInfo(std::string("strip2.png"), 0);  // ... so it loads once it exists
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->states, 1);
    EXPECT_EQ(none->cellWidth, 50);

    pm.ClearImgResInfo();
    EXPECT_NE(pm.AddImgResInfo("strip.png", 1), nullptr);
    EXPECT_EQ(pm.AddImgResInfo("strip.png", 3)->states, 1);
}

TEST_F(UiTest, ProgramAndLibraryResourceImagesHaveSeparateCaches)
{
    static const std::vector<uint8_t> program = PngBytes(Solid(30, 10, kRed));
    static const std::vector<uint8_t> library = PngBytes(Solid(40, 10, kBlue));
    static const EmbeddedResource programRes[] = {{7001, "PNG", program.data(), program.size()}};
    static const EmbeddedResource libraryRes[] = {{7001, "PNG", library.data(), library.size()}};
    RegisterEmbeddedResources("ptk-ui-test", programRes);
    RegisterEmbeddedResources(kLibraryModule, libraryRes);
    Manager::SetInstance("ptk-ui-test");

    PaintManager pm;
    ImgResInfo* p = pm.AddImgResInfo(7001, "png", 3, false);
    ImgResInfo* l = pm.AddImgResInfo(7001, "PNG", 2, true);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_NE(p, l);
    EXPECT_EQ(p->cellWidth, 10);
    EXPECT_EQ(l->cellWidth, 20);
    EXPECT_EQ(pm.AddImgResInfo(7001, "PNG", 1, false), p);
    EXPECT_EQ(pm.AddImgResInfo(7002, "PNG", 1, false), nullptr);
    // The library's embedded font is there for every dialog.
    EXPECT_FALSE(FindEmbeddedResource(kLibraryModule, PaintManager::kFontResourceId, "ttf").empty());
}

TEST_F(UiTest, TheLibrarysScrollBarImagesAreEmbedded)
{
    PaintManager pm;
    ImgResInfo* vertical = pm.AddImgResInfo(pm.GetScrollVID(), "PNG", 1, true);
    ImgResInfo* horizontal = pm.AddImgResInfo(pm.GetScrollHID(), "PNG", 1, true);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ((Size{vertical->cellWidth, vertical->height}), (Size{28, 239}));
    EXPECT_EQ((Size{horizontal->cellWidth, horizontal->height}), (Size{20, 22}));
    // Not among the program's resources.
    EXPECT_EQ(pm.AddImgResInfo(pm.GetScrollVID(), "PNG", 1, false), nullptr);
}

TEST_F(UiTest, ADialogWithoutBackgroundImageShowsAOnePixelFrameInTheBorderColour)
{
    PaintedWindow d;
    Hwnd h = CreateWindow(d, Rect::FromXywh(0, 0, 120, 80));
    d.paint.SetBackColor(ColorRef{0x050505}, ColorRef{0x004BFF});
    EXPECT_FALSE(d.paint.LoadBKImage("missing.png"));
    Pump();
    const Surface& shown = display.Presented(h);
    ASSERT_EQ(shown.Width(), 120);
    const Color border = PixelColour(shown, 0, 0);
    EXPECT_EQ(border.A(), 0xFE);
    EXPECT_EQ(border.value & 0xFFFFFF, 0xFF4B00u);  // COLORREF 0x004BFF: red 0xFF, green 0x4B
    for (Point p : {Point{119, 0}, Point{0, 79}, Point{119, 79}, Point{60, 0}, Point{0, 40}})
        EXPECT_EQ(PixelColour(shown, p.x, p.y), border) << p.x << "," << p.y;
    for (Point p : {Point{1, 1}, Point{118, 78}, Point{60, 40}}) {
        Color inside = PixelColour(shown, p.x, p.y);
        EXPECT_EQ(inside.A(), 0xFF);
        EXPECT_LE(inside.R(), 6);
        EXPECT_LE(inside.G(), 6);
    }
}

TEST_F(UiTest, BackgroundImagesDrawOnceOrAsANineGrid)
{
    // Corners 4 px: red corners, green edges, blue centre.
    const Color R = kRed, G = kGreen, B = kBlue;
    WriteSkin("bk.png", MakeGrid({4, 2, 4}, {4, 2, 4}, {{R, G, R}, {G, B, G}, {R, G, R}}));
    PaintedWindow d;
    Hwnd h = CreateWindow(d, Rect::FromXywh(0, 0, 60, 40));
    ASSERT_TRUE(d.paint.LoadBKImage("bk.png"));

    d.paint.SetBackMode(BACK_MODE_IMAGE, 0);  // once, in its own size
    d.paint.Invalidate();
    Pump();
    EXPECT_EQ(PixelColour(display.Presented(h), 0, 0), R);
    EXPECT_EQ(PixelColour(display.Presented(h), 5, 5), B);
    EXPECT_EQ(display.Presented(h).Pixel(30, 20), 0u);  // nothing beyond the image

    d.paint.SetBackMode(BACK_MODE_NINE_GRID, 4);
    d.paint.Invalidate();
    Pump();
    const Surface& s = display.Presented(h);
    EXPECT_EQ(PixelColour(s, 0, 0), R);
    EXPECT_EQ(PixelColour(s, 59, 39), R);
    EXPECT_EQ(PixelColour(s, 56, 3), R);
    EXPECT_EQ(PixelColour(s, 30, 1), G);
    EXPECT_EQ(PixelColour(s, 1, 20), G);
    EXPECT_EQ(PixelColour(s, 30, 20), B);
    EXPECT_EQ(PixelColour(s, 55, 35), B);

    d.paint.SetBackMode(7, 0);  // an unknown mode draws no background
    d.paint.Invalidate();
    Pump();
    EXPECT_EQ(display.Presented(h).Pixel(30, 20), 0u);
}

// Black text on a transparent area of a layered window.
class BlackText : public MControl {
public:
    BlackText(MObject* parent, const Rect& r) : MControl(parent, 0, r, true, true, false) {}
    void DrawControl(Painter& dc, const Rect&) override
    {
        MRender::DrawTextW(dc, m_rect, "Kestry", ColorRef{0x000000}, FontSpec{"Segoe UI", 20, kFontBold}, 0x25);
    }
};

TEST_F(UiTest, ALayeredDialogShowsItsSkinsTransparencyAndItsBlackText)
{
    // A skin whose outer ring is transparent and whose inside is white.
    Surface skin(20, 20);
    Painter(skin).FillSolid({2, 2, 18, 18}, kWhite);
    WriteSkin("round.png", skin);
    PaintedWindow d;
    Hwnd h = CreateWindow(d, Rect::FromXywh(0, 0, 200, 100));
    d.paint.SetLayeredWindow(true);
    ASSERT_TRUE(d.paint.LoadBKImage("round.png"));
    d.paint.SetBackMode(BACK_MODE_NINE_GRID, 6);
    BlackText* text = new BlackText(&d, Rect{0, 60, 200, 100});
    d.paint.AddControl(std::unique_ptr<MControl>(text));
    // A part that asks for a repaint makes the whole layered window repaint.
    d.paint.InvalidateRect(Rect::FromXywh(0, 0, 5, 5), false);
    Pump();

    EXPECT_TRUE(ws.GetExStyle(h) & WS_EX_LAYERED);
    EXPECT_TRUE(display.State(h)->desc.layered);
    EXPECT_EQ(d.paint.GetBackBuffer().Width(), 200);  // a layered window keeps an image of its own
    const Surface& s = display.Presented(h);
    EXPECT_EQ(s.Pixel(0, 0) >> 24, 0u);  // the skin's transparent corner
    EXPECT_EQ(s.Pixel(100, 30), Premultiply(kWhite));
    // The text over the skin's white: dark pixels, fully opaque.
    int dark = 0;
    for (int y = 60; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            Color c = PixelColour(s, x, y);
            if (c.A() == 0xFF && c.R() < 64) ++dark;
        }
    EXPECT_GT(dark, 30);

    // The same text where the skin is transparent is still visible (alpha > 0).
    d.paint.LoadBKImage("missing.png");
    d.paint.SetBackColor(ColorRef{0}, ColorRef{0});
    d.paint.SetBackMode(7, 0);
    text->SetRect(Rect{0, 0, 200, 40});
    Pump();
    int visible = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if ((display.Presented(h).Pixel(x, y) >> 24) > 0x80) ++visible;
    EXPECT_GT(visible, 30);
}

TEST_F(UiTest, ControlUpdatesInvalidateTheControlsPaintedAboveOnlyAndPaintTheUpdateArea)
{
    PaintedWindow d;
    Hwnd h = CreateWindow(d, Rect::FromXywh(0, 0, 300, 200));
    auto add = [&](Rect r, Color c) {
        auto* control = new SolidControl(&d, r, c);
        control->SetManager(&d.paint);
        d.paint.AddControl(std::unique_ptr<MControl>(control));
        return control;
    };
    SolidControl* below = add(Rect::FromXywh(0, 0, 100, 100), kRed);
    SolidControl* target = add(Rect::FromXywh(50, 50, 100, 100), kGreen);
    SolidControl* above = add(Rect::FromXywh(120, 120, 100, 60), kBlue);
    SolidControl* apart = add(Rect::FromXywh(250, 0, 40, 40), kWhite);
    Pump();
    for (SolidControl* c : {below, target, above, apart}) {
        EXPECT_EQ(c->draws, 1);
        EXPECT_TRUE(c->GetUpdate());
    }

    d.paint.OnControlUpdate(target->GetRect(), true, target);
    EXPECT_TRUE(below->GetUpdate());  // painted below: its cache stays valid
    EXPECT_FALSE(target->GetUpdate());
    EXPECT_FALSE(above->GetUpdate());
    EXPECT_TRUE(apart->GetUpdate());
    Rect update;
    ASSERT_TRUE(ws.GetUpdateRect(h, update));
    EXPECT_EQ(update, (Rect{50, 50, 220, 180}));  // the target and the control above it

    Pump();
    EXPECT_EQ(apart->draws, 1);  // outside the update area: not drawn again
    EXPECT_EQ(below->draws, 2);  // under the area: drawn again, clipped
    EXPECT_EQ(above->draws, 2);
    EXPECT_EQ(PixelColour(display.Presented(h), 60, 60), kGreen);
    EXPECT_EQ(PixelColour(display.Presented(h), 10, 10), kRed);
    EXPECT_EQ(PixelColour(display.Presented(h), 260, 10), kWhite);  // kept from the first paint
    EXPECT_TRUE(d.paint.GetBackBuffer().Empty());                   // painted in place: no image of its own

    // A look change without redraw keeps the control's own cache; what is
    // painted above it still has to be rebuilt.
    d.paint.OnControlUpdate(below->GetRect(), false, below);
    EXPECT_TRUE(below->GetUpdate());
    EXPECT_FALSE(target->GetUpdate());
    EXPECT_TRUE(above->GetUpdate());
}

TEST_F(UiTest, EveryPaintPausesFifteenMillisecondsOnTheClockAndReleaseHappensOnce)
{
    PaintedWindow d;
    Hwnd h = CreateWindow(d, Rect::FromXywh(0, 0, 100, 100));
    const uint64_t before = clock.NowMs();
    Pump();
    EXPECT_EQ(display.State(h)->presentCount, 1);
    EXPECT_GE(clock.NowMs() - before, PaintManager::kPaintPauseMs);

    // Minimised: nothing is painted.
    ws.Show(h, SW_MINIMIZE);
    d.paint.OnPaint();
    EXPECT_EQ(display.State(h)->presentCount, 1);

    EXPECT_TRUE(d.paint.IsInit());
    d.paint.AddControl(std::make_unique<SolidControl>(&d, Rect{0, 0, 10, 10}, kRed));
    d.DestroyWindow();  // the window's end releases the data
    EXPECT_FALSE(d.paint.IsInit());
    EXPECT_TRUE(d.paint.GetControls().empty());
    d.paint.ReleaseData();
    EXPECT_TRUE(d.paint.GetControls().empty());
}

TEST_F(UiTest, TempFontsAreKeptByNameAndTheEmbeddedFontDraws)
{
    PaintManager pm;
    EXPECT_TRUE(pm.AddTempFont("Ptk Sans", PaintManager::kFontResourceId));
    const std::string family = pm.FindTempFont("Ptk Sans");
    EXPECT_EQ(family, "Noto Sans");
    EXPECT_EQ(pm.ResolveFontFamily("Ptk Sans"), family);
    EXPECT_EQ(pm.ResolveFontFamily("Segoe UI"), "Segoe UI");
    EXPECT_EQ(pm.FindTempFont("Other"), "");
    EXPECT_FALSE(pm.AddTempFont("Missing", std::string("/nonexistent/font.ttf")));
    EXPECT_FALSE(pm.AddGDITempFont(9999, "TTF"));
    // Installed once per process: further dialogs do not grow the font set.
    EXPECT_TRUE(pm.AddGDITempFont(PaintManager::kFontResourceId, "TTF"));
    const uint64_t generation = FontRegistry::Instance().Generation();
    PaintManager other;
    EXPECT_TRUE(other.AddGDITempFont(PaintManager::kFontResourceId, "TTF"));
    EXPECT_TRUE(other.AddTempFont("Second", PaintManager::kFontResourceId));
    EXPECT_EQ(FontRegistry::Instance().Generation(), generation);

    pm.ClearTempFont();
    EXPECT_EQ(pm.FindTempFont("Ptk Sans"), "");
    // Clearing one dialog's fonts leaves the process's private font in place.
    Surface s(200, 40);
    Painter p(s);
    EXPECT_TRUE(MRender::DrawTextW(p, {0, 0, 200, 40}, "Kestry", kWhite, FontSpec{family, 20, kFontBold}, 0));
}

}  // namespace
}  // namespace kestry::ui::testing
