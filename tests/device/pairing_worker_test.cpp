#include "device/pairing_worker.h"
#include "device/null_device_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "device/commands.h"
#include "device/device_worker.h"
#include "device_fixture.h"
#include "store/config_store.h"

using namespace kestry;
using device::PairingWorker;
using devtest::SimManager;

namespace {

constexpr char kStartPairing[] = "06 13 01 00 00 09";
constexpr char kReceiverArrival[] = "HID#VID_4B4D&PID_0102&MI_01#sim:hidraw0#{4D1E55B2-F16F-11CF-88CB-001111000030}";

struct CountingListener : device::IPairingListener {
    void PairingSucceeded() override { ++successes; }
    void ReceiverGone() override { ++gone; }
    void ReceiverBack() override { ++back; }
    int successes = 0, gone = 0, back = 0;
};

// A pairing worker over the simulated bus, run turn by turn with the fake
// clock moving by the worker's period between turns.
struct PairingRig {
    SimManager sim;
    CountingListener listener;
    PairingWorker worker{*sim.manager, listener, sim.clock};

    explicit PairingRig(const char* setup)
    {
        if (*setup) sim.bus->Setup(setup);
        sim.Refresh();
        sim.manager->PollLinkState();  // as the main window left it
        sim.bus->ClearLog();
    }

    // Runs turns until the listener heard of success, at most `turns`; the turns run.
    int TurnsUntilSuccess(int turns)
    {
        for (int i = 1; i <= turns; ++i) {
            worker.RunTurn();
            if (listener.successes > 0) return i;
            sim.clock.Advance(PairingWorker::kPeriodMs);
        }
        return 0;
    }

    int StartCommandsOnTheWire() const
    {
        int n = 0;
        for (const auto& r : sim.bus->Log())
            if (sim::HexBytes(r.bytes).rfind(kStartPairing, 0) == 0) ++n;
        return n;
    }

    int LinkStateAfterRebuild()
    {
        sim.Refresh();
        sim.manager->PollLinkState();
        for (const auto& r : sim.manager->Records())
            if (r.deviceMode == device::kModeReceiver) return r.linkState;
        return -1;
    }
};

TEST(PairingWorker, ReceiverWithoutItsMousePairsAfterTheStartCommand)
{
    PairingRig rig("receiver-off");
    ASSERT_EQ(rig.LinkStateAfterRebuild(), device::kLinkMouseAway);
    rig.sim.bus->ClearLog();
    rig.worker.QueueTask(device::kPairingStart);
    rig.worker.RunTurn();
    // The receiver tells that its mouse is away while it searches: still watched.
    rig.sim.bus->SetLink(0, false);
    EXPECT_GT(rig.TurnsUntilSuccess(10), 0);
    EXPECT_TRUE(rig.worker.Succeeded());
    EXPECT_EQ(rig.StartCommandsOnTheWire(), 1);
    EXPECT_EQ(rig.worker.StartsSent(), 1);
    // Further turns send nothing more.
    rig.sim.bus->ClearLog();
    for (int i = 0; i < 3; ++i) rig.worker.RunTurn();
    EXPECT_TRUE(rig.sim.bus->Log().empty());
    EXPECT_EQ(rig.LinkStateAfterRebuild(), device::kLinkConnected);
}

TEST(PairingWorker, MouseThatIsNotReadyNeverPairs)
{
    PairingRig rig("receiver-off");
    rig.sim.bus->WithDevice(0, [](sim::SimDevice& d) { d.mouseReadyToPair = false; });
    rig.worker.QueueTask(device::kPairingStart);
    EXPECT_EQ(rig.TurnsUntilSuccess(40), 0);  // 80 s of turns
    EXPECT_EQ(rig.StartCommandsOnTheWire(), 1);
    EXPECT_EQ(rig.LinkStateAfterRebuild(), device::kLinkMouseAway);
}

TEST(PairingWorker, WithoutADeviceTheStartWaitsForAReceiverToArrive)
{
    PairingRig rig("");
    rig.worker.QueueTask(device::kPairingStart);
    rig.worker.RunTurn();
    EXPECT_EQ(rig.worker.StartsSent(), 0);
    EXPECT_TRUE(rig.sim.bus->Log().empty());

    // An arrival that is not a receiver interface is no reason to look.
    rig.worker.OnDeviceArrival("HID#VID_4B4D&PID_0101#sim:hidraw0#{4D1E55B2-F16F-11CF-88CB-001111000030}");
    EXPECT_EQ(rig.worker.PendingTasks(), 0u);

    // A receiver whose mouse is away arrives: it gets the start command it missed, no success yet.
    // One with its mouse linked: success.
    const size_t away = rig.sim.bus->AddDevice(sim::DeviceKind::Receiver, std::make_shared<sim::MouseFirmware>());
    rig.sim.bus->WithDevice(away, [](sim::SimDevice& d) {
        d.linkUp = false;
        d.mouseReadyToPair = false;
    });
    rig.worker.OnDeviceArrival(kReceiverArrival);
    ASSERT_EQ(rig.worker.PendingTasks(), 1u);
    rig.worker.RunTurn();
    EXPECT_FALSE(rig.worker.Succeeded());
    EXPECT_EQ(rig.StartCommandsOnTheWire(), 1);

    rig.sim.bus->WithDevice(away, [](sim::SimDevice& d) { d.linkUp = true; });
    std::string lower = kReceiverArrival;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    rig.worker.OnDeviceArrival(lower);  // the path is matched in any case
    rig.worker.RunTurn();
    EXPECT_TRUE(rig.worker.Succeeded());
    EXPECT_EQ(rig.worker.StartsSent(), 1);
    EXPECT_EQ(rig.listener.gone, 0);  // nothing was unplugged
}

TEST(PairingWorker, AReceiverUnpluggedWhilePairingStartsAgainWhenItIsBack)
{
    PairingRig rig("receiver-off");
    // The receiver comes out just as the start command reaches it.
    rig.sim.bus->WithDevice(0, [](sim::SimDevice& d) { d.unplugOn = {0x06, 0x13, 0x01, 0x00, 0x00, 0x09}; });
    rig.worker.QueueTask(device::kPairingStart);
    rig.worker.RunTurn();
    EXPECT_EQ(rig.StartCommandsOnTheWire(), 1);

    // Another interface going is no reason to look; the receiver's is.
    rig.worker.OnDeviceRemoval("HID#VID_4B4D&PID_0101#sim:hidraw0#{4D1E55B2-F16F-11CF-88CB-001111000030}");
    EXPECT_EQ(rig.worker.PendingTasks(), 0u);
    rig.worker.OnDeviceRemoval(kReceiverArrival);
    rig.worker.RunTurn();
    EXPECT_EQ(rig.listener.gone, 1);
    EXPECT_EQ(rig.TurnsUntilSuccess(3), 0);

    // Plugged in again: told, started again, paired.
    rig.sim.bus->Replug(0);
    rig.worker.OnDeviceArrival(kReceiverArrival);
    rig.worker.RunTurn();
    EXPECT_EQ(rig.listener.back, 1);
    EXPECT_EQ(rig.StartCommandsOnTheWire(), 2);
    EXPECT_GT(rig.TurnsUntilSuccess(10), 0);

    // A removal while the receiver stays (another one went) tells nothing.
    rig.worker.OnDeviceRemoval(kReceiverArrival);
    rig.worker.RunTurn();
    EXPECT_EQ(rig.listener.gone, 1);
}

// A receiver already linked to its mouse: the link alone is no success; only
// a connection event saying "connected", or a receiver arrival, is.
TEST(PairingWorker, LinkedReceiverSucceedsOnlyOnAConnectionEvent)
{
    struct Case {
        uint8_t event, data6;
        bool success;
    };
    const Case cases[] = {
        {device::kNotifyConnected, 1, true}, {device::kNotifyConnected, 0, false}, {device::kNotifyBattery, 1, false}};
    for (const Case& c : cases) {
        PairingRig rig("receiver");
        rig.worker.QueueTask(device::kPairingStart);
        EXPECT_EQ(rig.TurnsUntilSuccess(5), 0);
        EXPECT_EQ(rig.StartCommandsOnTheWire(), 1);
        rig.sim.bus->QueueNotification(0, c.event, c.data6);
        EXPECT_EQ(rig.TurnsUntilSuccess(3) > 0, c.success) << int(c.event) << " " << int(c.data6);
    }
    PairingRig rig("receiver");
    rig.worker.QueueTask(device::kPairingStart);
    rig.worker.RunTurn();
    rig.worker.OnDeviceArrival(kReceiverArrival);
    EXPECT_EQ(rig.TurnsUntilSuccess(1), 1);
}

TEST(PairingWorker, TouchesNoDeviceBeforeTheOtherUserLetGo)
{
    PairingRig rig("receiver-off");
    int asked = 0;
    bool free = false;
    rig.worker.SetWaitForDevice([&] {
        ++asked;
        return free;
    });
    rig.worker.QueueTask(device::kPairingStart);
    rig.worker.RunTurn();
    EXPECT_TRUE(rig.sim.bus->Log().empty());
    EXPECT_EQ(rig.worker.PendingTasks(), 1u);
    free = true;
    rig.worker.RunTurn();
    rig.worker.RunTurn();
    EXPECT_EQ(rig.StartCommandsOnTheWire(), 1);
    EXPECT_EQ(asked, 2);  // asked until the device was free, not again
}

// The main worker's pause is a hand-over: the pairing side may use the device
// only once the main worker's turn in progress has ended. Real threads.
TEST(DeviceWorkerPause, WaitUntilPausedReturnsAfterTheRunningTurnEnded)
{
    auto owned = std::make_unique<sim::SimBus>(platform::SystemClock());
    sim::SimBus* bus = owned.get();
    device::HidDeviceManager manager(std::move(owned), platform::SystemClock());
    manager.AddAllowedDevice(sim::kVendorId, sim::kCablePid, devtest::kMouseType, device::kModeCable);
    bus->Setup("cable");
    store::ConfigStore store;
    ASSERT_TRUE(store.OpenPath(":memory:"));
    device::NullDeviceWindow window;
    window.rememberedType = devtest::kMouseType;
    window.profile = 1;
    device::DeviceWorker worker(manager, store, window, platform::SystemClock());
    worker.RefreshDevices();
    bus->WithDevice(0, [](sim::SimDevice& d) { d.faults.answerDelayMs = 250; });
    ASSERT_TRUE(worker.StartWorker());
    worker.QueueTask(11);  // a setting: its answer takes a while
    while (!worker.Busy() || worker.PendingTasks() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    worker.SetPaused(true);
    EXPECT_FALSE(worker.WaitUntilPaused([] { return true; }));  // giving up while the turn runs
    EXPECT_TRUE(worker.WaitUntilPaused());
    EXPECT_FALSE(worker.Busy());
    EXPECT_EQ(worker.UnansweredSends(), 0);  // the turn ran to its end, answer included
    const size_t sent = bus->Log().size();
    worker.QueueTask(11);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(bus->Log().size(), sent);  // paused: no task, no poll
    EXPECT_EQ(worker.PendingTasks(), 0u);
    worker.Stop();
}

}  // namespace
