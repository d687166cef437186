#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/clock.h"

namespace kestry::platform {

using TimerId = uint32_t;  // 0 is never a timer

// Periodic timers whose callbacks run on a timer thread (the multimedia
// timer of the UI library). Callbacks must only take short locks and post
// or invalidate; they never touch windows.
class ITimerService {
public:
    using Callback = std::function<void(TimerId)>;
    virtual ~ITimerService() = default;

    // Starts a timer that calls back every periodMs, first after one period.
    // Ticks that fall due while a callback is late are collapsed into one.
    // Returns 0 for a period of 0 or an empty callback.
    virtual TimerId StartPeriodic(uint32_t periodMs, Callback callback) = 0;

    // Stops a timer; false when the id is not running. Safe from any thread.
    // When its callback is running on another thread, waits until it has
    // returned, so nothing the callback uses may go away under it; from
    // inside a callback it returns at once.
    virtual bool Stop(TimerId id) = 0;

    // Suspends a timer (active false) or resumes it (true). A suspended timer
    // keeps its id and never fires; when no timer is active the service's
    // thread sleeps until one is. Resumed, it first fires one period later
    // (resuming a running timer changes nothing). False when the id is not
    // running. Safe from any thread, callbacks included; never waits for one.
    virtual bool SetActive(TimerId id, bool active) = 0;
};

// The real service: one scheduler thread with a deadline queue on the
// monotonic clock, started with the first timer and joined on destruction.
std::unique_ptr<ITimerService> CreateTimerService();

// A service on a FakeClock: timers tick while the clock is advanced (by
// Advance or Sleep), on the advancing thread, each at its own due time.
std::unique_ptr<ITimerService> CreateFakeTimerService(FakeClock& clock);

}  // namespace kestry::platform
