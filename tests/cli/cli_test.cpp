/*
 * Runs the command-line tool end to end and checks its exit codes, standard output and error text.
 * RunTool calls RunCli in-process with a fake clock, a per-process temporary data folder, and a
 * backend chosen by --simulate: a simulated HID bus, an empty bus, or a backend the test supplies.
 * With --sim-log, every report that crosses the simulated bus is written to stderr as a hex line,
 * so tests can assert on the exact commands sent. Tests that use the database share one data
 * folder, so TempDb deletes its named file first to start from no database.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/settings/memory_settings_store.h"
#include "sim/sim_bus.h"
#include "store/sqlite_db.h"
#include "tests/cli/cli_test_support.h"

using namespace kestry;
using namespace kestry::cli::testing;

TEST(Cli, ListShowsEveryInterfaceWithItsLinkState)
{
    // --simulate=both sets up both interfaces. Each expected row is matched as one string, so the
    // column spacing is checked too.
    auto both = RunTool({"--simulate=both", "list"});
    EXPECT_EQ(both.code, 0);
    EXPECT_TRUE(Contains(both.out, "4b4d 0101  102    0    1")) << both.out;
    EXPECT_TRUE(Contains(both.out, "4b4d 0102  102    1    1")) << both.out;

    // With the receiver's mouse away, only the receiver row is checked; its last column reads 2
    // here instead of the 1 seen with both.
    auto off = RunTool({"--simulate=receiver-off", "list"});
    EXPECT_EQ(off.code, 0);
    EXPECT_TRUE(Contains(off.out, "4b4d 0102  102    1    2")) << off.out;
}

TEST(Cli, QueryPrintsVersionsDpiAndSettings)
{
    // A bare --simulate uses the default set-up. The expected version, battery, DPI and setting
    // lines are that simulated mouse's values as printed by query.
    auto r = RunTool({"--simulate", "query"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line :
         {"mouse version: 1.2.7", "battery: 85", "dpi index: 1", "dpi levels: 800 1600 2400 3200 5000 12000",
          "dpi_group0_value=800", "report_rate=3", "deep_sleep=600"})
        EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
}

// Each case gives arguments, an optional hook that changes the bus after its set-up, the exit
// code, and a fragment of stderr. In this table, 1 marks failures while running and 2 marks
// command-line misuse.
TEST(Cli, FailuresExitWithAPlainReason)
{
    struct Case {
        std::vector<std::string> args;
        // An empty function means the simulated bus is used as set up.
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
    // Without --simulate, RunTool hands the tool an empty simulated bus, so the plain list case
    // finds no device.
    for (auto& c : cases) {
        auto r = RunTool(c.args, c.prepare);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
}

// A backend that reports itself unavailable must give exit 1 and show its load error inside the
// message, not abort the run.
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
    // RunTool passes this backend through only when --simulate is absent, which is the case here.
    auto r = RunTool({"list"}, {}, std::make_unique<Missing>());
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "the HID library could not be loaded (libhidapi-hidraw.so.0")) << r.err;
}

// The log sink writes one line per report, so the first stderr line is the first report on the
// bus.
TEST(Cli, SimLogPrintsEveryReportAsHex)
{
    auto r = RunTool({"--simulate", "--sim-log", "query"});
    ASSERT_EQ(r.code, 0);
    std::istringstream lines(r.err);
    std::string first;
    std::getline(lines, first);
    // The first 18 characters cover six bytes, each printed as two hex digits and a space.
    EXPECT_EQ(first.substr(0, 18), "06 05 00 00 00 00 ");
    // Every byte of a 64-byte report is printed, including trailing zeros: 64 × 3 characters minus
    // the last space gives 191.
    EXPECT_EQ(first.size(), 64u * 3 - 1);
    // A second report starting 06 07 must appear on a later line, after the first one.
    EXPECT_TRUE(Contains(r.err, "\n06 07 00")) << r.err;
}

// A user checks a language file: the text of the run's language, or of --lang.
TEST(Cli, TextPrintsTheLanguageText)
{
    // A settings store that already holds a language id, used only by the case without --lang.
    platform::MemorySettingsStore storedChinese;
    storedChinese.exists = true;
    storedChinese.values["LCID"] = "2052";
    // Expected output is compared as a prefix. In these cases, exit 3 marks a missing language
    // file or text, and 2 marks misuse.
    struct Case {
        std::vector<std::string> args;
        platform::ISettingsStore* settings;
        int code;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--lang", "1033", "text", "551"}, nullptr, 0, "Mouse firmware\n", ""},
        {{"--lang", "2052", "text", "551"}, nullptr, 0, "鼠标固件版本\n", ""},
        {{"text", "551", "--lang=2052"}, nullptr, 0, "鼠标固件版本\n", ""},
        {{"text", "61"}, &storedChinese, 0, "配置\n", ""},
        {{"--lang", "1041", "text", "551"}, nullptr, 3, "", "no language file"},
        {{"--lang", "1033", "text", "9999"}, nullptr, 3, "", "no text 9999 in"},
        {{"text"}, nullptr, 2, "", "text needs a text number"},
        {{"text", "abc"}, nullptr, 2, "", "text needs a text number"},
        {{"text", "1", "2"}, nullptr, 2, "", "unexpected argument 2"},
        {{"--lang", "text", "1"}, nullptr, 2, "", "--lang needs a language id such as"},
        {{"text", "1", "--lang"}, nullptr, 2, "", "--lang needs a language id"},
    };
    for (auto& c : cases) {
        // BinFolder is passed explicitly only because the settings store comes after it in
        // RunTool's parameters.
        auto r = RunTool(c.args, {}, nullptr, BinFolder(), c.settings);
        EXPECT_EQ(r.code, c.code) << r.err;
        // An empty expected output compares an empty prefix, so error cases check only the code
        // and stderr.
        EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out);
        EXPECT_TRUE(Contains(r.err, c.err)) << r.err;
    }
}

// Without --lang and without a stored id, the desktop language decides; one
// without a shipped file falls back to English.
TEST(Cli, TextFollowsTheDesktopLanguage)
{
    // LANGUAGE is saved and restored, or unset if it was absent, so later tests in the process see
    // the original environment.
    const char* old = std::getenv("LANGUAGE");
    const std::string saved = old ? old : "";
    setenv("LANGUAGE", "zh_CN", 1);
    EXPECT_EQ(RunTool({"text", "551"}).out, "鼠标固件版本\n");
    // A desktop language with no shipped file falls back to the English text.
    setenv("LANGUAGE", "de_DE", 1);
    EXPECT_EQ(RunTool({"text", "551"}).out, "Mouse firmware\n");
    if (old)
        setenv("LANGUAGE", saved.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

TEST(Cli, DescribeShowsTheShippedDeviceFiles)
{
    // --lang 1033 makes the button and action names come out in English.
    auto r = RunTool({"--lang", "1033", "describe"});
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* line :
         {"device 102 \"Kestry Mouse\" tag km01: mode 0 4b4d:0101 cable PID_0101",
          "device 102 \"Kestry Mouse\" tag km01: mode 1 4b4d:0102 receiver PID_0102",
          "Kestry Mouse Files/db/km01_datav3.db\n", "button 0 \"Left button\" default 1/1 \"Left click\"",
          "button 7 \"DPI button\" default 1/11 \"DPI switch\""})
        EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << r.out;
}

// The allow-list comes from config.xml: without it nothing is supported.
TEST(Cli, AllowListComesFromConfigXml)
{
    // The program folder is where config.xml is looked for. With a missing folder, list reports
    // both the unusable file and that no device is supported.
    auto r = RunTool({"--simulate=both", "list"}, {}, nullptr, "/nonexistent/");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "cannot use /nonexistent/config.xml")) << r.err;
    EXPECT_TRUE(Contains(r.err, "no supported device found")) << r.err;

    // describe also depends on config.xml and fails with exit 1 without it.
    auto d = RunTool({"describe"}, {}, nullptr, "/nonexistent/");
    EXPECT_EQ(d.code, 1);
    EXPECT_TRUE(Contains(d.err, "cannot use /nonexistent/config.xml")) << d.err;
}

namespace {

// Splits text on newlines. A trailing newline yields no empty last element, so line counts match
// printed lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Reads the whole file in binary, so comparisons see its exact bytes.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Changes the simulated mouse on device 0 before the tool runs. The first DPI level is stored
// converted, for example raw 19 is stored as 1000 and raw 31 as 1600, while highspeed mode is
// always forced to 1.
void SetMouse(sim::SimBus& bus, uint16_t dpi0, uint8_t reportRate, uint16_t deepSleep)
{
    bus.WithDevice(0, [&](sim::SimDevice& d) {
        d.mouse->settings.dpiLevels[0] = dpi0;
        d.mouse->settings.reportRate = reportRate;
        d.mouse->settings.deepSleep = deepSleep;
        d.mouse->settings.highspeedMode = 1;
    });
}

}  // namespace

// Walks the round trip: settings fails with no database, query creates it, settings reads it back,
// and a second query overwrites the same rows.
TEST(Cli, QueryStoresWhatItReadAndSettingsShowsIt)
{
    const std::string db = TestDataFolder::Path() + "db/km01_datav3.db";
    // Without --db, settings looks for the database under the data folder and reports the full
    // path it expected.
    auto none = RunTool({"settings"});
    EXPECT_EQ(none.code, cli::kExitStore);
    EXPECT_TRUE(Contains(none.err, "no database at " + db)) << none.err;

    auto query = RunTool({"--simulate", "query"}, [](sim::SimBus& b) { SetMouse(b, 19, 1, 300); });
    ASSERT_EQ(query.code, 0) << query.err;
    auto settings = RunTool({"--simulate", "settings"});
    ASSERT_EQ(settings.code, 0) << settings.err;
    auto lines = Lines(settings.out);
    EXPECT_EQ(lines.size(), 35u) << settings.out;
    for (const char* line : {"version=1.0.1", "dpi_group0_value=1000", "dpi_group5_value=12000", "report_rate=1",
                             "highspeed_mode=1", "light_sleep=60", "deep_sleep=300", "dpi_index=1"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << settings.out;

    // A later query updates the same rows of the same profile.
    ASSERT_EQ(RunTool({"--simulate", "query"}, [](sim::SimBus& b) { SetMouse(b, 31, 0, 600); }).code, 0);
    // --db naming the default path reads the same file that the plain run wrote.
    lines = Lines(RunTool({"settings", "--db", db}).out);
    EXPECT_EQ(lines.size(), 35u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "dpi_group0_value=1600"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "deep_sleep=600"), lines.end());

    // Opens the file directly and runs SQLite's integrity check. The callback appends the first
    // column of each result row, so a healthy file yields exactly "ok".
    store::SQLiteDB check;
    ASSERT_TRUE(check.Open(db.c_str(), store::kOpenReadWrite));
    std::string integrity;
    check.Exec(
        "PRAGMA integrity_check",
        [](void* arg, int, char** values, char**) {
            *static_cast<std::string*>(arg) += values[0];
            return 0;
        },
        &integrity);
    EXPECT_EQ(integrity, "ok");
}

// A file that is not a database must not be overwritten. The read values are still printed, but
// the exit code marks the failed store.
TEST(Cli, QueryIntoADamagedDatabaseReportsItAndLeavesTheFileAlone)
{
    const std::string db = TestDataFolder::Path() + "notes.txt";
    std::ofstream(db) << "my notes, not a database";
    ASSERT_EQ(ReadBytes(db), "my notes, not a database");
    auto r = RunTool({"--simulate", "--db=" + db, "query"});
    EXPECT_EQ(r.code, cli::kExitStore);
    EXPECT_TRUE(Contains(r.out, "report_rate=3")) << r.out;  // what was read is still shown
    EXPECT_TRUE(Contains(r.err, "the settings were not stored in " + db)) << r.err;
    // The file's bytes are compared again after the run to prove it was left untouched.
    EXPECT_EQ(ReadBytes(db), "my notes, not a database");
    EXPECT_EQ(RunTool({"settings", "--db", db}).code, cli::kExitStore);
    // --db with no following path is misuse, not a store failure.
    EXPECT_EQ(RunTool({"settings", "--db"}).code, cli::kExitUsage);
}

namespace {

// Returns a database path in the shared test data folder, with any file left from an earlier run
// removed.
std::string TempDb(const std::string& name)
{
    std::string path = TestDataFolder::Path() + name + ".db";
    std::filesystem::remove(path);
    return path;
}

}  // namespace

// set stores the value and sends the matching settings report, which the sim log shows on its own
// line.
TEST(Cli, SetStoresTheValueAndSendsItsCommand)
{
    const std::string db = TempDb("set");
    auto r = RunTool({"--simulate", "--sim-log", "--db", db, "set", "report_rate", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The leading newline forces a match at the start of a log line, not inside another report.
    EXPECT_TRUE(Contains(r.err, "\n06 13 02 00 00 02 02 00")) << r.err;
    auto settings = RunTool({"--db", db, "settings"});
    EXPECT_TRUE(Contains(settings.out, "report_rate=2\n")) << settings.out;

    auto dpi = RunTool({"--simulate", "--sim-log", "--db", db, "set", "dpi_group1_value", "3200"});
    ASSERT_EQ(dpi.code, 0) << dpi.err;
    // The current level (index 1) travels with the count: 06 13 05 00 00 01 06 01 80 0C.
    EXPECT_TRUE(Contains(dpi.err, "\n06 13 05 00 00 01 06 01 80 0C")) << dpi.err;
}

// Every refused form must exit 2 with its message. Each case runs against the same fresh database.
TEST(Cli, SetRefusesWhatIsNotASetting)
{
    const std::string db = TempDb("set-usage");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"set", "colour", "1"}, "colour is not a setting of the mouse"},
        {{"set", "report_rate", "fast"}, "must be a whole number, not fast"},
        {{"set", "report_rate", "-1"}, "must be a whole number, not -1"},
        {{"set", "report_rate"}, "set needs a key and a value"},
        {{"set", "report_rate", "1", "2"}, "unexpected argument 2"},
    };
    for (auto& c : cases) {
        // The database options come first so that only the set arguments differ between cases.
        std::vector<std::string> args = {"--simulate", "--db", db};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunTool(args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
}

// With the mouse away, set keeps the value for a later apply, reset leaves everything unchanged,
// and apply to a mouse that ignores settings commands fails.
TEST(Cli, WithTheMouseAwayNothingIsResetAndSetValuesWait)
{
    const std::string db = TempDb("away");
    // First store a value while the mouse is reachable, so the database exists.
    ASSERT_EQ(RunTool({"--simulate=receiver", "--db", db, "set", "report_rate", "1"}).code, 0);

    // Exit 1 here still means the value was stored, as the settings check below shows.
    auto set = RunTool({"--simulate=receiver-off", "--db", db, "set", "scroll_flag", "0"});
    EXPECT_EQ(set.code, 1);
    EXPECT_TRUE(Contains(set.err, "the value is stored and goes to the mouse with the next apply")) << set.err;

    auto reset = RunTool({"--simulate=receiver-off", "--db", db, "reset"});
    EXPECT_EQ(reset.code, 1);
    EXPECT_TRUE(Contains(reset.err, "nothing was reset")) << reset.err;

    // Both the earlier value and the one set while away remain in the store.
    auto settings = RunTool({"--db", db, "settings"});
    EXPECT_TRUE(Contains(settings.out, "report_rate=1\n")) << settings.out;
    EXPECT_TRUE(Contains(settings.out, "scroll_flag=0\n")) << settings.out;

    auto silent = RunTool({"--simulate", "--db", db, "apply"}, [](sim::SimBus& b) {
        // Identified, but the settings commands go unanswered.
        b.WithDevice(0, [](sim::SimDevice& d) { d.faults.ignoresSettings = true; });
    });
    EXPECT_EQ(silent.code, 1);
    EXPECT_TRUE(Contains(silent.err, "the mouse did not answer")) << silent.err;
}

// Counts the sim log lines that begin with the settings command prefix; rfind at position 0 is a
// prefix test.
TEST(Cli, ApplySendsEveryStoredSetting)
{
    const std::string db = TempDb("apply");
    auto r = RunTool({"--simulate", "--sim-log", "--db", db, "apply"});
    ASSERT_EQ(r.code, 0) << r.err;
    int settingCommands = 0;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("06 13 ", 0) == 0) ++settingCommands;
    EXPECT_EQ(settingCommands, 8);
}

TEST(Cli, ResetRestoresTheProfileAndTheMouse)
{
    const std::string db = TempDb("reset");
    // Changes one setting first, so the test can show that reset brings it back.
    ASSERT_EQ(RunTool({"--simulate", "--db", db, "set", "liftoff_height", "0"}).code, 0);
    auto r = RunTool({"--simulate", "--sim-log", "--db", db, "reset"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "\n06 0F 01 00 00 FF 00")) << r.err;
    // After the reset the store mirrors the mouse again (its own defaults).
    auto settings = RunTool({"--db", db, "settings"});
    // Reset refills the store from the mouse's own values, so liftoff_height returns to 1 and
    // report_rate to 3.
    EXPECT_TRUE(Contains(settings.out, "liftoff_height=1\n")) << settings.out;
    EXPECT_TRUE(Contains(settings.out, "report_rate=3\n")) << settings.out;
}

// Calls RunCli with DefaultEnvironment's clock instead of RunTool's fake one, so the two-second
// watch runs in real time. The five-second bound checks that it ends.
TEST(Cli, WatchShowsSimulatedEventsAndEndsAfterItsTime)
{
    // Real time: the simulated events arrive over about a second.
    platform::MemorySettingsStore noSettings;
    cli::CliEnvironment env = cli::DefaultEnvironment();
    env.userDataFolder = TestDataFolder::Path();
    env.programFolder = BinFolder();
    env.settings = &noSettings;
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    // A fresh database path keeps the watch run from reading values left by other tests.
    int code = cli::RunCli({"--simulate", "--db", TempDb("watch"), "watch", "--seconds", "2"}, out, err, env);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    for (const char* line : {"status: connected by cable", "battery: 85%", "battery: 84%\n", "dpi level: 3 (3200 dpi)",
                             "battery: 84% (charging)", "watch ended"})
        EXPECT_TRUE(Contains(out.str(), line)) << line << "\n" << out.str();
}

// pair runs the program's pairing worker: the start-pairing command once, then
// the receiver's connection event; a mouse that never pairs ends in a time-out.
TEST(Cli, PairReportsSuccessOrATimeOut)
{
    // Pairing starts from receiver-off. The sim log is searched for the start-pairing report,
    // which must appear exactly once.
    auto paired = RunTool({"--simulate=receiver-off", "--sim-log", "pair"});
    EXPECT_EQ(paired.code, 0) << paired.err;
    EXPECT_TRUE(Contains(paired.out, "paired: the mouse is connected through the receiver")) << paired.out;
    size_t starts = 0;
    // Each search resumes one character past the last match, so every occurrence is counted.
    for (size_t at = paired.err.find("06 13 01 00 00 09"); at != std::string::npos;
         at = paired.err.find("06 13 01 00 00 09", at + 1))
        ++starts;
    EXPECT_EQ(starts, 1u) << paired.err;

    // A mouse not ready to pair must end with the time-out message naming the --seconds value and
    // must print no paired line.
    auto timedOut = RunTool({"--simulate=receiver-off", "pair", "--seconds", "5"}, [](sim::SimBus& bus) {
        bus.WithDevice(0, [](sim::SimDevice& d) { d.mouseReadyToPair = false; });
    });
    EXPECT_EQ(timedOut.code, 1);
    EXPECT_FALSE(Contains(timedOut.out, "paired:")) << timedOut.out;
    EXPECT_TRUE(Contains(timedOut.err, "no mouse paired within 5 s")) << timedOut.err;

    // Without --simulate the empty bus offers no device, so pair fails before sending anything.
    auto none = RunTool({"pair"});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(Contains(none.err, "no supported device found")) << none.err;
}
