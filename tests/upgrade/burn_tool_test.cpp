/*
 * Tests the firmware burn step from three sides. ParseBurnProgress and FormatBurnCommandLine are
 * tested as plain functions. RunBurnTool is run against a FakeLauncher whose scripted output
 * chunks and exit decide the outcome. RunBurnTool and RepairScript are also run against real shell
 * scripts started by the POSIX launcher. Each RunBurnTool call gets a BurnToolContext holding the
 * launcher, a clock, the text lookup and a folder, and reports to an IBurnView. RecordingView
 * keeps every status text and progress value, so tests can compare whole sequences, and tests that
 * reuse one view empty it between runs.
 */
#include "upgrade/burn_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include "platform/core/paths.h"
#include "platform/process/fake_process.h"
#include "sim/download_server.h"
#include "tests/support/test_http.h"
#include "upgrade/repair_script.h"
#include "upgrade/upgrade_codes.h"

namespace kestry::upgrade {
namespace {

using platform::FakeLauncher;
using platform::ProcessExit;
using testing::BinFolder;
using testing::ReadFile;
using testing::TempFolder;

// Maps a text id to "T" plus its number, so 611 becomes "T611"; each expected status text below
// therefore names the id RunBurnTool looked up.
std::string Text(int id)
{
    return "T" + std::to_string(id);
}

// Keeps every call in order rather than only the latest, so a test can check the first text, the
// last text and each progress step.
struct RecordingView : IBurnView {
    void SetStatusText(const std::string& text) override { texts.push_back(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    std::vector<std::string> texts;
    std::vector<int> progress;
};

// Builds one tool progress line from the full bar, the given percent field and a newline; Bar("
// 42%") ends in "  42%\n".
std::string Bar(const char* percent)
{
    return std::string(kBurnFullBar) + percent + "\n";
}

TEST(ParseBurnProgress, ThreeCharactersBeforeTheFirstPercentSign)
{
    const struct {
        std::string chunk;
        int value;
    } cases[] = {
        {Bar("   7%"), 7},
        {Bar(" 100%"), 100},
        {Bar("  42%"), 42},
        {std::string(kBurnFullBar) + "42%", 0},  // the bar's closing bracket comes first
        {Bar("  7%") + Bar(" 80%"), 7},          // the first "%" of the text given
        {"7%x", 7},                              // "%" among the first three: those three
        {"12", 12},                              // no "%": the first three
        {"", 0},
    };
    // The value comes from the three characters just before the first "%", or from the first three
    // characters when the "%" sits earlier or is absent. A window that starts with a non-digit,
    // such as "]42", gives 0, and so does empty text.
    for (const auto& c : cases) EXPECT_EQ(ParseBurnProgress(c.chunk), c.value) << c.chunk;
}

TEST(FormatBurnCommandLine, QuotedToolAndImageWithTheDeviceOptions)
{
    // The tool path is the bin folder plus "/FwFlash/FwFlash", so a folder ending in "/" gives the
    // double slash. The tool and the whole -bin option are quoted, so the space in the image path
    // survives splitting.
    EXPECT_EQ(FormatBurnCommandLine(kKindMouse, "/opt/km/", "/home/u/.local/share/Kestry Mouse Files/temp/m.fwimg"),
              "\"/opt/km//FwFlash/FwFlash\" -dfu -pid:0x0101 -vid:0x4B4D -usagepage:0xffb1 -usage:0x01 "
              "\"-bin:/home/u/.local/share/Kestry Mouse Files/temp/m.fwimg\"");
    // The receiver kind differs only in its -pid. Splitting the line back must give seven
    // arguments with the quotes removed.
    auto receiver = FormatBurnCommandLine(kKindReceiver, "/opt/km/", "/t/d.fwimg");
    ASSERT_TRUE(receiver);
    EXPECT_EQ(platform::SplitCommandLine(*receiver),
              (std::vector<std::string>{"/opt/km//FwFlash/FwFlash", "-dfu", "-pid:0x0102", "-vid:0x4B4D",
                                        "-usagepage:0xffb1", "-usage:0x01", "-bin:/t/d.fwimg"}));
    // A quote inside the image path cannot be held in a quoted argument, so no command line is
    // returned.
    EXPECT_FALSE(FormatBurnCommandLine(kKindMouse, "/opt/km/", "/t/a\"b.fwimg"));
}

class BurnToolTest : public ::testing::Test {
protected:
    // Registers the script under the tool path that the fixed command line names. The command must
    // match this path after splitting, or the launcher has nothing to run.
    BurnReport Run(FakeLauncher::Script script)
    {
        launcher.SetScript("/km/FwFlash/FwFlash", std::move(script));
        return RunBurnTool("\"/km/FwFlash/FwFlash\" -dfu \"-bin:/p.fwimg\"", view, context);
    }

    FakeLauncher launcher;
    platform::FakeClock clock;
    // The folder is "/km/" and the process options are empty; RunBurnTool works only through these
    // and the fake launcher, never a real process.
    BurnToolContext context{launcher, clock, Text, "/km/", {}};
    RecordingView view;
};

TEST_F(BurnToolTest, SuccessNeedsTheSuccessLineAndExitStatusZero)
{
    // The last two ProcessExit fields are the exit status and the signal, as the texts "(exit
    // status 1)" and "(signal 11)" below show; crashed did not end normally.
    const ProcessExit ok{true, true, 0, 0}, failed{true, true, 1, 0}, crashed{true, false, -1, SIGSEGV};
    const struct {
        const char* what;
        std::vector<std::string> chunks;
        ProcessExit exit;
        BurnOutcome outcome;
        std::string last;
    } cases[] = {
        {"written",
         {"Opening\n", Bar("  0%"), Bar(" 50%"), Bar(" 100%"), "All images written successfully\n"},
         ok,
         BurnOutcome::Succeeded,
         "T612"},
        {"download done", {Bar(" 100%") + "Download done.\n"}, ok, BurnOutcome::Succeeded, "T612"},
        {"success line, then a failing exit",
         {"Download done.\n"},
         failed,
         BurnOutcome::Failed,
         "T961 (exit status 1)"},
        {"no device", {"No DFU capable USB device available\n"}, failed, BurnOutcome::NoDevice, "T962"},
        {"no device, exit 0", {"No DFU capable USB device available\n"}, ok, BurnOutcome::NoDevice, "T962"},
        {"no success line", {Bar(" 30%"), "Error during download\n"}, ok, BurnOutcome::Failed, "T961"},
        {"crash", {Bar(" 30%")}, crashed, BurnOutcome::Failed, "T961 (signal 11)"},
        {"success line split between reads",
         {"All images writ", "ten successfully\n"},
         ok,
         BurnOutcome::Succeeded,
         "T612"},
    };
    // Success needs both a success line and exit status 0, while the no-device line gives NoDevice
    // whatever the exit status. A success line split across two reads still matches, so output is
    // joined into lines before it is matched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The view is shared by every case, so it is emptied before each run.
        view = {};
        BurnReport r = Run({c.chunks, c.exit});
        EXPECT_EQ(r.outcome, c.outcome);
        ASSERT_FALSE(view.texts.empty());
        EXPECT_EQ(view.texts.front(), "T611");
        EXPECT_EQ(view.texts.back(), c.last);
    }
}

TEST_F(BurnToolTest, ProgressChunksMoveTheBarOtherChunksAreTheStatus)
{
    // The clock is fake, so the hold on the final text is measured in its time, not by real
    // waiting.
    const uint64_t before = clock.NowMs();
    Run({{"Found DFU\n", Bar("  7%"), Bar(" 100%"), "Download done.\n"}, {true, true, 0, 0}});
    // Progress lines only move the bar. The other line loses its newline and becomes the status,
    // and the success line is replaced by T612.
    EXPECT_EQ(view.progress, (std::vector<int>{7, 100}));
    EXPECT_EQ(view.texts, (std::vector<std::string>{"T611", "Found DFU", "T612"}));
    EXPECT_EQ(clock.NowMs() - before, 1000u);  // the final text stays a second
    // Progress lines that arrive together: the last one counts.
    view = {};
    // Three lines arrive in one chunk. The chunk's first "%" alone would give 10, so the runner
    // reads the lines one by one and posts only 30.
    Run({{Bar(" 10%") + Bar(" 20%") + Bar(" 30%")}, {true, true, 1, 0}});
    EXPECT_EQ(view.progress, (std::vector<int>{30}));
}

TEST_F(BurnToolTest, ToolThatCannotStartShowsTheErrorNumber)
{
    // No script is set for this tool here, so the launcher reports ENOENT. The view gets only the
    // error prefix and the number 2, with no T611 before it.
    BurnReport r = RunBurnTool("\"/km/FwFlash/FwFlash\" -dfu", view, context);
    EXPECT_EQ(r.outcome, BurnOutcome::NotStarted);
    EXPECT_EQ(r.startError, ENOENT);
    EXPECT_EQ(view.texts, (std::vector<std::string>{std::string(kBurnErrorPrefix) + " 2"}));
}

TEST_F(BurnToolTest, EndMarkerStopsReadingAndAToolThatWillNotEndIsKilled)
{
    // The first line is the end marker; the second would only reach the view if reading went on
    // past the marker.
    FakeLauncher::Script script{{"C:\\ /KM\n", "never read\n"}, {true, true, 0, 0}};
    // The fake process stays alive after its output, so RunBurnTool has to kill it, and the
    // outcome is Failed.
    script.endsOnItsOwn = false;
    BurnReport r = Run(script);
    EXPECT_EQ(r.outcome, BurnOutcome::Failed);
    EXPECT_EQ(launcher.Killed(), (std::vector<std::string>{"/km/FwFlash/FwFlash"}));
    EXPECT_EQ(std::count(view.texts.begin(), view.texts.end(), "never read"), 0);
}

// The real tool and real scripts: a process, a pipe, no terminal.
class BurnProcessTest : public ::testing::Test {
protected:
    BurnReport RunCommand(const std::string& command, platform::ProcessOptions options = {})
    {
        // Uses the temp folder as the context folder, and the given options, such as extra
        // environment variables, for the real child.
        BurnToolContext context{*launcher, clock, Text, folder.Path(), options};
        return RunBurnTool(command, view, context);
    }
    std::string Script(const std::string& name, const std::string& body)
    {
        // A shell script needs the shebang line and mode 0755 before the launcher can exec it.
        std::string path = folder.Write(name, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
        return path;
    }

    TempFolder folder;
    std::unique_ptr<platform::IProcessLauncher> launcher = platform::MakePosixLauncher();
    platform::FakeClock clock;
    RecordingView view;
};

TEST_F(BurnProcessTest, ScriptsPrintingChosenLines)
{
    // printf turns %% into a single %, so these lines match Bar. The sleeps put each line in its
    // own read, and the terminal check reports on standard error.
    std::string tool = Script("tool",
                              "printf 'Download\\t[=========================]   7%%\\n'; sleep 0.05\n"
                              "printf 'Download\\t[=========================] 100%%\\n'; sleep 0.05\n"
                              "[ -t 0 ] || echo 'no terminal' >&2; sleep 0.05\n"
                              "echo 'All images written successfully'\n");
    BurnReport r = RunCommand("\"" + tool + "\" -dfu");
    EXPECT_EQ(r.outcome, BurnOutcome::Succeeded);
    EXPECT_EQ(view.progress, (std::vector<int>{7, 100}));
    // Standard error comes through the same pipe; the tool has no terminal.
    EXPECT_NE(std::find(view.texts.begin(), view.texts.end(), "no terminal"), view.texts.end());
    EXPECT_EQ(view.texts.back(), "T612");

    view = {};
    // The script prints a success line and then kills itself with SIGSEGV; the signal alone makes
    // the outcome Failed.
    std::string crash = Script("crash", "echo 'Download done'; kill -SEGV $$\n");
    EXPECT_EQ(RunCommand("\"" + crash + "\"").outcome, BurnOutcome::Failed);

    view = {};
    // A path that does not exist fails at start with ENOENT, which is shown after the error
    // prefix.
    r = RunCommand("\"" + folder.Path() + "no-such-tool\" -dfu");
    EXPECT_EQ(r.outcome, BurnOutcome::NotStarted);
    EXPECT_EQ(view.texts.back(), std::string(kBurnErrorPrefix) + " " + std::to_string(ENOENT));
}

TEST_F(BurnProcessTest, TheStandInToolBurnsIntoTheSimulatedDeviceOrFails)
{
    // A 30000-byte image from the download simulator; after a successful burn the simulated device
    // file must hold exactly these bytes.
    const std::string image = sim::SimDownloadServer::ImageBytes("1.2.8", 30000);
    const std::string package = folder.Write("temp/mouse_1.2.8_fota.fwimg", image);
    const std::string device = folder.Path() + "device.bin";
    const auto command = FormatBurnCommandLine(kKindMouse, BinFolder(), package);
    ASSERT_TRUE(command);
    const struct {
        const char* mode;
        BurnOutcome outcome;
        int lastProgress;  // -1: none
    } cases[] = {
        {"ok", BurnOutcome::Succeeded, 100},
        {"no-device", BurnOutcome::NoDevice, -1},
        {"fail-at:40", BurnOutcome::Failed, 30},
        {"crash-at:30", BurnOutcome::Failed, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        view = {};
        std::remove(device.c_str());
        // KM_FWFLASH_SIMULATE picks the tool's behaviour and KM_FWFLASH_SIM_DEVICE the file it
        // writes. The file is removed first, so a failed run must leave ReadFile returning empty
        // text.
        BurnReport r = RunCommand(*command, {{{"KM_FWFLASH_SIMULATE", c.mode}, {"KM_FWFLASH_SIM_DEVICE", device}}});
        EXPECT_EQ(r.outcome, c.outcome) << view.texts.back();
        // A failure at 40 stops after the 30 step and a crash at 30 stops after the 20 step, so
        // only steps below the failing point reach the view.
        EXPECT_EQ(view.progress.empty() ? -1 : view.progress.back(), c.lastProgress);
        EXPECT_EQ(ReadFile(device), c.outcome == BurnOutcome::Succeeded ? image : "");
    }
    // The view still holds the texts of the last case, the crash, whose signal is 11.
    EXPECT_EQ(view.texts.back(), "T961 (signal 11)");

    // Outside the simulation there is no device in update mode on a test machine.
    view = {};
    // An empty mode turns the simulation off, and the real search finds no device.
    EXPECT_EQ(RunCommand(*command, {{{"KM_FWFLASH_SIMULATE", ""}}}).outcome, BurnOutcome::NoDevice);
    // An empty image is refused before anything else.
    view = {};
    // The empty image is refused even in mode ok.
    std::string empty = folder.Write("temp/empty.fwimg", "");
    EXPECT_EQ(
        RunCommand(*FormatBurnCommandLine(kKindMouse, BinFolder(), empty), {{{"KM_FWFLASH_SIMULATE", "ok"}}}).outcome,
        BurnOutcome::Failed);
}

// The repair script beside the program, with the rule folders and the
// elevation command of a test.
class RepairScriptTest : public ::testing::Test {
protected:
    bool Run(std::string* detail, std::vector<std::pair<std::string, std::string>> extra = {})
    {
        // Runs the repair script from the bin folder. The rule folders, the install target and the
        // elevation command point into the temp folders, and udevadm is "true". Extra pairs are
        // appended after these.
        RepairScript script(*launcher, BinFolder());
        platform::ProcessOptions o;
        o.environment = {{"KM_UDEV_RULE_DIRS", rules.Path() + "etc " + rules.Path() + "lib"},
                         {"KM_UDEV_RULE_TARGET", rules.Path() + "etc"},
                         {"KM_PKEXEC", pkexec},
                         {"KM_UDEVADM", "true"},
                         {"KM_FWFLASH_SIMULATE", ""}};
        o.environment.insert(o.environment.end(), extra.begin(), extra.end());
        script.SetOptions(o);
        return script.Run(detail);
    }
    std::string FakePkexec(const std::string& body)
    {
        // Each call rewrites the pkexec file in the tools folder, so a test can change what
        // elevation does and then set pkexec to the returned path.
        std::string path = tools.Write("pkexec", "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
        return path;
    }

    TempFolder rules, tools;
    std::unique_ptr<platform::IProcessLauncher> launcher = platform::MakePosixLauncher();
    // calls is the file the fake pkexec appends its arguments to. Both it and pkexec are built
    // from tools, which is declared before them, as members are initialised in declaration order.
    std::string calls = tools.Path() + "calls";
    // Records its call and runs the command as this user.
    std::string pkexec = FakePkexec("echo \"$@\" >> \"" + tools.Path() + "calls\"; exec \"$@\"\n");
};

TEST_F(RepairScriptTest, InstallsTheRuleOnceThenFindsItInPlace)
{
    std::string detail;
    // The first run finds no rule, so it installs 70-kestry-mouse.rules through pkexec with
    // --install; the copy must equal the file beside the program.
    ASSERT_TRUE(Run(&detail)) << detail;
    EXPECT_EQ(ReadFile(rules.Path() + "etc/70-kestry-mouse.rules"), ReadFile(BinFolder() + "70-kestry-mouse.rules"));
    EXPECT_NE(ReadFile(calls).find("--install"), std::string::npos);

    // With the call log removed, a run that finds the rule in place must not install it again.
    std::remove(calls.c_str());
    EXPECT_TRUE(Run(&detail)) << detail;
    EXPECT_EQ(ReadFile(calls), "");  // nothing asked the second time
}

TEST_F(RepairScriptTest, RuleOfAnotherFileCountsAndSimulationNeedsNothing)
{
    // A rule in another file that names the same vendor id as the burn command line counts as
    // present, so nothing is elevated.
    rules.Write("lib/60-other.rules", "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"4B4D\", MODE=\"0660\"\n");
    EXPECT_TRUE(Run(nullptr));
    TempFolder none;
    // With no rule anywhere, simulation mode ok still succeeds without asking for elevation.
    EXPECT_TRUE(Run(nullptr, {{"KM_UDEV_RULE_DIRS", none.Path()}, {"KM_FWFLASH_SIMULATE", "ok"}}));
    EXPECT_EQ(ReadFile(calls), "");
}

TEST_F(RepairScriptTest, RefusalMissingElevationAndMissingScriptFail)
{
    std::string detail;
    // Exit status 126 from pkexec is reported as refused, and no rule file is written.
    pkexec = FakePkexec("exit 126\n");
    EXPECT_FALSE(Run(&detail));
    EXPECT_NE(detail.find("refused"), std::string::npos) << detail;
    EXPECT_FALSE(platform::PathExists(rules.Path() + "etc/70-kestry-mouse.rules"));

    // A pkexec path that does not exist is reported as not installed.
    pkexec = tools.Path() + "no-pkexec";
    EXPECT_FALSE(Run(&detail));
    EXPECT_NE(detail.find("not installed"), std::string::npos) << detail;

    // The tools folder holds no repair script, so the start fails.
    RepairScript missing(*launcher, tools.Path());
    EXPECT_FALSE(missing.Run(&detail));
    EXPECT_NE(detail.find("cannot start"), std::string::npos) << detail;
}

TEST(RepairScript, ScriptThatDoesNotEndIsKilledAfterItsTime)
{
    platform::FakeLauncher launcher;
    FakeLauncher::Script hangs;
    hangs.endsOnItsOwn = false;
    launcher.SetScript("/km//DfuRepair.sh", hangs);
    // The third argument is the time allowed. The script never ends, so Run reports that it did
    // not finish and kills it.
    RepairScript script(launcher, "/km/", 10);
    std::string detail;
    EXPECT_FALSE(script.Run(&detail));
    EXPECT_NE(detail.find("did not finish"), std::string::npos) << detail;
    EXPECT_EQ(launcher.Killed(), (std::vector<std::string>{"/km//DfuRepair.sh"}));
}

}  // namespace
}  // namespace kestry::upgrade
