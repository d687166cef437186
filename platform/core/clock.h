#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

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

    // Waits on cv (lock held by the caller) until done() is true or ms have
    // passed; returns done(). The real clock blocks on the condition variable,
    // so a waiter wakes as soon as it is notified. The fake clock cannot block:
    // it releases the lock, advances by ms and checks again.
    virtual bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t ms,
                         const std::function<bool()>& done);
};

// The real monotonic clock; one process-wide instance.
IClock& SystemClock();

// A clock that only moves when told to. Sleep() advances it at once, so code
// that waits on it costs no real time. Safe to use from several threads.
//
// Fakes that wait for a point in time (timers, time-outs) register as a
// Waiter: Advance() then stops at each due time in order, with NowMs() at
// that time, and tells the waiter, so a 10 ms timer ticks 5 times in
// Advance(50). Waiters run on the thread that calls Advance or Sleep.
class FakeClock : public IClock {
public:
    class Waiter {
    public:
        virtual ~Waiter() = default;
        // The earliest time (on NowMs' scale) the waiter needs, if any.
        virtual std::optional<uint64_t> NextDue() const = 0;
        // Called with the clock standing at a due time.
        virtual void OnDue(uint64_t nowMs) = 0;
    };

    explicit FakeClock(uint64_t startMs = 1000) : now_(startMs) {}
    uint64_t NowMs() const override { return now_.load(); }
    void Sleep(uint32_t ms) override { Advance(ms); }
    bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t ms,
                 const std::function<bool()>& done) override;
    void Advance(uint64_t ms);

    void AddWaiter(Waiter* waiter);
    void RemoveWaiter(Waiter* waiter);

private:
    std::atomic<uint64_t> now_;
    std::recursive_mutex mutex_;  // held while advancing; waiters may re-enter
    std::vector<Waiter*> waiters_;
};

}  // namespace kestry::platform
