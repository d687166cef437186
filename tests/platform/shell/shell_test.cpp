/*
 * Tests for IShell. The command lists for system tools are checked as pure data first. The
 * ShellTest fixture then replaces PATH with a folder of stub scripts. Each stub records its
 * arguments, its session ID and the targets of its standard streams. A test calls a shell method
 * and reads the stub's record with WaitRun. ExpectNoChildren checks that nothing started is left
 * for this process to reap, and ExpectDetached checks for a new session and streams on /dev/null.
 * The fixture's members depend on their declaration order: path_ uses bin_, and shell_ is made
 * only after the environment is set.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shell/system_tools.h"
#include "tests/platform/settings/scoped_env.h"

namespace kestry::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
namespace fs = std::filesystem;
using Argv = std::vector<std::string>;

// XDG_CURRENT_DESKTOP is matched as a colon-separated list without regard to case. An unknown or
// empty desktop gives every mouse command in the order GNOME, KDE, XFCE. The character map list is
// the same on every desktop.
TEST(SystemToolCommands, FollowTheDesktopAndTryEveryCommandOnAnUnknownOne)
{
    const std::vector<Argv> charmaps{{"gnome-characters"}, {"gucharmap"}, {"kcharselect"}};
    const std::vector<Argv> gnome{{"gnome-control-center", "mouse"}};
    const std::vector<Argv> kde{{"systemsettings", "kcm_mouse"}};
    const std::vector<Argv> xfce{{"xfce4-mouse-settings"}};
    const std::vector<Argv> anyMouse{gnome[0], kde[0], xfce[0]};
    struct Case {
        SystemTool tool;
        const char* desktop;
        std::vector<Argv> commands;
    } cases[] = {
        {SystemTool::CharacterMap, "", charmaps},
        {SystemTool::CharacterMap, "KDE", charmaps},
        {SystemTool::MouseSettings, "GNOME", gnome},
        {SystemTool::MouseSettings, "ubuntu:GNOME", gnome},
        {SystemTool::MouseSettings, "KDE", kde},
        {SystemTool::MouseSettings, "XFCE", xfce},
        {SystemTool::MouseSettings, "xfce", xfce},
        {SystemTool::MouseSettings, "X-Cinnamon", anyMouse},
        {SystemTool::MouseSettings, "GNOME-Flashback-ish", anyMouse},
        {SystemTool::MouseSettings, "", anyMouse},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemToolCommands(c.tool, c.desktop), c.commands) << c.desktop;
}

// How a stub program found itself started.
struct StubRun {
    Argv args;
    std::string session;
    std::string streams[3];
};

// Stub programs in a folder that is the whole $PATH: each records its
// arguments (NUL-separated), its session and where its standard streams
// lead, then renames the record into place so it is read whole.
class ShellTest : public ::testing::Test {
protected:
    // A different interpreter lets a test make a stub whose #! line cannot run. The script writes
    // .info first and renames .args into place last, so once .args exists both records are
    // complete. Arguments are NUL-terminated so that newlines inside them survive. /bin/readlink
    // and /bin/mv are called by absolute path because PATH holds only the stubs.
    void Stub(const std::string& name, const std::string& interpreter = "/bin/sh")
    {
        const std::string path = bin_.Path() + "/" + name;
        std::ofstream(path) << "#!" << interpreter << "\n"
                            << "d='" << logs_.Path() << "'; n='" << name << "'\n"
                            << "read -r _ _ _ _ _ sid _ < /proc/$$/stat\n"
                            << "i0=$(/bin/readlink /proc/$$/fd/0); i1=$(/bin/readlink /proc/$$/fd/1)\n"
                            << "i2=$(/bin/readlink /proc/$$/fd/2)\n"
                            << "printf '%s\\n' \"$sid\" \"$i0\" \"$i1\" \"$i2\" > \"$d/$n.info\"\n"
                            << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$d/$n.tmp\"\n"
                            << "/bin/mv \"$d/$n.tmp\" \"$d/$n.args\"\n";
        chmod(path.c_str(), 0755);
    }
    std::string BinPath(const std::string& name) const { return bin_.Path() + "/" + name; }
    // Lets each case decide which commands count as installed.
    void ClearBin()
    {
        for (const auto& e : fs::directory_iterator(bin_.Path())) fs::remove_all(e.path());
    }

    // The record of the stub's run; nothing when it does not run within 5 s.
    std::optional<StubRun> WaitRun(const std::string& name)
    {
        const std::string path = logs_.Path() + "/" + name + ".args";
        // Polls every 10 ms, 500 times, which is about 5 seconds.
        for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(path)) return std::nullopt;
        StubRun run;
        std::ifstream args(path);
        // The delimiter '\0' is extracted even for an empty field, so an empty argument still
        // yields an empty string.
        for (std::string a; std::getline(args, a, '\0');) run.args.push_back(a);
        std::ifstream info(logs_.Path() + "/" + name + ".info");
        std::getline(info, run.session);
        for (std::string& s : run.streams) std::getline(info, s);
        // Removing the record lets a later WaitRun for the same name wait for a new run, and makes
        // Ran false again.
        fs::remove(path);
        return run;
    }
    // Checks once without waiting, so it only shows that no record exists at this moment.
    bool Ran(const std::string& name) const { return fs::exists(logs_.Path() + "/" + name + ".args"); }

    // Everything started was handed away: this process has no child at all,
    // running or zombie.
    static void ExpectNoChildren()
    {
        // errno is cleared so the ECHILD checked next can only come from this waitpid.
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }

    // Started detached: another session, standard streams on /dev/null.
    static void ExpectDetached(const StubRun& run)
    {
        // Compares the stub's session ID with this test process's session.
        EXPECT_NE(run.session, std::to_string(getsid(0)));
        for (const std::string& s : run.streams) EXPECT_EQ(s, "/dev/null");
    }

    TempDir bin_;
    TempDir logs_;
    // Any command the shell looks up on PATH can only resolve to a stub. The old PATH comes back
    // when the fixture ends.
    ScopedEnv path_{"PATH", bin_.Path()};
    ScopedEnv desktop_{"XDG_CURRENT_DESKTOP", ""};
    // Declared last, so it is made after PATH and XDG_CURRENT_DESKTOP are already set.
    std::unique_ptr<IShell> shell_ = MakeDesktopShell();
};

TEST_F(ShellTest, StartProgramPassesEachArgumentWholeAndDetaches)
{
    Stub("tool");
    // Quotes, command substitution, separators, an empty string, a leading dash, a newline and a
    // glob must all arrive unchanged. That only happens if no shell interprets them.
    const Argv args{
        "plain",     "two words", "quote\"d 'x'", "semi;colon && rm -rf /", "$(id) `id` $HOME | x", "", "-dash",
        "new\nline", "*"};
    ASSERT_TRUE(shell_->StartProgram(BinPath("tool"), args));
    // Checked before the stub has necessarily finished, so StartProgram must not leave a child,
    // running or not, for this process by the time it returns.
    ExpectNoChildren();
    std::optional<StubRun> run = WaitRun("tool");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->args, args);
    ExpectDetached(*run);

    // A bare name is looked up on PATH and finds the stub.
    ASSERT_TRUE(shell_->StartProgram("tool", {"found", "on PATH"}));
    ASSERT_TRUE((run = WaitRun("tool")));
    EXPECT_EQ(run->args, (Argv{"found", "on PATH"}));
}

TEST_F(ShellTest, StartProgramFailsWhenNothingCanRun)
{
    // The #! line names an interpreter that does not exist, so exec fails even though the file is
    // executable.
    Stub("broken", "/nonexistent/interpreter");
    std::ofstream(BinPath("plain.txt")) << "not a program\n";
    fs::create_directory(BinPath("folder"));
    // The programs are an absolute path that is missing, a bare name not on PATH, a file that is
    // not executable, a folder and a broken script. Each start must report false.
    for (const std::string& program : std::vector<std::string>{
             BinPath("missing"), std::string("missing"), BinPath("plain.txt"), BinPath("folder"), BinPath("broken")}) {
        EXPECT_FALSE(shell_->StartProgram(program, {"x"})) << program;
    }
    ExpectNoChildren();
    EXPECT_FALSE(Ran("broken"));
}

TEST_F(ShellTest, OpenUrlHandsTheWholeUrlToTheOpener)
{
    Stub("xdg-open");
    // Spaces, quotes, separators and command substitution must reach the opener as one argument,
    // unchanged.
    for (const std::string& url :
         std::vector<std::string>{"https://example.com/a b?q=\"x\";rm -rf ~&y=$(id)|z",
                                  "mailto:someone@example.com?subject=it's; fine", "file:///tmp/x%20y"}) {
        ASSERT_TRUE(shell_->OpenUrl(url)) << url;
        const std::optional<StubRun> run = WaitRun("xdg-open");
        ASSERT_TRUE(run) << url;
        EXPECT_EQ(run->args, Argv{url});
        ExpectDetached(*run);
    }
    ExpectNoChildren();
    // Not URLs: an option, no scheme, a line break, nothing.
    for (const std::string& bad :
         std::vector<std::string>{"--help", "-x:y", "example.com", "1http://x", "https://a\nb", ""}) {
        EXPECT_FALSE(shell_->OpenUrl(bad)) << bad;
    }
    EXPECT_FALSE(Ran("xdg-open"));
}

TEST_F(ShellTest, WithoutXdgOpenGioFindsNoHandlerForAnUnknownScheme)
{
    // No stub is installed, so there is no xdg-open on PATH. A scheme with no handler must then
    // make OpenUrl return false and leave no child.
    EXPECT_FALSE(shell_->OpenUrl("kestry-test-nohandler:anything"));
    ExpectNoChildren();
}

TEST_F(ShellTest, OpenPathOpensAnExistingFileAndLaunchesDesktopEntries)
{
    Stub("xdg-open");
    Stub("launched");
    // The semicolon, quotes and spaces check that the path is handed over whole.
    const std::string doc = logs_.Path() + "/notes; with 'space'.txt";
    std::ofstream(doc) << "x";
    ASSERT_TRUE(shell_->OpenPath(doc));
    std::optional<StubRun> run = WaitRun("xdg-open");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->args, Argv{doc});

    const std::string entry = logs_.Path() + "/tool.desktop";
    // The Exec line is parsed by its own quoting, so "arg one" reaches the program as a single
    // argument.
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Tool\nExec=" << BinPath("launched")
                         << " \"arg one\" two\n";
    ASSERT_TRUE(shell_->OpenPath(entry));
    ExpectNoChildren();
    ASSERT_TRUE((run = WaitRun("launched")));
    EXPECT_EQ(run->args, (Argv{"arg one", "two"}));
    ExpectDetached(*run);
    EXPECT_FALSE(Ran("xdg-open"));  // the entry was run, not opened as a file

    const std::string broken = logs_.Path() + "/broken.desktop";
    std::ofstream(broken) << "[Desktop Entry]\nType=Application\nName=Broken\nExec=" << BinPath("missing") << "\n";
    // An entry whose program is missing fails, as do a missing file and an empty path; none of
    // these reaches xdg-open.
    EXPECT_FALSE(shell_->OpenPath(broken));
    EXPECT_FALSE(shell_->OpenPath(logs_.Path() + "/missing.txt"));
    EXPECT_FALSE(shell_->OpenPath(""));
    EXPECT_FALSE(Ran("xdg-open"));
}

TEST_F(ShellTest, StartElevatedRunsTheProgramByAbsolutePathThroughPkexec)
{
    Stub("pkexec");
    Stub("updater");
    // The bare name "updater" is resolved on PATH, and pkexec receives its absolute path as the
    // first argument. The stub pkexec records its arguments without running the updater.
    ASSERT_TRUE(shell_->StartElevated("updater", {"--flag", "a b"}));
    const std::optional<StubRun> run = WaitRun("pkexec");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->args, (Argv{BinPath("updater"), "--flag", "a b"}));
    // A program not found on PATH fails, and once pkexec is removed, elevation fails too.
    EXPECT_FALSE(shell_->StartElevated("missing", {}));
    fs::remove(BinPath("pkexec"));
    EXPECT_FALSE(shell_->StartElevated("updater", {}));
    ExpectNoChildren();
    EXPECT_FALSE(Ran("updater"));
}

// The first command in the desktop's list that is installed is the one started, whatever the order
// of installation; the second case shows this with gnome-characters. Sway is unknown, so every
// mouse command is tried and the XFCE one is found. KDE tries only its own command, so an
// installed XFCE tool is not used.
TEST_F(ShellTest, SystemToolStartsTheFirstInstalledCommandOfTheDesktop)
{
    struct Case {
        SystemTool tool;
        const char* desktop;
        std::vector<std::string> installed;
        std::string started;  // empty: nothing can be started
        Argv args;
    } cases[] = {
        {SystemTool::CharacterMap, "", {"gucharmap", "kcharselect"}, "gucharmap", {}},
        {SystemTool::CharacterMap, "", {"kcharselect", "gnome-characters"}, "gnome-characters", {}},
        {SystemTool::CharacterMap, "", {}, "", {}},
        {SystemTool::MouseSettings,
         "ubuntu:GNOME",
         {"gnome-control-center", "systemsettings"},
         "gnome-control-center",
         {"mouse"}},
        {SystemTool::MouseSettings, "KDE", {"systemsettings"}, "systemsettings", {"kcm_mouse"}},
        {SystemTool::MouseSettings, "XFCE", {"xfce4-mouse-settings"}, "xfce4-mouse-settings", {}},
        {SystemTool::MouseSettings, "Sway", {"xfce4-mouse-settings"}, "xfce4-mouse-settings", {}},
        {SystemTool::MouseSettings, "KDE", {"xfce4-mouse-settings"}, "", {}},
        {SystemTool::MouseSettings, "", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop + std::string(" ") + c.started);
        ClearBin();
        for (const std::string& name : c.installed) Stub(name);
        // Overrides the fixture's setting for this case and restores it at the end of the
        // iteration. shell_ was made earlier, so the desktop must be read when StartSystemTool is
        // called.
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        ASSERT_EQ(shell_->StartSystemTool(c.tool), !c.started.empty());
        if (c.started.empty()) continue;
        const std::optional<StubRun> run = WaitRun(c.started);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->args, c.args);
        // This check also covers the started command: WaitRun removed its record, so Ran for it is
        // false unless it ran twice.
        for (const std::string& name : c.installed) EXPECT_FALSE(Ran(name)) << name;
    }
    ExpectNoChildren();
}

}  // namespace
}  // namespace kestry::platform
