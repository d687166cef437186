/*
 * Keeps a process-wide set of live CMTimer objects, guarded by its own mutex, so that GetMTimer
 * can find the owner of a service timer id. Each object holds its records under m_lock. SetTimer
 * starts a periodic service timer whose callback goes through TimerCallProc, which calls
 * OnMTimer(id) and then, for application timers, OnMTimer(id, name). Killing a timer removes the
 * record under m_lock and stops the service timer only after the lock is released. GetMTimer takes
 * the set lock before each object's m_lock.
 */
#include "ui/paint/cmtimer.h"

#include <algorithm>
#include <set>

#include "ui/window/manager.h"

namespace kestry::ui {
namespace {

// Every live CMTimer, for GetMTimer.
std::mutex& ObjectsLock()
{
    // Function-local statics are created on first use, so an object constructed during static
    // initialisation still finds them.
    static std::mutex m;
    return m;
}

std::set<CMTimer*>& Objects()
{
    static std::set<CMTimer*> objects;
    return objects;
}

}  // namespace

CMTimer::CMTimer()
{
    std::lock_guard lock(ObjectsLock());
    Objects().insert(this);
}

CMTimer::~CMTimer()
{
    // Stops every timer before the object leaves the set, so no tick can find it after it is
    // unregistered.
    KillTimer();
    std::lock_guard lock(ObjectsLock());
    Objects().erase(this);
}

uint32_t CMTimer::SetTimer(uint32_t elapseMs, const std::string& name, bool appTimer)
{
    uint32_t id = 0;
    if (platform::ITimerService* service = Manager::GetTimerService())
        id = service->StartPeriodic(elapseMs, [this](platform::TimerId tid) { TimerCallProc(tid, this); });
    // The record is pushed only after StartPeriodic returns. A tick that arrives first gets
    // OnMTimer(id) only, because the lookup in TimerCallProc finds no name.
    std::lock_guard lock(m_lock);
    m_records.push_back(Record{id, name, appTimer});
    return id;
}

void CMTimer::StopTimer(uint32_t id)
{
    // Id 0 never reached the service, so there is nothing to stop.
    if (id == 0) return;
    if (platform::ITimerService* service = Manager::GetTimerService()) service->Stop(id);
}

size_t CMTimer::KillTimer(uint32_t id)
{
    bool found = false;
    size_t left = 0;
    {
        std::lock_guard lock(m_lock);
        // Only the first matching record is erased. For example, with ids {5, 7}, KillTimer(5)
        // returns 1.
        auto it = std::find_if(m_records.begin(), m_records.end(), [&](const Record& r) { return r.id == id; });
        if (it != m_records.end()) {
            m_records.erase(it);
            found = true;
        }
        left = m_records.size();
    }
    if (found) StopTimer(id);
    return left;
}

size_t CMTimer::KillTimer(const std::string& name)
{
    uint32_t id = 0;
    bool found = false;
    size_t left = 0;
    {
        std::lock_guard lock(m_lock);
        auto it = std::find_if(m_records.begin(), m_records.end(), [&](const Record& r) { return r.name == name; });
        if (it != m_records.end()) {
            id = it->id;
            m_records.erase(it);
            found = true;
        }
        left = m_records.size();
    }
    if (found) StopTimer(id);
    return left;
}

void CMTimer::KillTimer()
{
    std::vector<Record> records;
    {
        std::lock_guard lock(m_lock);
        // The swap empties the list under the lock, so the stops then run without holding it.
        records.swap(m_records);
    }
    for (const Record& r : records) StopTimer(r.id);
}

bool CMTimer::SetTimerActive(uint32_t id, bool active)
{
    {
        std::lock_guard lock(m_lock);
        // An id that this object does not own, or id 0, returns false without reaching the
        // service.
        if (id == 0 || std::none_of(m_records.begin(), m_records.end(), [&](const Record& r) { return r.id == id; }))
            return false;
    }
    platform::ITimerService* service = Manager::GetTimerService();
    return service && service->SetActive(id, active);
}

bool CMTimer::GetTimerIsRun(uint32_t id) const
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_records.begin(), m_records.end(), [&](const Record& r) { return r.id == id && id != 0; });
}

bool CMTimer::GetTimerIsRun(const std::string& name) const
{
    std::lock_guard lock(m_lock);
    // A named record with id 0, left by a refused start, does not count as running.
    return std::any_of(m_records.begin(), m_records.end(), [&](const Record& r) { return r.name == name && r.id; });
}

std::string CMTimer::GetTimerName(uint32_t id) const
{
    std::lock_guard lock(m_lock);
    for (const Record& r : m_records)
        if (r.id == id) return r.name;
    return {};
}

bool CMTimer::IsAppTimer(uint32_t id) const
{
    std::lock_guard lock(m_lock);
    for (const Record& r : m_records)
        if (r.id == id) return r.app;
    return false;
}

size_t CMTimer::TimerCount() const
{
    std::lock_guard lock(m_lock);
    return m_records.size();
}

CMTimer* CMTimer::GetMTimer(uint32_t id)
{
    if (id == 0) return nullptr;
    std::lock_guard lock(ObjectsLock());
    // A linear scan over every object and its records. The first owner found wins.
    for (CMTimer* t : Objects()) {
        std::lock_guard own(t->m_lock);
        for (const Record& r : t->m_records)
            if (r.id == id) return t;
    }
    return nullptr;
}

void CMTimer::TimerCallProc(uint32_t id, CMTimer* object)
{
    // OnMTimer(id) runs before the record lookup. If an id is listed twice, the last matching
    // record supplies the name and the app flag.
    if (!object) return;
    object->OnMTimer(id);
    std::string name;
    bool app = false;
    {
        std::lock_guard lock(object->m_lock);
        for (const Record& r : object->m_records)
            if (r.id == id) {
                name = r.name;
                app = r.app;
            }
    }
    if (app) object->OnMTimer(id, name);
}

}  // namespace kestry::ui
