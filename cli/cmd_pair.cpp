// kestry-mouse-cli pair: the program's receiver pairing from a terminal, with
// the same pairing worker, ending on success or after a time-out.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_internal.h"
#include "device/pairing_worker.h"
#include "platform/hid/hotplug.h"
#include "sim/sim_bus.h"

namespace kestry::cli {
namespace {

constexpr int kDefaultPairSeconds = 60;
constexpr uint32_t kLoopPauseMs = 20;

struct SuccessFlag : device::IPairingListener {
    void PairingSucceeded() override { succeeded = true; }
    std::atomic<bool> succeeded{false};
};

// Arrival paths from the hot-plug monitor's thread, taken by the waiting loop.
class Arrivals {
public:
    void Push(const platform::HotplugEvent& e)
    {
        if (e.kind != platform::HotplugEventKind::Arrival) return;
        std::lock_guard lock(mutex_);
        paths_.push_back(device::ToDeviceChange(e).interfacePath);
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(paths_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

}  // namespace

int CmdPair(Session& s)
{
    RefreshDevices(*s.manager);
    const auto records = s.manager->Records();
    if (records.empty()) return ReportNoDevice(s);
    const int seconds = s.options.seconds > 0 ? s.options.seconds : kDefaultPairSeconds;
    const bool receiver = std::any_of(records.begin(), records.end(), [](const device::DeviceSnapshot& r) {
        return r.deviceMode != device::kModeCable;
    });
    if (!receiver) s.out << "no receiver found yet: plug it in while pairing waits\n";
    s.out << "pairing: switch the mouse on and put it into pairing mode near the receiver (waiting up to " << seconds
          << " s)" << std::endl;

    // A receiver plugged in while waiting is checked: udev for real devices, the simulated bus's own announcements.
    Arrivals arrivals;
    platform::FakeHotplugMonitor simulatedHotplug;
    std::unique_ptr<platform::IHotplugMonitor> udev;
    platform::IHotplugMonitor* monitor = &simulatedHotplug;
    if (!s.bus) {
        udev = platform::CreateUdevHotplugMonitor();
        monitor = udev.get();
    }
    if (!monitor->Start([&arrivals](const platform::HotplugEvent& e) { arrivals.Push(e); }))
        s.err << "kestry-mouse-cli: a receiver plugged in now will not be noticed: " << monitor->LastError() << "\n";
    if (s.bus) s.bus->SetHotplug(&simulatedHotplug);

    // The worker's turns run here, one per period or at once when a task waits,
    // as its own thread runs them in the program.
    SuccessFlag success;
    device::PairingWorker worker(*s.manager, success, s.clock);
    worker.QueueTask(device::kPairingStart);
    const uint64_t start = s.clock.NowMs();
    const uint64_t limit = static_cast<uint64_t>(seconds) * 1000;
    uint64_t nextTurn = start;
    while (!success.succeeded && s.clock.NowMs() - start < limit) {
        for (const std::string& path : arrivals.Take()) worker.OnDeviceArrival(path);
        if (s.clock.NowMs() >= nextTurn || worker.PendingTasks() > 0) {
            worker.RunTurn();
            nextTurn = s.clock.NowMs() + device::PairingWorker::kPeriodMs;
        } else {
            s.clock.Sleep(kLoopPauseMs);
        }
    }
    if (s.bus) s.bus->SetHotplug(nullptr);
    monitor->Stop();

    if (success.succeeded) {
        s.out << "paired: the mouse is connected through the receiver\n";
        return kExitOk;
    }
    if (worker.StartsSent() == 0)
        s.err << "kestry-mouse-cli: the start-pairing command could not be sent (no device answered)\n";
    s.err << "kestry-mouse-cli: no mouse paired within " << seconds
          << " s; check that it is switched on, in pairing mode and near the receiver, then try again\n";
    return kExitNoDevice;
}

}  // namespace kestry::cli
