#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/hid/hid.h"
#include "platform/hid/hotplug.h"
#include "sim/firmware.h"

namespace kestry::sim {

inline constexpr uint16_t kVendorId = 0x4B4D;
inline constexpr uint16_t kCablePid = 0x0101;
inline constexpr uint16_t kReceiverPid = 0x0102;

enum class DeviceKind { Cable, Receiver };

// Faults a simulated device can be told to show.
struct Faults {
    bool neverAnswers = false;     // reads and writes work, but no answer ever comes
    bool zeroVersion = false;      // status answers carry version bytes 0
    uint32_t answerDelayMs = 0;    // answers arrive this long after the command
    bool ignoresSettings = false;  // set commands (06 13) get no answer
};

// One simulated USB device (the mouse on its cable, or a receiver) with the
// vendor, mouse and keyboard collections of the real hardware on one path.
struct SimDevice {
    DeviceKind kind = DeviceKind::Cable;
    uint16_t vendorId = kVendorId;
    uint16_t productId = kCablePid;
    uint16_t releaseNumber = 0x0107;
    std::string path;
    std::shared_ptr<MouseFirmware> mouse;  // the mouse this device reaches
    bool linkUp = true;                    // receiver: the mouse is switched on and in range
    uint8_t receiverVersionLast = 3;       // receiver query answer bytes 9 and 10: "2.1.3"
    uint8_t receiverVersionFirstTwo = 0x21;
    uint8_t receiverModeByte = 1;  // status answer byte 11 through the receiver
    bool plugged = true;
    // Pairing (receiver): whether the mouse is switched on, near and ready to be
    // paired, and how long the receiver takes to find it after the start-pairing
    // command. A pairing under way completes at pairedAtMs (0: none).
    bool mouseReadyToPair = true;
    uint32_t pairingDelayMs = 1500;
    uint64_t pairedAtMs = 0;
    int openVendorHandles = 0;       // handles on the vendor collection now open
    bool permissionDenied = false;   // opening fails as for a node without access rights
    size_t outputReportLength = 64;  // report id included
    std::vector<uint8_t> unplugOn;   // pulled out right after a report starting with these bytes (once)
    Faults faults;

    struct Pending {
        uint64_t dueMs;
        std::vector<uint8_t> bytes;
    };
    std::deque<Pending> inbox;  // input reports on their way to the host
};

// The simulated HID bus: stands in for the machine's HID interfaces behind the
// same interface as the real transport. Thread-safe: tests and the CLI change
// devices and queue notifications while a worker thread reads and writes.
class SimBus : public platform::IHidBackend {
public:
    using LogSink = std::function<void(const std::string& path, const std::vector<uint8_t>& report)>;

    explicit SimBus(platform::IClock& clock);
    ~SimBus() override;

    // Set-ups by name: "cable", "receiver", "receiver-off", "both", "two-receivers".
    // False for an unknown name.
    bool Setup(const std::string& name);

    // Adds a device; returns its index. The firmware is shared when several
    // devices reach the same mouse (cable and receiver at once).
    size_t AddDevice(DeviceKind kind, std::shared_ptr<MouseFirmware> mouse);

    // Runs fn with the device under the bus lock (to change state or faults).
    void WithDevice(size_t index, const std::function<void(SimDevice&)>& fn);
    size_t DeviceCount() const;

    // Pulls the device out: its handles fail from now on and it leaves the enumeration.
    void Unplug(size_t index);
    void Replug(size_t index);
    // Plugging and unplugging are announced through this monitor, as the
    // machine's hot-plug monitor announces real devices. Null: not announced.
    void SetHotplug(platform::FakeHotplugMonitor* monitor);
    // Receiver: the mouse behind it is switched on or off; a link-status report is sent.
    void SetLink(size_t index, bool up);

    // The folder where the flash tool leaves the images it writes into the simulated
    // devices (FlashedImageName). A device whose image is there restarts with that
    // firmware when the host next enumerates the bus: the image is taken away, the
    // device's version becomes the image's, and handles opened before are dead.
    // Empty (the default): no folder is watched.
    void SetFlashFolder(std::string folder);
    std::string FlashFolder() const;

    // Queues an unsolicited input report on the device (ahead of any later answer).
    void QueueInput(size_t index, std::vector<uint8_t> report, uint32_t delayMs = 0);
    // A notification: FA event with two data bytes.
    void QueueNotification(size_t index, uint8_t event, uint8_t data6 = 0, uint8_t data7 = 0, uint32_t delayMs = 0);
    // The user presses button `keyCode` of the mouse behind the device. A
    // button whose stored record is a host action (50 kind id 00) is reported
    // as notification 0x50 with that kind and id; true when one was queued.
    bool PressButton(size_t index, int keyCode, uint32_t delayMs = 0);

    // The reports written to any device, in order, with the device path (the
    // most recent few thousand).
    struct LoggedReport {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::vector<LoggedReport> Log() const;
    void ClearLog();
    void SetLogSink(LogSink sink);

    // IHidBackend
    bool Available() const override { return true; }
    std::vector<platform::HidDeviceInfo> Enumerate() override;
    std::unique_ptr<platform::IHidDevice> Open(const std::string& path, uint16_t usagePage, uint16_t usage,
                                               platform::HidOpenError* error) override;
    // Wake-ups signal the bus; a wait ends when a report falls due on one of
    // the watched vendor handles, at the clock's time it falls due.
    std::unique_ptr<platform::IHidWakeup> CreateWakeup() override;
    platform::HidWaitResult WaitForInput(const std::vector<platform::IHidDevice*>& devices, platform::IHidWakeup& wake,
                                         int timeoutMs) override;

private:
    friend class SimHandle;
    friend class SimWakeup;
    int Write(size_t index, uint64_t generation, const uint8_t* data, size_t length);
    void HandleClosed(size_t index, bool vendorCollection);
    // What has become true with the passing of time (a pairing that completed).
    void Progress(SimDevice& d);
    int Read(size_t index, uint64_t generation, bool vendorCollection, uint8_t* buf, size_t length, int timeoutMs);
    void Answer(SimDevice& d, const MouseFirmware::Report& request);
    void Push(SimDevice& d, std::vector<uint8_t> bytes, uint32_t delayMs);

    platform::IClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;  // an input report was queued, a device unplugged, or a wake-up signalled
    uint64_t changes_ = 0;             // counts those events, for waits
    std::vector<std::unique_ptr<SimDevice>> devices_;
    std::vector<uint64_t> generations_;  // bumped at each unplug, so old handles stay dead
    std::vector<LoggedReport> log_;
    LogSink logSink_;
    platform::FakeHotplugMonitor* hotplug_ = nullptr;

    void Announce(platform::HotplugEventKind kind, size_t index);
    // Restarts the devices whose flashed images wait in the flash folder. Under the lock.
    void TakeFlashedImages();
    std::string flashFolder_;
};

// Formats a report as space-separated two-digit hex bytes ("06 05 00 ...").
std::string HexBytes(const std::vector<uint8_t>& bytes);

}  // namespace kestry::sim
