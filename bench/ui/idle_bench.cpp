// What the program costs while nothing happens, in real time: the device
// worker over a simulated cable and receiver, and a dialog with its 10 ms
// multimedia timer, a battery indicator and a loading animation (as the main
// window and the wait dialog have). Each case runs a few seconds and reports
// the CPU time of the process as a percentage of one core and the wake-ups
// per second of every thread but the benchmark's own (voluntary and
// involuntary context switches from /proc/self/task/*/status).
//
//   build/bench/bench_idle                                   all cases, 5 s each
//   build/bench/bench_idle --benchmark_filter=InTray         the tray case only
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "device/device_worker.h"
#include "device/null_device_window.h"
#include "platform/display/headless_display.h"
#include "sim/sim_bus.h"
#include "store/config_store.h"
#include "ui/controls/battery_ctrl.h"
#include "ui/controls/gif_picture.h"
#include "ui/window/manager.h"
#include "ui/window/mdialog.h"
#include "ui/window/ui_session.h"

namespace {

using namespace kestry;
using namespace kestry::platform;
using namespace kestry::ui;
using SteadyClock = std::chrono::steady_clock;

// ---------------------------------------------------------------- process figures

double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

uint64_t ContextSwitches(const std::string& statusPath)
{
    std::ifstream in(statusPath);
    std::string line;
    uint64_t total = 0;
    while (std::getline(in, line)) {
        unsigned long long n = 0;
        if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %llu", &n) == 1 ||
            std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %llu", &n) == 1)
            total += n;
    }
    return total;
}

// Context switches of every thread of the process except the calling one.
uint64_t OtherThreadsSwitches()
{
    const long self = syscall(SYS_gettid);
    uint64_t total = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' || std::atol(e->d_name) == self) continue;
        total += ContextSwitches(std::string("/proc/self/task/") + e->d_name + "/status");
    }
    closedir(dir);
    return total;
}

// Sleeps `seconds` and reports what the other threads cost meanwhile.
void MeasureIdle(benchmark::State& state, int seconds)
{
    const double cpu0 = ProcessCpuSeconds();
    const uint64_t switches0 = OtherThreadsSwitches();
    const auto t0 = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(SteadyClock::now() - t0).count();
    state.counters["cpu_percent"] = 100.0 * (ProcessCpuSeconds() - cpu0) / wall;
    state.counters["wakeups_per_s"] = double(OtherThreadsSwitches() - switches0) / wall;
}

// ---------------------------------------------------------------- the device worker

struct NullWindow : device::NullDeviceWindow {};

// A running worker over the simulated set-up ("" for no device at all).
struct WorkerRig {
    explicit WorkerRig(const char* setup)
    {
        auto owned = std::make_unique<sim::SimBus>(SystemClock());
        if (*setup) owned->Setup(setup);
        manager = std::make_unique<device::HidDeviceManager>(std::move(owned), SystemClock());
        manager->AddAllowedDevice(sim::kVendorId, sim::kCablePid, 102, 0);
        manager->AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, 102, 1);
        store.OpenPath(":memory:");
        store::ProfileRecord p;
        p.name = "bench";
        window.profile = store.AddProfile(p);
        worker = std::make_unique<device::DeviceWorker>(*manager, store, window, SystemClock());
        worker->SetCurrentProfile(window.profile);
        worker->RefreshDevices();
        worker->QueueTask(1);  // the initial read, as at start-up
        worker->StartWorker();
        while (worker->PendingTasks() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the read's own exchanges
    }
    ~WorkerRig() { worker->Stop(); }

    std::unique_ptr<device::HidDeviceManager> manager;
    store::ConfigStore store;
    NullWindow window;
    std::unique_ptr<device::DeviceWorker> worker;
};

// ---------------------------------------------------------------- a dialog with animated controls

class AnimatedDialog : public MDialog {
public:
    void InitUI(const Rect&) override
    {
        battery =
            static_cast<BatteryCtrl*>(AddControl(std::make_unique<BatteryCtrl>(this, 44, Rect{10, 10, 105, 40}, true)));
        battery->AddMTimer();
        battery->SetRunTimer(true);
        loading = static_cast<CGifPicture*>(
            AddControl(std::make_unique<CGifPicture>(this, 45, Rect{10, 50, 60, 100}, true, true)));
        loading->AddMTimer();
    }
    BatteryCtrl* battery = nullptr;
    CGifPicture* loading = nullptr;
};

// A headless session on the real clock (so the real timer thread ticks) with
// the dialog shown or hidden and its battery charging or not.
struct DialogRig {
    DialogRig(bool shown, bool charging)
    {
        session = UiSession::OpenHeadless(SystemClock());
        dialog.Create(kNoWindow, "idle", WS_POPUP | (shown ? WS_VISIBLE : 0u), 0, Rect{0, 0, 400, 300});
        dialog.SetMTimer(10);
        dialog.battery->SetBatteryInfo(60, charging ? 1 : 0);
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // past the first ticks
    }
    ~DialogRig()
    {
        dialog.DestroyWindow();
        session.reset();
    }
    void Pump()
    {
        Msg m;
        while (session->Ws().PeekMessage(m, true)) session->Ws().Dispatch(m);
    }

    std::unique_ptr<UiSession> session;
    AnimatedDialog dialog;
};

// ---------------------------------------------------------------- cases

// The worker alone with the mouse connected by cable and receiver, no device activity.
void BM_IdleWorkerCableAndReceiver(benchmark::State& state)
{
    WorkerRig rig("both");
    for (auto _ : state) MeasureIdle(state, int(state.range(0)));
}
BENCHMARK(BM_IdleWorkerCableAndReceiver)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

// The worker alone with no device at all.
void BM_IdleWorkerNoDevice(benchmark::State& state)
{
    WorkerRig rig("");
    for (auto _ : state) MeasureIdle(state, int(state.range(0)));
}
BENCHMARK(BM_IdleWorkerNoDevice)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

// Window shown, nothing animating (the battery is not charging), worker idle.
void BM_IdleWindowShown(benchmark::State& state)
{
    WorkerRig worker("both");
    DialogRig dialog(true, false);
    for (auto _ : state) MeasureIdle(state, int(state.range(0)));
}
BENCHMARK(BM_IdleWindowShown)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

// Hidden in the tray while the mouse charges (the animation would run if the
// window were shown), worker idle: the whole process at rest.
void BM_IdleInTrayWhileCharging(benchmark::State& state)
{
    WorkerRig worker("both");
    DialogRig dialog(false, true);
    for (auto _ : state) MeasureIdle(state, int(state.range(0)));
}
BENCHMARK(BM_IdleInTrayWhileCharging)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

// For comparison: the window shown with the charging animation running.
void BM_ShownWhileCharging(benchmark::State& state)
{
    WorkerRig worker("both");
    DialogRig dialog(true, true);
    for (auto _ : state) MeasureIdle(state, int(state.range(0)));
}
BENCHMARK(BM_ShownWhileCharging)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
