/*
 * Tests the simulator's text commands: ApplySimCommand parses a line and acts on the bus or fills
 * an error, an unplug trigger pulls the cable right after a matching report is written, a slow
 * delay holds back answers, and SimControlChannel reads lines from a named pipe on its own while
 * the test goes on.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "device/commands.h"
#include "device_fixture.h"
#include "sim/sim_control.h"

using namespace kestry;
using devtest::SimManager;

namespace {

// The device is only reachable through the WithDevice callback, so the flag is copied out of it.
bool Plugged(sim::SimBus& bus, size_t index)
{
    bool plugged = false;
    bus.WithDevice(index, [&](sim::SimDevice& d) { plugged = d.plugged; });
    return plugged;
}

}  // namespace

TEST(SimControl, CommandsActOnTheBusAndBadLinesSayWhy)
{
    SimManager s;
    s.bus->Setup("receiver");
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {
        {"unplug 0", true},         {"replug 0", true},        {"link 0 down", true},
        {"link 0 up", true},        {"press 0 4", true},       {"unplug 0 on 06 13", true},
        {"unplug 1", false},        {"unplug x", false},       {"press 0 9", false},
        {"link 0 sideways", false}, {"unplug 0 on 6g", false}, {"unplug 0 on", false},
        {"fly 0", false},           {"replug 0 now", false},   {"", false},
        {"slow 0 300", true},       {"slow 0 0", true},        {"slow 0", false},
        {"slow 0 5000", false},     {"slow 0 3 4", false},     {"slow 0 -1", false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(sim::ApplySimCommand(*s.bus, c.line, &error), c.ok) << c.line;
        // A failing line must always say why, and a good one must leave the error empty.
        EXPECT_EQ(error.empty(), c.ok) << c.line << ": " << error;
    }
}

// The cable comes out right after the matching report went out: that write
// succeeds, no answer comes, and the next report finds no device.
TEST(SimControl, UnplugOnAReportPullsTheCableRightAfterIt)
{
    SimManager s;
    s.bus->Setup("cable");
    s.Refresh();
    std::string error;
    ASSERT_TRUE(sim::ApplySimCommand(*s.bus, "unplug 0 on 06 13", &error));

    device::Report status = device::MakeCommand(device::Command::Status);
    ASSERT_TRUE(s.manager->SendReport(status, true));  // other reports pass
    EXPECT_TRUE(Plugged(*s.bus, 0));

    device::Report dpi = device::MakeCommand(device::Command::SetDpi);
    // SetDpi begins with the trigger bytes 06 13, so its write goes out and the device is gone
    // before any answer comes.
    EXPECT_FALSE(s.manager->SendReport(dpi, true));
    EXPECT_FALSE(Plugged(*s.bus, 0));
    ASSERT_FALSE(s.bus->Log().empty());
    EXPECT_EQ(s.bus->Log().back().bytes[1], 0x13);
}

TEST(SimControl, ASlowDeviceAnswersLate)
{
    SimManager s;
    s.bus->Setup("cable");
    s.Refresh();
    std::string error;
    ASSERT_TRUE(sim::ApplySimCommand(*s.bus, "slow 0 300", &error));
    device::Report rate = device::MakeCommand(device::Command::SetReportRate);
    // The delay is measured on the fixture's clock, which the slow answer has to move by at least
    // 300 ms.
    const uint64_t start = s.clock.NowMs();
    ASSERT_TRUE(s.manager->SendReport(rate, true));
    EXPECT_GE(s.clock.NowMs() - start, 300u);
}

TEST(SimControl, ThePipeTakesCommandsWhileTheProgramRuns)
{
    SimManager s;
    s.bus->Setup("cable");
    // The process id keeps the pipe's name apart from other test runs.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("km-sim-control-" + std::to_string(getpid()))).string();
    sim::SimControlChannel channel;
    std::string error;
    ASSERT_TRUE(channel.Start(path, *s.bus, &error)) << error;

    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The bad line first shows that a bad line does not stop the channel from reading the next
    // one.
    const char text[] = "nonsense\nunplug 0\n";
    ASSERT_EQ(write(fd, text, sizeof text - 1), static_cast<ssize_t>(sizeof text - 1));
    close(fd);
    // Gives the channel's reader up to 400 waits of 5 ms, about 2 s, to apply the unplug.
    for (int i = 0; i < 400 && Plugged(*s.bus, 0); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(Plugged(*s.bus, 0));

    channel.Stop();
    // Stopping the channel also removes the pipe file it made.
    EXPECT_FALSE(std::filesystem::exists(path));
}
