/*
 * Adapts the device worker's IDeviceWindow calls to the page's controls. Calls that set a single
 * control run on the caller's thread; calls that touch windows or load a page become closures in
 * queue_, and Post wakes the dialog with kMsgRunQueued so RunQueued drains them on the UI thread.
 * A bounded log collects event lines under its own mutex, and each new line queues onLogChanged.
 * ReloadPerformance rebuilds the DPI levels, slider and report rates from the config store for
 * profile_.
 */
#include "ui/gallery/device_page_window.h"

#include <algorithm>

#include "store/config_store.h"
#include "ui/controls/battery_ctrl.h"
#include "ui/controls/device_list.h"
#include "ui/controls/device_state.h"
#include "ui/controls/dpi_control.h"
#include "ui/controls/dpi_slider.h"
#include "ui/controls/reporte_ctrl.h"
#include "ui/window/manager.h"

namespace kestry::ui::gallery {

using namespace platform;

namespace {

// The log keeps the newest 7 lines; pushing an eighth drops the oldest.
constexpr size_t kLogLines = 7;

// The report rates of the DPI page: text, key value, colour.
struct Rate {
    const char* text;
    int key;
    uint32_t colour;
};
// The keys 0..3 are what SetSelectItemValue matches against the stored report_rate.
constexpr Rate kRates[] = {
    {"125Hz", 0, 0x0108F1}, {"250Hz", 1, 0xED6B00}, {"500Hz", 2, 0x4DF600}, {"1000Hz", 3, 0x20A3FF}};

// The texts of the language file the worker asks for.
struct Text {
    int id;
    const char* text;
};
// Ids not listed here come back from LanguageText as "#" and the number.
constexpr Text kTexts[] = {
    {device::kStatusNoDevice, "No device connected"},
    {device::kStatusCable, "Connected by cable"},
    {device::kStatusReceiver, "Connected through the receiver"},
    {551, "Mouse firmware"},
    {552, "Receiver firmware"},
};

}  // namespace

DevicePageWindow::DevicePageWindow(const DeviceControls& controls, store::ConfigStore& store, Hwnd dialog)
    : c_(controls), store_(store), dialog_(dialog)
{
}

void DevicePageWindow::Post(std::function<void()> fn)
{
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(fn));
    }
    // Posted after the lock is released; one message per item, but RunQueued drains everything, so
    // later messages may find the queue empty.
    if (IWindowSystem* ws = Manager::GetWindowSystem()) ws->PostMessage(dialog_, kMsgRunQueued, 0, 0);
}

void DevicePageWindow::RunQueued()
{
    // Each function runs outside the lock, so it may Post or Log without deadlock; items queued
    // meanwhile are taken in the same loop.
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        fn();
    }
}

void DevicePageWindow::Log(const std::string& line)
{
    {
        std::lock_guard lock(logMutex_);
        log_.push_back(line);
        while (log_.size() > kLogLines) log_.pop_front();
    }
    // onLogChanged is checked when the closure runs on the UI thread, not when the line is added.
    Post([this] {
        if (onLogChanged) onLogChanged();
    });
}

std::string DevicePageWindow::LogText() const
{
    std::lock_guard lock(logMutex_);
    std::string text;
    // Lines joined by newlines with none trailing: "a" and "b" give "a\nb".
    for (const std::string& l : log_) text += (text.empty() ? "" : "\n") + l;
    return text;
}

// ---------------------------------------------------------------- control setters (worker thread)

void DevicePageWindow::DeviceListClearStates()
{
    c_.list->SetAllDeviceState(0);
}

void DevicePageWindow::DeviceListSetState(int deviceType, int mode, int state)
{
    c_.list->SetDeviceState(deviceType, mode, state);
}

void DevicePageWindow::DeviceListSetVersion(int deviceType, int version)
{
    c_.list->SetDeviceVersion(deviceType, version);
}

void DevicePageWindow::DeviceListSetBattery(int deviceType, int chargeFlag, int batteryLevel)
{
    c_.list->SetDeviceBattery(deviceType, chargeFlag, batteryLevel);
}

int DevicePageWindow::DeviceListSelect(int deviceType)
{
    c_.list->SetSelectDevice(deviceType);
    return c_.list->GetSelectDevice();
}

void DevicePageWindow::BatterySetInfo(int batteryLevel, int chargeFlag)
{
    c_.battery->SetBatteryInfo(batteryLevel, chargeFlag);
    // Level 80 with flag 1 logs "Battery 80 %, charging"; any other flag adds nothing.
    Log("Battery " + std::to_string(batteryLevel) + " %" + (chargeFlag == 1 ? ", charging" : ""));
}

void DevicePageWindow::DpiSelectLevel(int index)
{
    c_.dpi->SetSelectItem(index);
    // Slider progress is DPI divided by 50 in integers: 1600 DPI gives 32.
    c_.slider->SetProgress(c_.dpi->GetDPIValue(index) / 50);
    // The logged level is 1-based: index 0 is level 1.
    Log("DPI button: level " + std::to_string(index + 1) + " (" + std::to_string(c_.dpi->GetDPIValue(index)) + " DPI)");
}

void DevicePageWindow::SetMouseVersionLabel(const std::string& label)
{
    c_.mouseVersion->SetTitle(label);
}

void DevicePageWindow::SetReceiverVersionLabel(const std::string& label)
{
    c_.receiverVersion->SetTitle(label);
}

// ---------------------------------------------------------------- window work (UI thread)

void DevicePageWindow::SetStatusText(int textId)
{
    // The text is looked up on the calling thread; only setting the title waits for the UI thread.
    const std::string text = LanguageText(textId);
    Post([this, text] { c_.status->SetTitle(text); });
    Log(text);
}

void DevicePageWindow::ShowNoDeviceView()
{
    Post([this] {
        c_.list->SetVisible(false);
        c_.noDevice->SetVisible(true);
    });
}

void DevicePageWindow::ShowDeviceListView()
{
    Post([this] {
        c_.noDevice->SetVisible(false);
        c_.list->SetVisible(true);
    });
}

void DevicePageWindow::CloseTransientWindows()
{
    // The empty closure still wakes the dialog through Post.
    Post([] {});  // the page opens no pop-ups
}

void DevicePageWindow::RefreshPages(unsigned pageMask)
{
    // Only the performance bit triggers a reload; other page bits are ignored.
    if (pageMask & device::kPagePerformance) Post([this] { ReloadPerformance(); });
}

void DevicePageWindow::CloseWaitDialog()
{
    Post([] {});  // the page opens no wait dialog
}

std::string DevicePageWindow::LanguageText(int id)
{
    for (const Text& t : kTexts)
        if (t.id == id) return t.text;
    // Id 600 gives "#600".
    return std::string("#").append(std::to_string(id));
}

int DevicePageWindow::LoadCurrentProfile(int)
{
    // The device type is ignored; the page's own profile is returned.
    return profile_;
}

void DevicePageWindow::ReloadPerformance()
{
    // The level count is clamped to 1..6, so a zero or oversized stored count still gives at least
    // one and at most six levels.
    const int count = std::clamp(store_.GetConfigInt(profile_, "dpi_count"), 1, 6);
    c_.dpi->ClearList();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        c_.dpi->AddItem(store_.GetConfigInt(profile_, "dpi_group" + n + "_value"),
                        ColorRef{static_cast<uint32_t>(store_.GetConfigInt(profile_, "dpi_group" + n + "_rgb"))});
    }
    int index = store_.GetConfigInt(profile_, "dpi_index");
    // An index of 9 or more is taken as level 0.
    if (index >= 9) index = 0;
    c_.dpi->SetSelectItem(index);
    c_.slider->SetProgress(c_.dpi->GetDPIValue(index) / 50);
    // Rates are rebuilt from kRates on every reload; only the selection comes from the store.
    c_.rate->DeleteAllItems();
    for (const Rate& r : kRates) c_.rate->AddItem(r.text, r.key, ColorRef{r.colour});
    c_.rate->SetSelectItemValue(store_.GetConfigInt(profile_, "report_rate"));
}

}  // namespace kestry::ui::gallery
