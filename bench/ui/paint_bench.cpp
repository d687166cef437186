// Paint cost of a dialog: a full paint of a 1280 x 780 dialog with a
// nine-grid background and 60 controls drawing 60 cached skin images, and the
// repaint of one 100 x 40 rectangle. Headless on a fake clock, so the pause
// after each paint costs nothing and the figures are the paint alone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/clock.h"
#include "platform/display/headless_display.h"
#include "platform/gfx/painter.h"
#include "ui/controls/mcontrol.h"
#include "ui/paint/paint_manager.h"
#include "ui/window/manager.h"
#include "ui/window/mwindow.h"
#include "ui/window/ui_session.h"

namespace {

using namespace kestry;
using namespace kestry::platform;
using namespace kestry::ui;

// The dialog's size, so a full paint covers 1280 x 780 = 998,400 pixels, and a 100 x 40 repaint
// covers 4,000 of them.
constexpr int kWidth = 1280, kHeight = 780;
// The count of skin strips written to disk and of controls that draw them, laid out ten to a row
// in six rows.
constexpr int kImages = 60;

// A window whose messages go to its PaintManager first. The paint manager is bound to the window
// handle when the dialog initialises and gives up its data when the window is destroyed.
class Dialog : public MWindow, public MObject {
public:
    int OnInitDialog() override
    {
        paint.Init(m_hWnd, this);
        return 1;
    }
    LResult OnWindowMessage(uint32_t m, WParam w, LParam l) override
    {
        // A nonzero result means the paint manager handled the message. A zero result passes the
        // same message on to MWindow.
        LResult r = paint.OnWindowMessage(m, w, l);
        return r ? r : MWindow::OnWindowMessage(m, w, l);
    }
    void OnDestroyMessage(Hwnd) override { paint.ReleaseData(); }
    PaintManager paint;
};

// Draws the second cell of its four-state skin strip, as a button in hover.
class SkinControl : public MControl {
public:
    SkinControl(MObject* parent, const Rect& r, const ImgResInfo* image)
        : MControl(parent, 0, r, true, true, true), image_(image)
    {
    }
    // The clip rectangle is ignored, so the whole cell is blitted even when only part of the
    // control was invalidated. Cell(1) is the second of the four cells that AddImgResInfo split
    // the strip into, drawn source-over the nine-grid background.
    void DrawControl(Painter& dc, const Rect&) override
    {
        if (image_) dc.Blit(image_->Bitmap(), image_->Cell(1), {m_rect.left, m_rect.top}, BlendMode::SourceOver);
    }

private:
    // When null, the control draws nothing.
    const ImgResInfo* image_;
};

struct Scene {
    Scene()
    {
        // mkdtemp fills in the XXXXXX in place. If it fails, folder stays empty and the images are
        // written under their bare names.
        std::string tmpl = (std::filesystem::temp_directory_path() / "ptk-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) folder = tmpl + "/";
        // This is set before the background and images are loaded, because LoadBKImage and
        // AddImgResInfo are given only bare file names.
        Manager::SetSkinFolder(folder);
        Surface bk(120, 120);
        {
            Painter p(bk);
            p.FillRoundRect({0, 0, 120, 120}, 16, Color{0xFF141418});
            p.StrokeRoundRect({1, 1, 118, 118}, 15, Color{0xFFFF4B00}, 2);
        }
        bk.WritePng(folder + "bk.png");
        for (int i = 0; i < kImages; ++i) {
            // Each strip is 400 x 40: four 100-pixel cells, each holding a 98 x 38 rounded
            // rectangle inset by one pixel. Red follows the image (i * 4, up to 236) and blue
            // follows the cell (0, 60, 120, 180).
            Surface strip(400, 40);
            Painter p(strip);
            for (int cell = 0; cell < 4; ++cell)
                p.FillRoundRect({cell * 100.0 + 1, 1, 98, 38}, 8,
                                Color::FromArgb(230, uint8_t(i * 4), 80, uint8_t(cell * 60)));
            strip.WritePng(folder + "img_" + std::to_string(i) + ".png");
        }
        session = UiSession::OpenHeadless(clock);
        hwnd = dialog.Create(kNoWindow, "bench", WS_POPUP | WS_VISIBLE, 0, Rect{0, 0, kWidth, kHeight});
        dialog.paint.LoadBKImage("bk.png");
        dialog.paint.SetBackMode(BACK_MODE_NINE_GRID, 30);
        for (int i = 0; i < kImages; ++i) {
            const ImgResInfo* img = dialog.paint.AddImgResInfo("img_" + std::to_string(i) + ".png", 4);
            // Column i % 10 and row i / 10. For example, i = 23 gives x = 40 + 3 * 120 = 400 and y
            // = 60 + 2 * 110 = 280. The farthest control ends at 1220 x 650, inside the dialog.
            Rect r = Rect::FromXywh(40 + (i % 10) * 120, 60 + (i / 10) * 110, 100, 40);
            auto control = std::make_unique<SkinControl>(&dialog, r, img);
            // The manager is set before AddControl takes ownership of the control.
            control->SetManager(&dialog.paint);
            dialog.paint.AddControl(std::move(control));
        }
        // Drains the messages raised while setting up, so the first timed iteration does not
        // handle them.
        Pump();
    }
    // The window is destroyed first, so OnDestroyMessage releases the paint data while the session
    // still exists. Then the skin folder is cleared and the temporary files are deleted.
    ~Scene()
    {
        dialog.DestroyWindow();
        session.reset();
        Manager::SetSkinFolder("");
        std::filesystem::remove_all(folder);
    }
    void Pump()
    {
        Msg m;
        while (session->Ws().PeekMessage(m, true)) session->Ws().Dispatch(m);
    }

    std::string folder;
    // Declared before session, so the clock the session was opened with outlives it.
    FakeClock clock;
    std::unique_ptr<UiSession> session;
    Dialog dialog;
    Hwnd hwnd = kNoWindow;
};

// Each iteration invalidates the whole client area (a null rectangle) and then asks for the
// update.
void BM_FullPaint1280x780With60Images(benchmark::State& state)
{
    Scene scene;
    IWindowSystem& ws = scene.session->Ws();
    for (auto _ : state) {
        ws.Invalidate(scene.hwnd, nullptr);
        ws.UpdateWindow(scene.hwnd);
    }
    // The headless display's present count for the window over the scene's whole life, including
    // any presents made during setup.
    state.counters["presents"] = scene.session->Headless()->State(scene.hwnd)->presentCount;
}
BENCHMARK(BM_FullPaint1280x780With60Images)->Unit(benchmark::kMillisecond);

void BM_Repaint100x40(benchmark::State& state)
{
    Scene scene;
    IWindowSystem& ws = scene.session->Ws();
    // The control at column 3, row 2: 400, 280, 100 x 40.
    const Rect r = Rect::FromXywh(40 + 3 * 120, 60 + 2 * 110, 100, 40);  // one control
    for (auto _ : state) {
        ws.Invalidate(scene.hwnd, &r);
        ws.UpdateWindow(scene.hwnd);
    }
}
BENCHMARK(BM_Repaint100x40)->Unit(benchmark::kMicrosecond);

}  // namespace
