#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device/protocol.h"
#include "platform/core/clock.h"
#include "platform/hid/hid.h"

namespace kestry::device {

// One accepted interface kind: a (vendor id, product id) pair and what it is.
struct AllowedDevice {
    int vendorId = 0;
    int productId = 0;
    int deviceType = 0;
    int deviceMode = 0;
};

// One open vendor interface of a supported device.
struct HidDeviceRecord {
    int index = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string path;
    std::unique_ptr<platform::IHidDevice> handle;
    int version = 0;  // the interface's release number
    int deviceType = 0;
    int deviceMode = 0;
    int linkState = kLinkUnidentified;
    int chargeFlag = 0;
    int batteryLevel = 0;
};

// A copy of a record's values without the handle, safe to keep on any thread.
struct DeviceSnapshot {
    int index = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string path;
    int version = 0;
    int deviceType = 0;
    int deviceMode = 0;
    int linkState = 0;
    int chargeFlag = 0;
    int batteryLevel = 0;
};

// An allowed interface that could not be opened during the last enumeration.
struct OpenFailure {
    std::string path;
    platform::HidOpenError error = platform::HidOpenError::Failed;
};

// The one place that knows which HID interfaces belong to supported mice and
// receivers. It keeps them open, identifies each, and hands out the interface
// that commands for the current device go through.
//
// Threads: device I/O (enumeration, close, reports, polls) happens on one
// thread at a time, the owning worker; the I/O lock serialises it. The record
// list, the current device type and the interface cache sit under a separate
// state lock that UI-thread queries hold only briefly, never across I/O.
class HidDeviceManager {
public:
    HidDeviceManager(std::unique_ptr<platform::IHidBackend> backend, platform::IClock& clock);
    ~HidDeviceManager();
    HidDeviceManager(const HidDeviceManager&) = delete;
    HidDeviceManager& operator=(const HidDeviceManager&) = delete;

    // The process-wide manager. The first call builds it over the real HID
    // transport, unless UseBackend installed another one before.
    static HidDeviceManager& GetInstance();
    // Chooses the backend and clock of the process-wide manager; only before
    // the first GetInstance. False when the manager exists already.
    static bool UseBackend(std::unique_ptr<platform::IHidBackend> backend, platform::IClock* clock);

    // Allow-list, filled from the device description before the first enumeration.
    void ClearAllowedDevices();
    void AddAllowedDevice(int vendorId, int productId, int deviceType, int deviceMode);
    std::vector<AllowedDevice> AllowedDevices() const;
    bool IsAllowed(int vendorId, int productId) const;
    int TypeOf(int vendorId, int productId) const;
    int ModeOf(int vendorId, int productId) const;

    // Closes every record; the open flag is cleared first.
    void CloseAll();
    // Opens and identifies every allowed vendor interface and appends a record
    // for each. Does not close existing records: callers CloseAll first.
    void Enumerate();
    void SetOpen(bool open);
    bool IsOpen() const;

    // Copies of the records: all with current device type 0, else only those
    // of the current type. False when there are none.
    bool CollectDevices(std::vector<DeviceSnapshot>& out) const;
    std::vector<DeviceSnapshot> Records() const;

    int GetCurrentDeviceType() const;
    // Makes the type current; the cached interface is cleared.
    void SetCurrentDeviceType(int deviceType);
    void ClearCurrentInterface();

    // 0 when a cable record of the current type is connected, else 1 when a
    // receiver record of it is, else -1.
    int GetCurrentDevMode() const;
    // The interface commands go through, or null; see the .cpp for the rule.
    platform::IHidDevice* GetCurrentHandle();

    int FindDevice(int vendorId, int productId, int deviceMode) const;
    void SetLinkStateByIds(int vendorId, int productId, int linkState);

    // Whether an allowed interface (maker's vendor id, productId) with the vendor
    // collection can be opened right now. Leaves the records alone.
    bool IsDevicePresent(int productId);
    // Whether the interface at path has the vendor collection (device arrival
    // check). Touches no record; safe on the UI thread.
    bool IsVendorInterface(const std::string& path);

    // The request/answer exchange on the current interface. buffer holds the
    // 64-byte command; with an answer wanted, the answer replaces it.
    bool SendReport(Report& buffer, bool wantAnswer);
    // Reads one report from every open interface; the last one read is left in
    // buffer and its record's device type in deviceType. False when closed.
    // `interrupted`, when given, is asked about once a millisecond during the
    // waits; when it says true the poll ends early (a task is waiting).
    bool PollNotify(Report& buffer, int& deviceType, const std::function<bool()>& interrupted = {});
    // Reads link-status reports from the receivers of the current device type.
    void PollLinkState();

    // A wake-up for WaitForInput.
    std::unique_ptr<platform::IHidWakeup> CreateWakeup();
    // Blocks until an open record's interface has input queued (only with
    // watchRecords), `wake` is signalled, or timeoutMs has passed (negative:
    // no limit). Reads nothing and holds no lock while it blocks. Closing,
    // enumerating or opening records signals every waiting `wake` first, and
    // closing waits until no wait still watches the old handles; the waiter
    // sees Woken and watches the records as they are when it waits again.
    platform::HidWaitResult WaitForInput(platform::IHidWakeup& wake, bool watchRecords, int timeoutMs);

    // Diagnostics for the user: is the transport there, and which allowed
    // interfaces could not be opened at the last enumeration.
    bool TransportAvailable() const;
    std::string TransportError() const;
    std::vector<OpenFailure> LastOpenFailures() const;

    platform::IClock& Clock() { return clock_; }

private:
    void Identify(HidDeviceRecord& record);
    // Reads one input report into buffer (zero-filled first). Returns bytes read, 0 or -1.
    int ReadInto(platform::IHidDevice& device, Report& buffer, int timeoutMs, size_t maxBytes = kReportSize);
    // ReadInto in short slices, ending early when `interrupted` says so.
    int ReadInterruptible(platform::IHidDevice& device, Report& buffer, int timeoutMs,
                          const std::function<bool()>& interrupted);
    int WriteReport(platform::IHidDevice& device, const Report& buffer);
    const AllowedDevice* FindAllowed(int vendorId, int productId) const;
    void SetLinkStateLocked(int vendorId, int productId, int linkState);
    // The records changed: every wait starts again (state lock held).
    void SignalWaitersLocked();

    std::unique_ptr<platform::IHidBackend> backend_;
    platform::IClock& clock_;

    std::mutex ioMutex_;             // one thread doing device I/O at a time
    mutable std::mutex stateMutex_;  // everything below
    int open_ = 0;
    std::vector<std::unique_ptr<HidDeviceRecord>> records_;
    std::vector<AllowedDevice> allowed_;
    int currentDeviceType_ = 0;
    platform::IHidDevice* currentInterface_ = nullptr;
    std::vector<OpenFailure> openFailures_;
    struct Waiter {
        platform::IHidWakeup* wake;
        bool watchesHandles;
    };
    std::vector<Waiter> waiters_;
    std::condition_variable waitersLeft_;
};

}  // namespace kestry::device
