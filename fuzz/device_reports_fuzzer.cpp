// Reports from a device (or from anything that claims its USB ids): identification answers,
// the device query's answers and the notifications the idle worker handles, on the
// simulated bus with a mouse that never answers by itself, so every report read is the input's.
//
// Input: a byte choosing the set-up, a byte choosing the first task, then reports (each: a
// byte whose low 7 bits give the length modulo 65 and whose high bit sends it to the second
// device when there is one, then the bytes).
#include <string>

#include "device/device_worker.h"
#include "device/task_codes.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/store_rig.h"
#include "sim/sim_bus.h"

using namespace kestry;

namespace {

constexpr int kMouseType = 102;
constexpr int kCurrentProfile = 1;  // of the filled store every input starts from
constexpr const char* kSetups[] = {"cable", "receiver", "both"};
constexpr int kFirstTasks[] = {device::kTaskInitialRead, device::kTaskReadSelectedDevice,
                               device::kTaskRefreshAfterArrival, device::kTaskRestoreEverything};
constexpr int kTurns = 12;

// A window that keeps nothing but checks what it is told.
struct Window : device::IDeviceWindow {
    void DeviceListClearStates() override {}
    void DeviceListSetState(int, int, int) override {}
    void DeviceListSetVersion(int, int) override {}
    void DeviceListSetBattery(int, int, int) override {}
    int DeviceListSelect(int type) override { return type; }
    void BatterySetInfo(int, int) override {}
    void DpiSelectLevel(int) override {}
    void SetMouseVersionLabel(const std::string& label) override { Check(label); }
    void SetReceiverVersionLabel(const std::string& label) override { Check(label); }
    void SetStatusText(int) override {}
    void ShowNoDeviceView() override {}
    void ShowDeviceListView() override {}
    void CloseTransientWindows() override {}
    void RefreshPages(unsigned) override {}
    void CloseWaitDialog() override {}
    std::string LanguageText(int id) override { return "T" + std::to_string(id); }
    int RememberedDeviceType() override { return kMouseType; }
    int LoadCurrentProfile(int) override { return profile; }
    static void Check(const std::string& label)
    {
        if (!fuzz::IsUtf8(label)) fuzz::Fail("a version label is not UTF-8");
    }
    int profile = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader in(data, size);
    platform::FakeClock clock;
    auto owned = std::make_unique<sim::SimBus>(clock);
    sim::SimBus& bus = *owned;
    device::HidDeviceManager manager(std::move(owned), clock);
    manager.AddAllowedDevice(sim::kVendorId, sim::kCablePid, kMouseType, device::kModeCable);
    manager.AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, kMouseType, device::kModeReceiver);
    bus.Setup(kSetups[in.Byte() % std::size(kSetups)]);
    const int firstTask = kFirstTasks[in.Byte() % std::size(kFirstTasks)];
    for (size_t i = 0; i < bus.DeviceCount(); ++i)
        bus.WithDevice(i, [](sim::SimDevice& d) { d.faults.neverAnswers = true; });
    while (!in.Empty()) {
        const uint8_t head = in.Byte();
        const size_t length = (head & 0x7F) % 65;
        std::string report;
        for (size_t i = 0; i < length && !in.Empty(); ++i) report += static_cast<char>(in.Byte());
        const size_t device = (head & 0x80) && bus.DeviceCount() > 1 ? 1 : 0;
        bus.QueueInput(device, std::vector<uint8_t>(report.begin(), report.end()));
    }

    fuzz::StoreRig rig;
    Window window;
    window.profile = kCurrentProfile;
    device::DeviceWorker worker(manager, rig.Store(), window, clock);
    worker.SetCurrentProfile(window.profile);

    worker.RefreshDevices();
    worker.QueueTask(firstTask, device::kRestoreKeys);
    for (int turn = 0; turn < kTurns; ++turn) worker.RunTurn();

    const device::QueryState& kept = worker.Kept();
    Window::Check(kept.mouseVersion);
    Window::Check(kept.receiverVersion);
    return 0;
}
