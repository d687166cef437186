/*
 * Checks the settings rows of ConfigStore. It covers the 35 default key/value rows a new profile
 * gets, in order, and values stored as decimal text that ParseDecimal reads back. It checks that
 * SetConfigValue inserts a missing row only for an existing profile. It also checks that
 * RestoreDefaults resets one profile's settings and key assignments, with nothing kept when one
 * step fails. kCreatedRows is the exact list and order AddProfile is expected to write.
 */
#include <climits>
#include <map>

#include "store/config_keys.h"
#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Key names and text values in the order ListConfigValues returns them for a new profile.
const Rows kCreatedRows = {
    {"version", "1.0.1"},
    {"sleep_light", "1"},
    {"deep_sleep", "60"},
    {"light_sleep", "60"},
    {"report_rate", "2"},
    {"report_count", "4"},
    {"report_flag", "15"},
    {"button_respondtime", "1"},
    {"sensor_flag", "53"},
    {"liftoff_height", "1"},
    {"scroll_flag", "1"},
    {"e-sports_flag", "0"},
    {"highspeed_mode", "0"},
    {"leftbtn_lock", "1"},
    {"dpi_flag", "5"},
    {"dpi_index", "1"},
    {"dpi_count", "6"},
    {"dpi_group0_value", "800"},
    {"dpi_group1_value", "1600"},
    {"dpi_group2_value", "2400"},
    {"dpi_group3_value", "3200"},
    {"dpi_group4_value", "5000"},
    {"dpi_group5_value", "12000"},
    {"dpi_group0_rgb", "255"},
    {"dpi_group1_rgb", "16711680"},
    {"dpi_group2_rgb", "65535"},
    {"dpi_group3_rgb", "19455"},
    {"dpi_group4_rgb", "16776960"},
    {"dpi_group5_rgb", "8388992"},
    {"notify_dpi", "1"},
    {"notify_light", "1"},
    {"notify_devsleep", "1"},
    {"notify_reporterate", "1"},
    {"notify_lowbattery", "1"},
    {"notify_fardistance", "1"},
};

using SettingsTest = StoreTest;

TEST_F(SettingsTest, NewProfileHasExactlyTheDefaultRowsInOrder)
{
    int id = store_.AddProfile({0, "Profile 1", "", 0, 0});
    ASSERT_EQ(id, 1);
    Rows rows;
    // ListConfigValues returns the row count and fills rows with pairs equal to kCreatedRows,
    // order included.
    EXPECT_EQ(store_.ListConfigValues(id, rows), 35);
    EXPECT_EQ(rows, kCreatedRows);
    EXPECT_EQ(store_.AddProfile({0, "Profile 2", "", 0, 0}), 2);
    // The second profile adds its own 35 rows, 70 in all.
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_configdata"), std::vector<std::string>{"70"});
}

TEST_F(SettingsTest, ValuesAreDecimalTextAndMissingReadsAsZero)
{
    int id = store_.AddProfile({});
    EXPECT_TRUE(store_.SetConfigValue(id, kKeyReportRate, 3));
    // A negative value given as text is stored as is and parsed back as -150.
    EXPECT_TRUE(store_.SetConfigValue(id, DpiValueKey(2), "-150"));
    std::string value;
    EXPECT_TRUE(store_.GetConfigValue(id, "report_rate", value));
    EXPECT_EQ(value, "3");
    EXPECT_EQ(store_.GetConfigInt(id, "dpi_group2_value"), -150);
    value = "stale";
    // A missing key returns false and clears the output.
    EXPECT_FALSE(store_.GetConfigValue(id, "no_such_key", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(store_.GetConfigInt(id, "no_such_key"), 0);
    EXPECT_EQ(store_.GetConfigInt(id, kKeyVersion), 1);  // "1.0.1" reads as its leading number
}

TEST(ConfigKeys, ParseDecimalReadsTheLeadingNumber)
{
    // Leading spaces and a sign are accepted and parsing stops at the first non-digit. Empty or
    // non-numeric text gives 0, and values past the int range clamp to INT_MAX or INT_MIN.
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"  42", 42},
        {"+7", 7},
        {"-8", -8},
        {"1.0.1", 1},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"2147483647", INT_MAX},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(ParseDecimal(text), expected) << text;
    // The generated key matches the dpi_group5_rgb name of kCreatedRows.
    EXPECT_EQ(DpiRgbKey(5), "dpi_group5_rgb");
}

TEST_F(SettingsTest, UpdateOfAMissingRowInsertsItOnlyForAnExistingProfile)
{
    int id = store_.AddProfile({});
    // Deleted on a second connection so the store sees a profile with that row missing.
    ASSERT_TRUE(ExecOn(path_, "DELETE FROM t_configdata WHERE key = 'deep_sleep'"));
    // The update matches no row, so the value is inserted for this existing profile.
    EXPECT_TRUE(store_.SetConfigValue(id, "deep_sleep", 120));
    EXPECT_EQ(store_.GetConfigInt(id, "deep_sleep"), 120);
    EXPECT_TRUE(store_.SetConfigValue(id, "deep_sleep", 30));  // now an update, no second row
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_configdata WHERE key = 'deep_sleep'"),
              std::vector<std::string>{"1"});

    TraceCapture trace;
    // No profile 99 exists, so nothing is inserted and the failure is traced with the id.
    EXPECT_FALSE(store_.SetConfigValue(99, "deep_sleep", 30));  // no profile 99: nothing kept, reported
    EXPECT_EQ(QueryRows(path_, "SELECT count(*) FROM t_configdata WHERE profile = 99"), std::vector<std::string>{"0"});
    EXPECT_TRUE(trace.Contains("no profile 99"));
}

TEST_F(SettingsTest, RestoreDefaultsResetsSettingsAndKeyAssignmentsOfThatProfileOnly)
{
    int id = store_.AddProfile({});
    int other = store_.AddProfile({});
    // Sets every default key of this profile to "777", version included.
    for (const auto& [key, value] : kCreatedRows) store_.SetConfigValue(id, key, "777");
    store_.SetConfigValue(other, "report_rate", "0");
    store_.SetKeyAssignment({0, id, 0, 3, 0, "", 1, 5, 0, 0, "key"});
    store_.SetKeyAssignment({0, other, 0, 3, 0, "", 1, 5, 0, 0, "key"});
    // A missing row shows that RestoreDefaults recreates rows as well as resetting them.
    ASSERT_TRUE(ExecOn(path_, "DELETE FROM t_configdata WHERE key = 'notify_dpi'"));

    ASSERT_TRUE(store_.RestoreDefaults(id));

    Rows rows;
    store_.ListConfigValues(id, rows);
    std::map<std::string, std::string> values(rows.begin(), rows.end());
    // Still 35 distinct keys: the missing row came back once, with no duplicates.
    EXPECT_EQ(values.size(), 35u);
    for (const auto& [key, created] : kCreatedRows) {
        // Two keys differ from creation: version is skipped and level 5 gets restore's own colour
        // value.
        if (key == "version")
            EXPECT_EQ(values[key], "777");  // restore leaves the version alone
        else if (key == "dpi_group5_rgb")
            EXPECT_EQ(values[key], "8388736");  // restore's own level-5 colour
        else
            EXPECT_EQ(values[key], created) << key;  // including the missing row, recreated
    }
    std::vector<KeyAssignmentRecord> keys;
    EXPECT_EQ(store_.ListKeyAssignments(id, 0, keys), 0);
    // The other profile keeps its assignment and its report_rate of 0.
    EXPECT_EQ(store_.ListKeyAssignments(other, 0, keys), 1);
    EXPECT_EQ(store_.GetConfigInt(other, "report_rate"), 0);
}

TEST_F(SettingsTest, FailedRestoreChangesNothing)
{
    int id = store_.AddProfile({});
    store_.SetConfigValue(id, "report_rate", 0);
    store_.SetKeyAssignment({0, id, 0, 3, 0, "", 1, 5, 0, 0, "key"});
    // Injected fault: the update of one key fails half-way through the restore.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER boom BEFORE UPDATE ON t_configdata WHEN NEW.key = 'dpi_count' "
                       "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // The trace is expected to carry the trigger's message, "injected".
    TraceCapture trace;
    EXPECT_FALSE(store_.RestoreDefaults(id));
    EXPECT_TRUE(trace.Contains("injected"));
    // The value set before the restore remains, so the steps before the failing update were rolled
    // back.
    EXPECT_EQ(store_.GetConfigInt(id, "report_rate"), 0);
    KeyAssignmentRecord key;
    // The key assignment also survives the failed restore.
    EXPECT_TRUE(store_.GetKeyAssignment(id, 0, 3, key));
}

}  // namespace
}  // namespace kestry::store::testing
