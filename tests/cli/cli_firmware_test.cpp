/*
 * Runs the command-line tool in-process against a simulated mouse bus and a simulated download
 * server, then checks the firmware check and update output, the exit statuses and the image the
 * flash tool leaves behind. The CliFirmware fixture's Tool method builds a fresh CliEnvironment
 * around a fake clock, the fixture's temporary data folder and its in-memory settings store, calls
 * RunCli and captures both streams. For the whole test the fixture points KM_FWFLASH_SIM_DEVICE at
 * device.bin in that folder, so a test can compare the file with the expected image or with empty.
 * Individual cases also set KM_FWFLASH_SIMULATE to make the flash step fail in a chosen way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/cli.h"
#include "platform/settings/memory_settings_store.h"
#include "sim/download_server.h"
#include "sim/sim_bus.h"
#include "tests/support/test_http.h"
#include "upgrade/server_layout.h"

using namespace kestry;

namespace {

// The result of one RunCli call: its exit status and everything it wrote to standard output and
// standard error.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

// Sets an environment variable for the scope of a test (the flash tool's simulation mode).
class ScopedEnv {
public:
    // Any earlier value is saved before setenv overwrites it (the third argument 1 allows the
    // overwrite), so the destructor can put it back.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts back the earlier value, or removes the variable if it was unset, so one test's setting
    // does not leak into the next test or case.
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name string must outlive this object; every caller here
    // passes a string literal.
    const char* name_;
    // Empty when the variable was unset at construction. This is how an unset variable is told
    // apart from one set to an empty string.
    std::optional<std::string> old_;
};

class CliFirmware : public ::testing::Test {
protected:
    // Each call gets its own fake clock and environment. The data folder and settings store are
    // fixture members, so they persist across calls within one test.
    ToolRun Tool(std::vector<std::string> args)
    {
        platform::FakeClock clock;
        cli::CliEnvironment env;
        env.clock = &clock;
        env.userDataFolder = data.Path();
        env.programFolder = kestry::testing::BinFolder();
        env.settings = &settings;
        // The lambda captures the local clock by reference, which is only valid while RunCli runs.
        // An empty simulate name gives a bus with no Setup call. A non-empty name that Setup
        // rejects makes the backend null.
        env.makeBackend = [&](const std::string& simulate, bool,
                              std::ostream&) -> std::unique_ptr<platform::IHidBackend> {
            auto bus = std::make_unique<sim::SimBus>(clock);
            if (!simulate.empty() && !bus->Setup(simulate)) return nullptr;
            return bus;
        };
        std::ostringstream out, err;
        ToolRun r;
        r.code = cli::RunCli(args, out, err, env);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    kestry::testing::TempFolder data;
    platform::MemorySettingsStore settings;
    // The simulated device: the image the flash tool wrote into it.
    std::string device = data.Path() + "device.bin";
    // Members initialise in declaration order: data, then device (which uses data.Path()), then
    // this object (which uses device). Being last, it is destroyed first, restoring the variable
    // at the end of each test.
    ScopedEnv deviceFile{"KM_FWFLASH_SIM_DEVICE", device};
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Plain --simulate gives a mouse at 1.2.7 and no receiver, while the server offers mouse 1.2.8 and
// receiver 2.1.3, hence kExitFirmwareNewer. With --simulate=receiver the receiver reports 2.1.3,
// equal to the latest.
TEST_F(CliFirmware, CheckAgainstTheSimulatedServer)
{
    ToolRun r = Tool({"--simulate", "firmware", "check"});
    EXPECT_EQ(r.code, cli::kExitFirmwareNewer) << r.err;
    EXPECT_TRUE(Contains(r.out, "mouse firmware: current 1.2.7, latest 1.2.8: a newer version is available")) << r.out;
    EXPECT_TRUE(Contains(r.out, "receiver firmware: current - (no receiver), latest 2.1.3")) << r.out;

    r = Tool({"--simulate=receiver", "firmware", "check"});
    EXPECT_TRUE(Contains(r.out, "receiver firmware: current 2.1.3, latest 2.1.3: up to date")) << r.out;
}

TEST_F(CliFirmware, UpdateDownloadsAndWritesTheMouseFirmware)
{
    ToolRun r = Tool({"--simulate", "firmware", "update", "mouse"});
    EXPECT_EQ(r.code, cli::kExitFirmwareUpdated) << r.err;
    EXPECT_TRUE(Contains(r.out, "mouse firmware 1.2.7 -> 1.2.8")) << r.out;
    EXPECT_TRUE(Contains(r.out, "downloading [##############################] 100%")) << r.out;
    EXPECT_TRUE(Contains(r.out, "writing     [##############################] 100%")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Firmware upgrade process finished.")) << r.out;
    // The device file must hold exactly the server's 1.2.8 image, byte for byte.
    EXPECT_EQ(kestry::testing::ReadFile(device), sim::SimDownloadServer::ImageBytes("1.2.8", 96 * 1024));
}

// A server offering the mouse's own version 1.2.7 makes both check and update exit with kExitOk,
// and nothing is written. Both option forms are covered: the address as a separate argument and
// after "=".
TEST_F(CliFirmware, ServerOfItsOwnWithTheSameVersionsIsUpToDate)
{
    sim::DownloadOffer same;
    same.mouseVersion = "1.2.7";
    auto server = sim::SimDownloadServer::Start(same);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(Tool({"--simulate", "--download-server", server->Address(), "firmware", "check"}).code, cli::kExitOk);
    ToolRun r = Tool({"--simulate", "--download-server=" + server->Address(), "firmware", "update", "mouse"});
    EXPECT_EQ(r.code, cli::kExitOk) << r.err;
    EXPECT_TRUE(Contains(r.out, "mouse firmware 1.2.7 is up to date")) << r.out;
    EXPECT_EQ(kestry::testing::ReadFile(device), "");
    // Only the version file was asked for.
    EXPECT_EQ(server->Requests().back(), "firmware-upgrade/kestry/km01/release/mouse_version");
}

// Each case expects its own exit status and an empty device file, so no failure path writes a
// partial image.
TEST_F(CliFirmware, ExitStatusTellsEachFailureApart)
{
    auto noPackage = sim::SimDownloadServer::Start();
    ASSERT_NE(noPackage, nullptr);
    noPackage->RemoveFile("firmware-upgrade/kestry/km01/release/mouse_1.2.8_fota.zip");
    const std::string withoutPackage = "--download-server=" + noPackage->Address();

    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* flashMode;
        int code;
    } cases[] = {
        {"checks off", {"--simulate", "--download-server=", "firmware", "check"}, "", cli::kExitServerOff},
        {"not an address", {"--simulate", "--download-server=ftp://x/", "firmware", "check"}, "", cli::kExitUsage},
        {"unreachable",
         {"--simulate", "--download-server=http://127.0.0.1:1/", "firmware", "check"},
         "",
         cli::kExitServerUnreachable},
        {"no package", {"--simulate", withoutPackage, "firmware", "update", "mouse"}, "", cli::kExitDownloadFailed},
        {"no device in update mode",
         {"--simulate", "firmware", "update", "mouse"},
         "no-device",
         cli::kExitNoUpdateDevice},
        {"write fails", {"--simulate", "firmware", "update", "mouse"}, "fail-at:40", cli::kExitBurnFailed},
        {"tool crashes", {"--simulate", "firmware", "update", "mouse"}, "crash-at:30", cli::kExitBurnFailed},
        {"mouse through the receiver",
         {"--simulate=receiver", "firmware", "update", "mouse"},
         "",
         cli::kExitWrongConnection},
        {"receiver by cable", {"--simulate", "firmware", "update", "receiver"}, "", cli::kExitWrongConnection},
        {"no device", {"--simulate=receiver-off", "firmware", "update", "receiver"}, "", cli::kExitNoDevice},
        {"usage", {"--simulate", "firmware", "update", "keyboard"}, "", cli::kExitUsage},
    };
    // The optional is emplaced only when flashMode is non-empty (its first character is not the
    // terminating zero). It is destroyed at the end of each pass, so the mode never carries over
    // to the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<ScopedEnv> mode;
        if (*c.flashMode) mode.emplace("KM_FWFLASH_SIMULATE", c.flashMode);
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_EQ(kestry::testing::ReadFile(device), "");
    }
}

// No --simulate here, so there is no device: check exits with kExitNoDevice but still prints the
// latest versions after two server requests. Writing an empty setting turns checks off, and the
// request count staying at 2 shows the second run asked the server for nothing.
TEST_F(CliFirmware, UserSettingNamesTheServerOrTurnsTheChecksOff)
{
    auto server = sim::SimDownloadServer::Start();
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(settings.Create());
    settings.Write(upgrade::kDownloadServerSetting, server->Address());
    // No device on this machine: the latest versions are still shown.
    ToolRun r = Tool({"firmware", "check"});
    EXPECT_EQ(r.code, cli::kExitNoDevice);
    EXPECT_TRUE(Contains(r.out, "mouse firmware: current unknown, latest 1.2.8")) << r.out;
    EXPECT_EQ(server->Requests().size(), 2u);

    settings.Write(upgrade::kDownloadServerSetting, "");
    EXPECT_EQ(Tool({"firmware", "check"}).code, cli::kExitServerOff);
    EXPECT_EQ(server->Requests().size(), 2u);
}

}  // namespace
