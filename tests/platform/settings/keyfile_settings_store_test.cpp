#include "platform/settings/keyfile_settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/settings/scoped_env.h"

namespace kestry::platform {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(KeyFileSettingsStore, LivesInTheUserConfigFolder)
{
    TempDir dir;
    ScopedEnv env("XDG_CONFIG_HOME", dir.Path());
    EXPECT_EQ(KeyFileSettingsStore().Path(), dir.Path() + "/Kestry Mouse/settings.ini");
}

// First start: no key; creating it makes the folder and an empty file; values
// then round-trip through the file, also for a second store on the same file.
TEST(KeyFileSettingsStore, CreatesTheKeyAndRoundTripsValues)
{
    TempDir dir;
    KeyFileSettingsStore store(dir.Path() + "/Kestry Mouse/settings.ini");
    EXPECT_EQ(store.State(), SettingsState::Missing);
    EXPECT_FALSE(store.Write("LCID", "2052"));  // writes need an existing key
    EXPECT_EQ(store.Read("LCID"), std::nullopt);

    ASSERT_TRUE(store.Create());
    EXPECT_EQ(store.State(), SettingsState::Present);
    EXPECT_EQ(store.Read("LCID"), std::nullopt);
    ASSERT_TRUE(store.Write("LCID", "2052"));
    ASSERT_TRUE(store.Write("exit_mode", "1"));
    ASSERT_TRUE(store.Write("name", " spaced\\ \"配置\"; #x\n"));
    ASSERT_TRUE(store.Write("LCID", "1033"));
    ASSERT_TRUE(store.Create());  // creating an existing key keeps its values

    KeyFileSettingsStore again(store.Path());
    EXPECT_EQ(again.Read("LCID"), "1033");
    EXPECT_EQ(again.Read("exit_mode"), "1");
    EXPECT_EQ(again.Read("name"), " spaced\\ \"配置\"; #x\n");
    EXPECT_EQ(again.Read("DeviceType"), std::nullopt);
}

// A file that cannot be parsed is a key that cannot be opened: reads fail,
// writes are refused and the file is left as it is.
TEST(KeyFileSettingsStore, UnreadableFileFailsWithoutBeingOverwritten)
{
    TempDir dir;
    const std::string path = dir.Path() + "/settings.ini";
    std::ofstream(path) << "this is [not a key file\n";
    KeyFileSettingsStore store(path);
    EXPECT_EQ(store.State(), SettingsState::Failed);
    EXPECT_EQ(store.Read("LCID"), std::nullopt);
    EXPECT_FALSE(store.Write("LCID", "1033"));
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "this is [not a key file\n");

    std::filesystem::create_directory(dir.Path() + "/folder.ini");
    EXPECT_EQ(KeyFileSettingsStore(dir.Path() + "/folder.ini").State(), SettingsState::Failed);
}

}  // namespace
}  // namespace kestry::platform
