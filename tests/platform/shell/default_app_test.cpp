// The desktop's default application for a file's type, through GIO, on a
// desktop made of temporary folders. GIO reads the XDG folders once per
// process, so this is a program of its own with one test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shell/shell.h"
#include "tests/platform/settings/scoped_env.h"

namespace kestry::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
namespace fs = std::filesystem;

TEST(DefaultApplication, ADebianPackageGoesToTheRegisteredInstallerAndOtherTypesFindNone)
{
    TempDir root;
    const std::string data = root.Path() + "/data", system = root.Path() + "/system", config = root.Path() + "/config";
    fs::create_directories(data + "/applications");
    fs::create_directories(system);
    fs::create_directories(config);
    // Content types still come from the system's MIME database; applications only from here.
    fs::create_directory_symlink("/usr/share/mime", system + "/mime");

    // The "installer" records its arguments and its session.
    const std::string installer = root.Path() + "/installer", record = root.Path() + "/installer.args";
    std::ofstream(installer) << "#!/bin/sh\n"
                             << "read -r _ _ _ _ _ sid _ < /proc/$$/stat\n"
                             << "{ echo \"$sid\"; for a in \"$@\"; do echo \"$a\"; done; } > '" << record << ".tmp'\n"
                             << "/bin/mv '" << record << ".tmp' '" << record << "'\n";
    chmod(installer.c_str(), 0755);
    std::ofstream(data + "/applications/kestry-test-installer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Installer\nExec=" << installer << " %f\n"
        << "MimeType=application/vnd.debian.binary-package;\n";
    std::ofstream(config + "/mimeapps.list")
        << "[Default Applications]\napplication/vnd.debian.binary-package=kestry-test-installer.desktop\n";

    ScopedEnv dataHome("XDG_DATA_HOME", data), dataDirs("XDG_DATA_DIRS", system);
    ScopedEnv configHome("XDG_CONFIG_HOME", config), configDirs("XDG_CONFIG_DIRS", root.Path() + "/none");
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "");
    std::unique_ptr<IShell> shell = MakeDesktopShell();

    const std::string package = root.Path() + "/mouse setup 1.0.10.deb";
    std::ofstream(package) << "!<arch>\ndebian-binary   0           0     0     100644  4         `\n2.0\n";
    ASSERT_EQ(shell->OpenWithDefaultApplication(package), OpenResult::Started);
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream lines(record);
    std::string session, argument;
    ASSERT_TRUE(std::getline(lines, session));
    ASSERT_TRUE(std::getline(lines, argument));
    EXPECT_EQ(argument, package);  // whole, spaces and all
    EXPECT_NE(session, std::to_string(getsid(0)));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // nothing left to reap
    EXPECT_EQ(errno, ECHILD);

    const std::string text = root.Path() + "/notes.txt";
    std::ofstream(text) << "plain text\n";
    EXPECT_EQ(shell->OpenWithDefaultApplication(text), OpenResult::NoApplication);
    EXPECT_EQ(shell->OpenWithDefaultApplication(root.Path() + "/missing.deb"), OpenResult::Failed);
    EXPECT_EQ(shell->OpenWithDefaultApplication(root.Path()), OpenResult::Failed);  // a folder
    EXPECT_EQ(shell->OpenWithDefaultApplication(""), OpenResult::Failed);
}

}  // namespace
}  // namespace kestry::platform
