#pragma once

#include <string>

namespace kestry::device {

// Pages the worker asks the window to reload from the store.
enum PageMask : unsigned {
    kPageKeys = 1u << 0,
    kPageMacros = 1u << 1,
    kPagePerformance = 1u << 2,
    kPageLighting = 1u << 3,
    kPagesAll = kPageKeys | kPageMacros | kPagePerformance | kPageLighting,
};

// Status texts (language text numbers) of the main window's status label.
enum StatusText : int {
    kStatusNoDevice = 50,
    kStatusCable = 51,
    kStatusReceiver = 52,
};

// What the device worker needs of the window that owns it. Called on the
// worker thread. Control setters (device list, battery, DPI, labels) change
// data under the control's lock and request a repaint; everything that
// touches windows (views, transient windows, page reloads, the wait dialog)
// must be handed to the UI thread by the implementation.
class IDeviceWindow {
public:
    virtual ~IDeviceWindow() = default;

    // Device list.
    virtual void DeviceListClearStates() = 0;
    virtual void DeviceListSetState(int deviceType, int mode, int state) = 0;
    virtual void DeviceListSetVersion(int deviceType, int version) = 0;
    virtual void DeviceListSetBattery(int deviceType, int chargeFlag, int batteryLevel) = 0;
    // Selects the entry of the type (or the list's fallback) and returns the type now selected.
    virtual int DeviceListSelect(int deviceType) = 0;

    // Battery control, DPI control and slider, version labels.
    virtual void BatterySetInfo(int batteryLevel, int chargeFlag) = 0;
    // Selects DPI level `index` and moves the slider to that level's DPI / 50.
    virtual void DpiSelectLevel(int index) = 0;
    virtual void SetMouseVersionLabel(const std::string& label) = 0;
    virtual void SetReceiverVersionLabel(const std::string& label) = 0;

    // Status text and views (handed to the UI thread).
    virtual void SetStatusText(int textId) = 0;
    virtual void ShowNoDeviceView() = 0;
    virtual void ShowDeviceListView() = 0;
    virtual void CloseTransientWindows() = 0;
    virtual void RefreshPages(unsigned pageMask) = 0;
    virtual void CloseWaitDialog() = 0;

    // Language text (section "LAN") by number.
    virtual std::string LanguageText(int id) = 0;
    // The device type remembered in the user settings.
    virtual int RememberedDeviceType() = 0;
    // Loads the current profile of the device type and returns its id (0 when none).
    virtual int LoadCurrentProfile(int deviceType) = 0;

    // Work of other subsystems that runs on the worker; the defaults do nothing.
    virtual void DownloadMacroArea() {}                       // task 6
    virtual void SendButtonAssignments() {}                   // task 7
    virtual void RunUpgradeTask(int /*taskCode*/) {}          // tasks 23 to 30
    virtual void RunKeyFunction(int /*kind*/, int /*id*/) {}  // a program, web page or text button pressed
};

}  // namespace kestry::device
