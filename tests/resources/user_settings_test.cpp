/*
 * Tests UserSettings over an in-memory store and over a real key file: which language a start uses
 * and what it stores, how failures to open or create the key are handled, the device type and
 * setting round trips, and start at login. InitLanguage also sets the process-wide current
 * language read back by CurrentLanguage, so each test that calls it ends by setting English again;
 * otherwise the next test would start with whatever the last case chose.
 */
#include "resources/user_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/settings/keyfile_settings_store.h"
#include "platform/settings/memory_settings_store.h"
#include "resources/language.h"
#include "tests/resources/resources_test_util.h"

namespace kestry::resources {
namespace {

using platform::MemorySettingsStore;

// One start: whether the key exists, what LCID it holds, the desktop language, which language
// files exist, and the expected run language and stored LCID.
struct StartCase {
    const char* name;
    bool keyExists;
    const char* storedLcid;  // nullptr: no value
    int uiLanguage;
    std::set<int> languageFiles;
    int runLanguage;
    const char* lcidAfter;  // nullptr: not written
};

// First and later starts: which language the run uses and what is stored for the next.
TEST(UserSettings, StartupLanguage)
{
    // The stored LCID in these cases is only ever 1033 or 2052, while the run may use another
    // language whose file exists. For example, 0x0411 is 1041, and with 1041.lan present the run
    // is 1041 but "1033" is stored. 0x10804 keeps only its low 16 bits, 0x0804, which is 2052. A
    // stored "0" or "abc" falls back to the desktop language.
    const StartCase cases[] = {
        {"first start, Chinese desktop", false, nullptr, 2052, {1033, 2052}, 2052, "2052"},
        {"first start, English desktop", false, nullptr, 1033, {1033, 2052}, 1033, "1033"},
        {"first start, Japanese, no file", false, nullptr, 1041, {1033, 2052}, 1033, "1033"},
        {"first start, Japanese, file shipped", false, nullptr, 0x0411, {1033, 1041, 2052}, 1041, "1033"},
        {"first start, high bits ignored", false, nullptr, 0x10804, {1033, 2052}, 2052, "2052"},
        {"LCID 0 is like no value", true, "0", 2052, {1033, 2052}, 2052, "2052"},
        {"value missing", true, nullptr, 1049, {1033, 2052}, 1033, "1033"},
        {"stored Chinese", true, "2052", 1033, {1033, 2052}, 2052, "2052"},
        {"stored English", true, "1033", 2052, {1033, 2052}, 1033, "1033"},
        {"stored other language with its file", true, "1041", 1033, {1033, 1041}, 1041, "1033"},
        {"garbage", true, "abc", 2052, {1033, 2052}, 2052, "2052"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        store.exists = c.keyExists;
        if (c.storedLcid) store.values["LCID"] = c.storedLcid;
        UserSettings settings(store);
        // The file check answers from the case's set, so no language folder is needed.
        const int run = InitLanguage(settings, c.uiLanguage, [&](int id) { return c.languageFiles.count(id) > 0; });
        EXPECT_EQ(run, c.runLanguage);
        EXPECT_EQ(CurrentLanguage(), c.runLanguage);
        // Every case leaves the key existing, including the first starts.
        EXPECT_TRUE(store.exists);
        EXPECT_EQ(store.values["LCID"], c.lcidAfter);
    }
    // Reset the process-wide language so later tests see English.
    SetCurrentLanguage(kLanguageEnglish);
}

// A key that cannot be opened or created gives 2052 for the language and 0
// elsewhere, and nothing is written.
TEST(UserSettings, FailuresAreSilent)
{
    // The key is absent and cannot be created, so the read gives 2052.
    MemorySettingsStore cannotCreate;
    cannotCreate.failCreate = true;
    EXPECT_EQ(UserSettings(cannotCreate).ReadLanguageId(), 2052);

    // The key exists and holds 1033 but cannot be opened: every read returns its default, and no
    // write reaches the values.
    MemorySettingsStore cannotOpen;
    cannotOpen.exists = true;
    cannotOpen.failOpen = true;
    cannotOpen.values["LCID"] = "1033";
    UserSettings settings(cannotOpen);
    EXPECT_EQ(settings.ReadLanguageId(), 2052);
    EXPECT_EQ(settings.ReadDeviceType(), 0);
    EXPECT_EQ(settings.ReadSettingInt(kSettingExitMode), 0);
    settings.WriteDeviceType(102);
    EXPECT_EQ(cannotOpen.values.count("DeviceType"), 0u);
    // Even with no file check, the result is 2052, and the stored "1033" is left as it was.
    EXPECT_EQ(InitLanguage(settings, 1033, nullptr), 2052);
    EXPECT_EQ(cannotOpen.values["LCID"], "1033");
    SetCurrentLanguage(kLanguageEnglish);
}

// The device type reads and writes only an existing key; only ReadSettingInt creates the key.
TEST(UserSettings, DeviceTypeAndSettingsRoundTrip)
{
    MemorySettingsStore store;
    UserSettings settings(store);
    EXPECT_EQ(settings.ReadDeviceType(), 0);
    EXPECT_FALSE(store.exists);  // reading the device type does not create the key
    settings.WriteDeviceType(102);
    EXPECT_TRUE(store.values.empty());  // nor does writing it

    EXPECT_EQ(settings.ReadSettingInt(kSettingExitMode), 0);
    EXPECT_TRUE(store.exists);  // this read does create it
    // Now that the key exists, this write lands and is stored as the text "102".
    settings.WriteDeviceType(102);
    settings.WriteSettingText(kSettingExitMode, "1");
    settings.WriteSettingText(kSettingAutorunMinimize, "1");
    EXPECT_EQ(settings.ReadDeviceType(), 102);
    EXPECT_EQ(settings.ReadSettingInt(kSettingExitMode), 1);
    EXPECT_EQ(settings.ReadSettingInt(kSettingAutorunMinimize), 1);
    EXPECT_EQ(store.values["DeviceType"], "102");
}

// Enabling builds the command from the folder plus "kestry-mouse" and "-autorun", and leaves
// autorun_minimize as it was. Disabling writes "0" to it.
TEST(UserSettings, StartAtLoginOnAndOff)
{
    MemorySettingsStore store;
    store.exists = true;
    store.values.emplace("autorun_minimize", "1");
    UserSettings settings(store);
    platform::MemoryAutorun autorun;
    ASSERT_TRUE(SetStartAtLogin(true, autorun, settings, "/opt/Kestry Mouse/"));
    EXPECT_EQ(autorun.command, (std::vector<std::string>{"/opt/Kestry Mouse/kestry-mouse", "-autorun"}));
    EXPECT_EQ(store.values["autorun_minimize"], "1");
    ASSERT_TRUE(SetStartAtLogin(false, autorun, settings, "/opt/Kestry Mouse/"));
    EXPECT_FALSE(autorun.IsEnabled());
    EXPECT_EQ(store.values["autorun_minimize"], "0");
}

// The same first start against the real settings file.
TEST(UserSettings, FirstStartWritesTheSettingsFile)
{
    // The settings file lies in a subfolder that does not exist yet below the temporary folder.
    testing::TempDir dir;
    platform::KeyFileSettingsStore store(dir.Path() + "Kestry Mouse/settings.ini");
    UserSettings settings(store);
    // Every file except 1041 exists, so the Japanese desktop runs in English and "1033" is
    // written.
    EXPECT_EQ(InitLanguage(settings, 1041, [](int id) { return id != 1041; }), 1033);
    EXPECT_EQ(store.Read("LCID"), "1033");
    // A fresh UserSettings over the same store reads back what the first start wrote.
    EXPECT_EQ(UserSettings(store).ReadLanguageId(), 1033);
    SetCurrentLanguage(kLanguageEnglish);
}

}  // namespace
}  // namespace kestry::resources
