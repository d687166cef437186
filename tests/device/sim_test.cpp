#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "device/commands.h"
#include "device_fixture.h"
#include "sim/flash_target.h"
#include "sim/mouse_memory.h"

using namespace kestry;
using device::Report;
using devtest::SimManager;

// The simulated mouse keeps what the set commands send, so later reads reflect them.
TEST(SimulatedMouse, SetCommandsChangeWhatTheStatusAnswerReports)
{
    SimManager s;
    s.bus->Setup("cable");
    s.Refresh();

    Report dpi = device::MakeCommand(device::Command::SetDpi);
    dpi[6] = 5;     // level count
    dpi[7] = 2;     // index
    dpi[8] = 0x40;  // 1600 = 0x0640
    dpi[9] = 0x06;
    ASSERT_TRUE(s.manager->SendReport(dpi, true));
    Report sleep = device::MakeCommand(device::Command::SetSleep);
    sleep[6] = 30;
    sleep[8] = 0x58;  // 600
    sleep[9] = 0x02;
    ASSERT_TRUE(s.manager->SendReport(sleep, true));

    Report status = device::MakeCommand(device::Command::Status);
    ASSERT_TRUE(s.manager->SendReport(status, true));
    EXPECT_EQ(status[17], 2);
    EXPECT_EQ(status[22] | status[23] << 8, 31);  // stored as 1600 / 50 - 1
    EXPECT_EQ(status[37], 30);
    EXPECT_EQ(status[39] | status[40] << 8, 600);

    Report restore = device::MakeCommand(device::Command::RestoreAll);
    ASSERT_TRUE(s.manager->SendReport(restore, false));
    status = device::MakeCommand(device::Command::Status);
    ASSERT_TRUE(s.manager->SendReport(status, true));
    EXPECT_EQ(status[17], 1);  // defaults again, and no stray answer to the restore
}

TEST(SimulatedMouse, StoresButtonRecordsAndMacroChunks)
{
    SimManager s;
    s.bus->Setup("receiver");
    s.Refresh();
    Report buttons = device::MakeCommand(device::Command::ButtonRecords);
    for (int i = 0; i < 36; ++i) buttons[5 + i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(s.manager->SendReport(buttons, true));
    Report chunk = device::MakeCommand(device::Command::MacroChunk);
    chunk[2] = 3;
    chunk[3] = 59;  // offset 59
    chunk[5] = 0xAA;
    chunk[7] = 0xCC;
    ASSERT_TRUE(s.manager->SendReport(chunk, true));
    s.bus->WithDevice(0, [](sim::SimDevice& d) {
        EXPECT_EQ(d.mouse->buttonRecords[0], 1);
        EXPECT_EQ(d.mouse->buttonRecords[35], 36);
        ASSERT_EQ(d.mouse->macroArea.size(), 62u);
        EXPECT_EQ(d.mouse->macroArea[59], 0xAA);
        EXPECT_EQ(d.mouse->macroArea[61], 0xCC);
    });
}

// With a memory file the mouse of the next run answers with what this run's commands set.
TEST(SimulatedMouse, KeepsItsMemoryInAFileFromOneRunToTheNext)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("km-sim-memory-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "mouse").string();
    std::filesystem::remove(file);
    {
        SimManager s;
        s.bus->Setup("cable");
        std::string error;
        ASSERT_TRUE(sim::KeepMouseMemory(*s.bus, file, &error)) << error;  // no file yet: a new mouse
        s.Refresh();
        Report dpi = device::MakeCommand(device::Command::SetDpi);
        dpi[6] = 6;
        dpi[7] = 2;
        dpi[8] = 0xCC;  // 4300 = 0x10CC
        dpi[9] = 0x10;
        ASSERT_TRUE(s.manager->SendReport(dpi, true));
        Report rate = device::MakeCommand(device::Command::SetReportRate);
        rate[6] = 2;
        ASSERT_TRUE(s.manager->SendReport(rate, true));
        Report buttons = device::MakeCommand(device::Command::ButtonRecords);
        buttons[5 + 12] = 0x20;
        buttons[5 + 13] = 0x01;
        buttons[5 + 14] = 0x06;
        ASSERT_TRUE(s.manager->SendReport(buttons, true));
        Report chunk = device::MakeCommand(device::Command::MacroChunk);
        chunk[2] = 2;
        chunk[5] = 0x40;
        chunk[6] = 0x00;
        ASSERT_TRUE(s.manager->SendReport(chunk, true));
    }
    SimManager next;
    next.bus->Setup("cable");
    std::string error;
    ASSERT_TRUE(sim::KeepMouseMemory(*next.bus, file, &error)) << error;
    next.Refresh();
    Report status = device::MakeCommand(device::Command::Status);
    ASSERT_TRUE(next.manager->SendReport(status, true));
    EXPECT_EQ(status[17], 2);
    EXPECT_EQ(status[22] | status[23] << 8, 85);  // 4300 / 50 - 1
    EXPECT_EQ(status[30], 2);
    EXPECT_EQ(status[33], 1);  // what no command changed keeps the new mouse's value
    next.bus->WithDevice(0, [](sim::SimDevice& d) {
        EXPECT_EQ(d.mouse->buttonRecords[12], 0x20);
        EXPECT_EQ(d.mouse->buttonRecords[14], 0x06);
        EXPECT_EQ(d.mouse->macroArea, (std::vector<uint8_t>{0x40, 0x00}));
    });

    // A damaged file is refused and leaves the mouse as it was.
    for (const char* damage : {"report_rate=300\n", "buttons=20\n", "dpi_levels=1 2 x 4 5 6\n", "colour=1\n"}) {
        std::ofstream(file, std::ios::trunc) << "report_rate=1\n" << damage;
        SimManager other;
        other.bus->Setup("cable");
        EXPECT_FALSE(sim::KeepMouseMemory(*other.bus, file, &error)) << damage;
        other.bus->WithDevice(0, [](sim::SimDevice& d) { EXPECT_EQ(d.mouse->settings.reportRate, 3); });
    }
    std::filesystem::remove_all(folder);
}

TEST(SimulatedMouse, HexLogFormat)
{
    EXPECT_EQ(sim::HexBytes({0x06, 0x05, 0x00, 0xFA}), "06 05 00 FA");
}

// Like a device node opened afresh, a first handle gets only the reports that come
// after it was opened; a second handle leaves the first one's reports alone.
TEST(SimulatedMouse, AFreshHandleStartsWithoutOldReports)
{
    SimManager s;
    s.bus->Setup("receiver-off");  // each identification leaves a link report behind
    s.Refresh();
    s.bus->QueueNotification(0, device::kNotifyBattery, 40);
    s.Refresh();  // closed and opened again: the identification reads its own answer
    auto records = s.manager->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].deviceType, devtest::kMouseType);
    EXPECT_EQ(records[0].linkState, device::kLinkConnected);

    s.bus->QueueNotification(0, device::kNotifyBattery, 40);
    s.bus->QueueNotification(0, device::kNotifyBattery, 50, 0, 100);  // still on its way
    ASSERT_TRUE(s.manager->IsDevicePresent(sim::kReceiverPid));       // a second handle, opened and closed
    device::Report r{};
    int type = 0;
    std::vector<int> levels;
    for (int i = 0; i < 4; ++i) {
        r.fill(0);
        s.manager->PollNotify(r, type);
        if (r[1] == 0xFA) levels.push_back(r[6]);
        s.clock.Advance(50);
    }
    EXPECT_EQ(levels, (std::vector<int>{40, 50}));
}

// The flash tool leaves an image in the folder the bus watches; at the next enumeration
// the device of that product id restarts with it: handles opened before are dead, and
// it reports the image's version. An image it does not know leaves its firmware as it was.
TEST(SimulatedMouse, RestartsWithAFlashedImage)
{
    char pattern[] = "/tmp/km-flash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const struct {
        const char* setup;
        uint16_t productId;
        std::string image;
        device::Command query;
        uint8_t firstTwo, last;  // version bytes 10 and 9 afterwards
    } cases[] = {
        {"cable", sim::kCablePid, "KMFW 1.2.8\n\x01\x02", device::Command::Status, 0x12, 8},
        {"receiver", sim::kReceiverPid, "KMFW 2.1.14\n", device::Command::ReceiverQuery, 0x21, 14},
        {"cable", sim::kCablePid, "not an image", device::Command::Status, 0x12, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        SimManager s;
        s.bus->Setup(c.setup);
        s.bus->SetFlashFolder(folder);
        auto before = s.bus->Open(s.bus->Enumerate()[1].path, 0xFFB2, 0x0001, nullptr);
        ASSERT_NE(before, nullptr);
        const std::string file = folder + "/" + sim::FlashedImageName(sim::kVendorId, c.productId);
        std::ofstream(file, std::ios::binary) << c.image;

        s.Refresh();
        EXPECT_FALSE(std::ifstream(file).good());  // taken
        const uint8_t status[64] = {0x06, 0x05};
        EXPECT_EQ(before->Write(status, sizeof status), -1);  // the restart closed it
        Report answer = device::MakeCommand(c.query);
        ASSERT_TRUE(s.manager->SendReport(answer, true));
        EXPECT_EQ(answer[10], c.firstTwo);
        EXPECT_EQ(answer[9], c.last);
    }
    rmdir(pattern);
}
