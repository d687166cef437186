/*
 * Runs a derived worker's ThreadBody on its own thread, either once or in a loop separated by a
 * period wait that Wake or Stop ends early. Start resets the stop, wake and finished state before
 * launching the thread. Stop sets the stop flag under the wake mutex, waits up to a second for
 * ThreadProc to report finished, and then joins whatever the wait gave.
 */
#include "device/thread_basic.h"

#include <chrono>

#include "device/abort_scope.h"

namespace kestry::device {
namespace {
constexpr auto kStopWait = std::chrono::milliseconds(1000);
}

CThreadBasic::CThreadBasic(platform::IClock& clock) : clock_(clock)
{
}

CThreadBasic::~CThreadBasic()
{
    // Last line of defence; owners stop their worker before their members go.
    if (thread_.joinable()) {
        stopRequested_ = true;
        thread_.join();
    }
}

bool CThreadBasic::Start(uint32_t periodMs, bool loop)
{
    // A thread that ended by itself but was never joined still blocks a restart.
    if (running_.load() || thread_.joinable()) return false;
    periodMs_ = periodMs;
    loop_ = loop;
    startTick_ = clock_.NowMs();
    {
        std::lock_guard lock(finishedMutex_);
        finished_ = false;
    }
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread(&CThreadBasic::ThreadProc, this);
    return true;
}

bool CThreadBasic::Stop()
{
    if (!thread_.joinable()) return false;
    {
        std::lock_guard lock(wakeMutex_);
        // Setting the flag under the wake mutex keeps it from slipping in between PeriodPause's
        // predicate check and its wait.
        stopRequested_ = true;
        wakeCv_.notify_all();
    }
    Interrupt();
    bool inTime;
    {
        std::unique_lock lock(finishedMutex_);
        inTime = finishedCv_.wait_for(lock, kStopWait, [this] { return finished_; });
    }
    thread_.join();
    running_ = false;
    return inTime;
}

bool CThreadBasic::Pause(uint32_t ms)
{
    return InterruptibleSleep(clock_, ms);
}

void CThreadBasic::Wake()
{
    {
        std::lock_guard lock(wakeMutex_);
        wake_ = true;
        wakeCv_.notify_all();
    }
    Interrupt();
}

void CThreadBasic::PeriodPause()
{
    std::unique_lock lock(wakeMutex_);
    clock_.WaitFor(wakeCv_, lock, periodMs_, [this] { return wake_ || stopRequested_.load(); });
    // The wake flag is consumed here, so several Wake calls before one pause end only that pause.
    wake_ = false;
}

void CThreadBasic::ThreadProc()
{
    AbortScope abort(stopRequested_);
    if (loop_) {
        while (!stopRequested_.load()) {
            ThreadBody();
            if (!stopRequested_.load()) WaitBetweenTurns();
        }
    } else {
        ThreadBody();
    }
    running_ = false;
    std::lock_guard lock(finishedMutex_);
    finished_ = true;
    finishedCv_.notify_all();
}

}  // namespace kestry::device
