#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "device/device_window.h"
#include "platform/window/window_types.h"

namespace kestry::ui {
class BatteryCtrl;
class CDeviceList;
class CDeviceState;
class DPIControl;
class DPISlider;
class ReporteCtrl;
}  // namespace kestry::ui

namespace kestry::store {
class ConfigStore;
}

namespace kestry::ui::gallery {

// The controls a device window shows, as the device page lays them out.
struct DeviceControls {
    CDeviceList* list = nullptr;
    BatteryCtrl* battery = nullptr;
    CDeviceState* status = nullptr;
    CDeviceState* mouseVersion = nullptr;
    CDeviceState* receiverVersion = nullptr;
    CDeviceState* noDevice = nullptr;
    DPIControl* dpi = nullptr;
    DPISlider* slider = nullptr;
    ReporteCtrl* rate = nullptr;
};

// What the device worker needs of its window, built on the device and
// setting controls. Control setters run directly on the worker's thread
// (the controls lock their own data); everything that touches windows or
// reads the store for a whole page (status text, views, transient windows,
// page reloads, the wait dialog) is queued and run on the UI thread when the
// dialog receives kMsgRunQueued.
class DevicePageWindow : public device::IDeviceWindow {
public:
    static constexpr uint32_t kMsgRunQueued = platform::WM_USER + 0x166;

    DevicePageWindow(const DeviceControls& controls, store::ConfigStore& store, platform::Hwnd dialog);

    void SetProfile(int profile) { profile_ = profile; }
    int Profile() const { return profile_; }
    // Runs what the worker queued (UI thread).
    void RunQueued();
    // Fills the DPI levels, the bar and the report rates from the store (UI thread).
    void ReloadPerformance();
    // A line for the page's event log (any thread); the log shows the last few.
    void Log(const std::string& line);
    // The log lines, newest last (UI thread).
    std::string LogText() const;
    // Called on the UI thread whenever the log changed.
    std::function<void()> onLogChanged;

    // ---- IDeviceWindow ----
    void DeviceListClearStates() override;
    void DeviceListSetState(int deviceType, int mode, int state) override;
    void DeviceListSetVersion(int deviceType, int version) override;
    void DeviceListSetBattery(int deviceType, int chargeFlag, int batteryLevel) override;
    int DeviceListSelect(int deviceType) override;
    void BatterySetInfo(int batteryLevel, int chargeFlag) override;
    void DpiSelectLevel(int index) override;
    void SetMouseVersionLabel(const std::string& label) override;
    void SetReceiverVersionLabel(const std::string& label) override;
    void SetStatusText(int textId) override;
    void ShowNoDeviceView() override;
    void ShowDeviceListView() override;
    void CloseTransientWindows() override;
    void RefreshPages(unsigned pageMask) override;
    void CloseWaitDialog() override;
    std::string LanguageText(int id) override;
    int RememberedDeviceType() override { return 102; }
    int LoadCurrentProfile(int deviceType) override;

private:
    // Queues fn for the UI thread.
    void Post(std::function<void()> fn);

    DeviceControls c_;
    store::ConfigStore& store_;
    platform::Hwnd dialog_;
    int profile_ = 0;

    std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;
    mutable std::mutex logMutex_;
    std::deque<std::string> log_;
};

}  // namespace kestry::ui::gallery
