// The profiles' start-up check, renaming, switching and the shown names by language.

#include "store/profiles.h"

#include "store/profile_names.h"
#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

// Text lookup for CheckProfiles: only kTextProfile gets text, so default names are that text, a
// space and the number.
std::string ChineseText(int id)
{
    return id == kTextProfile ? "配置" : "";
}

using ProfilesTest = StoreTest;

TEST_F(ProfilesTest, AnEmptyDatabaseGetsFourDefaultProfilesWithTheFirstActive)
{
    // The return value is the active profile's number; each default row has status 1 only for
    // profile 1, an empty app and type 0.
    EXPECT_EQ(CheckProfiles(store_, ChineseText), 1);
    EXPECT_EQ(QueryRows(path_, "SELECT profile, name, status, app, type FROM t_profile_data"),
              (std::vector<std::string>{"1|配置 1|1||0", "2|配置 2|0||0", "3|配置 3|0||0", "4|配置 4|0||0"}));
    // Each profile came with its settings rows.
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_configdata GROUP BY profile"),
              (std::vector<std::string>{"35", "35", "35", "35"}));

    // A second check finds them and adds nothing.
    ASSERT_TRUE(store_.SetActiveProfile(3));
    // A second check finds the four rows, adds none and reports profile 3, now active.
    EXPECT_EQ(CheckProfiles(store_, ChineseText), 3);
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_profile_data"), (std::vector<std::string>{"4"}));
}

TEST_F(ProfilesTest, WithoutText61TheDefaultNamesStillNameTheProfiles)
{
    // With an empty lookup the names fall back to "Profile" and the number.
    EXPECT_EQ(CheckProfiles(store_, [](int) { return std::string(); }), 1);
    EXPECT_EQ(QueryRows(path_, "SELECT name FROM t_profile_data WHERE profile = 4"),
              (std::vector<std::string>{"Profile 4"}));
}

TEST_F(ProfilesTest, AMissingActiveProfileIsRepaired)
{
    ASSERT_EQ(CheckProfiles(store_, ChineseText), 1);
    // No row has status 1 any more, so the check marks profile 1 active again.
    ASSERT_TRUE(ExecOn(path_, "UPDATE t_profile_data SET status = 0"));
    EXPECT_EQ(CheckProfiles(store_, ChineseText), 1);
    EXPECT_EQ(store_.GetActiveProfile(), 1);

    // Without a profile 1, the first profile there is.
    ASSERT_TRUE(ExecOn(path_, "DELETE FROM t_profile_data WHERE profile = 1; UPDATE t_profile_data SET status = 0"));
    // With profile 1 gone, the first remaining profile, 2, is chosen.
    EXPECT_EQ(CheckProfiles(store_, ChineseText), 2);
}

TEST_F(ProfilesTest, AFailedCreationLeavesNoPartialProfilesAndTheNextCheckTriesAgain)
{
    // The trigger refuses only the third profile's row, so creation fails partway; the empty
    // tables and the return of 0 show it was undone whole.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER no_third BEFORE INSERT ON t_profile_data WHEN NEW.name = '配置 3' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_EQ(CheckProfiles(store_, ChineseText), 0);
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_profile_data"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_configdata"), (std::vector<std::string>{"0"}));

    ASSERT_TRUE(ExecOn(path_, "DROP TRIGGER no_third"));
    // Once the trigger is gone the next check creates all four.
    EXPECT_EQ(CheckProfiles(store_, ChineseText), 1);
    EXPECT_EQ(QueryRows(path_, "SELECT profile FROM t_profile_data"), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(Profiles, AClosedStoreProvidesNoProfile)
{
    ConfigStore closed(SyncMode::Off);
    // A store that was never opened yields 0, the value meaning no profile.
    EXPECT_EQ(CheckProfiles(closed, ChineseText), 0);
}

TEST_F(ProfilesTest, RenamingIgnoresEmptyNamesAndUnknownProfiles)
{
    ASSERT_EQ(CheckProfiles(store_, ChineseText), 1);
    // Only a non-empty name for an existing profile is stored; the others return false and leave
    // the names as they were.
    EXPECT_TRUE(SetProfileName(store_, 2, "Work"));
    EXPECT_FALSE(SetProfileName(store_, 3, ""));
    EXPECT_FALSE(SetProfileName(store_, 9, "Nobody"));
    EXPECT_EQ(QueryRows(path_, "SELECT name FROM t_profile_data"),
              (std::vector<std::string>{"配置 1", "Work", "配置 3", "配置 4"}));
}

TEST_F(ProfilesTest, SwitchingMakesOnlyAKnownProfileActive)
{
    ASSERT_EQ(CheckProfiles(store_, ChineseText), 1);
    EXPECT_TRUE(SwitchProfile(store_, 3));
    EXPECT_EQ(QueryRows(path_, "SELECT profile FROM t_profile_data WHERE status = 1"), (std::vector<std::string>{"3"}));
    // 0, -1 and 7 are not profiles, so each is refused and 3 stays active.
    for (int unknown : {0, -1, 7}) {
        EXPECT_FALSE(SwitchProfile(store_, unknown)) << unknown;
        EXPECT_EQ(store_.GetActiveProfile(), 3) << unknown;
    }
}

TEST(ProfileNames, DefaultPrefixesAreShownInTheLanguage)
{
    // Each stored name is looked up with a language and compared with the name shown.
    struct Case {
        const char* stored;
        int language;
        const char* shown;
    } cases[] = {
        // The rest keeps its leading space: two spaces in the shown name.
        {"Profile 1", 2052, "配置  1"},
        {"配置 2", 1033, "Profile  2"},
        {"配寘 3", 2052, "配置  3"},
        {"ボタン 4", 1049, "Профиль  4"},
        {"Profile 1", 1049, "Профиль  1"},
        {"配置 1", 1028, "配寘  1"},
        {"Profile 2", 1041, "ボタン  2"},
        {"Profile", 2052, "配置 "},
        // Not listed for the language, unknown languages, other names, another case: as stored.
        {"Profile 1", 1033, "Profile 1"},
        {"配置 1", 2052, "配置 1"},
        {"Профиль 1", 1033, "Профиль 1"},
        {"Профиль 1", 2052, "Профиль 1"},
        {"Profile 1", 1031, "Profile 1"},
        {"Gaming", 2052, "Gaming"},
        {"profile 1", 2052, "profile 1"},
        {"", 2052, ""},
    };
    // A recognised default prefix is replaced by the language's prefix, which ends in a space, and
    // the rest follows with its own space: "Profile 1" at 2052 gives that prefix, then " 1".
    // Prefixes not listed for the language, unknown languages, other names, a different case and
    // the empty name come back as stored.
    for (const Case& c : cases) EXPECT_EQ(TranslateProfileName(c.stored, c.language), c.shown) << c.stored;
}

TEST_F(ProfilesTest, TheStoreShowsNamesInTheCurrentLanguageAndKeepsTheStoredOnes)
{
    // Every text id returns "Profile", so the stored names are "Profile 1" to "Profile 4".
    ASSERT_EQ(CheckProfiles(store_, [](int) { return std::string("Profile"); }), 1);
    int language = 2052;
    // The callback is asked on each read, so it and the captured variable must outlive the reads.
    UseProfileNameLanguage(store_, [&language] { return language; });
    std::string name;
    ASSERT_TRUE(store_.GetProfileName(2, name));
    EXPECT_EQ(name, "配置  2");
    std::vector<ProfileRecord> profiles;
    // The list carries shown names too; the fourth is translated like the single read.
    ASSERT_EQ(store_.ListProfiles(profiles), 4);
    EXPECT_EQ(profiles[3].name, "配置  4");

    language = 1033;  // a language change applies at once
    ASSERT_TRUE(store_.GetProfileName(2, name));
    EXPECT_EQ(name, "Profile 2");
    // The table still holds the stored name; translation happens only on the way out.
    EXPECT_EQ(QueryRows(path_, "SELECT name FROM t_profile_data WHERE profile = 2"),
              (std::vector<std::string>{"Profile 2"}));
}

}  // namespace
}  // namespace kestry::store::testing
