// The base backend's wait: a wake-up on a condition variable, and devices it
// cannot watch polled every few milliseconds.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/hid/hid.h"

namespace kestry::platform {
namespace {

// The pause after which the base reports possible input on devices it cannot watch.
constexpr int kUnwatchedPollMs = 2;

class CondvarWakeup : public IHidWakeup {
public:
    void Signal() override
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
        cv_.notify_all();
    }

    // Waits up to ms (negative: no limit) for a signal and takes it.
    bool Take(int ms)
    {
        std::unique_lock lock(mutex_);
        auto signalled = [this] { return signalled_; };
        const bool got =
            ms < 0 ? (cv_.wait(lock, signalled), true) : cv_.wait_for(lock, std::chrono::milliseconds(ms), signalled);
        signalled_ = false;
        return got;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

}  // namespace

std::unique_ptr<IHidWakeup> IHidBackend::CreateWakeup()
{
    return std::make_unique<CondvarWakeup>();
}

HidWaitResult IHidBackend::WaitForInput(const std::vector<IHidDevice*>& devices, IHidWakeup& wake, int timeoutMs)
{
    int ms = timeoutMs;
    if (!devices.empty() && (ms < 0 || ms > kUnwatchedPollMs)) ms = kUnwatchedPollMs;
    auto* own = dynamic_cast<CondvarWakeup*>(&wake);
    if (own == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms < 0 ? kUnwatchedPollMs : ms));
        return devices.empty() ? HidWaitResult::TimedOut : HidWaitResult::Input;
    }
    if (own->Take(ms)) return HidWaitResult::Woken;
    return devices.empty() ? HidWaitResult::TimedOut : HidWaitResult::Input;
}

}  // namespace kestry::platform
