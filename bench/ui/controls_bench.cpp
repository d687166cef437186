// Paint cost of the common controls: a 1280 x 780 dialog with a nine-grid
// background and 60 controls (30 skinned buttons, 10 check boxes, 10 radio
// buttons, 10 texts) with the program's skins. The hover repaint of one
// button (a state change that picks another cached face, then the paint of
// its rectangle) and the full paint of the dialog, with warm and with stale
// render caches. Headless on a fake clock: the pause after each paint costs
// nothing, so the figures are the drawing alone.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/display/headless_display.h"
#include "ui/controls/check_button.h"
#include "ui/controls/mbutton.h"
#include "ui/controls/mtext.h"
#include "ui/window/manager.h"
#include "ui/window/mdialog.h"
#include "ui/window/ui_session.h"

namespace {

using namespace kestry;
using namespace kestry::platform;
using namespace kestry::ui;

constexpr int kWidth = 1280, kHeight = 780;

class Dialog : public MDialog {
public:
    void InitUI(const Rect&) override
    {
        LoadBKImage("img_area_bkg.png");
        SetBackMode(BACK_MODE_NINE_GRID, 10);
        for (int i = 0; i < 60; ++i) {
            const Rect r = Rect::FromXywh(30 + (i % 6) * 200, 30 + (i / 6) * 70, 150, 36);
            MControl* c = nullptr;
            if (i % 6 < 3) {
                c = CreateControl("MButton", 100 + i, r, "Button " + std::to_string(i));
                static_cast<MButton*>(c)->SetImage("img_button.png", 4);
                buttons.push_back(static_cast<MButton*>(c));
            } else if (i % 6 == 3) {
                c = CreateControl("CCheckButton", 100 + i, r, "Check " + std::to_string(i));
                static_cast<CCheckButton*>(c)->SetImage("btn_checkbox.png", 8);
            } else if (i % 6 == 4) {
                c = CreateControl("CRadioButton", 100 + i, r, "Radio " + std::to_string(i));
                static_cast<CRadioButton*>(c)->SetImage("btn_radiobox.png", 8);
            } else {
                CreateControl("MText", 100 + i, r, "Text " + std::to_string(i));
            }
        }
    }
    std::vector<MButton*> buttons;
};

struct Scene {
    Scene()
    {
        Manager::SetSkinFolder(KM_BENCH_SKIN_FOLDER);
        session = UiSession::OpenHeadless(clock);
        hwnd = dialog.Create(kNoWindow, "bench", WS_POPUP | WS_VISIBLE, 0, Rect{0, 0, kWidth, kHeight});
        Pump();
    }
    ~Scene()
    {
        dialog.DestroyWindow();
        session.reset();
        Manager::SetSkinFolder("");
    }
    void Pump()
    {
        Msg m;
        while (session->Ws().PeekMessage(m, true)) session->Ws().Dispatch(m);
    }

    FakeClock clock;
    std::unique_ptr<UiSession> session;
    Dialog dialog;
    Hwnd hwnd = kNoWindow;
};

void BM_HoverRepaintOneButtonOf60(benchmark::State& state)
{
    Scene scene;
    IWindowSystem& ws = scene.session->Ws();
    MButton* b = scene.dialog.buttons[7];
    const Rect r = b->GetRect();
    const Point inside{r.left + 10, r.top + 10}, outside{r.left - 10, r.top - 10};
    bool in = false;
    for (auto _ : state) {
        in = !in;
        b->OnMouseMove(0, in ? inside : outside);  // another cached face, its rectangle invalidated
        ws.UpdateWindow(scene.hwnd);
    }
    state.counters["cache_valid"] = b->GetUpdate() ? 1 : 0;
}
BENCHMARK(BM_HoverRepaintOneButtonOf60)->Unit(benchmark::kMicrosecond);

void BM_FullPaint60ControlsWarm(benchmark::State& state)
{
    Scene scene;
    IWindowSystem& ws = scene.session->Ws();
    for (auto _ : state) {
        ws.Invalidate(scene.hwnd, nullptr);
        ws.UpdateWindow(scene.hwnd);
    }
}
BENCHMARK(BM_FullPaint60ControlsWarm)->Unit(benchmark::kMillisecond);

void BM_FullPaint60ControlsStaleCaches(benchmark::State& state)
{
    Scene scene;
    IWindowSystem& ws = scene.session->Ws();
    for (auto _ : state) {
        for (MControl* c : scene.dialog.GetControls()) c->SetUpdate(false, ColorRef{0});
        ws.Invalidate(scene.hwnd, nullptr);
        ws.UpdateWindow(scene.hwnd);
    }
}
BENCHMARK(BM_FullPaint60ControlsStaleCaches)->Unit(benchmark::kMillisecond);

}  // namespace
