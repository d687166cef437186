#include "platform/core/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace kestry::platform;

TEST(Paths, FromWindowsConvertsSeparators)
{
    EXPECT_EQ(FromWindows("db\\km01_datav3.db"), "db/km01_datav3.db");
    EXPECT_EQ(FromWindows("/opt/km/\\language\\1033.lan"), "/opt/km/language/1033.lan");
    EXPECT_EQ(FromWindows("icon\\\\tab_key.png"), "icon/tab_key.png");
}

TEST(Paths, UserFoldersFollowXdg)
{
    setenv("XDG_DATA_HOME", "/tmp/km-xdg-data", 1);
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(GetUserDataFolder(), "/tmp/km-xdg-data/Kestry Mouse Files/");
    EXPECT_EQ(GetUserConfigFolder(), "/home/someone/.config/Kestry Mouse/");
}

TEST(Paths, CreateFolderPathMakesParents)
{
    auto root = std::filesystem::temp_directory_path() / "km-paths-test";
    std::filesystem::remove_all(root);
    std::string deep = (root / "a" / "b c" / "db").string();
    EXPECT_TRUE(CreateFolderPath(deep));
    EXPECT_TRUE(PathExists(deep));
    EXPECT_TRUE(CreateFolderPath(deep + "/"));  // existing folder, trailing slash
    EXPECT_FALSE(CreateFolderPath("/proc/km-cannot-create/x"));
    std::filesystem::remove_all(root);
}

TEST(Paths, ProgramFolderIsTheTestBinaryFolder)
{
    std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(PathExists(folder));
}
