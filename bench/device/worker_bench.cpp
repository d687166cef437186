// The device worker in real time against the simulated bus: idle CPU use,
// latency from a queued setting task to its report on the wire, and the
// duration of the write-everything task.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "device/device_worker.h"
#include "device/null_device_window.h"
#include "device/task_codes.h"
#include "sim/sim_bus.h"
#include "store/config_store.h"

using namespace kestry;
using Clock = std::chrono::steady_clock;

namespace {

struct NullWindow : device::NullDeviceWindow {};

// A running worker over cable and receiver; every report on the wire is timestamped.
struct LiveRig {
    sim::SimBus* bus;
    std::unique_ptr<device::HidDeviceManager> manager;
    store::ConfigStore store;
    NullWindow window;
    std::unique_ptr<device::DeviceWorker> worker;
    std::atomic<int64_t> lastReportNs{0};
    std::atomic<int> reports{0};

    LiveRig()
    {
        auto owned = std::make_unique<sim::SimBus>(platform::SystemClock());
        bus = owned.get();
        bus->Setup("both");
        bus->SetLogSink([this](const std::string&, const std::vector<uint8_t>&) {
            lastReportNs = Clock::now().time_since_epoch().count();
            ++reports;
        });
        manager = std::make_unique<device::HidDeviceManager>(std::move(owned), platform::SystemClock());
        manager->AddAllowedDevice(sim::kVendorId, sim::kCablePid, 102, 0);
        manager->AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, 102, 1);
        store.OpenPath(":memory:");
        store::ProfileRecord p;
        p.name = "bench";
        window.profile = store.AddProfile(p);
        worker = std::make_unique<device::DeviceWorker>(*manager, store, window, platform::SystemClock());
        worker->SetCurrentProfile(window.profile);
        worker->RefreshDevices();
        worker->StartWorker();
    }
    ~LiveRig() { worker->Stop(); }
};

double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU use of an idle worker polling two interfaces, as a percentage of one core.
void BM_WorkerIdleCpu(benchmark::State& state)
{
    LiveRig rig;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(state.range(0)));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        state.counters["cpu_percent"] = 100.0 * (ProcessCpuSeconds() - cpu0) / wall;
    }
}
BENCHMARK(BM_WorkerIdleCpu)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

// From QueueTask(11) on another thread to the report written to the device.
void BM_QueueToWire(benchmark::State& state)
{
    LiveRig rig;
    std::vector<double> samples;
    int phase = 0;
    for (auto _ : state) {
        // Queue at a different point of the worker's poll cycle each time.
        phase = (phase + 7) % 23;
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + phase));
        const int before = rig.reports;
        const int64_t t0 = Clock::now().time_since_epoch().count();
        rig.worker->QueueTask(11);
        while (rig.reports == before) std::this_thread::yield();
        samples.push_back((rig.lastReportNs - t0) / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
}
BENCHMARK(BM_QueueToWire)->Iterations(200);

// Task 5's nine commands against a mouse that answers at once (the 1000 ms settle sleep excluded).
void BM_WriteEverything(benchmark::State& state)
{
    LiveRig rig;
    std::vector<double> samples;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int before = rig.reports;
        const int64_t t0 = Clock::now().time_since_epoch().count();
        rig.worker->QueueTask(device::kTaskWriteEverything);
        while (rig.reports < before + 8) std::this_thread::yield();
        samples.push_back((rig.lastReportNs - t0) / 1e6);
        while (rig.worker->PendingTasks() > 0) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // its settle sleep
    }
    std::sort(samples.begin(), samples.end());
    state.counters["commands_ms"] = samples[samples.size() / 2];
}
BENCHMARK(BM_WriteEverything)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
