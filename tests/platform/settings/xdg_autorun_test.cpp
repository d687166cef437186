/*
 * Tests for the autostart entry. DesktopExecCommand turns an argument list into a desktop entry
 * Exec line. XdgAutorun writes and removes the entry under XDG_CONFIG_HOME, or at a path it is
 * given, and reports from that file whether autostart is on.
 */
#include "platform/settings/xdg_autorun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/settings/scoped_env.h"

namespace kestry::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Gives an empty string when the file cannot be opened.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DesktopExecCommand, QuotesWhatTheDesktopEntryRulesReserve)
{
    struct Case {
        std::vector<std::string> argv;
        std::string exec;
    } cases[] = {
        {{"/opt/kestry-mouse/kestry-mouse", "-autorun"}, "/opt/kestry-mouse/kestry-mouse -autorun"},
        {{"/home/u/Kestry Mouse/kestry-mouse", "-autorun"}, "\"/home/u/Kestry Mouse/kestry-mouse\" -autorun"},
        {{"/a$b/`x`/\"q\"\\", ""}, "\"/a\\$b/\\`x\\`/\\\"q\\\"\\\\\" \"\""},
        {{"/100%/run"}, "/100%%/run"},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopExecCommand(c.argv), c.exec);
}

// Ticking the box writes an entry whose Exec starts the program even when
// its folder has a space; unticking removes it.
TEST(XdgAutorun, WritesAQuotedEntryAndRemovesIt)
{
    TempDir dir;
    // Pointing XDG_CONFIG_HOME at the temporary folder makes the entry land there rather than in
    // the user's real autostart folder.
    ScopedEnv env("XDG_CONFIG_HOME", dir.Path());
    XdgAutorun autorun;
    ASSERT_EQ(autorun.Path(), dir.Path() + "/autostart/kestry-mouse.desktop");
    EXPECT_FALSE(autorun.IsEnabled());

    ASSERT_TRUE(autorun.Enable("/home/u/Kestry Mouse/kestry-mouse", {"-autorun"}));
    EXPECT_TRUE(autorun.IsEnabled());
    const std::string entry = ReadFile(autorun.Path());
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Type=Application\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Name=Kestry Mouse\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec=\"/home/u/Kestry Mouse/kestry-mouse\" -autorun\n"), std::string::npos) << entry;

    ASSERT_TRUE(autorun.Disable());
    EXPECT_FALSE(std::filesystem::exists(autorun.Path()));
    EXPECT_FALSE(autorun.IsEnabled());
    // Calling Disable a second time, when the file is already gone, still returns true.
    EXPECT_TRUE(autorun.Disable());  // nothing to remove is no error
}

TEST(XdgAutorun, HiddenEntryCountsAsDisabled)
{
    TempDir dir;
    const std::string path = dir.Path() + "/kestry-mouse.desktop";
    // The file exists and is well formed, but Hidden=true must make IsEnabled report false.
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Kestry Mouse\nExec=x\nHidden=true\n";
    EXPECT_FALSE(XdgAutorun(path).IsEnabled());
}

}  // namespace
}  // namespace kestry::platform
