// The device worker's view of the controls: setters called from another
// thread while the UI thread paints, many times over. Run under
// ThreadSanitizer to see data races; without it the test still catches
// crashes, deadlocks and torn item vectors.

#include <atomic>
#include <thread>

#include "tests/ui/control_fixture.h"
#include "ui/controls/battery_ctrl.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"
#include "ui/controls/dpi_control.h"
#include "ui/controls/dpi_slider.h"
#include "ui/controls/reporte_ctrl.h"

namespace kestry::ui::testing {
namespace {

using namespace platform;

// Drives the device list, battery, state label, DPI control, DPI slider and report-rate controls
// from a worker thread for kIterations rounds. Meanwhile the main thread advances the fake clock,
// invalidates the dialog and pumps its messages, so paints and timer ticks run between the writes.
// The atomic done flag is the only handshake: the UI loop runs until the worker sets it, then the
// test joins and drains the queue once more. Afterwards each control must hold the values written
// by the final round, i = kIterations - 1.
constexpr int kIterations = 3000;

TEST_F(UiTest, SettersFromAnotherThreadWhileTheUiThreadPaints)
{
    TestDialog d;
    CDeviceList* list = nullptr;
    BatteryCtrl* battery = nullptr;
    CDeviceState* label = nullptr;
    DPIControl* dpi = nullptr;
    DPISlider* slider = nullptr;
    ReporteCtrl* rate = nullptr;
    // Builds a control through the factory of the given kind with empty text and hands ownership
    // to the dialog, returning the stored pointer for the static_casts below.
    auto make = [&](TestDialog& self, FactoryKind kind, const char* cls, uint32_t id, const Rect& r) {
        return self.AddControl(MakeControl(kind, cls, &self, id, r, "", true, true));
    };
    d.build = [&](TestDialog& self, const Rect&) {
        list = static_cast<CDeviceList*>(make(self, FactoryKind::Dialog, "CDeviceList", 57, Rect{0, 0, 1100, 420}));
        battery = static_cast<BatteryCtrl*>(make(self, FactoryKind::Dialog, "BatteryCtrl", 44, Rect{0, 430, 95, 460}));
        label =
            static_cast<CDeviceState*>(make(self, FactoryKind::Dialog, "CDeviceState", 45, Rect{100, 430, 400, 460}));
        // DPIControl and ReporteCtrl are built with the Panel kind; the dialog factory returns
        // null for DPIControl, as dialog_test checks.
        dpi = static_cast<DPIControl*>(make(self, FactoryKind::Panel, "DPIControl", 103, Rect{0, 470, 800, 570}));
        slider = static_cast<DPISlider*>(make(self, FactoryKind::Dialog, "DPISlider", 104, Rect{0, 580, 910, 650}));
        rate = static_cast<ReporteCtrl*>(make(self, FactoryKind::Panel, "ReporteCtrl", 112, Rect{0, 660, 560, 700}));
    };
    // Create runs build, so every control pointer above is set once the window exists; the 1100 by
    // 710 rect holds all six rects stacked down to y = 700.
    const Hwnd h = d.Create(kNoWindow, "threads", WS_POPUP | WS_VISIBLE, 0, Rect::FromXywh(0, 0, 1100, 710));
    ASSERT_NE(h, kNoWindow);
    list->AddDevice("Receiver", 101, "");
    list->AddDevice("Mouse", 102, "");
    for (int v : {800, 1600, 2400}) dpi->AddItem(v, ColorRef{0xFF});
    // The battery timer and the 10-tick dialog timer make each clock.Advance(10) in the paint loop
    // fire timer work on the UI thread while the worker writes.
    battery->AddMTimer();
    battery->SetRunTimer(true);
    d.SetMTimer(10);
    Pump();

    std::atomic<bool> done{false};
    std::atomic<int> selected{0};
    // Each round resets and rewrites the same fields, so a torn write shows up either as a crash
    // during paint or as a wrong final value.
    std::thread worker([&] {
        for (int i = 0; i < kIterations; ++i) {
            list->SetAllDeviceState(0);
            list->SetDeviceState(102, i % 2, 1 + i % 2);
            list->SetDeviceState(101, 1, i % 3);
            list->SetDeviceVersion(102, i);
            list->SetDeviceBattery(102, i & 1, i % 101);
            list->SetSelectDevice(101);
            // Read back on the worker thread and kept in an atomic so the final check compares it
            // with what the UI thread sees after the join.
            selected = list->GetSelectDevice();
            battery->SetBatteryInfo(i % 101, i & 1);
            label->SetTitle(i % 2 ? "Connected by cable" : "Connected through the receiver");
            dpi->SetDPIValue(i % 3, 50 * (i % 240 + 1));
            dpi->SetSelectItem(i % 3);
            slider->SetProgress(i % 240 + 1);
            rate->DeleteAllItems();
            // Rebuilds the four rate items (125, 250, 500 and 1000 Hz) every round, so painting
            // can meet the item vector while it is being cleared or refilled.
            for (int k = 0; k < 4; ++k) rate->AddItem(std::to_string(125 << k) + "Hz", k, ColorRef{0xED6B00});
            rate->SetSelectItemValue(i % 4);
        }
        done = true;
    });
    int paints = 0;
    // The loop only stops once done is set, so paints counts the UI passes that overlapped the
    // worker.
    while (!done) {
        clock.Advance(10);  // multimedia ticks (the charging animation) on this thread
        d.InvalidateRect(nullptr);
        Pump();
        ++paints;
    }
    worker.join();
    // Drains messages still queued by the last writes before the final values are read.
    Pump();

    EXPECT_GT(paints, 0);
    // With last = 2999 the expected values below are 70 for % 101, 1 for % 2, 2 for % 3, 120 for %
    // 240 + 1 (6000 DPI) and 3 for % 4.
    const int last = kIterations - 1;
    // Index 1 is Mouse, id 102, the only device whose version and battery the worker sets.
    EXPECT_EQ(list->Devices()[1].version, last);
    EXPECT_EQ(list->Devices()[1].battery, last % 101);
    EXPECT_EQ(selected.load(), list->GetSelectDevice());
    EXPECT_EQ(battery->GetBatteryLevel(), last % 101);
    EXPECT_EQ(label->TitleCopy(), last % 2 ? "Connected by cable" : "Connected through the receiver");
    EXPECT_EQ(dpi->GetSelectItem(), last % 3);
    EXPECT_EQ(dpi->GetDPIValue(last % 3), 50 * (last % 240 + 1));
    EXPECT_EQ(slider->GetProgress(), last % 240 + 1);
    // Four items means the last clear-and-refill finished whole.
    EXPECT_EQ(rate->GetItemCount(), 4);
    EXPECT_EQ(rate->GetSelectItem(), last % 4);
}

}  // namespace
}  // namespace kestry::ui::testing
