/*
 * Runs DeviceWorker against a simulated HID bus, an in-memory ConfigStore holding one profile, and
 * a RecordingWindow that keeps what each window callback received. Most tests build a WorkerRig,
 * call RefreshDevices to open the attached devices, queue numbered tasks, and run them turn by
 * turn with RunTurn or Drain on the simulated clock. Two tests instead start a real worker thread
 * with StartWorker and end it with Stop. Sent returns the bytes that reached the device and clears
 * the bus log, and Get reads back what the worker stored for the profile.
 */
#include "device/device_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "device/commands.h"
#include "device/setting_commands.h"
#include "device/task_codes.h"
#include "device_fixture.h"
#include "store/config_store.h"

using namespace kestry;
using device::DeviceWorker;
using devtest::SimManager;

namespace {

// Records what the worker tells its window.
struct RecordingWindow : device::IDeviceWindow {
    void DeviceListClearStates() override { listStates.clear(); }
    void DeviceListSetState(int type, int mode, int state) override { listStates[type] = {mode, state}; }
    void DeviceListSetVersion(int, int) override {}
    void DeviceListSetBattery(int type, int charge, int level) override { listBattery[type] = {charge, level}; }
    // Returns the requested type if it has a list state, otherwise the first listed type, or the
    // request itself when the list is empty.
    int DeviceListSelect(int type) override
    {
        if (listStates.count(type)) return type;
        return listStates.empty() ? type : listStates.begin()->first;
    }
    void BatterySetInfo(int level, int charge) override { battery = {level, charge}; }
    void DpiSelectLevel(int index) override { dpiSelected.push_back(index); }
    void SetMouseVersionLabel(const std::string& l) override { mouseLabel = l; }
    void SetReceiverVersionLabel(const std::string&) override {}
    void SetStatusText(int id) override { status = id; }
    void ShowNoDeviceView() override { view = "none"; }
    void ShowDeviceListView() override { view = "list"; }
    void CloseTransientWindows() override { ++transientCloses; }
    void RefreshPages(unsigned mask) override { pageRefreshes.push_back(mask); }
    void CloseWaitDialog() override { ++waitCloses; }
    std::string LanguageText(int id) override { return "T" + std::to_string(id); }
    // A fixed 102, which is why the tests expect CurrentDeviceType to be 102 after a refresh.
    int RememberedDeviceType() override { return 102; }
    // Ignores its argument and returns the profile id the rig saved in the profile field.
    int LoadCurrentProfile(int) override { return profile; }
    void SendButtonAssignments() override { ++buttonSends; }

    int profile = 0;
    std::map<int, std::pair<int, int>> listStates, listBattery;
    // Starts at (-1, -1) so a test can tell whether BatterySetInfo was called at all.
    std::pair<int, int> battery{-1, -1};
    std::vector<int> dpiSelected;
    std::string mouseLabel, view;
    int status = 0, transientCloses = 0, waitCloses = 0, buttonSends = 0;
    std::vector<unsigned> pageRefreshes;
};

// A worker over the simulated bus, an in-memory store with one profile, and a recording window.
struct WorkerRig {
    SimManager sim;
    store::ConfigStore store;
    RecordingWindow window;
    std::unique_ptr<DeviceWorker> worker;

    // The setup string selects which simulated devices are attached, and an empty string attaches
    // none.
    explicit WorkerRig(const char* setup = "cable")
    {
        if (*setup) sim.bus->Setup(setup);
        EXPECT_TRUE(store.OpenPath(":memory:"));
        store::ProfileRecord p;
        p.name = "Profile 1";
        // The window returns this id from LoadCurrentProfile, so the worker and the window agree
        // on one profile.
        window.profile = store.AddProfile(p);
        // The worker holds references to the manager, store, window and clock. It is declared
        // last, so it is destroyed before the members it refers to.
        worker = std::make_unique<DeviceWorker>(*sim.manager, store, window, sim.clock);
        worker->SetCurrentProfile(window.profile);
    }

    void Set(const char* key, const std::string& value) { store.SetConfigValue(window.profile, key, value); }
    int Get(const char* key) { return store.GetConfigInt(window.profile, key); }

    // Runs turns until the task list is empty.
    void Drain()
    {
        // The 100-turn cap keeps a task that keeps re-queuing work from hanging the test. Anything
        // still pending after that is left for the assertions to see.
        for (int i = 0; i < 100 && worker->PendingTasks() > 0; ++i) worker->RunTurn();
    }
    // Reports the device received since the last call.
    std::vector<std::vector<uint8_t>> Sent()
    {
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : sim.bus->Log()) out.push_back(r.bytes);
        // Clearing the log means the next call reports only what was sent after this one.
        sim.bus->ClearLog();
        return out;
    }
};

// Builds a zero-filled 64-byte report whose first bytes are the given values, so lead must hold at
// most 64 values.
std::vector<uint8_t> Bytes(std::initializer_list<int> lead)
{
    std::vector<uint8_t> r(64, 0);
    size_t i = 0;
    for (int b : lead) r[i++] = static_cast<uint8_t>(b);
    return r;
}

}  // namespace

TEST(DeviceWorker, RefreshShowsTheDeviceAndChoosesTheCable)
{
    // "both" attaches the cable and the receiver for the same mouse.
    WorkerRig rig("both");
    // RefreshDevices returns 0 when a device is found and -1 when none is, as the empty rig below
    // shows.
    EXPECT_EQ(rig.worker->RefreshDevices(), 0);
    EXPECT_TRUE(rig.worker->DevicePresent());
    EXPECT_TRUE(rig.worker->MouseOnline());
    EXPECT_EQ(rig.window.status, device::kStatusCable);
    EXPECT_EQ(rig.window.view, "list");
    // A refresh closes transient windows exactly once.
    EXPECT_EQ(rig.window.transientCloses, 1);
    EXPECT_EQ(rig.worker->CurrentDeviceType(), 102);

    WorkerRig empty("");
    EXPECT_EQ(empty.worker->RefreshDevices(), -1);
    EXPECT_FALSE(empty.worker->DevicePresent());
    EXPECT_EQ(empty.window.status, device::kStatusNoDevice);
    EXPECT_EQ(empty.window.view, "none");
}

TEST(DeviceWorker, SettingTasksSendWhatTheStoreHoldsWhenTheyRun)
{
    // Each case gives a task number, the store keys to set before it runs, and the exact 64-byte
    // report expected. Multi-byte values go low byte first: 3200 = 0x0C80 gives 0x80, 0x0C, and
    // 600 = 0x0258 and 1800 = 0x0708 give 0x58, 0x02 and 0x08, 0x07.
    struct Case {
        int task;
        std::vector<std::pair<const char*, const char*>> values;
        std::vector<uint8_t> expected;
    } cases[] = {
        {10,
         {{"dpi_count", "6"}, {"dpi_index", "2"}, {"dpi_group2_value", "3200"}},
         Bytes({0x06, 0x13, 0x05, 0, 0, 0x01, 0x06, 0x02, 0x80, 0x0C})},
        {11, {{"report_rate", "2"}}, Bytes({0x06, 0x13, 0x02, 0, 0, 0x02, 0x02})},
        {12, {{"sensor_flag", "53"}}, Bytes({0x06, 0x13, 0x02, 0, 0, 0x07, 53})},
        {13, {{"button_respondtime", "4"}}, Bytes({0x06, 0x13, 0x02, 0, 0, 0x0A, 4})},
        {14, {{"scroll_flag", "1"}}, Bytes({0x06, 0x13, 0x04, 0, 0, 0x05, 0x01, 0, 0})},
        {15, {{"liftoff_height", "0"}}, Bytes({0x06, 0x13, 0x02, 0, 0, 0x06, 0})},
        {16, {{"highspeed_mode", "1"}}, Bytes({0x06, 0x13, 0x02, 0, 0, 0x08, 1})},
        {17,
         {{"light_sleep", "600"}, {"deep_sleep", "1800"}},
         Bytes({0x06, 0x13, 0x05, 0, 0, 0x0B, 0x58, 0x02, 0x08, 0x07})},
        // Values outside their field saturate; the DPI command always carries a usable level.
        {10,
         {{"dpi_count", "6"}, {"dpi_index", "7"}, {"dpi_group0_value", "3276800"}},
         Bytes({0x06, 0x13, 0x05, 0, 0, 0x01, 0x06, 0x00, 0xE0, 0x2E})},
        {10,
         {{"dpi_count", "0"}, {"dpi_index", "0"}, {"dpi_group0_value", "0"}},
         Bytes({0x06, 0x13, 0x05, 0, 0, 0x01, 0x01, 0x00, 0x32, 0x00})},
        {11, {{"report_rate", "300"}}, Bytes({0x06, 0x13, 0x02, 0, 0, 0x02, 0xFF})},
        {17, {{"light_sleep", "-5"}, {"deep_sleep", "70000"}}, Bytes({0x06, 0x13, 0x05, 0, 0, 0x0B, 0, 0, 0xFF, 0xFF})},
    };
    // In the clamped cases, 3276800 becomes 0xE0, 0x2E = 12000, and index 7 with a count of 6
    // becomes index 0. A count of 0 is sent as 1 with a value of 0x32 = 50, 300 becomes 0xFF, -5
    // becomes 0, and 70000 becomes 0xFFFF. Each case gets a fresh rig so store values from one
    // case never reach the next.
    for (const auto& c : cases) {
        WorkerRig rig;
        rig.worker->RefreshDevices();
        // The values are stored after the refresh and before queueing, which shows the task reads
        // the store when it runs, not when it is queued.
        for (auto [k, v] : c.values) rig.Set(k, v);
        // Discards the refresh traffic so only the task's own report is compared.
        rig.Sent();
        rig.worker->QueueTask(c.task);
        rig.Drain();
        auto sent = rig.Sent();
        // Exactly one report per task is expected, and the task number is printed on failure.
        ASSERT_EQ(sent.size(), 1u) << c.task;
        EXPECT_EQ(sent[0], c.expected) << "task " << c.task;
    }
}

TEST(DeviceWorker, WideDpiDeviceTypeAllowsHigherValues)
{
    // Reports 6 for dpi_count, 0 for dpi_index and 30000 for every other key, so every DPI level
    // asks for 30000.
    auto read = [](const std::string& key) { return key == "dpi_count" ? 6 : key == "dpi_index" ? 0 : 30000; };
    auto r101 = device::BuildSettingCommand(10, read, 101);
    auto r102 = device::BuildSettingCommand(10, read, 102);
    // Bytes 8 and 9 hold the level value low byte first. Type 101 clamps 30000 to 26000, while
    // type 102 clamps it to 12000.
    EXPECT_EQ((*r101)[8] | (*r101)[9] << 8, 26000);
    EXPECT_EQ((*r102)[8] | (*r102)[9] << 8, 12000);
    // Task 9 is not a setting task, so no command is built.
    EXPECT_FALSE(device::BuildSettingCommand(9, read, 102).has_value());
}

TEST(DeviceWorker, WriteEverythingSendsEverySettingThenTheButtons)
{
    WorkerRig rig;
    rig.worker->RefreshDevices();
    rig.Sent();
    const uint64_t start = rig.sim.clock.NowMs();
    rig.worker->QueueTask(device::kTaskWriteEverything);
    rig.Drain();
    std::vector<uint8_t> params;
    // Byte 5 of each report names the setting being written.
    for (auto& r : rig.Sent()) params.push_back(r[5]);
    // These are the byte-5 values of tasks 10 through 17 in the case table above, in the same
    // order.
    EXPECT_EQ(params, (std::vector<uint8_t>{0x01, 0x02, 0x07, 0x0A, 0x05, 0x06, 0x08, 0x0B}));
    // The button assignments are sent once, after the settings.
    EXPECT_EQ(rig.window.buttonSends, 1);
    // Write-everything spends at least 1000 ms of simulated time.
    EXPECT_GE(rig.sim.clock.NowMs() - start, 1000u);
}

TEST(DeviceWorker, RestoreTasks)
{
    WorkerRig rig;
    rig.worker->RefreshDevices();
    rig.Sent();
    // The second argument of QueueTask is a restore selector. The performance selector sends a
    // single report with 0x08 at byte 5.
    rig.worker->QueueTask(20, device::kRestorePerformance);
    rig.Drain();
    auto sent = rig.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Bytes({0x06, 0x0F, 0x01, 0, 0, 0x08}));

    // Selector 1 wins over 2: only the key page is reloaded, nothing is sent.
    rig.worker->QueueTask(20, device::kRestoreKeys | device::kRestorePerformance);
    rig.Drain();
    EXPECT_TRUE(rig.Sent().empty());
    EXPECT_EQ(rig.window.pageRefreshes.back(), device::kPageKeys);

    // Task 21 sends its reset even when the following query fails; the pages still reload.
    rig.sim.bus->WithDevice(0, [](sim::SimDevice& d) { d.faults.neverAnswers = true; });
    rig.window.pageRefreshes.clear();
    rig.worker->QueueTask(21);
    rig.Drain();
    sent = rig.Sent();
    ASSERT_FALSE(sent.empty());
    // The first report is the reset with 0xFF at byte 5.
    EXPECT_EQ(sent[0], Bytes({0x06, 0x0F, 0x01, 0, 0, 0xFF}));
    EXPECT_EQ(rig.window.pageRefreshes, std::vector<unsigned>{device::kPagesAll});
    // The wait dialog is closed once, even though the query after the reset failed.
    EXPECT_EQ(rig.window.waitCloses, 1);
}

TEST(DeviceWorker, InitialReadStoresTheMouseValues)
{
    WorkerRig rig;
    rig.worker->RefreshDevices();
    rig.worker->QueueTask(device::kTaskInitialRead);
    // A single turn is enough for the whole initial read.
    rig.worker->RunTurn();
    EXPECT_TRUE(rig.worker->InitialReadDone());
    // These values come from the simulated mouse, not from the store's defaults.
    EXPECT_EQ(rig.Get("report_rate"), 3);
    EXPECT_EQ(rig.Get("dpi_group5_value"), 12000);
    EXPECT_EQ(rig.Get("deep_sleep"), 600);
    // The label begins with LanguageText of id 551, which the recording window turns into "T551".
    EXPECT_EQ(rig.window.mouseLabel, "T551: 1.2.7");
    EXPECT_EQ(rig.window.battery, std::make_pair(85, 0));
    // The query queued the firmware check and the macro download.
    EXPECT_EQ(rig.worker->PendingTasks(), 2u);
}

TEST(DeviceWorker, ASettingTheMouseMissedKeepsTheUsersValueAndReachesTheMouseWhenItIsBack)
{
    WorkerRig rig;
    rig.worker->RefreshDevices();
    rig.worker->QueueTask(device::kTaskInitialRead);
    rig.Drain();
    // Reads the report rate the simulated mouse actually holds, which can differ from what the
    // store says.
    auto mouseRate = [&] {
        int rate = -1;
        rig.sim.bus->WithDevice(0, [&](sim::SimDevice& d) { rate = d.mouse->settings.reportRate; });
        return rate;
    };
    ASSERT_EQ(mouseRate(), 3);

    // The cable comes out just as the new report rate goes over it; the lift-off change after it
    // finds no device at all.
    rig.sim.bus->WithDevice(0, [](sim::SimDevice& d) { d.unplugOn = {0x06, 0x13}; });
    rig.Set("report_rate", "1");
    rig.worker->QueueTask(11);
    rig.Set("liftoff_height", "0");
    rig.worker->QueueTask(15);
    rig.Drain();
    // Both tasks are kept as missed, in the order they were queued.
    EXPECT_EQ(rig.worker->MissedSettings(), (std::vector<int>{11, 15}));
    EXPECT_EQ(mouseRate(), 3);

    // Plugged in again: the read keeps the user's values (not the mouse's old ones) and sends them.
    rig.sim.bus->Replug(0);
    rig.Sent();
    // The read after the device arrives merges the missed settings into what it reads back.
    rig.worker->QueueTask(device::kTaskRefreshAfterArrival);
    rig.Drain();
    EXPECT_EQ(rig.Get("report_rate"), 1);
    EXPECT_EQ(rig.Get("liftoff_height"), 0);
    EXPECT_EQ(rig.Get("deep_sleep"), 600);  // settings that were not missed come from the mouse
    EXPECT_EQ(mouseRate(), 1);
    EXPECT_TRUE(rig.worker->MissedSettings().empty());
    auto sent = rig.Sent();
    // Gives the index of the first sent report equal to the padded lead, or sent.size() when none
    // matches.
    auto at = [&](std::initializer_list<int> lead) {
        auto wanted = Bytes(lead);
        return std::find(sent.begin(), sent.end(), wanted) - sent.begin();
    };
    // The read, whose report starts 0x06, 0x05, comes before the user's report rate is written
    // again.
    EXPECT_LT(at({0x06, 0x05}), at({0x06, 0x13, 0x02, 0, 0, 0x02, 0x01}));
    // The missed lift-off report was sent too, since its index is below the size.
    EXPECT_LT(at({0x06, 0x13, 0x02, 0, 0, 0x06, 0x00}), static_cast<long>(sent.size()));

    // The next read takes the mouse's values again.
    rig.Set("report_rate", "2");
    rig.worker->QueueTask(device::kTaskRefreshAfterArrival);
    rig.Drain();
    EXPECT_EQ(rig.Get("report_rate"), 1);
}

TEST(DeviceWorker, TasksQueuedWhilePausedAreDropped)
{
    WorkerRig rig;
    rig.worker->RefreshDevices();
    rig.Sent();
    rig.worker->SetPaused(true);
    rig.worker->QueueTask(11);
    // A task queued while paused is dropped, not deferred.
    rig.worker->RunTurn();
    EXPECT_EQ(rig.worker->PendingTasks(), 0u);
    rig.worker->SetPaused(false);
    rig.worker->RunTurn();
    // Unpausing does not bring the dropped task back.
    EXPECT_TRUE(rig.Sent().empty());
}

TEST(DeviceWorker, Notifications)
{
    WorkerRig rig("both");
    rig.worker->RefreshDevices();
    rig.worker->QueueTask(device::kTaskInitialRead);
    rig.Drain();
    auto& kept = rig.worker->Kept();
    // The initial read left DPI index 1 in the worker's kept values.
    ASSERT_EQ(kept.dpiIndex, 1);

    // DPI change from the current device type: control, slider and store follow.
    rig.sim.bus->QueueNotification(0, device::kNotifyDpiChanged, 3);
    rig.worker->RunTurn();
    EXPECT_EQ(rig.window.dpiSelected, std::vector<int>{3});
    EXPECT_EQ(rig.Get("dpi_index"), 3);

    // Battery level 0 changes only the device list entry.
    rig.window.battery = {-1, -1};
    rig.sim.bus->QueueNotification(0, device::kNotifyBattery, 0, 1);
    rig.worker->RunTurn();
    EXPECT_EQ(rig.window.battery, std::make_pair(-1, -1));
    // The list entry keeps the level of 85 from the read.
    EXPECT_EQ(rig.window.listBattery[102], std::make_pair(0, 85));

    rig.sim.bus->QueueNotification(1, device::kNotifyBattery, 40, 1);
    rig.worker->RunTurn();
    EXPECT_EQ(rig.window.battery, std::make_pair(40, 1));
    // BatterySetInfo takes (level, charge) while the list entry stores (charge, level), so the
    // same report shows up as (40, 1) and (1, 40).
    EXPECT_EQ(rig.window.listBattery[102], std::make_pair(1, 40));

    // Notification 01 refreshes, reads again and queues the receiver firmware check.
    rig.window.pageRefreshes.clear();
    rig.sim.bus->QueueNotification(0, device::kNotifyConnected, 1);
    rig.worker->RunTurn();
    EXPECT_EQ(rig.window.pageRefreshes, std::vector<unsigned>{device::kPagesAll});
    // At least one task is queued, because other tasks may be pending beside the firmware check.
    EXPECT_GE(rig.worker->PendingTasks(), 1u);
}

TEST(DeviceWorker, DpiNotificationOfAnotherDeviceTypeIsIgnored)
{
    WorkerRig rig;
    // Allows product 0x0201 as device type 103. The cable from the rig stays type 102 and remains
    // current.
    rig.sim.manager->AddAllowedDevice(sim::kVendorId, 0x0201, 103, 0);
    rig.sim.bus->WithDevice(rig.sim.bus->AddDevice(sim::DeviceKind::Cable, std::make_shared<sim::MouseFirmware>()),
                            [](sim::SimDevice& d) { d.productId = 0x0201; });
    rig.worker->RefreshDevices();
    ASSERT_EQ(rig.worker->CurrentDeviceType(), 102);
    // Device 1 is the type-103 mouse, so its DPI change does not match the current type.
    rig.sim.bus->QueueNotification(1, device::kNotifyDpiChanged, 4);
    rig.worker->RunTurn();
    EXPECT_TRUE(rig.window.dpiSelected.empty());
    // dpi_index keeps the profile's value of 1.
    EXPECT_EQ(rig.Get("dpi_index"), 1);
}

TEST(DeviceWorker, DeviceChangeNotifications)
{
    WorkerRig rig("both");
    // Each description is vendor, product, mode and the interface tag of the vendor interface.
    rig.worker->SetModeDescriptions(
        {{sim::kVendorId, sim::kCablePid, 0, "MI_01"}, {sim::kVendorId, sim::kReceiverPid, 1, "MI_01"}});
    rig.worker->RefreshDevices();

    // Arrival of an interface that is not the vendor one: nothing.
    rig.worker->UpdateUSBDevice(device::DeviceChange::Arrival, "HID#VID_4B4D&PID_0101&MI_00#x", "sim:nothing");
    EXPECT_EQ(rig.worker->PendingTasks(), 0u);
    // Arrival of a vendor interface whose devices are all open already: nothing.
    rig.worker->UpdateUSBDevice(device::DeviceChange::Arrival, "HID#VID_4B4D&PID_0101&MI_01#x", "sim:hidraw0");
    EXPECT_EQ(rig.worker->PendingTasks(), 0u);

    // The receiver is pulled while the mouse stays on its cable: task 3, then the cable is current.
    rig.sim.bus->Unplug(1);
    // The removal path is built the same way the platform would build it, so the worker can match
    // it to the receiver's ids.
    rig.worker->UpdateUSBDevice(device::DeviceChange::Removal,
                                device::InterfacePathFor(sim::kVendorId, sim::kReceiverPid, 1, "/dev/hidraw5"), "");
    ASSERT_EQ(rig.worker->PendingTasks(), 1u);
    rig.Drain();
    // After task 3 runs, only the cable record is left, and mode 0 is current.
    EXPECT_EQ(rig.sim.manager->Records().size(), 1u);
    EXPECT_EQ(rig.sim.manager->GetCurrentDevMode(), 0);

    // It comes back: its description has no open record, so task 2 is queued.
    rig.sim.bus->Replug(1);
    rig.worker->UpdateUSBDevice(device::DeviceChange::Arrival, "HID#VID_4B4D&PID_0102&MI_01#x", "sim:hidraw1");
    EXPECT_EQ(rig.worker->PendingTasks(), 1u);
}

TEST(DeviceWorker, InterfacePathCarriesIdsAndInterfaceNumber)
{
    // The last segment is the file name of the node path, and the ids are written as four hex
    // digits each.
    EXPECT_EQ(device::InterfacePathFor(0x4B4D, 0x0102, 1, "/dev/hidraw3"),
              "HID#VID_4B4D&PID_0102&MI_01#hidraw3#{4D1E55B2-F16F-11CF-88CB-001111000030}");
    // An interface number of -1 leaves out the MI_ segment.
    EXPECT_EQ(device::InterfacePathFor(0x4B4D, 0x0101, -1, "/dev/hidraw0"),
              "HID#VID_4B4D&PID_0101#hidraw0#{4D1E55B2-F16F-11CF-88CB-001111000030}");
}

TEST(DeviceWorker, StopEndsPromptlyWhileATaskWaitsForAnswers)
{
    // Real time: a silent mouse makes write-everything wait about ten seconds.
    sim::SimBus* bus = nullptr;
    // The manager takes ownership of the bus, so a raw pointer is kept for inspecting it
    // afterwards.
    auto owned = std::make_unique<sim::SimBus>(platform::SystemClock());
    bus = owned.get();
    device::HidDeviceManager manager(std::move(owned), platform::SystemClock());
    manager.AddAllowedDevice(sim::kVendorId, sim::kCablePid, 102, 0);
    bus->Setup("cable");
    store::ConfigStore store;
    ASSERT_TRUE(store.OpenPath(":memory:"));
    RecordingWindow window;
    DeviceWorker worker(manager, store, window, platform::SystemClock());
    worker.RefreshDevices();
    bus->WithDevice(0, [](sim::SimDevice& d) { d.faults.neverAnswers = true; });
    worker.QueueTask(device::kTaskWriteEverything);
    ASSERT_TRUE(worker.StartWorker());
    while (worker.PendingTasks() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // inside the first answer wait
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(worker.Stop());
    // Stop must return within 1 s, well short of the roughly ten seconds the task would take.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // Write-everything sends eight setting reports, so fewer than 8 logged reports shows it was
    // cut short.
    EXPECT_LT(bus->Log().size(), 8u);  // it did not finish the task
}

TEST(DeviceWorker, AnIdleWorkerSleepsUntilATaskInputOrAWakeUp)
{
    using platform::HidWaitResult;
    struct Case {
        const char* what;
        const char* setup;
        bool paused;
        // Milliseconds after which the simulated notification falls due.
        int notificationDelayMs;  // -1: none
        bool task;
        HidWaitResult result;
        // Simulated milliseconds the wait is expected to take: the notification delay, the full
        // 5000 ms timeout, or 0 when already woken.
        uint64_t waitedMs;
    } cases[] = {
        {"a notification falls due", "both", false, 250, false, HidWaitResult::Input, 250},
        {"nothing happens", "both", false, -1, false, HidWaitResult::TimedOut, 5000},
        {"no device at all", "", false, -1, false, HidWaitResult::TimedOut, 5000},
        {"paused: the input belongs to the pairing dialog", "both", true, 0, false, HidWaitResult::TimedOut, 5000},
        {"a task is queued", "both", false, -1, true, HidWaitResult::Woken, 0},
    };
    for (const auto& c : cases) {
        WorkerRig rig(c.setup);
        rig.worker->RefreshDevices();
        rig.worker->SetPaused(c.paused);
        // The refresh and the pause change woke the worker; nobody waited, so that is taken first.
        rig.worker->WaitForWork(0);
        if (c.notificationDelayMs >= 0)
            rig.sim.bus->QueueNotification(0, device::kNotifyDpiChanged, 3, 0, uint32_t(c.notificationDelayMs));
        if (c.task) rig.worker->QueueTask(11);
        const uint64_t start = rig.sim.clock.NowMs();
        EXPECT_EQ(rig.worker->WaitForWork(5000), c.result) << c.what;
        // Exact equality shows the wait ends at the moment the notification falls due, not at some
        // later polling step.
        EXPECT_EQ(rig.sim.clock.NowMs() - start, c.waitedMs) << c.what;
        if (c.result == HidWaitResult::Input) {
            rig.worker->RunTurn();  // the turn after the wait handles what arrived
            EXPECT_EQ(rig.Get("dpi_index"), 3) << c.what;
        }
    }
}

TEST(DeviceWorker, AStartedWorkerWakesForInputTasksReopenedDevicesAndStop)
{
    // Real time: the worker thread sleeps between events with no time limit.
    auto owned = std::make_unique<sim::SimBus>(platform::SystemClock());
    sim::SimBus* bus = owned.get();
    bus->Setup("both");
    device::HidDeviceManager manager(std::move(owned), platform::SystemClock());
    manager.AddAllowedDevice(sim::kVendorId, sim::kCablePid, 102, device::kModeCable);
    manager.AddAllowedDevice(sim::kVendorId, sim::kReceiverPid, 102, device::kModeReceiver);
    store::ConfigStore store;
    ASSERT_TRUE(store.OpenPath(":memory:"));
    store::ProfileRecord p;
    p.name = "Profile 1";
    const int profile = store.AddProfile(p);
    RecordingWindow window;
    window.profile = profile;
    DeviceWorker worker(manager, store, window, platform::SystemClock());
    worker.SetCurrentProfile(profile);
    worker.RefreshDevices();
    ASSERT_TRUE(worker.StartWorker());
    // Polls every millisecond for up to 10 s of real time and returns the final check.
    auto eventually = [](const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    auto dpiIndex = [&] { return store.GetConfigInt(profile, "dpi_index"); };

    // No task: the notification alone wakes it.
    bus->QueueNotification(0, device::kNotifyDpiChanged, 3);
    EXPECT_TRUE(eventually([&] { return dpiIndex() == 3; }));
    // Another thread closes and reopens the interfaces under the waiting worker; it watches the new ones.
    worker.RefreshDevices();
    // The notification comes from device 1, the receiver, on one of the interfaces reopened by the
    // refresh.
    bus->QueueNotification(1, device::kNotifyDpiChanged, 4);
    EXPECT_TRUE(eventually([&] { return dpiIndex() == 4; }));
    // A task reaches the wire.
    bus->ClearLog();
    worker.QueueTask(11);
    EXPECT_TRUE(eventually([&] { return !bus->Log().empty(); }));
    EXPECT_TRUE(worker.Stop());
}

TEST(DeviceWorker, SimulatedPlugAndUnplugArriveThroughTheHotplugMonitor)
{
    WorkerRig rig("both");
    rig.worker->SetModeDescriptions(
        {{sim::kVendorId, sim::kCablePid, 0, "MI_01"}, {sim::kVendorId, sim::kReceiverPid, 1, "MI_01"}});
    rig.worker->RefreshDevices();
    platform::FakeHotplugMonitor monitor;
    // Filled in on the bus's thread: Unplug and Replug deliver the event before they return, as
    // the size checks right after them show.
    std::vector<device::DeviceChangeEvent> posted;  // what the window would receive on its thread
    ASSERT_TRUE(monitor.Start([&](const platform::HotplugEvent& e) { posted.push_back(device::ToDeviceChange(e)); }));
    rig.sim.bus->SetHotplug(&monitor);

    rig.sim.bus->Unplug(1);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].change, device::DeviceChange::Removal);
    EXPECT_EQ(posted[0].interfacePath,
              "HID#VID_4B4D&PID_0102&MI_01#sim:hidraw1#{4D1E55B2-F16F-11CF-88CB-001111000030}");
    // Hands the event to the worker as the window would, with interface path and node path.
    rig.worker->UpdateUSBDevice(posted[0].change, posted[0].interfacePath, posted[0].nodePath);
    // The removal queues one task.
    EXPECT_EQ(rig.worker->PendingTasks(), 1u);
    rig.Drain();

    rig.sim.bus->Replug(1);
    ASSERT_EQ(posted.size(), 2u);
    rig.worker->UpdateUSBDevice(posted[1].change, posted[1].interfacePath, posted[1].nodePath);
    // The arrival queues one task, because the receiver's description has no open record.
    EXPECT_EQ(rig.worker->PendingTasks(), 1u);
    monitor.Stop();
}
