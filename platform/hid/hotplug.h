#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kestry::platform {

enum class HotplugEventKind {
    Arrival,
    Removal,
};

// One HID interface coming or going.
struct HotplugEvent {
    HotplugEventKind kind = HotplugEventKind::Arrival;
    std::string path;          // the node the backend opens, "/dev/hidrawN"
    uint16_t vendorId = 0;     // 0 when unknown
    uint16_t productId = 0;    // 0 when unknown
    int interfaceNumber = -1;  // the USB interface number, -1 when unknown (not USB)
};

using HotplugCallback = std::function<void(const HotplugEvent&)>;

// Tells a callback when HID interfaces arrive or go away.
class IHotplugMonitor {
public:
    virtual ~IHotplugMonitor() = default;

    // Starts delivering events to callback. Returns false when the monitor cannot
    // run (LastError() says why) or is already running.
    // The callback runs on a thread of the monitor, never the caller's: it must be
    // quick, must hand the event on (post it to the thread that acts on it), and
    // must not call Stop().
    virtual bool Start(HotplugCallback callback) = 0;

    // Stops delivering events; when it returns, the callback is not running and
    // will not be called again. Harmless when not started. Start may follow.
    virtual void Stop() = 0;

    virtual std::string LastError() const { return {}; }
};

// The real monitor: udev's device events of the "hidraw" subsystem, received on
// a thread of its own.
std::unique_ptr<IHotplugMonitor> CreateUdevHotplugMonitor();

// A monitor driven by hand: Emit delivers an event to the callback at once, on
// the calling thread (tests and the simulated bus play arrivals and removals).
class FakeHotplugMonitor : public IHotplugMonitor {
public:
    bool Start(HotplugCallback callback) override;
    void Stop() override;
    bool Running() const;

    // Returns false (and delivers nothing) when the monitor is not started.
    bool Emit(HotplugEventKind kind, const std::string& path, uint16_t vendorId, uint16_t productId,
              int interfaceNumber = -1);

private:
    mutable std::recursive_mutex mutex_;  // recursive: the callback may emit again
    HotplugCallback callback_;
};

}  // namespace kestry::platform
