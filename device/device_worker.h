#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/device_query.h"
#include "device/device_window.h"
#include "device/hid_device_manager.h"
#include "device/query_store_writer.h"
#include "device/thread_basic.h"
#include "platform/hid/hotplug.h"

namespace kestry::store {
class ConfigStore;
}

namespace kestry::device {

// One mode description of the loaded device description: an interface kind of
// the current mouse, with the text that names its interface in device paths.
struct ModeDescription {
    int vendorId = 0;
    int productId = 0;
    int mode = 0;
    std::string hidInterface;  // e.g. "MI_01"; empty when the description gives none
};

// A device-change notification as the window receives it.
enum class DeviceChange { Arrival, Removal };

// Page selectors of the restore-one-page task (20), tested in this order.
enum RestoreSelector : int {
    kRestoreKeys = 1,
    kRestorePerformance = 2,
    kRestoreLighting = 4,
};

// The main window's device worker. Pages append task codes; the worker runs
// one per turn, or polls the device for notifications when there is none. It
// reads the store when a task runs, so a task sends what the store holds then.
//
// Between turns an idle worker sleeps until there is something to do: a task
// queued, a stop asked for, or input queued on an open interface (only while
// a device is present and the worker is not paused). Nothing polls on a timer.
class DeviceWorker : public CThreadBasic {
public:
    DeviceWorker(HidDeviceManager& manager, store::ConfigStore& store, IDeviceWindow& window, platform::IClock& clock);
    ~DeviceWorker() override;

    // Appends a task (any thread). The selector travels with task 20.
    void QueueTask(int taskCode, int selector = 0);
    size_t PendingTasks() const;
    // Whether a task is queued or running (any thread).
    bool Busy() const;

    // Starts the worker: turns 2 ms apart while tasks wait; when idle it
    // sleeps until there is work (see WaitForWork).
    bool StartWorker();

    // The device refresh: rebuilds the records and the device list, chooses the
    // current device and shows the matching view. Returns GetCurrentDevMode().
    int RefreshDevices(bool afterNotification = false);

    // A device-change notification (UI thread). `interfacePath` is the path the
    // mode descriptions' interface texts are matched in; `nodePath` is what opens it.
    void UpdateUSBDevice(DeviceChange change, const std::string& interfacePath, const std::string& nodePath);
    void SetModeDescriptions(std::vector<ModeDescription> modes);

    // One worker turn, callable directly by tests and tools.
    void RunTurn();
    // The wait of an idle worker, callable directly by tests and tools: Woken
    // at once when a task is queued or a stop was asked for; otherwise it
    // blocks until input arrives on an open interface (Input), the worker is
    // woken (a task, Stop, a pause change, devices closed or opened: Woken),
    // or limitMs has passed (negative: no limit).
    platform::HidWaitResult WaitForWork(int limitMs);

    // Another user of the device manager (the pairing worker) takes it over:
    // while paused, queued and newly queued tasks are dropped and the idle wait
    // stops watching the interfaces (changing the pause wakes it). A turn already running goes on; WaitUntilPaused
    // waits for its end.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }
    // Blocks until no turn is running, so that a paused worker has let go of
    // the device manager. `giveUp` is asked every few milliseconds; when it says
    // true the wait ends early. True when the worker is paused and idle.
    bool WaitUntilPaused(const std::function<bool()>& giveUp = {});

    // Shared flags.
    void SetUpgrading(bool upgrading) { upgrading_ = upgrading; }
    bool DevicePresent() const { return devicePresent_; }
    bool MouseOnline() const { return mouseOnline_; }
    bool InitialReadDone() const { return initialReadDone_; }
    void ClearInitialRead() { initialReadDone_ = false; }
    int CurrentDeviceType() const { return currentDeviceType_; }
    int CurrentProfile() const { return currentProfile_; }
    void SetCurrentProfile(int profile) { currentProfile_ = profile; }

    // Setting commands the mouse did not answer, since the worker was made.
    int UnansweredSends() const { return unansweredSends_; }
    // Setting tasks whose last command the mouse did not answer (worker thread). The next device
    // query keeps their stored values and sends them again once the mouse answers.
    const std::vector<int>& MissedSettings() const { return missedSettings_; }

    // Values kept from the last device query and notifications (worker thread).
    const QueryState& Kept() const { return query_.State(); }

private:
    struct Task {
        int code;
        int selector;
    };

    void ThreadBody() override { RunTurn(); }
    void WaitBetweenTurns() override;
    void Interrupt() override { wakeup_->Signal(); }
    void SetDevicePresent(bool present);
    void RunTask(const Task& task);
    void HandleNotifications();

    // Task work.
    void InitialRead();
    void RefreshAndRead(uint32_t sleepMs);
    void ReadSelectedDevice();
    void WriteEverything();
    void SendSetting(int taskCode);
    void RestorePage(int selector);
    void RestoreEverything();
    bool FullRead();  // device query, then the pages on success
    // The device query; the values it reads go to the current profile in one transaction.
    bool QueryMouse();

    // The connection-lost display.
    void DeviceConnectState(int modeByte);

    // The device query reports through the worker: controls, store, tasks.
    class QueryHost : public IDeviceQueryHost {
    public:
        explicit QueryHost(DeviceWorker& worker) : w_(worker) {}
        void DeviceConnectState(int modeByte) override { w_.DeviceConnectState(modeByte); }
        void ShowBattery(int deviceType, int chargeFlag, int batteryLevel) override;
        void SetMouseVersionLabel(const std::string& label) override { w_.window_.SetMouseVersionLabel(label); }
        void SetReceiverVersionLabel(const std::string& label) override { w_.window_.SetReceiverVersionLabel(label); }
        void StoreSetting(const std::string& key, int value) override;
        void QueueTask(int taskCode) override { w_.QueueTask(taskCode); }
        std::string LanguageText(int id) override { return w_.window_.LanguageText(id); }
        void SetWriter(QueryStoreWriter* writer) { writer_ = writer; }

    private:
        DeviceWorker& w_;
        QueryStoreWriter* writer_ = nullptr;
    };

    HidDeviceManager& manager_;
    store::ConfigStore& store_;
    IDeviceWindow& window_;
    DeviceQuery query_;
    QueryHost queryHost_{*this};
    std::unique_ptr<platform::IHidWakeup> wakeup_;  // ends WaitForWork

    mutable std::mutex tasksMutex_;
    std::deque<Task> tasks_;
    bool taskRunning_ = false;  // under tasksMutex_
    bool inTurn_ = false;       // under tasksMutex_
    std::condition_variable turnEnded_;
    std::atomic<size_t> taskCount_{0};
    std::mutex modesMutex_;
    std::vector<ModeDescription> modes_;

    std::atomic<bool> paused_{false};
    std::atomic<bool> upgrading_{false};
    std::atomic<bool> devicePresent_{false};
    std::atomic<bool> mouseOnline_{false};
    std::atomic<bool> initialReadDone_{false};
    std::atomic<int> currentDeviceType_{0};
    std::atomic<int> currentProfile_{0};
    std::atomic<int> unansweredSends_{0};
    std::vector<int> missedSettings_;  // worker thread only
};

// A hot-plug event as the window's device-change handling takes it.
struct DeviceChangeEvent {
    DeviceChange change = DeviceChange::Arrival;
    std::string interfacePath;
    std::string nodePath;
};
DeviceChangeEvent ToDeviceChange(const platform::HotplugEvent& event);

// The interface path a device-change notification carries on this platform,
// built from what hot-plug reports: "HID#VID_4B4D&PID_0102&MI_01#hidraw3#{...}".
std::string InterfacePathFor(uint16_t vendorId, uint16_t productId, int interfaceNumber, const std::string& nodePath);

}  // namespace kestry::device
