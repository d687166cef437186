#pragma once

#include <atomic>
#include <cstdint>

#include "platform/core/clock.h"

namespace kestry::device {

// Long device waits (answer reads, retries, identification rounds, a worker's
// sleeps) check whether the thread running them has been asked to stop, so a
// stopping worker ends promptly instead of finishing seconds of waiting.
//
// A worker thread installs its stop flag for its own lifetime; code on other
// threads sees no flag and is never aborted.
class AbortScope {
public:
    explicit AbortScope(const std::atomic<bool>& stopRequested);
    ~AbortScope();
    AbortScope(const AbortScope&) = delete;
    AbortScope& operator=(const AbortScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// True when the calling thread's worker has been asked to stop.
bool AbortRequested();

// Sleeps ms on the clock in short slices, returning early (false) when the
// calling thread is asked to stop. True when the whole time passed.
bool InterruptibleSleep(platform::IClock& clock, uint32_t ms);

}  // namespace kestry::device
