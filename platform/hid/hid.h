#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestry::platform {

// One top-level collection of one HID interface, as enumeration reports it.
struct HidDeviceInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string path;            // the interface's path; several collections may share one
    uint16_t releaseNumber = 0;  // bcdDevice
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int interfaceNumber = -1;
};

enum class HidOpenError {
    None,
    NotFound,          // the path is gone (device unplugged)
    PermissionDenied,  // the node exists but this user may not open it
    Failed,            // any other failure
};

// An open HID interface. Owned by whoever opened it; closing is destruction.
// Not thread-safe: one thread uses a device at a time.
class IHidDevice {
public:
    virtual ~IHidDevice() = default;

    // Writes one output report; data[0] is the report id. Returns the number of
    // bytes written, or -1 on failure.
    virtual int Write(const uint8_t* data, size_t length) = 0;

    // Reads one input report of the opened collection into buf (at most length
    // bytes; the report id byte first when the device numbers its reports).
    // Waits at most timeoutMs. Returns the bytes read, 0 on time-out, -1 on failure.
    // A report that arrives after a time-out is kept for the next read.
    virtual int Read(uint8_t* buf, size_t length, int timeoutMs) = 0;

    // Length in bytes of the output report the device expects, report id included.
    virtual size_t OutputReportLength() const { return 64; }
};

// Ends a thread's wait for input (IHidBackend::WaitForInput) from any thread.
// A signal given while nobody waits is kept until the next wait takes it.
// Made by a backend for its own waits; the backend must outlive it.
class IHidWakeup {
public:
    virtual ~IHidWakeup() = default;
    virtual void Signal() = 0;
};

// What ended a wait for input.
enum class HidWaitResult {
    Input,     // an interface has an input report queued (of any of its collections)
    Woken,     // the wake-up was signalled
    TimedOut,  // the time limit passed
};

// Access to the machine's HID interfaces.
class IHidBackend {
public:
    virtual ~IHidBackend() = default;

    // False when the transport library could not be loaded; LoadError() says why.
    virtual bool Available() const = 0;
    virtual std::string LoadError() const { return {}; }

    // Every top-level collection of every HID interface; one entry per
    // (path, usage page, usage), in a stable order.
    virtual std::vector<HidDeviceInfo> Enumerate() = 0;

    // Opens the interface at path. Reads deliver only the input reports of the
    // top-level collection (usagePage, usage), even where the transport hands
    // out the reports of all collections of the interface on one handle.
    virtual std::unique_ptr<IHidDevice> Open(const std::string& path, uint16_t usagePage, uint16_t usage,
                                             HidOpenError* error = nullptr) = 0;

    // A wake-up for WaitForInput.
    virtual std::unique_ptr<IHidWakeup> CreateWakeup();

    // Blocks until one of `devices` (opened by this backend) has input queued,
    // `wake` (made by this backend) is signalled, or timeoutMs has passed
    // (negative: no limit). A signal is taken by the wait that sees it.
    // Devices that are gone (unplugged, failed) are not waited on. Nothing is
    // read: the caller reads what arrived.
    //
    // The base has no way to watch devices: it waits for the wake-up alone and,
    // when there are devices, reports Input after a short pause so that the
    // caller polls them.
    virtual HidWaitResult WaitForInput(const std::vector<IHidDevice*>& devices, IHidWakeup& wake, int timeoutMs);
};

// The real backend: the kernel's hidraw nodes, enumerated through hidapi's
// hidraw flavour loaded at run time, and opened, read, written and waited on
// directly. When the library is missing the backend is still returned, with
// Available() false.
std::unique_ptr<IHidBackend> CreateHidrawBackend();

}  // namespace kestry::platform
