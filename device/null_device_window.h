#pragma once

#include <string>

#include "device/device_window.h"

namespace kestry::device {

// A window that shows nothing: for tools, tests and benchmarks that run the
// device worker without controls. Override what should be seen.
class NullDeviceWindow : public IDeviceWindow {
public:
    void DeviceListClearStates() override {}
    void DeviceListSetState(int, int, int) override {}
    void DeviceListSetVersion(int, int) override {}
    void DeviceListSetBattery(int, int, int) override {}
    int DeviceListSelect(int deviceType) override { return deviceType; }
    void BatterySetInfo(int, int) override {}
    void DpiSelectLevel(int) override {}
    void SetMouseVersionLabel(const std::string&) override {}
    void SetReceiverVersionLabel(const std::string&) override {}
    void SetStatusText(int) override {}
    void ShowNoDeviceView() override {}
    void ShowDeviceListView() override {}
    void CloseTransientWindows() override {}
    void RefreshPages(unsigned) override {}
    void CloseWaitDialog() override {}
    std::string LanguageText(int) override { return {}; }
    int RememberedDeviceType() override { return rememberedType; }
    int LoadCurrentProfile(int) override { return profile; }

    int rememberedType = 102;
    int profile = 0;
};

}  // namespace kestry::device
