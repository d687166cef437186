/*
 * Runs HidDeviceManager over a simulated bus supplied by SimManager, which also gives it a clock
 * and a Refresh step. The tests check which enumerated interfaces become records and which record
 * becomes current. They also check how SendReport writes and waits for answers on the simulated
 * clock, and how notifications and link reports are polled. Other cases cover presence checks,
 * failed opens, concurrent queries from another thread, and waits for input that a wakeup can end.
 * ObservedBus wraps the bus so a test can see a wait begin on another thread, and the tests that
 * use it run on SystemClock.
 */
#include "device/hid_device_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <thread>

#include "device/commands.h"
#include "device_fixture.h"

using namespace kestry;
using device::HidDeviceManager;
using device::Report;
using devtest::SimManager;

TEST(HidDeviceManager, KeepsOnlyTheVendorCollectionOfAllowedDevices)
{
    SimManager s;
    s.bus->Setup("cable");
    // A device of the maker that is not in the allow-list is never opened.
    s.bus->WithDevice(s.bus->AddDevice(sim::DeviceKind::Cable, std::make_shared<sim::MouseFirmware>()),
                      [](sim::SimDevice& d) { d.productId = 0x0999; });
    s.Refresh();
    auto records = s.manager->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].productId, sim::kCablePid);
    EXPECT_EQ(records[0].deviceType, 102);
    EXPECT_EQ(records[0].deviceMode, device::kModeCable);
    EXPECT_EQ(records[0].linkState, device::kLinkConnected);
    EXPECT_EQ(records[0].batteryLevel, 85);
    EXPECT_EQ(records[0].version, 0x0127);
    EXPECT_EQ(s.manager->GetCurrentDevMode(), 0);
    // One identification request was made for the one record that was opened.
    EXPECT_EQ(s.bus->Log().size(), 1u);  // one identification request
}

TEST(HidDeviceManager, NothingConnectedMeansNoInterfaceAndNoIo)
{
    SimManager s;
    s.Refresh();
    std::vector<device::DeviceSnapshot> list;
    // CollectDevices returns false when there is nothing to list.
    EXPECT_FALSE(s.manager->CollectDevices(list));
    EXPECT_EQ(s.manager->GetCurrentDevMode(), -1);
    EXPECT_EQ(s.manager->GetCurrentHandle(), nullptr);
    Report r = device::MakeCommand(device::Command::Status);
    // The send fails without touching the bus.
    EXPECT_FALSE(s.manager->SendReport(r, true));
    EXPECT_TRUE(s.bus->Log().empty());
}

TEST(HidDeviceManager, CablePreferredOverReceiverForTheSameMouse)
{
    SimManager s;
    s.bus->Setup("both");
    s.Refresh();
    ASSERT_EQ(s.manager->Records().size(), 2u);
    EXPECT_EQ(s.manager->GetCurrentDevMode(), 0);
    s.bus->ClearLog();
    Report r = device::MakeCommand(device::Command::Status);
    ASSERT_TRUE(s.manager->SendReport(r, true));
    ASSERT_EQ(s.bus->Log().size(), 1u);
    // With both attached, reports go out on the cable's node.
    EXPECT_EQ(s.bus->Log()[0].path, "sim:hidraw0");  // the cable
}

TEST(HidDeviceManager, ReceiverWithMouseOffGivesNoInterface)
{
    SimManager s;
    s.bus->Setup("receiver-off");
    s.Refresh();
    s.manager->PollLinkState();  // the receiver told us the mouse is away
    auto records = s.manager->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].linkState, device::kLinkMouseAway);
    EXPECT_EQ(s.manager->GetCurrentDevMode(), -1);
    EXPECT_EQ(s.manager->GetCurrentHandle(), nullptr);
}

TEST(HidDeviceManager, SilentOrZeroVersionDeviceIsNeverChosen)
{
    for (bool zeroVersion : {false, true}) {
        SimManager s;
        s.bus->Setup("cable");
        s.bus->WithDevice(0, [&](sim::SimDevice& d) {
            // The first pass uses a device that never answers, and the second uses one that
            // reports version zero.
            d.faults.neverAnswers = !zeroVersion;
            d.faults.zeroVersion = zeroVersion;
        });
        const uint64_t start = s.clock.NowMs();
        s.Refresh();
        auto records = s.manager->Records();
        ASSERT_EQ(records.size(), 1u) << zeroVersion;
        // Device type 0 marks a record that was never identified.
        EXPECT_EQ(records[0].deviceType, 0);
        EXPECT_EQ(records[0].linkState, device::kLinkUnidentified);
        EXPECT_EQ(s.manager->GetCurrentHandle(), nullptr);
        if (!zeroVersion) {
            // Ten rounds of ten 100 ms reads with 10 ms pauses, and 20 ms after each round.
            EXPECT_EQ(s.clock.NowMs() - start, 10u * (10 * 110 + 20));
            // One request per round, for ten rounds.
            EXPECT_EQ(s.bus->Log().size(), 10u);
        }
    }
}

TEST(HidDeviceManager, LinkReportsChangeEveryReceiverWithTheSameIds)
{
    SimManager s;
    s.bus->Setup("two-receivers");
    s.Refresh();
    ASSERT_EQ(s.manager->Records().size(), 2u);
    // Only receiver 1 reports the mouse as away.
    s.bus->SetLink(1, false);  // only the second one reports
    Report buf{};
    int type = 0;
    ASSERT_TRUE(s.manager->PollNotify(buf, type));
    EXPECT_EQ(buf[0], device::kLinkStatusReport);
    // The reporting receiver's device type comes back through type.
    EXPECT_EQ(type, 102);
    // Both receivers share vendor and product ids, so both take the away state.
    for (const auto& r : s.manager->Records()) EXPECT_EQ(r.linkState, device::kLinkMouseAway);
    // Sets the link state on every record matching these ids.
    s.manager->SetLinkStateByIds(sim::kVendorId, sim::kReceiverPid, device::kLinkConnected);
    for (const auto& r : s.manager->Records()) EXPECT_EQ(r.linkState, device::kLinkConnected);
}

TEST(HidDeviceManager, PollNotifyLeavesTheLastReportRead)
{
    SimManager s;
    s.bus->Setup("both");
    s.Refresh();
    s.bus->QueueNotification(0, device::kNotifyDpiChanged, 2);
    s.bus->QueueNotification(1, device::kNotifyBattery, 40, 1);
    Report buf{};
    int type = 0;
    ASSERT_TRUE(s.manager->PollNotify(buf, type));
    EXPECT_EQ(buf[1], device::kNotificationMark);
    // Both devices had a report waiting, and the buffer keeps the one read last.
    EXPECT_EQ(buf[5], device::kNotifyBattery);  // the receiver was read last
    EXPECT_EQ(buf[6], 40);

    // Once the records are closed, there is nothing to poll.
    s.manager->SetOpen(false);
    EXPECT_FALSE(s.manager->PollNotify(buf, type));
}

TEST(HidDeviceManager, SendReportWaitsForLateAnswersAndGivesUpAfterTenReads)
{
    SimManager s;
    s.bus->Setup("cable");
    s.Refresh();

    // An answer 350 ms late still arrives within the ten reads.
    s.bus->WithDevice(0, [](sim::SimDevice& d) { d.faults.answerDelayMs = 350; });
    Report late = device::MakeCommand(device::Command::Status);
    EXPECT_TRUE(s.manager->SendReport(late, true));
    // The answer is copied into the report that was passed in.
    EXPECT_EQ(late[9], 7);

    s.bus->WithDevice(0, [](sim::SimDevice& d) { d.faults.neverAnswers = true; });
    Report silent = device::MakeCommand(device::Command::SetReportRate);
    silent[6] = 2;
    const Report request = silent;
    const uint64_t start = s.clock.NowMs();
    EXPECT_FALSE(s.manager->SendReport(silent, true));
    // Ten reads of 110 ms, with no final pause, come to 1100 ms.
    EXPECT_EQ(s.clock.NowMs() - start, 10u * 110);
    EXPECT_EQ(silent, request);  // the request bytes stay when nothing arrives

    Report noAnswer = device::MakeCommand(device::Command::RestoreAll);
    EXPECT_TRUE(s.manager->SendReport(noAnswer, false));  // a write alone succeeds

    // Once unplugged, both the write alone and the write with an answer fail.
    s.bus->Unplug(0);
    Report gone = device::MakeCommand(device::Command::Status);
    EXPECT_FALSE(s.manager->SendReport(gone, true));
    EXPECT_FALSE(s.manager->SendReport(gone, false));
}

TEST(HidDeviceManager, LongOutputReportsAreZeroPadded)
{
    SimManager s;
    s.bus->Setup("cable");
    // This device expects 65-byte output reports, longer than the 64-byte Report.
    s.bus->WithDevice(0, [](sim::SimDevice& d) { d.outputReportLength = 65; });
    s.Refresh();
    s.bus->ClearLog();
    Report r = device::MakeCommand(device::Command::SetReportRate);
    r[6] = 2;
    r[63] = 0xAB;
    ASSERT_TRUE(s.manager->SendReport(r, true));
    auto sent = s.bus->Log().at(0).bytes;
    // Each byte keeps its index, and the extra byte at the end is zero.
    ASSERT_EQ(sent.size(), 65u);
    EXPECT_EQ(sent[6], 2);
    EXPECT_EQ(sent[63], 0xAB);
    EXPECT_EQ(sent[64], 0);
}

TEST(HidDeviceManager, IsDevicePresentChecksOnlyAllowedProductsOfTheMaker)
{
    SimManager s;
    s.bus->Setup("cable");
    // Presence is decided from the enumeration alone, without opening anything.
    EXPECT_TRUE(s.manager->IsDevicePresent(sim::kCablePid));
    EXPECT_FALSE(s.manager->IsDevicePresent(sim::kReceiverPid));  // allowed, not attached
    EXPECT_FALSE(s.manager->IsDevicePresent(0x0999));             // attached below, not allowed
    s.bus->WithDevice(s.bus->AddDevice(sim::DeviceKind::Cable, std::make_shared<sim::MouseFirmware>()),
                      [](sim::SimDevice& d) { d.productId = 0x0999; });
    EXPECT_FALSE(s.manager->IsDevicePresent(0x0999));
    // IsDevicePresent never creates records.
    EXPECT_TRUE(s.manager->Records().empty());  // records untouched
    s.bus->Unplug(0);
    EXPECT_FALSE(s.manager->IsDevicePresent(sim::kCablePid));
}

TEST(HidDeviceManager, RemembersInterfacesThatCouldNotBeOpened)
{
    SimManager s;
    s.bus->Setup("cable");
    s.bus->WithDevice(0, [](sim::SimDevice& d) { d.permissionDenied = true; });
    s.Refresh();
    // An interface that fails to open does not become a record.
    EXPECT_TRUE(s.manager->Records().empty());
    auto failures = s.manager->LastOpenFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].error, platform::HidOpenError::PermissionDenied);
    // The failure keeps the error and the node path.
    EXPECT_EQ(failures[0].path, "sim:hidraw0");
}

TEST(HidDeviceManager, UiThreadQueriesDuringRefreshesAreSafe)
{
    SimManager s;
    s.bus->Setup("both");
    std::atomic<bool> done{false};
    // Repeats the queries another thread would make while the main thread refreshes. Every listed
    // record must already be identified as type 102, never a half-built one.
    std::thread ui([&] {
        while (!done) {
            std::vector<device::DeviceSnapshot> list;
            s.manager->CollectDevices(list);
            for (const auto& r : list) EXPECT_EQ(r.deviceType, 102);
            s.manager->GetCurrentDevMode();
            s.manager->FindDevice(sim::kVendorId, sim::kCablePid, 0);
            s.manager->SetCurrentDeviceType(102);
        }
    });
    for (int i = 0; i < 200; ++i) {
        s.Refresh();
        Report r = device::MakeCommand(device::Command::Status);
        // Sends between refreshes so I/O also overlaps the other thread's queries.
        s.manager->SendReport(r, true);
    }
    done = true;
    ui.join();
    EXPECT_EQ(s.manager->Records().size(), 2u);
}

TEST(HidDeviceManager, WaitForInputEndsWhenAReportIsDueOrOnAWakeUp)
{
    using platform::HidWaitResult;
    struct Case {
        const char* what;
        std::function<void(SimManager&, platform::IHidWakeup&)> arrange;
        // Whether the wait includes the records' handles. When it is false, a queued report cannot
        // end the wait.
        bool watch;
        HidWaitResult result;
        uint64_t waitedMs;
    } cases[] = {
        {"a report queued", [](SimManager& s, auto&) { s.bus->QueueNotification(1, device::kNotifyBattery, 40); }, true,
         HidWaitResult::Input, 0},
        {"a report due later, at its time",
         [](SimManager& s, auto&) { s.bus->QueueNotification(0, device::kNotifyBattery, 40, 0, 250); }, true,
         HidWaitResult::Input, 250},
        {"nothing", [](SimManager&, auto&) {}, true, HidWaitResult::TimedOut, 1000},
        {"records not watched", [](SimManager& s, auto&) { s.bus->QueueNotification(1, device::kNotifyBattery, 40); },
         false, HidWaitResult::TimedOut, 1000},
        {"records closed",
         [](SimManager& s, auto&) {
             s.bus->QueueNotification(1, device::kNotifyBattery, 40);
             s.manager->SetOpen(false);
         },
         true, HidWaitResult::TimedOut, 1000},
        {"the device unplugged", [](SimManager& s, auto&) { s.bus->Unplug(0); }, true, HidWaitResult::TimedOut, 1000},
        {"signalled before the wait", [](SimManager&, platform::IHidWakeup& w) { w.Signal(); }, true,
         HidWaitResult::Woken, 0},
    };
    for (const auto& c : cases) {
        SimManager s;
        s.bus->Setup("both");
        s.Refresh();
        // A wakeup signalled before the wait ends the wait at once.
        auto wake = s.manager->CreateWakeup();
        c.arrange(s, *wake);
        const uint64_t start = s.clock.NowMs();
        EXPECT_EQ(s.manager->WaitForInput(*wake, c.watch, 1000), c.result) << c.what;
        EXPECT_EQ(s.clock.NowMs() - start, c.waitedMs) << c.what;
        if (c.result == HidWaitResult::Input) {
            // The wait reads nothing: the report is there for the poll.
            Report buf{};
            int type = 0;
            ASSERT_TRUE(s.manager->PollNotify(buf, type));
            EXPECT_EQ(buf[5], device::kNotifyBattery) << c.what;
        }
        if (c.result == HidWaitResult::Woken) {
            // The signal is used up by the first wait, so a second short wait times out.
            EXPECT_EQ(s.manager->WaitForInput(*wake, c.watch, 10), HidWaitResult::TimedOut) << "signal taken";
        }
    }
}

namespace {

// The simulated bus, telling the test each time a wait begins and on how many handles.
class ObservedBus : public platform::IHidBackend {
public:
    explicit ObservedBus(sim::SimBus& bus) : bus_(bus) {}
    bool Available() const override { return true; }
    std::vector<platform::HidDeviceInfo> Enumerate() override { return bus_.Enumerate(); }
    std::unique_ptr<platform::IHidDevice> Open(const std::string& path, uint16_t page, uint16_t usage,
                                               platform::HidOpenError* error) override
    {
        return bus_.Open(path, page, usage, error);
    }
    std::unique_ptr<platform::IHidWakeup> CreateWakeup() override { return bus_.CreateWakeup(); }
    platform::HidWaitResult WaitForInput(const std::vector<platform::IHidDevice*>& devices, platform::IHidWakeup& wake,
                                         int timeoutMs) override
    {
        {
            std::lock_guard lock(mutex);
            // Recorded under the mutex because the test thread reads waits while this thread is
            // inside the wait.
            waits.push_back(devices.size());
        }
        began.notify_all();
        // The lock is released before blocking so the test thread can check waits during the wait.
        const auto result = bus_.WaitForInput(devices, wake, timeoutMs);
        if (onLeave) onLeave();
        return result;
    }

    std::mutex mutex;
    std::condition_variable began;
    std::vector<size_t> waits;
    std::function<void()> onLeave;

private:
    sim::SimBus& bus_;
};

}  // namespace

TEST(HidDeviceManager, ClosingTheRecordsEndsAWaitOnTheirHandlesFirst)
{
    // Real time: another thread blocks on the handles without a time limit.
    sim::SimBus bus(platform::SystemClock());
    bus.Setup("both");
    auto owned = std::make_unique<ObservedBus>(bus);
    ObservedBus& observed = *owned;
    HidDeviceManager manager(std::move(owned), platform::SystemClock());
    manager.AddAllowedDevice(sim::kVendorId, sim::kCablePid, 102, device::kModeCable);
    manager.AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, 102, device::kModeReceiver);
    // Records are enumerated and then opened, with no identification step.
    manager.Enumerate();
    manager.SetOpen(true);
    auto wake = manager.CreateWakeup();
    std::atomic<size_t> recordsWhenLeft{0};
    // Counts the records at the moment the wait returns, before CloseAll can clear them.
    observed.onLeave = [&] { recordsWhenLeft = manager.Records().size(); };
    // A timeout of -1 means the wait has no time limit, so only a wakeup or input can end it.
    auto waiter = std::async(std::launch::async, [&] { return manager.WaitForInput(*wake, true, -1); });
    {
        std::unique_lock lock(observed.mutex);
        // Up to 10 s for the wait to begin, so that CloseAll below really interrupts a blocked
        // wait.
        ASSERT_TRUE(observed.began.wait_for(lock, std::chrono::seconds(10), [&] { return !observed.waits.empty(); }));
        EXPECT_EQ(observed.waits.back(), 2u);  // blocked on both handles
    }
    manager.CloseAll();
    // CloseAll signals the waiter rather than letting it fail on closed handles.
    EXPECT_EQ(waiter.get(), platform::HidWaitResult::Woken);
    // Two records still existed when the wait returned, so the waiter let go of the handles before
    // they were closed.
    EXPECT_EQ(recordsWhenLeft.load(), 2u);  // it let go of the handles before they closed
    EXPECT_TRUE(manager.Records().empty());
}
