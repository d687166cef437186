/*
 * Tests for splitting command lines and for starting child processes. The POSIX launcher runs real
 * programs through /bin/sh, and the tests check what each child sees and how it ended: the merged
 * output, the exit code or signal, its standard input, its controlling terminal and its
 * environment. The fake launcher plays back scripted output and an exit record for each program
 * path. It also keeps a record of every start it was asked for.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

#include "platform/process/fake_process.h"
#include "platform/process/process.h"

namespace kestry::platform {
namespace {

// Only double quotes group text; backslashes stay literal and spaces or tabs split arguments. A
// quoted part joins the text around it, so pre"fix mid"post gives the single argument "prefix
// midpost". An empty quoted pair gives an empty argument, and an empty line gives no arguments at
// all.
TEST(SplitCommandLine, QuotesGroupAndNothingElseIsSpecial)
{
    const struct {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"\"/opt/km bin//FwFlash/FwFlash\" -dfu -pid:0x0101 \"-bin:/home/a b/Kestry Mouse Files/temp/m.fwimg\"",
         {"/opt/km bin//FwFlash/FwFlash", "-dfu", "-pid:0x0101", "-bin:/home/a b/Kestry Mouse Files/temp/m.fwimg"}},
        {"  a\t b  ", {"a", "b"}},
        {"a \"\" b", {"a", "", "b"}},
        {"x\\y \"c\\d\"", {"x\\y", "c\\d"}},
        {"pre\"fix mid\"post", {"prefix midpost"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

// Stops at the first Read that returns 0 or less, which includes the -2 time-out after 10000 ms. A
// child that stays silent therefore gives whatever came so far rather than blocking.
std::string ReadAll(IChildProcess& child)
{
    std::string out;
    char buffer[1024];
    for (long n; (n = child.Read(buffer, sizeof buffer, 10000)) > 0;) out.append(buffer, static_cast<size_t>(n));
    return out;
}

TEST(PosixLauncher, OutputAndErrorShareThePipeAndTheExitIsKept)
{
    auto launcher = MakePosixLauncher();
    // The child writes "out" before "err", so "outerr" shows that standard error goes into the
    // same pipe as standard output.
    auto child = launcher->Start({"/bin/sh", "-c", "printf out; printf err >&2; exit 3"}, {}, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ReadAll(*child), "outerr");
    ASSERT_TRUE(child->Wait(10000));
    EXPECT_TRUE(child->Exit().exited);
    EXPECT_EQ(child->Exit().code, 3);
    EXPECT_FALSE(child->Exit().Succeeded());
}

TEST(PosixLauncher, ChildHasNoTerminalNoInputAndTheGivenEnvironment)
{
    auto launcher = MakePosixLauncher();
    ProcessOptions options;
    options.environment = {{"KM_PROCESS_TEST", "given"}, {"HOME", "/replaced"}};
    // Field 7 of /proc/$$/stat is the controlling terminal number, and 0 means the child has none.
    // "read line" fails only when standard input is empty, and the given HOME must win over the
    // inherited one.
    auto child = launcher->Start(
        {"/bin/sh", "-c",
         "[ -t 0 ] || printf 'stdin:not-a-terminal '; read line || printf 'stdin:empty '; "
         "[ \"$(cut -d' ' -f7 /proc/$$/stat)\" = 0 ] && printf 'no-terminal '; printf \"$KM_PROCESS_TEST $HOME\""},
        options, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ReadAll(*child), "stdin:not-a-terminal stdin:empty no-terminal given /replaced");
    EXPECT_TRUE(child->Wait(10000));
}

TEST(PosixLauncher, CrashMissingProgramAndKill)
{
    auto launcher = MakePosixLauncher();
    // The shell kills itself, so Exit() must report the signal rather than a normal exit.
    auto crash = launcher->Start({"/bin/sh", "-c", "kill -SEGV $$"}, {}, nullptr);
    ASSERT_NE(crash, nullptr);
    EXPECT_EQ(ReadAll(*crash), "");
    ASSERT_TRUE(crash->Wait(10000));
    EXPECT_FALSE(crash->Exit().exited);
    EXPECT_EQ(crash->Exit().signal, SIGSEGV);

    int error = 0;
    EXPECT_EQ(launcher->Start({"/nonexistent/tool"}, {}, &error), nullptr);
    EXPECT_EQ(error, ENOENT);

    auto sleeper = launcher->Start({"/bin/sleep", "30"}, {}, nullptr);
    ASSERT_NE(sleeper, nullptr);
    char c;
    EXPECT_EQ(sleeper->Read(&c, 1, 50), -2);  // nothing within the time-out
    EXPECT_FALSE(sleeper->Wait(50));
    // Exit() is read right after Kill with no Wait, so Kill must already have recorded the child's
    // end.
    sleeper->Kill();
    EXPECT_TRUE(sleeper->Exit().ended);
    EXPECT_EQ(sleeper->Exit().signal, SIGKILL);
}

TEST(FakeLauncher, PlaysItsScriptAndRecordsStarts)
{
    FakeLauncher launcher;
    // "ab" and "c" are two output chunks, and the exit record gives code 4.
    launcher.SetScript("/tool", {{"ab", "c"}, {true, true, 4, 0}});
    auto child = launcher.Start({"/tool", "-x"}, {}, nullptr);
    ASSERT_NE(child, nullptr);
    char buffer[1];
    std::string out;
    // Each Read here asks for one byte, so each two-byte chunk must be handed out across several
    // reads.
    for (long n; (n = child->Read(buffer, 1)) > 0;) out.append(buffer, 1);
    EXPECT_EQ(out, "abc");
    EXPECT_TRUE(child->Wait(0));
    EXPECT_EQ(child->Exit().code, 4);
    int error = 0;
    EXPECT_EQ(launcher.Start({"/other"}, {}, &error), nullptr);
    EXPECT_EQ(error, ENOENT);
    // The refused start of "/other" is recorded too, which is why there are two entries.
    ASSERT_EQ(launcher.Starts().size(), 2u);
    EXPECT_EQ(launcher.Starts()[0].argv, (std::vector<std::string>{"/tool", "-x"}));
}

}  // namespace
}  // namespace kestry::platform
