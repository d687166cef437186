#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/core/clock.h"

namespace kestry::device {

// Base of every object that owns a worker thread. The thread calls
// ThreadBody() once, or once per turn with a pause of `period` between turns
// (or whatever wait a worker puts between its turns instead).
//
// Stop() asks the thread to end, waits up to one second for it, and then joins
// it in every case: the owner is never destroyed under a running thread. The
// worker's waits (answer reads, retries, sleeps through Pause) notice the
// request and return early, so stopping is prompt in practice.
class CThreadBasic {
public:
    explicit CThreadBasic(platform::IClock& clock);
    virtual ~CThreadBasic();  // derived classes must Stop() in their own destructor
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // False when already running.
    bool Start(uint32_t periodMs, bool loop);
    // False when not running. True when the thread ended within the one-second wait.
    bool Stop();
    bool IsRunning() const { return running_.load(); }
    // Ends the pause between two turns early (new work arrived). Any thread.
    void Wake();

protected:
    // One turn of work, on the worker thread.
    virtual void ThreadBody() = 0;

    // The wait between two turns of a looping thread. The base pauses for the
    // period, ended early by Wake() or Stop(). A worker that can tell when it
    // has work waits for exactly that instead.
    virtual void WaitBetweenTurns() { PeriodPause(); }
    // Called by Wake() and Stop() (any thread) once their flag is set, for a
    // worker whose wait between turns blocks on something of its own.
    virtual void Interrupt() {}
    // The pause between turns, ended early by Wake() or Stop().
    void PeriodPause();

    // Sleeps on the worker thread; false when the sleep was cut short by Stop.
    bool Pause(uint32_t ms);
    bool StopRequested() const { return stopRequested_.load(); }
    platform::IClock& Clock() { return clock_; }
    uint64_t StartTick() const { return startTick_; }

private:
    void ThreadProc();

    platform::IClock& clock_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::mutex wakeMutex_;
    std::condition_variable wakeCv_;
    bool wake_ = false;
    bool loop_ = false;
    uint32_t periodMs_ = 0;
    uint64_t startTick_ = 0;
    std::mutex finishedMutex_;
    std::condition_variable finishedCv_;
    bool finished_ = false;
};

}  // namespace kestry::device
