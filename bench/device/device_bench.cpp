// Cost of the device worker's routine work against the simulated bus. The
// clock is fake, so read time-outs cost nothing and the figures are the
// program's own CPU time per operation.
#include <benchmark/benchmark.h>

#include "device/device_query.h"
#include "device/hid_device_manager.h"
#include "sim/sim_bus.h"

using namespace kestry;

namespace {

struct Rig {
    platform::FakeClock clock;
    std::unique_ptr<device::HidDeviceManager> manager;
    explicit Rig(const char* setup)
    {
        auto bus = std::make_unique<sim::SimBus>(clock);
        bus->Setup(setup);
        manager = std::make_unique<device::HidDeviceManager>(std::move(bus), clock);
        manager->AddAllowedDevice(sim::kVendorId, sim::kCablePid, 102, 0);
        manager->AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, 102, 1);
        manager->Enumerate();
        manager->SetOpen(true);
        manager->SetCurrentDeviceType(102);
    }
};

struct NullHost : device::IDeviceQueryHost {
    void DeviceConnectState(int) override {}
    void ShowBattery(int, int, int) override {}
    void SetMouseVersionLabel(const std::string&) override {}
    void SetReceiverVersionLabel(const std::string&) override {}
    void StoreSetting(const std::string&, int) override {}
    void QueueTask(int) override {}
    std::string LanguageText(int) override { return "Version"; }
};

// One idle poll turn: both interfaces (cable and receiver) read with nothing to deliver.
void BM_IdlePollTurn(benchmark::State& state)
{
    Rig rig("both");
    device::Report buffer{};
    int type = 0;
    for (auto _ : state) {
        rig.manager->PollNotify(buffer, type);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_IdlePollTurn);

// One complete device query against a mouse that answers at once.
void BM_DeviceQuery(benchmark::State& state)
{
    Rig rig("cable");
    device::DeviceQuery query(*rig.manager);
    NullHost host;
    for (auto _ : state) {
        bool ok = query.GetMouseData(host);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_DeviceQuery);

}  // namespace
