#pragma once

#include <string>

#include "device/hid_device_manager.h"

namespace kestry::device {

// What the device query reports to the window that owns the device: the
// connection state, the battery, the version labels, the values read from the
// mouse for the configuration store, and follow-up tasks.
class IDeviceQueryHost {
public:
    virtual ~IDeviceQueryHost() = default;
    // The connection is lost (or the mouse is not reachable); modeByte is the
    // mode byte to show.
    virtual void DeviceConnectState(int modeByte) = 0;
    // Battery of the current device: device list entry and battery control.
    virtual void ShowBattery(int deviceType, int chargeFlag, int batteryLevel) = 0;
    virtual void SetMouseVersionLabel(const std::string& label) = 0;
    virtual void SetReceiverVersionLabel(const std::string& label) = 0;
    // One value read from the mouse, for the current profile's setting key.
    virtual void StoreSetting(const std::string& key, int value) = 0;
    virtual void QueueTask(int taskCode) = 0;
    // A language text (section "LAN") by number.
    virtual std::string LanguageText(int id) = 0;
};

// Values the query keeps while the program runs.
struct QueryState {
    std::string mouseVersion;     // "1.2.7"
    std::string receiverVersion;  // empty when no receiver answered
    int modeByte = 0;
    int batteryLevel = 0;
    int chargeFlag = 0;
    int dpiIndex = 0;
    int dpiLevels[6] = {};  // dots per inch, as last read
};

// Why the last query failed, for diagnostics.
enum class QueryFailure {
    None,
    NoAnswer,    // the status request was not answered (or answered with version 0)
    SendFailed,  // no current interface, or the exchange failed
    MouseNotReachable,
};

// The device query: reads identification, battery, versions and stored
// settings from the current device through the manager.
class DeviceQuery {
public:
    explicit DeviceQuery(HidDeviceManager& manager) : manager_(manager) {}

    // Runs the query; true when the mouse answered and its values were handed on.
    bool GetMouseData(IDeviceQueryHost& host);

    const QueryState& State() const { return state_; }
    // Notifications update the kept battery and DPI values between queries.
    QueryState& MutableState() { return state_; }
    QueryFailure LastFailure() const { return failure_; }

private:
    HidDeviceManager& manager_;
    QueryState state_;
    QueryFailure failure_ = QueryFailure::None;
};

// "1.2.7" from version bytes (byte 10 = 0x12, byte 9 = 7).
std::string FormatVersion(uint8_t firstTwo, uint8_t last);

}  // namespace kestry::device
