// The main window on the headless display over the simulated mouse, as the
// program's tests build it: the paint of the whole window (the home view with
// the device card, and the device pages), the repaint when the pointer moves
// onto or off a caption button, a page switch with its paint, and a setting change
// from the click on the DPI tab to its report reaching the simulated mouse.
// The clock is fake, so the pause after each paint costs nothing; the device
// worker runs its turns on the benchmark's thread, so the setting figure is
// the work of the UI and the worker, without the hand-over between threads
// (bench_worker measures that).
//
//   build/bench/bench_main_window
//   build/bench/bench_main_window --benchmark_filter=Hover
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/main_window/device_main_dlg.h"
#include "app/pages/dpi_tab_ids.h"
#include "tests/app/main_window_fixture.h"
#include "ui/controls/device_list.h"
#include "ui/controls/mtab_ctrl.h"
#include "ui/controls/reporte_ctrl.h"

namespace {

using namespace kestry;
using namespace kestry::platform;

// The program's files (skins, language, config.xml) of this build, unless KM_BIN_DIR names others.
[[maybe_unused]] const bool kBinFolderSet = setenv("KM_BIN_DIR", KM_BENCH_BIN_DIR, 0) == 0;

// The window over the simulated mouse on its cable, opened and settled.
class Rig : public apptest::MainWindowTest {
public:
    explicit Rig(bool devicePages)
    {
        Setup("cable");
        Open();
        if (devicePages) {
            window->DeviceList()->SetSelectDevice(102);
            window->OnMessage(app::kIdDeviceList, ui::kNotifyClick, 0, 0);
            Settle();
        }
        TakeWire();
    }
    void TestBody() override {}

    Hwnd Window() { return window->GetSafeHwnd(); }
    Point ToScreen(Point client)
    {
        const Rect w = ws.GetWindowRect(Window());
        return {w.left + client.x, w.top + client.y};
    }
    void Move(Point client)
    {
        display.InjectMouseMove(ToScreen(client));
        Pump();
    }
    void ClickAt(Point client)
    {
        clock.Advance(600);  // never a double click
        display.InjectMouseMove(ToScreen(client));
        display.InjectMouseDown(ToScreen(client));
        display.InjectMouseUp(ToScreen(client));
        Pump();
    }
    int Presents() { return display.State(Window())->presentCount; }

    using MainWindowTest::Pump;
    using MainWindowTest::Settle;
    using MainWindowTest::TakeWire;
    using MainWindowTest::window;
    using MainWindowTest::ws;
};

void FullPaint(benchmark::State& state, bool devicePages)
{
    Rig rig(devicePages);
    for (auto _ : state) {
        rig.ws.Invalidate(rig.Window(), nullptr);
        rig.ws.UpdateWindow(rig.Window());
    }
}

void BM_FullPaintHome(benchmark::State& state)
{
    FullPaint(state, false);
}
BENCHMARK(BM_FullPaintHome)->Unit(benchmark::kMillisecond);

void BM_FullPaintKeysPage(benchmark::State& state)
{
    FullPaint(state, true);
}
BENCHMARK(BM_FullPaintKeysPage)->Unit(benchmark::kMillisecond);

// The pointer onto the close button, then off it: each move one hover repaint.
void BM_HoverRepaintCaptionButton(benchmark::State& state)
{
    Rig rig(true);
    const Point on{1245, 25}, off{1100, 25};
    rig.Move(off);
    const int before = rig.Presents();
    bool onButton = false;
    for (auto _ : state) {
        onButton = !onButton;
        rig.Move(onButton ? on : off);
    }
    state.counters["presents_per_move"] = double(rig.Presents() - before) / double(state.iterations());
}
BENCHMARK(BM_HoverRepaintCaptionButton)->Unit(benchmark::kMicrosecond);

// The keys tab and the DPI tab in turn: each iteration one switch with its paint.
void BM_PageSwitchWithRepaint(benchmark::State& state)
{
    Rig rig(true);
    ui::MTabCtrl* tabs = rig.window->TabBar();
    bool dpi = false;
    for (auto _ : state) {
        dpi = !dpi;
        tabs->SetSelectItem(dpi ? app::kTabDpi : app::kTabKeys);
        rig.Pump();
    }
}
BENCHMARK(BM_PageSwitchWithRepaint)->Unit(benchmark::kMillisecond);

// A click on a report rate of the DPI tab until its report is on the wire:
// alternately 500 and 1000 Hz, so that every click changes the setting.
void BM_SettingClickToWire(benchmark::State& state)
{
    Rig rig(true);
    rig.window->TabBar()->SetSelectItem(app::kTabDpi);
    rig.Settle();
    rig.TakeWire();
    auto* rates = dynamic_cast<ui::ReporteCtrl*>(rig.window->GetControl(app::kIdReportRate));
    if (!rates) {
        state.SkipWithError("no report rate control");
        return;
    }
    const Rect r = rates->GetRect();
    auto point = [&](int item) { return Point{r.left + 11 + 130 * item + 55, r.top + r.Height() / 2}; };
    int item = 2, missed = 0;
    for (auto _ : state) {
        rig.ClickAt(point(item));
        rig.Settle();
        const std::string expected = "06 13 02 00 00 02 0" + std::to_string(item);
        bool sent = false;
        for (const std::string& report : rig.TakeWire()) sent |= report.rfind(expected, 0) == 0;
        missed += sent ? 0 : 1;
        item = item == 2 ? 3 : 2;
    }
    if (missed) state.SkipWithError("a click did not reach the wire");
}
BENCHMARK(BM_SettingClickToWire)->Unit(benchmark::kMicrosecond);

}  // namespace
