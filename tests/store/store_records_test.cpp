/*
 * Checks the record-level calls of ConfigStore on the fixture's file: profiles, texts, key
 * assignments, key extras, lights, macros with their events, and grouping through
 * RunInTransaction. Several tests add a trigger through a second connection (ExecOn) that raises
 * ABORT on one chosen row. They then check that the multi-row call that hit it left no partial
 * change behind. The Key and Light helpers put a distinct value in each field, so a read-back
 * shows which fields a call stores, updates or carries through.
 */
#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

using RecordsTest = StoreTest;

// Quotes, a statement separator, SQL statements, a comment marker and non-ASCII text; the profile
// test expects it back byte for byte and both profile rows still present.
const char kHostile[] = "Robert'); DROP TABLE t_profile_data; -- \"x\" 配置 ✓";

TEST_F(RecordsTest, ProfilesAddRenameListAndActivate)
{
    EXPECT_EQ(store_.GetActiveProfile(), 0);  // none active yet
    ASSERT_EQ(store_.AddProfile({0, "Profile 1", "app text", 9, 1}), 1);
    ASSERT_EQ(store_.AddProfile({0, kHostile, "", 0, 0}), 2);
    EXPECT_TRUE(store_.RenameProfile(1, "Work"));
    // An id with no row still returns true, because the update runs and simply matches nothing.
    EXPECT_TRUE(store_.RenameProfile(42, "nobody"));  // no row: still ok

    std::vector<ProfileRecord> list(3);  // stale records are dropped first
    ASSERT_EQ(store_.ListProfiles(list), 2);
    EXPECT_EQ(list[0].profileId, 1);
    EXPECT_EQ(list[0].name, "Work");
    EXPECT_EQ(list[0].app, "app text");
    EXPECT_EQ(list[0].status, 0);  // created inactive, type 0, whatever the record said
    EXPECT_EQ(list[0].type, 0);
    EXPECT_EQ(list[1].name, kHostile);  // bound, never spliced: stored as typed, tables intact

    ASSERT_TRUE(store_.SetActiveProfile(2));
    // Activating 2 then 1 shows that activation clears the previous profile: only profile 1 ends
    // with status 1.
    ASSERT_TRUE(store_.SetActiveProfile(1));
    EXPECT_EQ(store_.GetActiveProfile(), 1);
    // Each row comes back as "profile|status".
    EXPECT_EQ(QueryRows(path_, "SELECT profile, status FROM t_profile_data"), (std::vector<std::string>{"1|1", "2|0"}));

    // An unknown id is refused and the active profile stays.
    EXPECT_FALSE(store_.SetActiveProfile(7));
    EXPECT_EQ(store_.GetActiveProfile(), 1);

    std::string name = "stale";
    // A failed lookup clears the output string.
    EXPECT_FALSE(store_.GetProfileName(7, name));
    EXPECT_EQ(name, "");
    // The translator is applied on reads by both GetProfileName and ListProfiles.
    store_.SetProfileNameTranslator(
        [](std::string_view stored) { return std::string("[").append(stored).append("]"); });
    EXPECT_TRUE(store_.GetProfileName(1, name));
    EXPECT_EQ(name, "[Work]");
    store_.ListProfiles(list);
    EXPECT_EQ(list[1].name, "[" + std::string(kHostile) + "]");
    EXPECT_EQ(QueryRows(path_, "SELECT name FROM t_profile_data WHERE profile = 1"),
              std::vector<std::string>{"Work"});  // the stored text is not changed
}

TEST_F(RecordsTest, ProfileCreationIsAllOrNothing)
{
    // The trigger aborts the insert of the dpi_count default row, one of the settings rows
    // AddProfile writes after the profile row; zero rows in both tables shows every earlier insert
    // was undone.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER boom BEFORE INSERT ON t_configdata WHEN NEW.key = 'dpi_count' "
                       "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    EXPECT_EQ(store_.AddProfile({0, "half", "", 0, 0}), 0);
    EXPECT_EQ(QueryRows(path_, "SELECT (SELECT count(*) FROM t_profile_data), (SELECT count(*) FROM t_configdata)"),
              std::vector<std::string>{"0|0"});
}

TEST_F(RecordsTest, Texts)
{
    // Content with single quotes and a newline must come back unchanged.
    int id = store_.AddText({0, "Greeting", "Hello, 'world'\nline 2", 5, 5});
    ASSERT_GT(id, 0);
    std::string text;
    EXPECT_TRUE(store_.GetTextContent(id, text));
    EXPECT_EQ(text, "Hello, 'world'\nline 2");
    EXPECT_TRUE(store_.RenameText(id, "Hi"));
    // Empty content is a valid value and reads back as "".
    EXPECT_TRUE(store_.SetTextContent(id, ""));
    EXPECT_TRUE(store_.GetTextName(id, text));
    EXPECT_EQ(text, "Hi");
    std::vector<TextRecord> list;
    ASSERT_EQ(store_.ListTexts(list), 1);
    EXPECT_EQ(list[0].content, "");
    // Status and type come back 0 although the record passed 5 for each.
    EXPECT_EQ(list[0].status, 0);
    EXPECT_EQ(list[0].type, 0);
    EXPECT_TRUE(store_.DeleteText(id));
    // After the delete, the name lookup fails and clears its output.
    EXPECT_FALSE(store_.GetTextName(id, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(store_.ListTexts(list), 0);
    // Ids are never re-used after a delete.
    EXPECT_EQ(store_.AddText({}), id + 1);
}

// Builds an assignment whose layout fields follow keyCode, so keyCode 4 gives layoutValue 0x14 and
// layoutDesc "24", with macroType 3 and macroValue3 9 for read-back checks.
KeyAssignmentRecord Key(int profile, int keyCode, int value, int value2, const std::string& desc)
{
    KeyAssignmentRecord r;
    r.profile = profile;
    r.keyCode = keyCode;
    r.layoutValue = 0x10 + keyCode;
    r.layoutDesc = std::string("2").append(std::to_string(keyCode));
    r.macroType = 3;
    r.macroValue = value;
    r.macroValue2 = value2;
    r.macroValue3 = 9;
    r.macroDesc = desc;
    return r;
}

TEST_F(RecordsTest, KeyAssignmentsReplaceOneRowPerButton)
{
    int first = store_.SetKeyAssignment(Key(1, 4, 65, 0, "A"));
    ASSERT_GT(first, 0);
    // Same profile and key code: the row is replaced and the new row gets a larger id.
    int second = store_.SetKeyAssignment(Key(1, 4, 0, 2, "Ctrl"));
    EXPECT_GT(second, first);
    KeyAssignmentRecord got;
    ASSERT_TRUE(store_.GetKeyAssignment(1, 5 /*ignored: layer 0*/, 4, got));
    EXPECT_EQ(got.keyId, second);
    EXPECT_EQ(got.layoutValue, 0x14);
    EXPECT_EQ(got.layoutDesc, "24");
    EXPECT_EQ(got.macroType, 3);
    EXPECT_EQ(got.macroValue2, 2);
    EXPECT_EQ(got.macroValue3, 9);
    EXPECT_EQ(got.macroDesc, "Ctrl");

    // As with the lookup above, non-zero second arguments here (3) and in the listing below (8)
    // still reach the row stored at layer 0.
    EXPECT_TRUE(store_.SetKeyDescription(1, 3, 4, "Ctrl+'x'"));
    std::vector<KeyAssignmentRecord> list;
    ASSERT_EQ(store_.ListKeyAssignments(1, 8, list), 1);
    EXPECT_EQ(list[0].macroDesc, "Ctrl+'x'");

    // Both values 0: the row goes and nothing is inserted.
    EXPECT_EQ(store_.SetKeyAssignment(Key(1, 4, 0, 0, "none")), 0);
    // With both values 0, the old row is deleted and nothing takes its place.
    EXPECT_FALSE(store_.GetKeyAssignment(1, 0, 4, got));
    EXPECT_EQ(store_.ListKeyAssignments(1, 0, list), 0);
}

TEST_F(RecordsTest, FailedInsertKeepsTheOldAssignment)
{
    ASSERT_GT(store_.SetKeyAssignment(Key(1, 2, 65, 0, "old")), 0);
    // The trigger rejects only inserts described as 'bad', so the replacement for key 2 fails
    // while other writes still succeed.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER boom BEFORE INSERT ON t_key_macro_data WHEN NEW.macro_desc = 'bad' "
                       "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // The call returns 0, and the old row is still readable afterwards, so removing it did not
    // stick without the new insert.
    EXPECT_EQ(store_.SetKeyAssignment(Key(1, 2, 66, 0, "bad")), 0);
    KeyAssignmentRecord got;
    ASSERT_TRUE(store_.GetKeyAssignment(1, 0, 2, got));
    EXPECT_EQ(got.macroDesc, "old");

    // Import: the whole replacement fails and every old assignment stays.
    ASSERT_GT(store_.SetKeyAssignment(Key(1, 3, 67, 0, "old too")), 0);
    // The second imported record hits the trigger, so the whole set is refused.
    EXPECT_FALSE(store_.ReplaceKeyAssignments(1, {Key(0, 1, 1, 0, "fine"), Key(0, 2, 1, 0, "bad")}));
    std::vector<KeyAssignmentRecord> list;
    ASSERT_EQ(store_.ListKeyAssignments(1, 0, list), 2);
    // Both rows that existed before the import remain.
    EXPECT_EQ(list[0].macroDesc, "old");
    EXPECT_EQ(list[1].macroDesc, "old too");
}

TEST_F(RecordsTest, ReplaceKeyAssignmentsTakesTheImportedSet)
{
    store_.SetKeyAssignment(Key(1, 2, 65, 0, "old"));
    store_.SetKeyAssignment(Key(2, 2, 65, 0, "other profile"));
    // The records carry profile 9 but are stored under profile 1. The key 6 entry with both values
    // 0 is dropped. Of the two entries for key 5, the later one is kept.
    ASSERT_TRUE(store_.ReplaceKeyAssignments(
        1, {Key(9, 5, 1, 0, "first"), Key(9, 6, 0, 0, "empty"), Key(9, 5, 2, 0, "later wins")}));
    std::vector<KeyAssignmentRecord> list;
    ASSERT_EQ(store_.ListKeyAssignments(1, 0, list), 1);
    EXPECT_EQ(list[0].keyCode, 5);
    EXPECT_EQ(list[0].profile, 1);
    EXPECT_EQ(list[0].macroDesc, "later wins");
    // Profile 2's row is untouched by the replacement for profile 1.
    EXPECT_EQ(store_.ListKeyAssignments(2, 0, list), 1);
    // An empty set clears all of the profile's assignments.
    ASSERT_TRUE(store_.ReplaceKeyAssignments(1, {}));
    EXPECT_EQ(store_.ListKeyAssignments(1, 0, list), 0);
}

TEST_F(RecordsTest, KeyExtraIsFalseWithoutARow)
{
    // The parameter holds single quotes and must be stored verbatim.
    int id = store_.AddKeyExtra("Browser", "https://example.org/?q='1'", 2);
    ASSERT_GT(id, 0);
    std::string caption = "c", param = "p";
    int type = -1;
    // A missing id leaves every output as it was, unlike GetProfileName, which clears its output.
    EXPECT_FALSE(store_.GetKeyExtra(id + 1, caption, param, type));
    EXPECT_EQ(caption, "c");  // left as they were
    EXPECT_EQ(type, -1);
    EXPECT_TRUE(store_.GetKeyExtra(id, caption, param, type));
    EXPECT_EQ(caption, "Browser");
    EXPECT_EQ(param, "https://example.org/?q='1'");
    EXPECT_EQ(type, 2);
}

// Gives each field a distinct value, so an update or list shows which fields it writes or carries.
LightRecord Light(int profile, int mode)
{
    LightRecord r;
    r.profile = profile;
    r.name = "mode " + std::to_string(mode);
    r.mode = mode;
    r.brightness = 1;
    r.speed = 2;
    r.direction = 3;
    r.colorful = 4;
    r.colorIndex = 5;
    r.colorValue = 0xFF00FF;
    r.configFunc = 7;
    r.reserved = 8;
    return r;
}

TEST_F(RecordsTest, Lights)
{
    // 0 while the profile has no active light.
    EXPECT_EQ(store_.GetActiveLightMode(1), 0);
    for (int mode : {1, 2, 3}) ASSERT_GT(store_.AddLight(Light(1, mode)), 0);
    // A light of profile 2 must not count toward profile 1.
    store_.AddLight(Light(2, 1));
    EXPECT_EQ(store_.CountLights(1), 3);

    // The row is chosen by the profile and mode passed separately. The change record's name "mode
    // 0" is not written, while brightness and reserved are.
    LightRecord change = Light(0, 0);
    change.brightness = 10;
    change.reserved = 80;
    EXPECT_TRUE(store_.UpdateLight(1, 2, change));
    LightRecord got;
    ASSERT_TRUE(store_.GetLight(1, 2, got));
    EXPECT_EQ(got.name, "mode 2");
    EXPECT_EQ(got.brightness, 10);
    EXPECT_EQ(got.reserved, 80);
    EXPECT_EQ(got.colorValue, 0xFF00FF);
    EXPECT_FALSE(store_.GetLight(1, 9, got));

    ASSERT_TRUE(store_.SetActiveLight(1, 3));
    ASSERT_TRUE(store_.SetActiveLight(1, 2));
    EXPECT_EQ(store_.GetActiveLightMode(1), 2);
    EXPECT_FALSE(store_.SetActiveLight(1, 9));  // unknown mode refused, active one kept
    EXPECT_EQ(store_.GetActiveLightMode(1), 2);
    std::vector<LightRecord> list;
    ASSERT_EQ(store_.ListLights(1, list), 3);
    // Exactly one of the profile's three lights is active.
    EXPECT_EQ(list[0].status + list[1].status + list[2].status, 1);
    EXPECT_EQ(list[2].configFunc, 7);
}

TEST_F(RecordsTest, MacrosAndTheirEvents)
{
    // AddMacro applies fixed settings: play type 0, one play, delay type 1, no delay.
    int plain = store_.AddMacro("plain 'one'");
    MacroRecord got;
    ASSERT_TRUE(store_.GetMacro(plain, got));
    EXPECT_EQ(got.name, "plain 'one'");
    EXPECT_EQ(got.playType, 0);
    EXPECT_EQ(got.playTimes, 1);
    EXPECT_EQ(got.delayType, 1);
    EXPECT_EQ(got.delayTime, 0);

    // The fields are id, name and four play and delay settings.
    int tuned = store_.AddMacroWithSettings({0, "tuned", 2, 5, 0, 30});
    // got still holds the plain macro's settings with a new id, name and delay; the listing below
    // shows the tuned row took delay 99.
    got.name = "x";
    got.delayTime = 99;
    got.macroId = tuned;
    EXPECT_TRUE(store_.UpdateMacro(got));
    EXPECT_TRUE(store_.RenameMacro(tuned, "renamed"));
    std::vector<MacroRecord> macros;
    ASSERT_EQ(store_.ListMacros(macros), 2);
    EXPECT_EQ(macros[1].name, "renamed");
    EXPECT_EQ(macros[1].delayTime, 99);

    // Events come back in record-index order, whatever the insertion order.
    std::vector<MacroEventRecord> events;
    // Inserted with indexes 2, 0, 3, 1. Value 0x41 + index and delay 10 * index let the sorted
    // read-back confirm each event kept its own fields.
    for (int index : {2, 0, 3, 1}) events.push_back({0, plain, 1, index, 0x41 + index, 10 * index, "key 'd'"});
    ASSERT_TRUE(store_.AddMacroEvents(events));
    ASSERT_GT(store_.AddMacroEvent({0, tuned, 2, 0, 1, 5, "click"}), 0);
    ASSERT_EQ(store_.ListMacroEvents(plain, events), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].recordIndex, i);
        EXPECT_EQ(events[i].value, 0x41 + i);
        EXPECT_EQ(events[i].delayTime, 10 * i);
        EXPECT_EQ(events[i].description, "key 'd'");
    }

    // Deleting a macro also removes its events, while the other macro's event stays.
    EXPECT_TRUE(store_.DeleteMacro(plain));
    EXPECT_FALSE(store_.GetMacro(plain, got));
    EXPECT_EQ(store_.ListMacroEvents(plain, events), 0);
    EXPECT_EQ(store_.ListMacroEvents(tuned, events), 1);
    EXPECT_TRUE(store_.DeleteMacroEvents(tuned));
    EXPECT_EQ(store_.ListMacroEvents(tuned, events), 0);
}

TEST_F(RecordsTest, BulkEventInsertKeepsNothingWhenOneFails)
{
    int macro = store_.AddMacro("m");
    // Only the event with index 2 is aborted, so events 0 and 1 would remain if the bulk insert
    // were not grouped.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER boom BEFORE INSERT ON t_macrorecord WHEN NEW.record_index = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    std::vector<MacroEventRecord> events;
    for (int index = 0; index < 4; ++index) events.push_back({0, macro, 1, index, 0, 0, ""});
    EXPECT_FALSE(store_.AddMacroEvents(events));
    EXPECT_EQ(store_.ListMacroEvents(macro, events), 0);

    // A failed event delete keeps the macro too.
    ASSERT_TRUE(ExecOn(path_,
                       "CREATE TRIGGER boom2 BEFORE DELETE ON t_macrorecord "
                       "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    // With every event delete blocked, DeleteMacro fails and the macro row survives, so removing
    // the events and removing the macro succeed or fail together.
    ASSERT_GT(store_.AddMacroEvent({0, macro, 1, 0, 0, 0, ""}), 0);
    EXPECT_FALSE(store_.DeleteMacro(macro));
    MacroRecord got;
    EXPECT_TRUE(store_.GetMacro(macro, got));
}

// Runs on an in-memory database without the fixture file.
TEST(RecordsInMemory, RunInTransactionGroupsOperations)
{
    ConfigStore store;
    ASSERT_TRUE(store.OpenPath(":memory:"));
    int id = store.AddProfile({});
    // The calls in the body succeed, but the body returns false, so both the settings change and
    // the new macro are rolled back.
    EXPECT_FALSE(store.RunInTransaction([&] {
        store.SetConfigValue(id, "report_rate", 0);
        store.AddMacro("inside");
        return false;  // a later step failed
    }));
    // 2 is the value AddProfile wrote, not the 0 set inside the failed group.
    EXPECT_EQ(store.GetConfigInt(id, "report_rate"), 2);
    std::vector<MacroRecord> macros;
    EXPECT_EQ(store.ListMacros(macros), 0);
    EXPECT_TRUE(store.RunInTransaction([&] { return store.SetConfigValue(id, "report_rate", 1); }));
    EXPECT_EQ(store.GetConfigInt(id, "report_rate"), 1);
}

}  // namespace
}  // namespace kestry::store::testing
