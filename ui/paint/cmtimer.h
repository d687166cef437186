#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kestry::ui {

// Periodic timers whose ticks run on the timer thread of Manager's timer
// service (the "multimedia" timers of the library). Every paint manager is
// one: its ticks drive the controls registered for them.
//
// OnMTimer runs on the timer thread; it may only take short locks and ask
// for repaints. Killing a timer waits for a tick of it that is running on
// another thread, so whatever the tick uses may be freed once KillTimer
// returns. A derived class kills its timers in its own destructor (the
// ticks call its overrides).
class CMTimer {
public:
    CMTimer();
    // Kills every timer of the object.
    virtual ~CMTimer();
    CMTimer(const CMTimer&) = delete;
    CMTimer& operator=(const CMTimer&) = delete;

    // Starts a periodic timer; returns its id, or 0 when the service is
    // missing or refuses (the record is kept then and never fires).
    uint32_t SetTimer(uint32_t elapseMs, const std::string& name = std::string(), bool appTimer = false);
    // Kills one timer (by id, or the first of that name); returns the number
    // of timers left. An unknown id or name kills nothing.
    size_t KillTimer(uint32_t id);
    size_t KillTimer(const std::string& name);
    // Kills all of them.
    void KillTimer();
    // Suspends (false) or resumes (true) a timer: suspended, it keeps its id
    // and record but does not fire, and costs the timer thread nothing; resumed,
    // it fires again one period later. False for an unknown id.
    bool SetTimerActive(uint32_t id, bool active);
    bool GetTimerIsRun(uint32_t id) const;
    bool GetTimerIsRun(const std::string& name) const;
    std::string GetTimerName(uint32_t id) const;
    bool IsAppTimer(uint32_t id) const;
    size_t TimerCount() const;

    // The live object that owns timer `id`, or null.
    static CMTimer* GetMTimer(uint32_t id);
    // The timer resolution in milliseconds (1).
    static uint32_t GetAccuracy() { return m_uAccuracy; }

    // Application timers get this after OnMTimer(id).
    virtual void OnMTimer(uint32_t, const std::string&) {}
    // Every tick of every timer of the object.
    virtual void OnMTimer(uint32_t) {}

protected:
    // One tick: OnMTimer(id), then OnMTimer(id, name) for an application timer.
    static void TimerCallProc(uint32_t id, CMTimer* object);

private:
    struct Record {
        uint32_t id = 0;
        std::string name;
        bool app = false;
    };
    // Stops the service timer outside the lock (a running tick may need it).
    static void StopTimer(uint32_t id);

    mutable std::mutex m_lock;
    std::vector<Record> m_records;

    static inline uint32_t m_uAccuracy = 1;
};

}  // namespace kestry::ui
