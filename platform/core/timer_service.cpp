#include "platform/core/timer_service.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace kestry::platform {
namespace {

using SharedCallback = std::shared_ptr<const ITimerService::Callback>;

// What both services share: the timer table, and the record of which
// callback runs on which thread so that Stop can wait for it.
class TimerTable {
public:
    // Times and periods in one unit chosen by the service (ms or µs).
    struct Entry {
        uint64_t period = 0;
        uint64_t due = 0;
        SharedCallback callback;
        bool active = true;
    };

    TimerId Add(uint64_t now, uint64_t period, ITimerService::Callback cb)
    {
        TimerId id = nextId_++;
        if (nextId_ == 0) nextId_ = 1;
        timers_[id] = Entry{period, now + period, std::make_shared<const ITimerService::Callback>(std::move(cb))};
        return id;
    }

    // A suspended timer is skipped; a resumed one is due one period from now.
    bool SetActive(uint64_t now, TimerId id, bool active)
    {
        auto it = timers_.find(id);
        if (it == timers_.end()) return false;
        Entry& e = it->second;
        if (active && !e.active) e.due = now + e.period;
        e.active = active;
        return true;
    }

    // The earliest due time of an active timer.
    std::optional<uint64_t> NextDue() const
    {
        std::optional<uint64_t> due;
        for (const auto& [id, e] : timers_) {
            if (e.active && (!due || e.due < *due)) due = e.due;
        }
        return due;
    }

    // Takes the timer due first if it is due at `now`: moves its due time to
    // the first period boundary after `now` (late ticks collapse into this
    // one) and returns its id and callback.
    std::optional<std::pair<TimerId, SharedCallback>> TakeDue(uint64_t now)
    {
        auto first = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.active && it->second.due <= now &&
                (first == timers_.end() || it->second.due < first->second.due))
                first = it;
        }
        if (first == timers_.end()) return std::nullopt;
        Entry& e = first->second;
        e.due += e.period * ((now - e.due) / e.period + 1);
        return std::make_pair(first->first, e.callback);
    }

    bool Remove(TimerId id) { return timers_.erase(id) > 0; }
    bool Empty() const { return timers_.empty(); }

private:
    std::map<TimerId, Entry> timers_;
    TimerId nextId_ = 1;
};

// Runs a callback with the "running" record kept for Stop. Call with the
// lock held; returns with it held.
class RunningCallback {
public:
    void Run(std::unique_lock<std::mutex>& lock, TimerId id, const SharedCallback& cb)
    {
        running_ = id;
        thread_ = std::this_thread::get_id();
        lock.unlock();
        (*cb)(id);
        lock.lock();
        running_ = 0;
        done_.notify_all();
    }

    // Waits until the callback of id is no longer running, unless the caller
    // is that callback.
    void WaitFor(std::unique_lock<std::mutex>& lock, TimerId id)
    {
        if (thread_ == std::this_thread::get_id()) return;
        done_.wait(lock, [&] { return running_ != id; });
    }

private:
    TimerId running_ = 0;
    std::thread::id thread_;
    std::condition_variable done_;
};

uint64_t MonotonicUs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

class ThreadTimerService : public ITimerService {
public:
    ~ThreadTimerService() override
    {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) {
            if (thread_.get_id() == std::this_thread::get_id()) {
                thread_.detach();  // destroyed from its own callback: the loop ends on quit_
            } else {
                thread_.join();
            }
        }
    }

    TimerId StartPeriodic(uint32_t periodMs, Callback callback) override
    {
        if (periodMs == 0 || !callback) return 0;
        std::lock_guard lock(mutex_);
        if (quit_) return 0;
        const TimerId id = table_.Add(MonotonicUs(), uint64_t(periodMs) * 1000, std::move(callback));
        if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
        wake_.notify_all();
        return id;
    }

    bool Stop(TimerId id) override
    {
        std::unique_lock lock(mutex_);
        if (!table_.Remove(id)) return false;
        running_.WaitFor(lock, id);
        return true;
    }

    bool SetActive(TimerId id, bool active) override
    {
        std::lock_guard lock(mutex_);
        if (!table_.SetActive(MonotonicUs(), id, active)) return false;
        wake_.notify_all();
        return true;
    }

private:
    void Loop()
    {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            const auto due = table_.NextDue();
            if (!due) {
                wake_.wait(lock);
                continue;
            }
            const uint64_t now = MonotonicUs();
            if (*due > now) {
                wake_.wait_for(lock, std::chrono::microseconds(*due - now));
                continue;
            }
            if (auto taken = table_.TakeDue(now)) running_.Run(lock, taken->first, taken->second);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    TimerTable table_;
    RunningCallback running_;
    bool quit_ = false;
    std::thread thread_;
};

class FakeTimerService : public ITimerService, private FakeClock::Waiter {
public:
    explicit FakeTimerService(FakeClock& clock) : clock_(clock) { clock_.AddWaiter(this); }
    ~FakeTimerService() override { clock_.RemoveWaiter(this); }

    TimerId StartPeriodic(uint32_t periodMs, Callback callback) override
    {
        if (periodMs == 0 || !callback) return 0;
        std::lock_guard lock(mutex_);
        return table_.Add(clock_.NowMs(), periodMs, std::move(callback));
    }

    bool Stop(TimerId id) override
    {
        std::unique_lock lock(mutex_);
        if (!table_.Remove(id)) return false;
        running_.WaitFor(lock, id);
        return true;
    }

    bool SetActive(TimerId id, bool active) override
    {
        std::lock_guard lock(mutex_);
        return table_.SetActive(clock_.NowMs(), id, active);
    }

private:
    std::optional<uint64_t> NextDue() const override
    {
        std::lock_guard lock(mutex_);
        return table_.NextDue();
    }

    void OnDue(uint64_t nowMs) override
    {
        std::unique_lock lock(mutex_);
        while (auto taken = table_.TakeDue(nowMs)) running_.Run(lock, taken->first, taken->second);
    }

    FakeClock& clock_;
    mutable std::mutex mutex_;
    TimerTable table_;
    RunningCallback running_;
};

}  // namespace

std::unique_ptr<ITimerService> CreateTimerService()
{
    return std::make_unique<ThreadTimerService>();
}

std::unique_ptr<ITimerService> CreateFakeTimerService(FakeClock& clock)
{
    return std::make_unique<FakeTimerService>(clock);
}

}  // namespace kestry::platform
