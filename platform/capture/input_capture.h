#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/capture/raw_input.h"

namespace kestry::platform {

// Global capture of the keyboard and the mouse buttons: while it runs, every
// key and button of the session is reported, whichever window has the focus.
// The sink runs on the capture's own thread; it must hand the packet over.
class IInputCapture {
public:
    using Sink = std::function<void(const RawInput&)>;

    virtual ~IInputCapture() = default;
    // Starts reporting to `sink`. False (and nothing running) when the
    // capture cannot be had here; `Error()` then says why.
    virtual bool Start(Sink sink) = 0;
    // Stops; when it returns the sink is not called any more. Harmless when stopped.
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    virtual std::string Error() const = 0;
};

// XInput2 raw events on a connection and thread of its own (the X display of
// $DISPLAY). Under a Wayland session the X server only sees input while one
// of its own windows has the focus.
std::unique_ptr<IInputCapture> MakeXInputCapture();

// Test double: Inject hands a packet to the sink on the caller's thread while
// it runs. Counts starts and stops; `failStarts` makes that many starts fail.
class FakeInputCapture : public IInputCapture {
public:
    bool Start(Sink sink) override
    {
        std::lock_guard lock(mutex_);
        ++starts;
        if (failStarts > 0) {
            --failStarts;
            return false;
        }
        sink_ = std::move(sink);
        return true;
    }
    void Stop() override
    {
        std::lock_guard lock(mutex_);
        if (sink_) ++stops;
        sink_ = nullptr;
    }
    bool IsRunning() const override
    {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(sink_);
    }
    std::string Error() const override { return "no capture"; }

    // False when nothing listens.
    bool Inject(const RawInput& packet)
    {
        Sink sink;
        {
            std::lock_guard lock(mutex_);
            sink = sink_;
        }
        if (!sink) return false;
        sink(packet);
        return true;
    }
    bool KeyDown(uint16_t virtualKey) { return Inject(Key(virtualKey, 0x0100)); }
    bool KeyUp(uint16_t virtualKey) { return Inject(Key(virtualKey, 0x0101)); }
    bool Mouse(uint16_t flags, int16_t wheel = 0, Point cursor = {})
    {
        RawInput p;
        p.device = RawDevice::Mouse;
        p.buttonFlags = flags;
        p.wheelDelta = wheel;
        p.cursor = cursor;
        return Inject(p);
    }

    int starts = 0;
    int stops = 0;
    int failStarts = 0;

private:
    static RawInput Key(uint16_t virtualKey, uint32_t message)
    {
        RawInput p;
        p.device = RawDevice::Keyboard;
        p.virtualKey = virtualKey;
        p.message = message;
        return p;
    }

    mutable std::mutex mutex_;
    Sink sink_;
};

}  // namespace kestry::platform
