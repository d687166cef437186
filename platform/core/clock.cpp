#include "platform/core/clock.h"

#include <chrono>
#include <thread>

namespace kestry::platform {
namespace {

class MonotonicClock : public IClock {
public:
    uint64_t NowMs() const override
    {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

void FakeClock::Advance(uint64_t ms)
{
    std::lock_guard lock(mutex_);
    const uint64_t target = now_.load() + ms;
    for (;;) {
        // The waiter due first (in registration order on ties), if due by the target.
        Waiter* next = nullptr;
        uint64_t due = 0;
        for (Waiter* w : waiters_) {
            if (auto d = w->NextDue(); d && *d <= target && (!next || *d < due)) {
                next = w;
                due = *d;
            }
        }
        if (!next) break;
        if (due > now_.load()) now_.store(due);
        next->OnDue(now_.load());
    }
    if (target > now_.load()) now_.store(target);
}

void FakeClock::AddWaiter(Waiter* waiter)
{
    std::lock_guard lock(mutex_);
    waiters_.push_back(waiter);
}

void FakeClock::RemoveWaiter(Waiter* waiter)
{
    std::lock_guard lock(mutex_);
    std::erase(waiters_, waiter);
}

bool IClock::WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t ms,
                     const std::function<bool()>& done)
{
    return cv.wait_for(lock, std::chrono::milliseconds(ms), done);
}

bool FakeClock::WaitFor(std::condition_variable&, std::unique_lock<std::mutex>& lock, uint32_t ms,
                        const std::function<bool()>& done)
{
    if (done()) return true;
    lock.unlock();
    Advance(ms);
    lock.lock();
    return done();
}

IClock& SystemClock()
{
    static MonotonicClock clock;
    return clock;
}

}  // namespace kestry::platform
