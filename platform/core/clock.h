#pragma once

#include <atomic>
#include <cstdint>

namespace kestry::platform {

// Monotonic time and sleeping. Everything that waits (report time-outs, retries,
// timers) goes through a clock so that tests can run on a fake one.
class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary fixed start; never goes backwards.
    virtual uint64_t NowMs() const = 0;
    // The low 32 bits of NowMs(), the classic tick count.
    uint32_t TickCount32() const { return static_cast<uint32_t>(NowMs()); }
    virtual void Sleep(uint32_t ms) = 0;
};

// The real monotonic clock; one process-wide instance.
IClock& SystemClock();

// A clock that only moves when told to. Sleep() advances it at once, so code
// that waits on it costs no real time. Safe to use from several threads.
class FakeClock : public IClock {
public:
    explicit FakeClock(uint64_t startMs = 1000) : now_(startMs) {}
    uint64_t NowMs() const override { return now_.load(); }
    void Sleep(uint32_t ms) override { Advance(ms); }
    void Advance(uint64_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<uint64_t> now_;
};

}  // namespace kestry::platform
