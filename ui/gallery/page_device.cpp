// The "device" page: the device and setting controls fed by the real device
// worker over a simulated mouse (cable and receiver) and a second wireless
// mouse, with an in-memory store. The page plays simulated events — battery
// notifications, DPI-button presses, the cable pulled out and plugged in
// again — and the controls follow them live.
//
// On the screen the worker runs on its own thread and the events repeat.
// Headless (fake clock) the worker's turns run on the UI thread from a
// window timer, on a fake clock of their own, so the screenshot is the same
// every time.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device/commands.h"
#include "device/device_worker.h"
#include "device/hid_device_manager.h"
#include "device/task_codes.h"
#include "platform/hid/hotplug.h"
#include "sim/sim_bus.h"
#include "store/config_store.h"
#include "ui/controls/battery_ctrl.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"
#include "ui/controls/dpi_control.h"
#include "ui/controls/dpi_slider.h"
#include "ui/controls/inplace_edit.h"
#include "ui/controls/reporte_ctrl.h"
#include "ui/gallery/device_page_window.h"
#include "ui/gallery/gallery_controls.h"
#include "ui/gallery/gallery_dialog.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {
namespace {

using namespace platform;

constexpr int kMouseType = 102;
constexpr int kSecondMouseType = 101;
constexpr uint16_t kSecondReceiverPid = 0x0201;
// Bus index of the simulated cable (the set-up "both" adds it first).
constexpr size_t kCable = 0;
// Worker tasks the page queues.
constexpr int kTaskDpi = 10;
constexpr int kTaskReportRate = 11;
// Control ids, as the main window numbers them.
enum : uint32_t {
    kIdBattery = 44,
    kIdStatus = 45,
    kIdList = 57,
    kIdNoDevice = 59,
    kIdDpi = 103,
    kIdSlider = 104,
    kIdRate = 112,
    kIdMouseVersion = 239,
    kIdReceiverVersion = 243,
    kIdLog = 300,
};
constexpr uint32_t kRigTimerKey = 1;
constexpr uint32_t kScreenCycleMs = 9000;
const Color kWhite{0xFFFFFFFF}, kMuted{0xFFB3B3B3};

class DeviceRig;
DeviceRig* g_rig = nullptr;  // the page's rig while its dialog lives (UI thread)

// One simulated event of the page's script.
struct Event {
    uint32_t atMs;
    const char* what;
    void (*run)(DeviceRig& rig);
};

// The device side of the page: simulated bus, device manager, store, worker
// and the window adapter. A hidden area of the dialog, so that it goes (and
// stops the worker) before the controls the worker calls.
class DeviceRig : public MControl {
public:
    DeviceRig(GalleryDialog& dialog, const DeviceControls& controls)
        : MControl(&dialog, 0, Rect{}, false, false, false), controls_(controls)
    {
        fakeUi_ = dynamic_cast<FakeClock*>(&Manager::GetWindowSystem()->Clock()) != nullptr;
        IClock& clock = fakeUi_ ? static_cast<IClock&>(deviceClock_) : SystemClock();
        auto bus = std::make_unique<sim::SimBus>(clock);
        bus_ = bus.get();
        manager_ = std::make_unique<device::HidDeviceManager>(std::move(bus), clock);
        manager_->AddAllowedDevice(sim::kVendorId, sim::kCablePid, kMouseType, device::kModeCable);
        manager_->AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, kMouseType, device::kModeReceiver);
        manager_->AddAllowedDevice(sim::kVendorId, kSecondReceiverPid, kSecondMouseType, device::kModeReceiver);
        bus_->Setup("both");
        auto second = std::make_shared<sim::MouseFirmware>();
        second->battery = 52;
        bus_->WithDevice(bus_->AddDevice(sim::DeviceKind::Receiver, second),
                         [](sim::SimDevice& d) { d.productId = kSecondReceiverPid; });

        store_.OpenPath(":memory:");
        store::ProfileRecord profile;
        profile.name = "Gallery";
        window_ = std::make_unique<DevicePageWindow>(controls_, store_, dialog.GetSafeHwnd());
        window_->SetProfile(store_.AddProfile(profile));
        window_->onLogChanged = [this] {
            if (auto* log = dynamic_cast<MControlFont*>(Dialog().GetControl(kIdLog))) log->SetTitle(window_->LogText());
        };
        worker_ = std::make_unique<device::DeviceWorker>(*manager_, store_, *window_, clock);
        worker_->SetCurrentProfile(window_->Profile());
        worker_->SetModeDescriptions({{sim::kVendorId, sim::kCablePid, device::kModeCable, "MI_01"},
                                      {sim::kVendorId, sim::kReceiverPid, device::kModeReceiver, "MI_01"}});
        hotplug_.Start([this](const HotplugEvent& e) {
            const device::DeviceChangeEvent change = device::ToDeviceChange(e);
            worker_->UpdateUSBDevice(change.change, change.interfacePath, change.nodePath);
        });
        bus_->SetHotplug(&hotplug_);
    }

    ~DeviceRig() override
    {
        if (worker_) worker_->Stop();
        bus_->SetHotplug(nullptr);
        hotplug_.Stop();
        if (g_rig == this) g_rig = nullptr;
    }

    // As the main window starts: refresh on the UI thread, the first read
    // queued, the worker started (on the screen) or driven by a timer.
    void Start()
    {
        window_->ReloadPerformance();
        worker_->RefreshDevices();
        worker_->QueueTask(device::kTaskInitialRead);
        window_->RunQueued();
        startMs_ = Manager::GetWindowSystem()->Clock().NowMs();
        if (!fakeUi_) worker_->StartWorker();
        if (m_manager) m_manager->SetTimer(this, kRigTimerKey, fakeUi_ ? 10 : 50);
    }

    // Window timer (UI thread): the events that fell due, and headless one worker turn.
    int OnControlTimer() override
    {
        const uint64_t elapsed = Manager::GetWindowSystem()->Clock().NowMs() - startMs_;
        const uint64_t t = fakeUi_ ? elapsed : elapsed % kScreenCycleMs;
        if (t < lastMs_) next_ = 0;  // a new cycle
        lastMs_ = t;
        while (next_ < Events().size() && Events()[next_].atMs <= t) {
            const Event& e = Events()[next_++];
            window_->Log(std::string("Simulated: ") + e.what);
            e.run(*this);
        }
        if (fakeUi_) worker_->RunTurn();
        window_->RunQueued();
        return 1;
    }

    static const std::vector<Event>& Events();

    sim::SimBus& Bus() { return *bus_; }
    device::DeviceWorker& Worker() { return *worker_; }
    store::ConfigStore& Store() { return store_; }
    DevicePageWindow& Window() { return *window_; }
    const DeviceControls& Controls() const { return controls_; }
    int Profile() const { return window_->Profile(); }

    // The mouse's battery changes; it says so with a notification.
    void Battery(size_t device, int level, int charging)
    {
        bus_->WithDevice(device, [&](sim::SimDevice& d) {
            d.mouse->battery = static_cast<uint8_t>(level);
            d.mouse->charging = static_cast<uint8_t>(charging);
        });
        bus_->QueueNotification(device, device::kNotifyBattery, static_cast<uint8_t>(level),
                                static_cast<uint8_t>(charging));
    }

private:
    GalleryDialog& Dialog() { return *static_cast<GalleryDialog*>(m_parent); }

    DeviceControls controls_;
    bool fakeUi_ = false;
    FakeClock deviceClock_;
    sim::SimBus* bus_ = nullptr;
    std::unique_ptr<device::HidDeviceManager> manager_;
    store::ConfigStore store_;
    std::unique_ptr<DevicePageWindow> window_;
    std::unique_ptr<device::DeviceWorker> worker_;
    FakeHotplugMonitor hotplug_;
    uint64_t startMs_ = 0;
    uint64_t lastMs_ = 0;
    size_t next_ = 0;
};

const std::vector<Event>& DeviceRig::Events()
{
    static const std::vector<Event> events = {
        {600, "battery 18 %, charging", [](DeviceRig& r) { r.Battery(kCable, 18, 1); }},
        {1200, "DPI button: level 4",
         [](DeviceRig& r) { r.Bus().QueueNotification(kCable, device::kNotifyDpiChanged, 3); }},
        {1800, "battery 27 %, charging", [](DeviceRig& r) { r.Battery(kCable, 27, 1); }},
        {2400, "cable pulled out", [](DeviceRig& r) { r.Bus().Unplug(kCable); }},
        {4200, "cable plugged in", [](DeviceRig& r) { r.Bus().Replug(kCable); }},
        {6000, "DPI button: level 2",
         [](DeviceRig& r) { r.Bus().QueueNotification(kCable, device::kNotifyDpiChanged, 1); }},
        {6600, "battery 96 %, not charging", [](DeviceRig& r) { r.Battery(kCable, 96, 0); }},
    };
    return events;
}

template <typename T>
T* Create(GalleryDialog& d, FactoryKind kind, const char* cls, uint32_t id, const Rect& r,
          const std::string& title = std::string())
{
    return dynamic_cast<T*>(d.AddControl(MakeControl(kind, cls, &d, id, r, title, true, true)));
}

// A state label: its text centred, settable from the worker.
CDeviceState* Label(GalleryDialog& d, uint32_t id, const Rect& r, const std::string& text, int size, Color colour)
{
    auto* label = Create<CDeviceState>(d, FactoryKind::Dialog, "CDeviceState", id, r, text);
    label->SetFont("Segoe UI", size, kFontBold);
    label->SetTextColor(colour);
    return label;
}

void Build(GalleryDialog& d)
{
    PaintManager& pm = d.Paint();
    pm.LoadBKImage(kGalleryBackgroundId, "PNG");
    pm.SetBackMode(BACK_MODE_NINE_GRID, 30);

    DeviceControls c;
    d.Add<Caption>(&d, Rect{20, 8, 900, 36},
                   "Ptk gallery \xE2\x80\x94 device and setting controls, live from a simulated mouse", 15, kWhite,
                   true);
    c.status = Label(d, kIdStatus, Rect{20, 42, 320, 72}, "", 15, Manager::GetSelectColor());
    c.battery = Create<BatteryCtrl>(d, FactoryKind::Dialog, "BatteryCtrl", kIdBattery, Rect{1070, 44, 1165, 74});
    c.battery->SetImage("icon\\icon_battery_bkg.png", 1);
    c.battery->SetBatteryIcon("icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
    c.battery->SetTextColor(Color{0xFF3E556D});
    c.battery->AddMTimer();
    c.battery->SetRunTimer(true);
    d.Add<Caption>(&d, Rect{955, 50, 1065, 74}, "Current device", 13, kMuted, true);

    c.list = Create<CDeviceList>(d, FactoryKind::Dialog, "CDeviceList", kIdList, Rect{20, 80, 1160, 520});
    c.list->SetImage("area_device.png", 1);
    c.list->SetBatteryBkg("icon\\icon_battery_bkg.png");
    c.list->SetBatteryIcon("icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
    c.list->SetDevModeImage("device_mode.png");
    c.list->SetDevModeDesc("Wired", "Wireless");
    c.list->AddDevice("KM01 Pro", kMouseType, "device\\km01.png");
    c.list->AddDevice("KM02 Air", kSecondMouseType, "device\\km01.png");
    c.noDevice =
        Label(d, kIdNoDevice, Rect{20, 260, 1160, 320}, "No device: connect the mouse or its receiver", 20, kMuted);
    c.noDevice->SetVisible(false);

    c.mouseVersion = Label(d, kIdMouseVersion, Rect{60, 526, 520, 550}, "", 13, kMuted);
    c.receiverVersion = Label(d, kIdReceiverVersion, Rect{600, 526, 1060, 550}, "", 13, kMuted);

    c.dpi = Create<DPIControl>(d, FactoryKind::Panel, "DPIControl", kIdDpi, Rect{20, 560, 800, 660});
    c.dpi->SetFont("Segoe UI", 16, 0);
    c.slider = Create<DPISlider>(d, FactoryKind::Dialog, "DPISlider", kIdSlider, Rect{20, 670, 925, 733});
    c.slider->SetBkgImage("img_dpi_slider_bkg.png");
    c.slider->SetImage("img_dpi_slider_thumb.png", 1);
    c.slider->SetFont("Segoe UI", 13, kFontBold);
    c.slider->SetTextColor(kWhite);  // the default dark text does not read on the dark theme
    c.rate = Create<ReporteCtrl>(d, FactoryKind::Panel, "ReporteCtrl", kIdRate, Rect{10, 745, 560, 785});
    c.rate->SetFont("Segoe UI", 14, kFontBold);
    d.Add<Caption>(&d, Rect{960, 560, 1165, 790}, "", 12, kMuted, false, kIdLog);

    // The rig is the first area: areas go before controls when the dialog is
    // destroyed, so the worker stops before the controls it calls.
    auto owned = std::make_unique<DeviceRig>(d, c);
    DeviceRig* rig = owned.get();
    d.AddArea(std::move(owned));
    g_rig = rig;
    d.SetMTimer(10);  // the battery's charging animation
    rig->Start();
}

void Message(GalleryDialog&, uint32_t message, WParam, LParam)
{
    if (message == DevicePageWindow::kMsgRunQueued && g_rig) g_rig->Window().RunQueued();
}

// What the DPI page does with the controls' notifications: the store first,
// then the worker's task.
void Notify(GalleryDialog&, uint32_t id, uint32_t code, WParam wParam, LParam)
{
    if (!g_rig) return;
    DeviceRig& r = *g_rig;
    const DeviceControls& c = r.Controls();
    store::ConfigStore& store = r.Store();
    const int profile = r.Profile();
    const int selected = c.dpi->GetSelectItem();
    const std::string level = "dpi_group" + std::to_string(selected) + "_value";
    switch (id) {
        case kIdDpi:
            if (code == 2 || code == 9 || code == 30) {
                store.SetConfigValue(profile, "dpi_index", selected);
                if (code != 30) c.slider->SetProgress(c.dpi->GetDPIValue(selected) / 50);
                r.Worker().QueueTask(kTaskDpi);
            } else if (code == 29) {
                const int v = std::clamp(SaturatingAtoi(c.dpi->GetEditText()) / 50 * 50, 50, 12000);
                c.dpi->SetEditText(std::to_string(v));
                c.dpi->SetDPIValue(selected, v);
                c.slider->SetProgress(v / 50);
                store.SetConfigValue(profile, level, v);
                r.Worker().QueueTask(kTaskDpi);
            }
            break;
        case kIdSlider:
            if (code == 8) {
                const int v = static_cast<int>(wParam) * 50;
                c.dpi->SetDPIValue(selected, v);
                store.SetConfigValue(profile, level, v);
            } else if (code == 2) {
                r.Worker().QueueTask(kTaskDpi);
            }
            break;
        case kIdRate:
            if (code == 2) {
                store.SetConfigValue(profile, "report_rate", c.rate->GetItemKeyValue(static_cast<int>(wParam)));
                r.Worker().QueueTask(kTaskReportRate);
                r.Window().Log("Report rate " + c.rate->GetItemKeyName(static_cast<int>(wParam)));
            }
            break;
        case kIdList:
            if (code == 2) r.Window().Log("Picked device type " + std::to_string(c.list->GetSelectDevice()));
            break;
        default:
            break;
    }
}

// Headless: long enough on the clock for the first events (battery, DPI
// button, the cable pulled out) to show, with the pointer over a card.
void Script(GalleryScript& s)
{
    s.Wait(3200);
    s.MoveTo({900, 300});
    s.Wait(200);
}

const GalleryPageRegistrar kRegistrar(GalleryPage{"device", "device controls fed by the device worker (simulated)",
                                                  1180, 800, &Build, &Script, &Notify, &Message});

}  // namespace
}  // namespace kestry::ui::gallery
