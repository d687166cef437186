/*
 * Runs the main window's device work on a worker thread. Task codes queued from any thread are
 * mapped through a range table to one kind of work, and each turn either runs the oldest queued
 * task or, when none waits and a device is present, polls the interfaces for notifications.
 * tasksMutex_ guards the queue and the turn flags, while taskCount_ mirrors the queue length so
 * the idle wait can check it without the lock. Reads of the mouse go through DeviceQuery, and
 * QueryHost routes their results to the window and, inside one QueryStoreWriter transaction, to
 * the store. Setting commands the mouse misses are remembered and sent again after the next
 * successful read, and hot-plug events become device-change notifications that queue refresh
 * tasks.
 */
#include "device/device_worker.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "device/abort_scope.h"
#include "device/commands.h"
#include "device/setting_commands.h"
#include "device/task_codes.h"
#include "platform/core/trace.h"
#include "store/config_store.h"

namespace kestry::device {
namespace {

// Passed to Start as the period between turns while tasks wait; an idle worker blocks in
// WaitBetweenTurns instead.
constexpr uint32_t kWorkerPeriodMs = 2;
// Pauses taken before re-enumerating after an arrival (task 2) or a removal (task 3).
constexpr uint32_t kArrivalSettleMs = 1000;
constexpr uint32_t kRemovalSettleMs = 500;
constexpr uint32_t kAfterSelectionMs = 100;
constexpr uint32_t kAfterWriteEverythingMs = 1000;
// Pause between the restore-all command and reading the mouse again.
constexpr uint32_t kAfterFullRestoreMs = 3000;
constexpr uint32_t kAroundWaitDialogMs = 100;

// What each task code does; codes not listed are removed and ignored.
enum class Work {
    InitialRead,
    RefreshAfterArrival,
    RefreshAfterRemoval,
    ReadSelectedDevice,
    WriteEverything,
    MacroDownload,
    ButtonAssignments,
    Nothing,
    Setting,
    RestorePage,
    RestoreEverything,
    Upgrade,
};

// A task-code range, inclusive at both ends; FindTask takes the first entry that contains the
// code.
struct TaskEntry {
    int first;
    int last;
    Work work;
};

// Codes 10 to 17 all send a setting and 23 to 30 all go to the upgrade code, and each keeps its
// own code for that work. Codes 8, 18 and 19 and codes outside 1 to 30 match nothing, so RunTask
// drops them; codes 9 and 22 are accepted but do nothing.
constexpr TaskEntry kTaskTable[] = {
    {1, 1, Work::InitialRead},         {2, 2, Work::RefreshAfterArrival},
    {3, 3, Work::RefreshAfterRemoval}, {4, 4, Work::ReadSelectedDevice},
    {5, 5, Work::WriteEverything},     {6, 6, Work::MacroDownload},
    {7, 7, Work::ButtonAssignments},   {9, 9, Work::Nothing},
    {10, 17, Work::Setting},           {20, 20, Work::RestorePage},
    {21, 21, Work::RestoreEverything}, {22, 22, Work::Nothing},
    {23, 30, Work::Upgrade},
};

// Linear search: code 12 lands in the 10 to 17 entry and yields Work::Setting, while code 8 yields
// nullptr.
const TaskEntry* FindTask(int code)
{
    for (const auto& e : kTaskTable)
        if (code >= e.first && code <= e.last) return &e;
    return nullptr;
}

}  // namespace

// The wakeup comes from the manager's backend; SetPaused, SetDevicePresent and Interrupt signal it
// to end an idle WaitForInput.
DeviceWorker::DeviceWorker(HidDeviceManager& manager, store::ConfigStore& store, IDeviceWindow& window,
                           platform::IClock& clock)
    : CThreadBasic(clock),
      manager_(manager),
      store_(store),
      window_(window),
      query_(manager),
      wakeup_(manager.CreateWakeup())
{
}

DeviceWorker::~DeviceWorker()
{
    // Stops the worker thread while the members its turns use still exist.
    Stop();
}

bool DeviceWorker::StartWorker()
{
    return Start(kWorkerPeriodMs, true);
}

void DeviceWorker::QueueTask(int taskCode, int selector)
{
    {
        std::lock_guard lock(tasksMutex_);
        // While the pairing dialog owns the device, tasks are dropped.
        if (paused_) return;
        // taskCount_ is updated under the lock before Wake, so an idle WaitForWork that checks it
        // after waking sees the new task.
        tasks_.push_back({taskCode, selector});
        taskCount_ = tasks_.size();
    }
    Wake();
}

void DeviceWorker::SetPaused(bool paused)
{
    {
        std::lock_guard lock(tasksMutex_);
        paused_ = paused;
        // Pausing discards the queued tasks; they are not kept for when the pause ends.
        if (paused) {
            tasks_.clear();
            taskCount_ = 0;
        }
    }
    wakeup_->Signal();  // an idle worker stops or starts watching the interfaces
}

bool DeviceWorker::WaitUntilPaused(const std::function<bool()>& giveUp)
{
    std::unique_lock lock(tasksMutex_);
    // Returns false when giveUp ends the wait early. Otherwise it reports paused_ as it stands
    // once no turn is running, which is false if the pause was lifted in the meantime.
    while (inTurn_) {
        if (giveUp && giveUp()) return false;
        // A hand-over between threads, not a time-out: real time in short slices.
        turnEnded_.wait_for(lock, std::chrono::milliseconds(10));
    }
    return paused_;
}

size_t DeviceWorker::PendingTasks() const
{
    std::lock_guard lock(tasksMutex_);
    return tasks_.size();
}

void DeviceWorker::SetDevicePresent(bool present)
{
    // exchange returns the previous flag, so the wakeup is signalled only when presence actually
    // changes, and the idle wait then rebuilds its list of watched handles.
    if (devicePresent_.exchange(present) != present) wakeup_->Signal();
}

platform::HidWaitResult DeviceWorker::WaitForWork(int limitMs)
{
    // Returns without blocking when a task or a stop is already pending, so this case does not
    // depend on a wake-up arriving later.
    if (StopRequested() || taskCount_.load() > 0) return platform::HidWaitResult::Woken;
    // While paused the pairing dialog's worker owns the interfaces; their input is not ours.
    return manager_.WaitForInput(*wakeup_, devicePresent_ && !paused_, limitMs);
}

void DeviceWorker::WaitBetweenTurns()
{
    // Tasks waiting: the usual short pause between two turns.
    if (taskCount_.load() > 0) {
        PeriodPause();
        return;
    }
    // Idle: sleep until there is work. A wake-up that brings no task (a pause
    // change, devices closed or opened) only renews what the wait watches.
    while (!StopRequested()) {
        // Input, or any other result that is not Woken, ends the wait so that the next turn polls
        // notifications. A Woken with an empty queue loops and waits again with the current pause
        // and presence.
        if (WaitForWork(-1) != platform::HidWaitResult::Woken || taskCount_.load() > 0) return;
    }
}

void DeviceWorker::SetModeDescriptions(std::vector<ModeDescription> modes)
{
    std::lock_guard lock(modesMutex_);
    modes_ = std::move(modes);
}

bool DeviceWorker::Busy() const
{
    std::lock_guard lock(tasksMutex_);
    return !tasks_.empty() || taskRunning_;
}

void DeviceWorker::RunTurn()
{
    std::optional<Task> task;
    {
        std::lock_guard lock(tasksMutex_);
        // While the pairing dialog owns the device, nothing is run and nothing polled
        // (and nothing is queued: pausing empties the list, QueueTask drops).
        if (paused_) return;
        if (!tasks_.empty()) {
            task = tasks_.front();
            tasks_.pop_front();
            taskCount_ = tasks_.size();
            taskRunning_ = true;
        }
        // inTurn_ is set even when no task was taken, so WaitUntilPaused also waits out a
        // notification poll.
        inTurn_ = true;
    }
    // The task runs outside the lock, so QueueTask and SetPaused from other threads are not held
    // up by device I/O. Polling happens only on a turn without a task.
    if (task)
        RunTask(*task);
    else if (devicePresent_)
        HandleNotifications();
    {
        std::lock_guard lock(tasksMutex_);
        taskRunning_ = false;
        inTurn_ = false;
    }
    // Notified after the flags are cleared under the lock; WaitUntilPaused wakes and rechecks
    // inTurn_.
    turnEnded_.notify_all();
}

void DeviceWorker::RunTask(const Task& task)
{
    const TaskEntry* entry = FindTask(task.code);
    if (!entry) return;
    switch (entry->work) {
        case Work::InitialRead:
            InitialRead();
            break;
        case Work::RefreshAfterArrival:
            // After an arrival the list is rebuilt and read, and then InitialRead runs, which does
            // nothing once the initial read has succeeded.
            RefreshAndRead(kArrivalSettleMs);
            InitialRead();
            break;
        case Work::RefreshAfterRemoval:
            RefreshAndRead(kRemovalSettleMs);
            break;
        case Work::ReadSelectedDevice:
            ReadSelectedDevice();
            break;
        case Work::WriteEverything:
            WriteEverything();
            break;
        case Work::MacroDownload:
            window_.DownloadMacroArea();
            break;
        case Work::ButtonAssignments:
            window_.SendButtonAssignments();
            break;
        case Work::Nothing:
            break;
        case Work::Setting:
            SendSetting(task.code);
            break;
        case Work::RestorePage:
            RestorePage(task.selector);
            break;
        case Work::RestoreEverything:
            RestoreEverything();
            // The wait dialog is closed after the restore with short pauses on both sides, even
            // when RestoreEverything returned early.
            Pause(kAroundWaitDialogMs);
            window_.CloseWaitDialog();
            Pause(kAroundWaitDialogMs);
            break;
        case Work::Upgrade:
            window_.RunUpgradeTask(task.code);
            break;
    }
}

// ---- device refresh ----

int DeviceWorker::RefreshDevices(bool afterNotification)
{
    // While an upgrade runs, the records are left alone and -1 is returned, as for no device.
    if (upgrading_) return -1;
    const int remembered = window_.RememberedDeviceType();

    manager_.ClearCurrentInterface();
    manager_.CloseAll();
    manager_.Enumerate();
    manager_.SetOpen(true);
    // Type 0 makes CollectDevices return every record, so the device list gets states for all
    // types; the remembered type is set back right after.
    manager_.SetCurrentDeviceType(0);
    std::vector<DeviceSnapshot> records;
    const bool any = manager_.CollectDevices(records);
    manager_.SetCurrentDeviceType(remembered);

    window_.DeviceListClearStates();
    for (const auto& r : records) {
        window_.DeviceListSetState(r.deviceType, r.deviceMode, r.linkState);
        window_.DeviceListSetVersion(r.deviceType, r.version);
        window_.DeviceListSetBattery(r.deviceType, r.chargeFlag, r.batteryLevel);
    }
    // The window may choose a type other than the remembered one. That choice becomes the current
    // type for both the worker and the manager, and setting it also clears the manager's cached
    // interface.
    const int selected = window_.DeviceListSelect(remembered);
    currentDeviceType_ = selected;
    manager_.SetCurrentDeviceType(selected);

    if (!any) {
        SetDevicePresent(false);
        mouseOnline_ = false;
        window_.SetStatusText(kStatusNoDevice);
        window_.ShowNoDeviceView();
    } else {
        SetDevicePresent(true);
        // Records exist, but the chosen type may have no connected cable or receiver. In that case
        // the no-device view is shown, the negative mode is returned and CloseTransientWindows is
        // skipped.
        const int mode = manager_.GetCurrentDevMode();
        if (mode < 0) {
            mouseOnline_ = false;
            window_.SetStatusText(kStatusNoDevice);
            window_.ShowNoDeviceView();
            return mode;
        }
        window_.SetStatusText(mode == kModeCable ? kStatusCable : kStatusReceiver);
        mouseOnline_ = true;
        window_.ShowDeviceListView();
    }
    if (!afterNotification) window_.CloseTransientWindows();
    return manager_.GetCurrentDevMode();
}

bool DeviceWorker::QueryMouse()
{
    // The writer collects the values the query reports so that they reach the current profile in
    // one Commit; StoreSetting writes the store directly only when no writer is set.
    QueryStoreWriter writer(store_, currentProfile_);
    queryHost_.SetWriter(&writer);
    const bool answered = query_.GetMouseData(queryHost_);
    queryHost_.SetWriter(nullptr);
    // A setting the mouse missed (its cable pulled during the change, the mouse away) keeps the
    // user's stored value instead of the mouse's old one, and goes to the mouse now that it answers.
    const std::vector<int> missed = missedSettings_;
    const int profile = currentProfile_;
    for (int task : missed)
        writer.Drop(SettingTaskKeys(
            task, [&](const std::string& key) { return store_.GetConfigInt(profile, key); }, currentDeviceType_));
    writer.Commit();
    // SendSetting erases answered tasks from missedSettings_, which is why both loops walk the
    // copy taken above; a setting that fails again stays listed for the next read.
    if (answered && !missed.empty()) {
        platform::TraceF("km: sending %zu settings the mouse missed", missed.size());
        for (int task : missed) SendSetting(task);
    }
    return answered;
}

bool DeviceWorker::FullRead()
{
    if (!QueryMouse()) return false;
    window_.RefreshPages(kPagesAll);
    return true;
}

void DeviceWorker::InitialRead()
{
    // Runs once per worker until ClearInitialRead. initialReadDone_ is set only after a successful
    // read, so a failed read is retried by the next InitialRead task. Mode -1 means the current
    // type has no connected interface.
    if (initialReadDone_ || manager_.GetCurrentDevMode() == -1) return;
    currentProfile_ = window_.LoadCurrentProfile(currentDeviceType_);
    if (FullRead()) initialReadDone_ = true;
}

void DeviceWorker::RefreshAndRead(uint32_t sleepMs)
{
    // A Pause that returns false skips the refresh and the read entirely.
    if (!Pause(sleepMs)) return;
    RefreshDevices();
    if (manager_.GetCurrentDevMode() == -1) return;
    currentProfile_ = window_.LoadCurrentProfile(currentDeviceType_);
    FullRead();
}

void DeviceWorker::ReadSelectedDevice()
{
    // The wait dialog is closed and the short pause taken whether or not a device was read.
    if (manager_.GetCurrentDevMode() != -1) {
        currentProfile_ = window_.LoadCurrentProfile(currentDeviceType_);
        window_.RefreshPages(kPagePerformance);
        FullRead();
    }
    window_.CloseWaitDialog();
    Pause(kAfterSelectionMs);
}

// ---- connection-lost display ----

void DeviceWorker::DeviceConnectState(int modeByte)
{
    platform::TraceF("km: DeviceConnectState dev_mode: %d, connect: %d", currentDeviceType_.load(), 0);
    mouseOnline_ = false;
    window_.SetStatusText(kStatusNoDevice);
    window_.ShowNoDeviceView();
    // The selected type's row is shown with link state 2, and the manager then reads pending
    // link-status reports from the current type's receivers.
    window_.DeviceListSetState(currentDeviceType_, modeByte, 2);
    manager_.PollLinkState();
    window_.CloseTransientWindows();
}

void DeviceWorker::QueryHost::ShowBattery(int deviceType, int chargeFlag, int batteryLevel)
{
    // Battery values reach both the device-list row of that type and the battery display.
    w_.window_.DeviceListSetBattery(deviceType, chargeFlag, batteryLevel);
    w_.window_.BatterySetInfo(batteryLevel, chargeFlag);
}

void DeviceWorker::QueryHost::StoreSetting(const std::string& key, int value)
{
    if (writer_)
        writer_->StoreSetting(key, value);
    else
        w_.store_.SetConfigValue(w_.currentProfile_, key, value);
}

// ---- setting tasks ----

void DeviceWorker::SendSetting(int taskCode)
{
    // The profile is read once, so every key lookup for this command uses the same profile even if
    // SetCurrentProfile changes it meanwhile.
    const int profile = currentProfile_;
    auto command = BuildSettingCommand(
        taskCode, [&](const std::string& key) { return store_.GetConfigInt(profile, key); }, currentDeviceType_);
    // When no command is built, nothing is sent and the missed list is left as it is.
    if (!command) return;
    // A failed exchange has no visible effect; the store still holds the value, and the setting is
    // sent again when the mouse is read next.
    const auto missed = std::find(missedSettings_.begin(), missedSettings_.end(), taskCode);
    if (manager_.SendReport(*command, true)) {
        if (missed != missedSettings_.end()) missedSettings_.erase(missed);
        return;
    }
    // Every failed send is counted, repeats included, while missedSettings_ holds each task code
    // at most once: failing task 12 twice gives a count of 2 and one entry.
    ++unansweredSends_;
    if (missed == missedSettings_.end()) missedSettings_.push_back(taskCode);
}

void DeviceWorker::WriteEverything()
{
    window_.RefreshPages(kPageKeys | kPagePerformance | kPageLighting);
    for (int task : kSettingTasks) {
        // An abort between settings skips the remaining settings, the button assignments and the
        // closing pause.
        if (AbortRequested()) return;
        SendSetting(task);
    }
    window_.SendButtonAssignments();
    Pause(kAfterWriteEverythingMs);
}

void DeviceWorker::RestorePage(int selector)
{
    // Bits are tested in order and only the first one set acts. Selector 6 (performance and
    // lighting) refreshes the lighting page only and sends no restore command. Only performance
    // sends a command, and it does not wait for an answer.
    if (selector & kRestoreKeys) {
        window_.RefreshPages(kPageKeys);
    } else if (selector & kRestoreLighting) {
        window_.RefreshPages(kPageLighting);
    } else if (selector & kRestorePerformance) {
        Report r = MakeCommand(Command::RestorePerformance);
        manager_.SendReport(r, false);
    }
}

void DeviceWorker::RestoreEverything()
{
    Report r = MakeCommand(Command::RestoreAll);
    manager_.SendReport(r, false);
    missedSettings_.clear();  // the mouse and the store both go back to the defaults
    // If the pause returns false, the profile is not reloaded and the pages are not refreshed.
    if (!Pause(kAfterFullRestoreMs)) return;
    currentProfile_ = window_.LoadCurrentProfile(currentDeviceType_);
    QueryMouse();
    // The pages show the store whether or not the mouse answered.
    window_.RefreshPages(kPagesAll);
}

// ---- notifications ----

void DeviceWorker::HandleNotifications()
{
    Report buffer{};
    int fromType = 0;
    // A queued task ends the idle poll early, so pages' changes reach the mouse at once.
    if (!manager_.PollNotify(buffer, fromType, [this] { return taskCount_.load() > 0 || paused_ || StopRequested(); }))
        return;
    // Byte 1 marks a notification, byte 5 gives its kind and bytes 6 and 7 its values; every other
    // report ends here.
    if (buffer[1] != kNotificationMark) return;
    const bool current = fromType == currentDeviceType_;
    QueryState& kept = query_.MutableState();
    switch (buffer[5]) {
        case kNotifyConnected:
        case kNotifyRefresh:
            RefreshDevices(true);
            FullRead();
            // Queued from the worker thread itself, so the check runs on a later turn; it is
            // dropped if the worker is paused by then.
            QueueTask(kTaskCheckReceiverFirmwareAuto);
            break;
        case kNotifyDpiChanged:
            // Only a change on the current device is applied, both to the window and to dpi_index
            // in the store under the current profile.
            if (current && buffer[6] != kept.dpiIndex) {
                kept.dpiIndex = buffer[6];
                window_.DpiSelectLevel(kept.dpiIndex);
                store_.SetConfigValue(currentProfile_, "dpi_index", kept.dpiIndex);
            }
            break;
        case kNotifyBattery:
            // A battery report from the current device while the mouse is offline first refreshes
            // the devices and reads the mouse, and only then are the values kept.
            if (current && buffer[6] != 0) {
                if (!mouseOnline_) {
                    RefreshDevices(true);
                    FullRead();
                }
                kept.batteryLevel = buffer[6];
                kept.chargeFlag = buffer[7];
                window_.BatterySetInfo(kept.batteryLevel, kept.chargeFlag);
            }
            // The row of the sending type is updated in every case with the kept values; for
            // another type or a zero level, these are the values kept earlier.
            window_.DeviceListSetBattery(fromType, kept.chargeFlag, kept.batteryLevel);
            break;
        case kNotifyKeyFunction:
            if (current && buffer[6] != 0) window_.RunKeyFunction(buffer[6], buffer[7]);
            break;
        default:
            break;
    }
}

// ---- device-change notifications ----

void DeviceWorker::UpdateUSBDevice(DeviceChange change, const std::string& interfacePath, const std::string& nodePath)
{
    std::vector<ModeDescription> modes;
    {
        std::lock_guard lock(modesMutex_);
        // Copied under the lock so that FindDevice and QueueTask below run without holding
        // modesMutex_.
        modes = modes_;
    }
    if (change == DeviceChange::Arrival) {
        // An arrival counts only for a vendor interface. A refresh is queued when any mode's
        // device has no record yet.
        if (!manager_.IsVendorInterface(nodePath)) return;
        for (const auto& m : modes) {
            if (manager_.FindDevice(m.vendorId, m.productId, m.mode) == -1) {
                QueueTask(kTaskRefreshAfterArrival);
                window_.CloseTransientWindows();
                return;
            }
        }
        return;
    }
    // Removals matter only while a device is present. The path is upper-cased and each mode's
    // interface text is searched in it, so lower-case letters in that text never match. The
    // refresh is queued only when that mode still has a record.
    if (!devicePresent_) return;
    std::string upper = interfacePath;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const auto& m : modes) {
        if (m.hidInterface.empty()) continue;
        if (upper.find(m.hidInterface) != std::string::npos &&
            manager_.FindDevice(m.vendorId, m.productId, m.mode) != -1) {
            QueueTask(kTaskRefreshAfterRemoval);
            window_.CloseTransientWindows();
            return;
        }
    }
}

std::string InterfacePathFor(uint16_t vendorId, uint16_t productId, int interfaceNumber, const std::string& nodePath)
{
    // The node is the part after the last '/', or the whole path when there is none. For vendor
    // 0x1234, product 0x5678, interface 1 and node path /dev/hidraw3, the result is
    // HID#VID_1234&PID_5678&MI_01#hidraw3# followed by the fixed suffix. A negative interface
    // number leaves out the MI_ part.
    std::string node = nodePath.substr(nodePath.rfind('/') == std::string::npos ? 0 : nodePath.rfind('/') + 1);
    char head[64];
    if (interfaceNumber >= 0)
        std::snprintf(head, sizeof head, "HID#VID_%04X&PID_%04X&MI_%02d#", vendorId, productId, interfaceNumber);
    else
        std::snprintf(head, sizeof head, "HID#VID_%04X&PID_%04X#", vendorId, productId);
    return std::string(head) + node + "#{4D1E55B2-F16F-11CF-88CB-001111000030}";
}

DeviceChangeEvent ToDeviceChange(const platform::HotplugEvent& event)
{
    DeviceChangeEvent out;
    // Every kind other than Arrival becomes a removal.
    out.change = event.kind == platform::HotplugEventKind::Arrival ? DeviceChange::Arrival : DeviceChange::Removal;
    out.interfacePath = InterfacePathFor(event.vendorId, event.productId, event.interfaceNumber, event.path);
    out.nodePath = event.path;
    return out;
}

}  // namespace kestry::device
