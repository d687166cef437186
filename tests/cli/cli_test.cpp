#include "cli/cli.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sim/sim_bus.h"

using namespace kestry;

namespace {

// Runs the tool in-process against a simulated bus on a fake clock. `prepare`
// may change the bus after its set-up (faults, extra devices).
struct CliRun {
    int code = -1;
    std::string out, err;
};

CliRun RunTool(std::vector<std::string> args, std::function<void(sim::SimBus&)> prepare = {},
               std::unique_ptr<platform::IHidBackend> realBackend = nullptr)
{
    platform::FakeClock clock;
    cli::CliEnvironment env;
    env.clock = &clock;
    env.makeBackend = [&](const std::string& simulate, bool simLog,
                          std::ostream& err) -> std::unique_ptr<platform::IHidBackend> {
        if (simulate.empty()) {
            if (realBackend) return std::move(realBackend);
            return std::make_unique<sim::SimBus>(clock);  // an empty machine
        }
        auto bus = std::make_unique<sim::SimBus>(clock);
        if (!bus->Setup(simulate)) return nullptr;
        if (prepare) prepare(*bus);
        if (simLog)
            bus->SetLogSink(
                [&err](const std::string&, const std::vector<uint8_t>& b) { err << sim::HexBytes(b) << "\n"; });
        return bus;
    };
    std::ostringstream out, err;
    CliRun r;
    r.code = cli::RunCli(args, out, err, env);
    r.out = out.str();
    r.err = err.str();
    return r;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(Cli, ListShowsEveryInterfaceWithItsLinkState)
{
    auto both = RunTool({"--simulate=both", "list"});
    EXPECT_EQ(both.code, 0);
    EXPECT_TRUE(Contains(both.out, "4b4d 0101  102    0    1")) << both.out;
    EXPECT_TRUE(Contains(both.out, "4b4d 0102  102    1    1")) << both.out;

    auto off = RunTool({"--simulate=receiver-off", "list"});
    EXPECT_EQ(off.code, 0);
    EXPECT_TRUE(Contains(off.out, "4b4d 0102  102    1    2")) << off.out;
}

TEST(Cli, QueryPrintsVersionsDpiAndSettings)
{
    auto r = RunTool({"--simulate", "query"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line :
         {"mouse version: 1.2.7", "battery: 85", "dpi index: 1", "dpi levels: 800 1600 2400 3200 5000 12000",
          "dpi_group0_value=800", "report_rate=3", "deep_sleep=600"})
        EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
}

TEST(Cli, FailuresExitWithAPlainReason)
{
    struct Case {
        std::vector<std::string> args;
        std::function<void(sim::SimBus&)> prepare;
        int code;
        const char* message;
    } cases[] = {
        {{"--simulate=receiver-off", "query"}, {}, 1, "the mouse is not reachable"},
        {{"--simulate", "query"},
         [](sim::SimBus& b) { b.WithDevice(0, [](sim::SimDevice& d) { d.faults.neverAnswers = true; }); },
         1,
         "did not answer"},
        {{"--simulate", "list"},
         [](sim::SimBus& b) { b.WithDevice(0, [](sim::SimDevice& d) { d.permissionDenied = true; }); },
         1,
         "permission denied on sim:hidraw0 (install packaging/70-kestry-mouse.rules"},
        {{"list"}, {}, 1, "no supported device found"},
        {{"query", "--bogus"}, {}, 2, "unknown option --bogus"},
        {{"frobnicate"}, {}, 2, "unknown command frobnicate"},
        {{}, {}, 2, "no command given"},
        {{"--simulate=moon", "list"}, {}, 2, "unknown --simulate set-up moon"},
        {{"--sim-log", "list"}, {}, 2, "--sim-log needs --simulate"},
    };
    for (auto& c : cases) {
        auto r = RunTool(c.args, c.prepare);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
}

TEST(Cli, MissingHidLibraryIsReportedNotFatal)
{
    class Missing : public platform::IHidBackend {
    public:
        bool Available() const override { return false; }
        std::string LoadError() const override { return "libhidapi-hidraw.so.0: cannot open shared object file"; }
        std::vector<platform::HidDeviceInfo> Enumerate() override { return {}; }
        std::unique_ptr<platform::IHidDevice> Open(const std::string&, uint16_t, uint16_t,
                                                   platform::HidOpenError*) override
        {
            return nullptr;
        }
    };
    auto r = RunTool({"list"}, {}, std::make_unique<Missing>());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "the HID library could not be loaded (libhidapi-hidraw.so.0")) << r.err;
}

TEST(Cli, SimLogPrintsEveryReportAsHex)
{
    auto r = RunTool({"--simulate", "--sim-log", "query"});
    ASSERT_EQ(r.code, 0);
    std::istringstream lines(r.err);
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first.substr(0, 18), "06 05 00 00 00 00 ");
    EXPECT_EQ(first.size(), 64u * 3 - 1);
    EXPECT_TRUE(Contains(r.err, "\n06 07 00")) << r.err;
}
