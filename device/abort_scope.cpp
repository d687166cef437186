/*
 * Keeps a per-thread pointer to the running worker's stop flag. AbortScope installs one and
 * restores the previous on destruction, so scopes nest. Sleeps check the flag between 5 ms slices.
 */
#include "device/abort_scope.h"

#include <algorithm>

namespace kestry::device {
namespace {

thread_local const std::atomic<bool>* t_stopFlag = nullptr;
constexpr uint32_t kSliceMs = 5;

}  // namespace

AbortScope::AbortScope(const std::atomic<bool>& stopRequested) : previous_(t_stopFlag)
{
    t_stopFlag = &stopRequested;
}

AbortScope::~AbortScope()
{
    t_stopFlag = previous_;
}

bool AbortRequested()
{
    return t_stopFlag != nullptr && t_stopFlag->load(std::memory_order_acquire);
}

bool InterruptibleSleep(platform::IClock& clock, uint32_t ms)
{
    while (ms > 0) {
        if (AbortRequested()) return false;
        uint32_t slice = std::min(ms, kSliceMs);
        clock.Sleep(slice);
        ms -= slice;
    }
    // A stop requested during the last slice still reports the sleep as cut short.
    return !AbortRequested();
}

}  // namespace kestry::device
