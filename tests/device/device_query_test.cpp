/*
 * Tests DeviceQuery::GetMouseData against a SimManager, which holds a simulated bus, a fake clock
 * and a device manager with both mouse interfaces allowed. Each test sets up and changes the
 * simulated mouse, calls Refresh to open the interface, then runs the query. It checks three
 * things: the query's State, the callbacks captured by RecordingHost, and the reports left in the
 * bus log. TraceCapture collects trace lines so tests can check the single line written on
 * failure.
 */
#include "device/device_query.h"

#include <gtest/gtest.h>

#include <map>

#include "device/commands.h"
#include "device/task_codes.h"
#include "device_fixture.h"
#include "platform/core/trace.h"

using namespace kestry;
using device::DeviceQuery;
using devtest::SimManager;

namespace {

// Records every host callback. LanguageText returns "T" followed by the id, so a label shows which
// text number was used, for example T551.
struct RecordingHost : device::IDeviceQueryHost {
    void DeviceConnectState(int modeByte) override { lost.push_back(modeByte); }
    void ShowBattery(int type, int charge, int level) override { battery = {type, charge, level}; }
    void SetMouseVersionLabel(const std::string& l) override { mouseLabel = l; }
    void SetReceiverVersionLabel(const std::string& l) override { receiverLabel = l; }
    void StoreSetting(const std::string& key, int value) override { stored[key] = value; }
    void QueueTask(int code) override { tasks.push_back(code); }
    std::string LanguageText(int id) override { return std::string("T").append(std::to_string(id)); }

    std::vector<int> lost;
    // -1 in every field shows that ShowBattery was never called.
    std::tuple<int, int, int> battery{-1, -1, -1};
    std::string mouseLabel, receiverLabel;
    std::map<std::string, int> stored;
    std::vector<int> tasks;
};

// Routes trace lines into a vector while alive and clears the sink on destruction, so later traces
// never write into a destroyed object.
struct TraceCapture {
    TraceCapture()
    {
        platform::SetTraceSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    ~TraceCapture() { platform::SetTraceSink({}); }
    std::vector<std::string> lines;
};

}  // namespace

// Cable set-up with chosen values, to trace how each raw mouse field reaches the host.
TEST(DeviceQuery, ReadsVersionsBatteryAndStoredSettings)
{
    SimManager s;
    s.bus->Setup("cable");
    s.bus->WithDevice(0, [](sim::SimDevice& d) {
        auto& m = *d.mouse;
        m.versionFirstTwo = 0x0A;
        m.versionLast = 12;
        m.battery = 42;
        m.charging = 1;
        m.settings.dpiIndex = 4;
        m.settings.dpiLevels = {0, 1, 31, 63, 99, 0xFFFF};
        m.settings.reportRate = 2;
        m.settings.lightSleep = 0x0102;
        m.settings.deepSleep = 900;
    });
    s.Refresh();
    DeviceQuery query(*s.manager);
    RecordingHost host;
    ASSERT_TRUE(query.GetMouseData(host));

    EXPECT_EQ(query.State().mouseVersion, "0.a.12");
    EXPECT_EQ(host.mouseLabel, "T551: 0.a.12");
    EXPECT_EQ(host.receiverLabel, "T552");  // no receiver answered over the cable
    EXPECT_EQ(query.State().receiverVersion, "");
    EXPECT_EQ(host.battery, std::make_tuple(102, 1, 42));
    EXPECT_EQ(query.State().dpiIndex, 4);

    // DPI levels are stored as (raw + 1) × 50: 0 gives 50, 31 gives 1600, and 0xFFFF gives 65536 ×
    // 50 = 3276800. The keys not set above take the simulator's defaults.
    std::map<std::string, int> expected = {
        {"dpi_group0_value", 50},   {"dpi_group1_value", 100},  {"dpi_group2_value", 1600},
        {"dpi_group3_value", 3200}, {"dpi_group4_value", 5000}, {"dpi_group5_value", 3276800},
        {"report_rate", 2},         {"report_flag", 15},        {"scroll_flag", 1},
        {"liftoff_height", 1},      {"sensor_flag", 53},        {"highspeed_mode", 0},
        {"button_respondtime", 1},  {"light_sleep", 0x0102},    {"deep_sleep", 900},
    };
    EXPECT_EQ(host.stored, expected);
    EXPECT_EQ(host.stored.count("dpi_index"), 0u);  // the index stays in memory

    // Cable mode byte 3: the mouse firmware check, then the macro area.
    EXPECT_EQ(host.tasks, (std::vector<int>{device::kTaskCheckMouseFirmwareAuto, device::kTaskMacroDownload}));

    // The whole exchange: status, receiver query, 10, 11.
    std::vector<uint8_t> commands;
    // Byte 1 of each logged report is its command byte.
    for (const auto& r : s.bus->Log()) commands.push_back(r.bytes[1]);
    EXPECT_EQ(commands, (std::vector<uint8_t>{0x05, 0x05, 0x07, 0x10, 0x11}));  // identify + query
}

TEST(DeviceQuery, ThroughTheReceiverReadsItsVersionAndChecksItFirst)
{
    SimManager s;
    s.bus->Setup("receiver");
    s.Refresh();
    DeviceQuery query(*s.manager);
    RecordingHost host;
    ASSERT_TRUE(query.GetMouseData(host));
    EXPECT_EQ(query.State().receiverVersion, "2.1.3");
    EXPECT_EQ(host.receiverLabel, "T552: 2.1.3");
    EXPECT_EQ(query.State().modeByte, 1);
    EXPECT_EQ(host.tasks, (std::vector<int>{device::kTaskCheckReceiverFirmwareAuto, device::kTaskMacroDownload}));
}

// The first, successful query leaves mode byte 3 in memory. That byte is what the failed query
// reports to DeviceConnectState.
TEST(DeviceQuery, ZeroVersionIsRetriedFiveTimesThenShownAsLost)
{
    SimManager s;
    s.bus->Setup("cable");
    s.Refresh();
    DeviceQuery query(*s.manager);
    RecordingHost first;
    ASSERT_TRUE(query.GetMouseData(first));  // the kept mode byte is now 3

    s.bus->WithDevice(0, [](sim::SimDevice& d) { d.faults.zeroVersion = true; });
    s.bus->ClearLog();
    TraceCapture trace;
    RecordingHost host;
    const uint64_t start = s.clock.NowMs();
    EXPECT_FALSE(query.GetMouseData(host));
    EXPECT_EQ(s.bus->Log().size(), 5u);
    // Five sends have four 20 ms gaps between them, so the fake clock moves exactly 80 ms.
    EXPECT_EQ(s.clock.NowMs() - start, 4u * 20);  // answers are instant; 20 ms between sends
    EXPECT_EQ(host.lost, std::vector<int>{3});
    EXPECT_TRUE(host.stored.empty());
    EXPECT_TRUE(host.tasks.empty());
    EXPECT_EQ(trace.lines, std::vector<std::string>{"km: GetMouseData 11 dev_type: 102"});
}

// The interface opens, but the mouse behind the receiver does not answer. The query reports mode
// byte 1 and touches no settings or battery.
TEST(DeviceQuery, MouseAwayBehindTheReceiverStoresNothing)
{
    SimManager s;
    s.bus->Setup("receiver-off");
    s.Refresh();  // identified; the link report is still on its way
    TraceCapture trace;
    DeviceQuery query(*s.manager);
    RecordingHost host;
    EXPECT_FALSE(query.GetMouseData(host));
    EXPECT_EQ(query.LastFailure(), device::QueryFailure::MouseNotReachable);
    EXPECT_EQ(host.lost, std::vector<int>{1});  // the new mode byte
    EXPECT_TRUE(host.stored.empty());
    EXPECT_EQ(std::get<0>(host.battery), -1);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"km: GetMouseData 22 dev_type: 102"});
}

// A battery notification queued before the reply is read first. The test expects that values still
// come out right.
TEST(DeviceQuery, NotificationAheadOfTheAnswerIsTakenAsTheAnswerThenRetried)
{
    SimManager s;
    s.bus->Setup("cable");
    s.Refresh();
    s.bus->QueueNotification(0, device::kNotifyBattery, 50, 0);
    DeviceQuery query(*s.manager);
    RecordingHost host;
    // The notification has no version bytes, so the status request is sent again; by then
    // the first answer is waiting and the exchange is one answer behind but still valid.
    ASSERT_TRUE(query.GetMouseData(host));
    EXPECT_EQ(query.State().mouseVersion, "1.2.7");
    EXPECT_EQ(host.stored.at("dpi_group1_value"), 1600);
}

// With no Setup the bus has no interfaces. The query fails with SendFailed, reports the loss once,
// and writes nothing to the bus.
TEST(DeviceQuery, NoCurrentInterfaceFailsWithoutIo)
{
    SimManager s;
    s.Refresh();
    DeviceQuery query(*s.manager);
    RecordingHost host;
    EXPECT_FALSE(query.GetMouseData(host));
    EXPECT_EQ(query.LastFailure(), device::QueryFailure::SendFailed);
    EXPECT_EQ(host.lost.size(), 1u);
    EXPECT_TRUE(s.bus->Log().empty());
}

// Each nibble of the first byte becomes one hex digit, and the second byte is printed in decimal:
// 0xFF and 255 give f.f.255.
TEST(FormatVersion, HexDigitsThenDecimal)
{
    EXPECT_EQ(device::FormatVersion(0x12, 7), "1.2.7");
    EXPECT_EQ(device::FormatVersion(0x0A, 12), "0.a.12");
    EXPECT_EQ(device::FormatVersion(0xFF, 255), "f.f.255");
}
