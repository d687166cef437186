// kestry-mouse-cli: commands that run tasks through the device worker, as the
// program does: set, apply, reset and watch.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>

#include "cli/cli_internal.h"
#include "cli/cli_store.h"
#include "cli/worker_run.h"
#include "device/commands.h"
#include "device/device_worker.h"
#include "device/task_codes.h"
#include "sim/sim_bus.h"
#include "store/config_store.h"
#include "store/profiles.h"

namespace kestry::cli {
namespace {

// The setting keys the mouse takes, and the worker task that sends each.
struct SettingTask {
    const char* key;
    int task;
};
// The lookup is an exact match on the key, and several keys share one task. For example, "set
// dpi_index 2" finds the entry with task 10, stores the value and runs task 10, just as any
// dpi_group key would.
constexpr SettingTask kSettingTasks[] = {
    {"dpi_count", 10},        {"dpi_index", 10},        {"dpi_group0_value", 10},   {"dpi_group1_value", 10},
    {"dpi_group2_value", 10}, {"dpi_group3_value", 10}, {"dpi_group4_value", 10},   {"dpi_group5_value", 10},
    {"report_rate", 11},      {"sensor_flag", 12},      {"button_respondtime", 13}, {"scroll_flag", 14},
    {"liftoff_height", 15},   {"highspeed_mode", 16},   {"light_sleep", 17},        {"deep_sleep", 17},
};

// Task 5's counterpart for device types above 200, and the last type that takes task 5.
constexpr int kTaskWriteEverythingOther = 22;
// SendProfile compares the worker's current type with this. Type 201 gets task 22, while type 200
// gets device::kTaskWriteEverything.
constexpr int kLastPlainDeviceType = 200;

// The index is the status id minus kStatusNoDevice, so these words follow the status ids in order
// from kStatusNoDevice.
const char* kStatusWords[] = {"no device", "connected by cable", "connected through the receiver"};

}  // namespace

// The worker's window for the tool: keeps the device list, and in watch mode
// prints every state change as one line.
class CliWindow : public device::IDeviceWindow {
public:
    // The window keeps references to the session and the store, so both must outlive it; the
    // WorkerRun that owns it holds the store.
    CliWindow(Session& session, store::ConfigStore& store, store::LanguageTextFn texts, int profile, bool verbose)
        : session_(session),
          out_(session.out),
          store_(store),
          texts_(std::move(texts)),
          profile_(profile),
          verbose_(verbose)
    {
    }
    // States are set to 0, but the keys stay, so DeviceListSelect's last fallback still knows
    // every type seen.
    void DeviceListClearStates() override
    {
        std::lock_guard lock(mutex_);
        for (auto& [type, state] : states_) state = 0;
    }
    void DeviceListSetState(int type, int mode, int state) override
    {
        {
            // The state is stored in its own scope because Print takes the same std::mutex.
            // Holding it across the print would deadlock.
            std::lock_guard lock(mutex_);
            states_[type] = state;
        }
        // Type 0 is recorded but never printed.
        if (type != 0)
            Print("device " + std::to_string(type) + ": mode " + std::to_string(mode) + ", " +
                  (state == 1   ? "connected"
                   : state == 2 ? "mouse not reachable"
                                : "absent"));
    }
    void DeviceListSetVersion(int, int) override {}
    void DeviceListSetBattery(int, int, int) override {}
    // The requested type wins if its state is nonzero. Otherwise the lowest other type with a
    // nonzero state is chosen, then the lowest nonzero type in any state, then the requested type
    // itself. With states {0:1, 3:0, 5:2}, selecting 3 gives 5.
    int DeviceListSelect(int type) override
    {
        std::lock_guard lock(mutex_);
        if (states_.count(type) && states_[type] != 0) return type;
        for (const auto& [t, state] : states_)
            if (t != 0 && state != 0) return t;
        for (const auto& [t, state] : states_)
            if (t != 0) return t;
        return type;
    }
    void BatterySetInfo(int level, int charge) override
    {
        Print("battery: " + std::to_string(level) + "%" + (charge == 1 ? " (charging)" : ""));
    }
    void DpiSelectLevel(int index) override
    {
        // The DPI shown is the stored value for that level in the window's profile, not one read
        // from the mouse.
        const int dpi = store_.GetConfigInt(profile_, "dpi_group" + std::to_string(index) + "_value");
        Print("dpi level: " + std::to_string(index) + " (" + std::to_string(dpi) + " dpi)");
    }
    void SetMouseVersionLabel(const std::string& label) override { Print(label); }
    void SetReceiverVersionLabel(const std::string& label) override
    {
        // Only labels that contain a colon are printed; others are dropped.
        if (label.find(':') != std::string::npos) Print(label);
    }
    void SetStatusText(int id) override
    {
        if (id >= device::kStatusNoDevice && id <= device::kStatusReceiver)
            Print(std::string("status: ") + kStatusWords[id - device::kStatusNoDevice]);
    }
    void ShowNoDeviceView() override {}
    void ShowDeviceListView() override {}
    void CloseTransientWindows() override {}
    void RefreshPages(unsigned) override {}
    void CloseWaitDialog() override {}
    // Id 551 gives the mouse label, and every other id gives the receiver label.
    std::string LanguageText(int id) override { return id == 551 ? "mouse firmware" : "receiver firmware"; }
    int RememberedDeviceType() override { return 0; }
    // The profiles' start-up check, as the program runs it before reading the mouse.
    int LoadCurrentProfile(int) override
    {
        // A positive result becomes the window's profile. Otherwise the profile stays as it was,
        // and the result still goes back to the worker.
        const int profile = store::CheckProfiles(store_, texts_);
        if (profile > 0) profile_ = profile;
        return profile;
    }
    void SetProfile(int profile) { profile_ = profile; }
    void DownloadMacroArea() override { DownloadMacros(session_, store_); }
    void SendButtonAssignments() override
    {
        // A send the mouse did not answer is counted here. RunReachable adds this count to the
        // worker's own count to detect the failure.
        if (!SendButtons(session_, store_, profile_)) ++unansweredButtonSends;
    }
    void RunKeyFunction(int kind, int id) override { Print(DescribeKeyFunction(store_, kind, id)); }

    // Atomic because in watch the worker's own thread can run the button sends while the main
    // thread reads the count.
    std::atomic<int> unansweredButtonSends{0};

private:
    // Only watch opens the run with verbose set; every other command's window prints nothing. The
    // lock keeps lines from the worker thread whole.
    void Print(const std::string& line)
    {
        if (!verbose_) return;
        std::lock_guard lock(mutex_);
        out_ << line << std::endl;
    }

    Session& session_;
    std::ostream& out_;
    store::ConfigStore& store_;
    store::LanguageTextFn texts_;
    // Atomic because SetProfile and LoadCurrentProfile can write it from different threads.
    std::atomic<int> profile_;
    bool verbose_;
    std::mutex mutex_;
    std::map<int, int> states_;
};

WorkerRun::WorkerRun() = default;
WorkerRun::~WorkerRun() = default;

bool WorkerRun::Open(Session& s, bool verbose)
{
    // The store is opened before the window and the worker are built, since the window needs the
    // store and the profile, and the worker needs all three.
    s_ = &s;
    profile = OpenStore(s, store);
    if (profile < 1) {
        ReportStoreUnusable(s);
        return false;
    }
    window = std::make_unique<CliWindow>(s, store, RunTexts(s), profile, verbose);
    worker = std::make_unique<device::DeviceWorker>(*s.manager, store, *window, s.clock);
    worker->SetCurrentProfile(profile);
    return true;
}

void WorkerRun::SetProfile(int id)
{
    profile = id;
    window->SetProfile(id);
    worker->SetCurrentProfile(id);
}

bool WorkerRun::Reachable()
{
    worker->RefreshDevices();
    // The worker's chosen type is passed to the manager before polling, so the link state is
    // polled for that device; a device mode of 0 or more means reachable.
    if (worker->CurrentDeviceType() != 0) s_->manager->SetCurrentDeviceType(worker->CurrentDeviceType());
    s_->manager->PollLinkState();
    return s_->manager->GetCurrentDevMode() >= 0;
}

int WorkerRun::RunTask(int task, const char* notSentNote)
{
    if (!Reachable()) {
        int code = ReportNotReachable(*s_);
        s_->err << "kestry-mouse-cli: " << notSentNote << "\n";
        return code;
    }
    return RunReachable(task, notSentNote);
}

int WorkerRun::SendProfile(const char* notSentNote)
{
    if (!Reachable()) {
        int code = ReportNotReachable(*s_);
        s_->err << "kestry-mouse-cli: " << notSentNote << "\n";
        return code;
    }
    return RunReachable(
        worker->CurrentDeviceType() > kLastPlainDeviceType ? kTaskWriteEverythingOther : device::kTaskWriteEverything,
        notSentNote);
}

int WorkerRun::RunReachable(int task, const char* notSentNote)
{
    // The counts are taken before the single turn. With 2 before and 3 after, one send went
    // unanswered, and the command exits with kExitNoDevice.
    const int before = worker->UnansweredSends() + window->unansweredButtonSends;
    worker->QueueTask(task);
    if (s_->taskQueued) s_->taskQueued(task);
    // No worker thread runs here, so this one turn runs the queued task on the caller's thread
    // before the counts are compared.
    worker->RunTurn();
    if (worker->UnansweredSends() + window->unansweredButtonSends != before) {
        s_->err << "kestry-mouse-cli: the mouse did not answer; " << notSentNote << "\n";
        return kExitNoDevice;
    }
    return kExitOk;
}

namespace {

std::atomic<bool> g_interrupted{false};
// The handler only sets the atomic flag; watch's loop checks it every 20 ms.
extern "C" void OnInterrupt(int)
{
    g_interrupted = true;
}

// Plays a few device events on the simulated mouse so that watch has something
// to show: battery and DPI-button notifications, presses of the buttons that run
// something on the computer, then the device is pulled out and plugged in again.
class SimulatedEvents {
public:
    SimulatedEvents(sim::SimBus& bus, platform::IClock& clock) : bus_(bus), clock_(clock)
    {
        // These notifications are queued on the bus up front; only the presses, the unplug and the
        // replug wait on the thread.
        bus.QueueNotification(0, device::kNotifyBattery, 84, 0, 300);
        bus.QueueNotification(0, device::kNotifyDpiChanged, 3, 0, 600);
        bus.QueueNotification(0, device::kNotifyBattery, 84, 1, 900);
        bus.QueueNotification(0, device::kNotifyDpiChanged, 1, 0, 1200);
        // Each step waits through SleepUnlessDone, so an object destroyed early skips the steps
        // that have not run yet.
        thread_ = std::thread([this] {
            // The user presses every button that runs something on the computer.
            if (!SleepUnlessDone(1500)) return;
            // Keys 0 to 8 are pressed one after another, with no pause between them.
            for (int key = 0; key < 9; ++key) bus_.PressButton(0, key);
            if (!SleepUnlessDone(500)) return;
            bus_.Unplug(0);
            if (!SleepUnlessDone(1500)) return;
            bus_.Replug(0);
        });
    }
    ~SimulatedEvents()
    {
        // done_ is set before the join, so the thread leaves within one 20 ms slice instead of
        // finishing its script.
        done_ = true;
        thread_.join();
    }

private:
    bool SleepUnlessDone(uint32_t ms)
    {
        // It sleeps in 20 ms slices and checks done_ before each one; 1500 ms is at most 75
        // slices.
        for (uint32_t t = 0; t < ms && !done_; t += 20) clock_.Sleep(20);
        return !done_;
    }
    sim::SimBus& bus_;
    platform::IClock& clock_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Device-change notifications from the hot-plug monitor's thread, handed to the
// thread that acts on them (the window's thread in the program; here, watch's loop).
class DeviceChangeQueue {
public:
    void Push(const platform::HotplugEvent& e)
    {
        std::lock_guard lock(mutex_);
        // Each event is turned into a DeviceChangeEvent on the monitor's thread, so Take hands
        // over finished records.
        events_.push_back(device::ToDeviceChange(e));
    }
    std::vector<device::DeviceChangeEvent> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<device::DeviceChangeEvent> events_;
};

}  // namespace

int CmdSet(Session& s)
{
    const auto& ops = s.options.operands;
    // Exactly two operands are accepted, the key and the value; any other count prints the usage
    // text.
    if (ops.size() != 2) {
        s.err << "kestry-mouse-cli: set needs a key and a value\n" << kUsage;
        return kExitUsage;
    }
    const std::string& key = ops[0];
    const auto* setting = std::find_if(std::begin(kSettingTasks), std::end(kSettingTasks),
                                       [&](const SettingTask& t) { return key == t.key; });
    if (setting == std::end(kSettingTasks)) {
        s.err << "kestry-mouse-cli: " << key << " is not a setting of the mouse; the settings are:";
        // An unknown key lists every accepted key in table order.
        for (const auto& t : kSettingTasks) s.err << " " << t.key;
        s.err << "\n";
        return kExitUsage;
    }
    // The value is checked before the store is opened, so a bad value changes nothing.
    if (!IsNumber(ops[1])) {
        s.err << "kestry-mouse-cli: the value of " << key << " must be a whole number, not " << ops[1] << "\n";
        return kExitUsage;
    }
    WorkerRun run;
    if (!run.Open(s, false)) return kExitStore;
    // The value is stored before it is sent. If the mouse cannot be reached, it stays stored and
    // goes over with the next apply.
    if (!run.store.SetConfigValue(run.profile, key, ops[1])) {
        s.err << "kestry-mouse-cli: could not store " << key << " in " << s.dbPath << "\n";
        return kExitStore;
    }
    return run.RunTask(setting->task, "the value is stored and goes to the mouse with the next apply");
}

int RunDeviceTask(Session& s, int task, const char* notSentNote)
{
    WorkerRun run;
    if (!run.Open(s, false)) return kExitStore;
    return run.RunTask(task, notSentNote);
}

int CmdApply(Session& s)
{
    WorkerRun run;
    if (!run.Open(s, false)) return kExitStore;
    // The whole profile is sent, with the task chosen by device type in SendProfile.
    return run.SendProfile("the stored settings did not all reach the mouse");
}

int CmdReset(Session& s)
{
    WorkerRun run;
    if (!run.Open(s, false)) return kExitStore;
    // Without the mouse nothing changes, not even the stored settings.
    if (!run.Reachable()) {
        int code = ReportNotReachable(s);
        s.err << "kestry-mouse-cli: nothing was reset\n";
        return code;
    }
    // Defaults are restored only after the reachability check, so an absent mouse leaves the
    // stored settings as they were.
    if (!run.store.RestoreDefaults(run.profile)) {
        s.err << "kestry-mouse-cli: could not restore the defaults in " << s.dbPath << "\n";
        return kExitStore;
    }
    // The restore task is queued and run in one turn on this thread; the exit is OK once that turn
    // has run.
    run.worker->QueueTask(device::kTaskRestoreEverything);
    if (s.taskQueued) s.taskQueued(device::kTaskRestoreEverything);
    run.worker->RunTurn();
    return kExitOk;
}

int CmdWatch(Session& s)
{
    WorkerRun run;
    if (!run.Open(s, true)) return kExitStore;
    // Cleared before the handlers are installed, so a flag left set earlier in the process does
    // not end the loop at once.
    g_interrupted = false;
    struct sigaction action {
    }, oldInt{}, oldTerm{};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // The previous handlers are saved so that they can be put back once watch ends.
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    run.worker->SetModeDescriptions(s.modes);
    // The device list is refreshed before the initial read is queued, so the read has a device to
    // go to.
    run.worker->RefreshDevices();
    run.worker->QueueTask(device::kTaskInitialRead);
    // The simulated mouse starts blank: it gets the profile's buttons as a real one would hold them.
    if (s.bus) run.worker->QueueTask(device::kTaskButtonAssignments);

    // Plugging and unplugging: udev for real devices, the simulated bus's own announcements otherwise.
    DeviceChangeQueue changes;
    platform::FakeHotplugMonitor simulatedHotplug;
    std::unique_ptr<platform::IHotplugMonitor> udev;
    platform::IHotplugMonitor* monitor = &simulatedHotplug;
    if (!s.bus) {
        udev = platform::CreateUdevHotplugMonitor();
        monitor = udev.get();
    }
    if (!monitor->Start([&changes](const platform::HotplugEvent& e) { changes.Push(e); }))
        s.err << "kestry-mouse-cli: plugging and unplugging will not be noticed: " << monitor->LastError() << "\n";
    if (s.bus) s.bus->SetHotplug(&simulatedHotplug);

    std::optional<SimulatedEvents> events;
    // The simulated events are started only after SetHotplug, so the bus's unplug and replug
    // announcements reach the monitor.
    if (s.bus) events.emplace(*s.bus, s.clock);
    // From here on, the worker's own thread calls the window, which is why the window's state and
    // printing are locked.
    run.worker->StartWorker();
    const uint64_t start = s.clock.NowMs();
    // Seconds of 0 give a limit of 0, which the loop treats as no limit, so watch runs until
    // SIGINT or SIGTERM.
    const uint64_t limit = static_cast<uint64_t>(s.options.seconds) * 1000;
    while (!g_interrupted && (limit == 0 || s.clock.NowMs() - start < limit)) {
        for (const auto& change : changes.Take()) {
            s.out << (change.change == device::DeviceChange::Arrival ? "arrived: " : "removed: ")
                  << change.interfacePath << std::endl;
            // Each change is printed first and then passed to the worker on this thread, matching
            // the window thread's role in the program.
            run.worker->UpdateUSBDevice(change.change, change.interfacePath, change.nodePath);
        }
        s.clock.Sleep(20);
    }
    // Shutdown runs in order. The simulation thread stops first, so it cannot use the bus after
    // the monitor is detached and stopped, and the worker is stopped last.
    events.reset();
    if (s.bus) s.bus->SetHotplug(nullptr);
    monitor->Stop();
    run.worker->Stop();

    // The saved handlers go back only after the worker has stopped.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    s.out << "watch ended\n";
    return kExitOk;
}

}  // namespace kestry::cli
