#include "store/sql_texts.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace kestry::store {
namespace {

// Pairs an enumerator with its text so the order check can compare them; lookups use only the
// position.
struct SqlEntry {
    // SetKeyExtra uses INSERT OR REPLACE with an explicit macro_value, so writing an existing id
    // replaces that whole row.
    Sql id;
    // Some texts hold two statements: RollbackToSavepoint undoes the work since km_nested and then
    // releases it, ending the savepoint. Config values match on profile and key, and UpdateLight
    // and GetLight match on profile and mode. ListMacroEvents returns events by ascending
    // record_index.
    const char* text;
};

// The table of every statement. User text is always a '?' parameter, never part of a text here.
constexpr SqlEntry kSqlTable[] = {
    {Sql::CreateConfigData,
     "CREATE TABLE IF NOT EXISTS t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
     "key TEXT, value TEXT)"},
    {Sql::CreateProfileData,
     "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
     "status INTEGER, app TEXT, type INTEGER)"},
    {Sql::CreateProfileIndex, "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)"},
    {Sql::CreateTextData,
     "CREATE TABLE IF NOT EXISTS t_text_data(text_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
     "status INTEGER, content TEXT, type INTEGER)"},
    {Sql::CreateTextIndex, "CREATE INDEX IF NOT EXISTS textindex ON t_text_data(text_id)"},
    {Sql::CreateKeyMacroData,
     "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
     "fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, macro_type INTEGER, "
     "macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)"},
    {Sql::CreateKeyIndex, "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)"},
    {Sql::CreateKeyOtherData,
     "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, "
     "macro_desc TEXT, param TEXT, type INTEGER)"},
    {Sql::CreateOtherIdIndex, "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)"},
    {Sql::CreateKeyTextData,
     "CREATE TABLE IF NOT EXISTS t_key_textdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER, "
     "text_caption TEXT, text_desc TEXT)"},
    {Sql::CreateKeyTextDataIndex, "CREATE INDEX IF NOT EXISTS t_key_textdataindex ON t_key_textdata(macro_value)"},
    {Sql::CreateMacroData,
     "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
     "play_type INTEGER, play_times INTEGER, delay_type INTEGER, delay_time INTEGER)"},
    {Sql::CreateMacroIdIndex, "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)"},
    {Sql::CreateMacroRecord,
     "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, macro_id INTEGER, "
     "type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)"},
    {Sql::CreateMacroRecordIndex, "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)"},
    {Sql::CreateLightData,
     "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
     "name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, direction INTEGER, colorful INTEGER, "
     "colorindex INTEGER, color_value INTEGER, config_func INTEGER, reserved INTEGER, status INTEGER)"},
    {Sql::CreateLightIndex, "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)"},
    {Sql::CreateKeyLightData,
     "CREATE TABLE IF NOT EXISTS t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)"},
    {Sql::CreateKeyLightIndex, "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id)"},

    // A commit is synced to disk, so a crash or power loss never leaves a damaged file.
    {Sql::SynchronousFull, "PRAGMA synchronous = FULL; "},
    {Sql::SynchronousNormal, "PRAGMA synchronous = NORMAL; "},
    {Sql::SynchronousOff, "PRAGMA synchronous = OFF; "},
    {Sql::QuickCheck, "PRAGMA quick_check"},
    {Sql::Begin, "BEGIN"},
    {Sql::End, "END"},
    {Sql::Rollback, "ROLLBACK"},
    {Sql::Savepoint, "SAVEPOINT km_nested"},
    {Sql::Release, "RELEASE km_nested"},
    {Sql::RollbackToSavepoint, "ROLLBACK TO km_nested; RELEASE km_nested"},

    {Sql::SetConfigValue, "UPDATE t_configdata SET value = ? WHERE profile = ? and key = ?"},
    {Sql::GetConfigValue, "SELECT value FROM t_configdata WHERE profile = ? and key = ?"},
    {Sql::InsertConfigValue, "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);"},
    {Sql::ListConfigValues, "SELECT key, value FROM t_configdata WHERE profile = ? ORDER BY config_id"},

    {Sql::AddProfile, "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);"},
    {Sql::RenameProfile, "UPDATE t_profile_data SET name = ? WHERE profile = ?"},
    {Sql::GetProfileName, "SELECT name FROM t_profile_data WHERE profile = ?"},
    {Sql::ListProfiles, "SELECT * FROM t_profile_data"},
    {Sql::ClearActiveProfile, "UPDATE t_profile_data SET status = ?"},
    {Sql::SetActiveProfile, "UPDATE t_profile_data SET status = ? WHERE profile = ?"},
    {Sql::GetActiveProfile, "SELECT profile FROM t_profile_data WHERE status = ?"},

    {Sql::AddText, "INSERT INTO t_text_data(name, status, content, type) VALUES (?, ?, ?, ?);"},
    {Sql::DeleteText, "DELETE FROM t_text_data WHERE text_id = ?"},
    {Sql::RenameText, "UPDATE t_text_data SET name = ? WHERE text_id = ?"},
    {Sql::GetTextName, "SELECT name FROM t_text_data WHERE text_id = ?"},
    {Sql::SetTextContent, "UPDATE t_text_data SET content = ? WHERE text_id = ?"},
    {Sql::GetTextContent, "SELECT content FROM t_text_data WHERE text_id = ?"},
    {Sql::ListTexts, "SELECT * FROM t_text_data"},

    {Sql::DeleteKeyAssignment, "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?"},
    {Sql::InsertKeyAssignment,
     "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, macro_type, "
     "macro_value, macro_value2, macro_value3, macro_desc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"},
    {Sql::GetKeyAssignment, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?"},
    {Sql::SetKeyDescription,
     "UPDATE t_key_macro_data SET macro_desc = ? WHERE profile = ? and fn_layer = ? and key_code = ?"},
    {Sql::ListKeyAssignments, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?"},
    {Sql::DeleteKeyAssignments, "DELETE FROM t_key_macro_data WHERE profile = ?"},
    {Sql::AddKeyExtra, "INSERT INTO t_key_otherdata(macro_desc, param, type) VALUES (?, ?, ?);"},
    {Sql::GetKeyExtra, "SELECT macro_desc, param, type FROM t_key_otherdata WHERE macro_value = ?"},
    {Sql::ListAllKeyAssignments, "SELECT * FROM t_key_macro_data"},
    {Sql::SetKeyExtra,
     "INSERT OR REPLACE INTO t_key_otherdata(macro_value, macro_desc, param, type) VALUES (?, ?, ?, ?);"},
    {Sql::DeleteKeyExtra, "DELETE FROM t_key_otherdata WHERE macro_value = ?"},

    {Sql::CountLights, "select count(*) FROM t_light_data WHERE profile = ?"},
    {Sql::AddLight,
     "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, colorful, colorindex, "
     "color_value, config_func, reserved, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"},
    {Sql::UpdateLight,
     "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?, "
     "color_value = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?"},
    {Sql::ClearActiveLight, "UPDATE t_light_data SET status = ? WHERE profile = ?"},
    {Sql::SetActiveLight, "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?"},
    {Sql::GetActiveLightMode, "SELECT mode FROM t_light_data WHERE profile = ? and status = ?"},
    {Sql::GetLight, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?"},
    {Sql::ListLights, "SELECT * FROM t_light_data WHERE profile = ?"},

    {Sql::AddMacro,
     "INSERT INTO t_macro_data(name, play_type, play_times, delay_type, delay_time) VALUES (?, ?, ?, ?, ?);"},
    {Sql::RenameMacro, "UPDATE t_macro_data SET name = ? WHERE macro_id = ?"},
    {Sql::DeleteMacro, "DELETE FROM t_macro_data WHERE macro_id = ?"},
    {Sql::DeleteMacroRecords, "DELETE FROM t_macrorecord WHERE macro_id = ?"},
    {Sql::GetMacro, "SELECT * FROM t_macro_data WHERE macro_id = ?"},
    {Sql::UpdateMacro,
     "UPDATE t_macro_data SET name = ?, play_type = ?, play_times = ?, delay_type = ?,delay_time = ? "
     "WHERE macro_id = ?"},
    {Sql::ListMacros, "SELECT * FROM t_macro_data"},
    {Sql::AddMacroEvent,
     "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (?, ?, ?, ?, ?, ?);"},
    {Sql::ListMacroEvents, "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC"},
};

// Sql::Count must stay the last enumerator, one past the last statement, for this count to match.
constexpr size_t kSqlCount = static_cast<size_t>(Sql::Count);
// Adding an enumerator without a row, or a row without an enumerator, fails the build here.
static_assert(std::size(kSqlTable) == kSqlCount, "every statement has exactly one text");

// The table is written in enum order; checked at compile time so a lookup is an index.
constexpr bool TableInEnumOrder()
{
    // Evaluated during compilation through the static_assert. Two rows swapped make
    // kSqlTable[i].id differ from i and stop the build.
    for (size_t i = 0; i < kSqlCount; ++i)
        if (static_cast<size_t>(kSqlTable[i].id) != i) return false;
    return true;
}
static_assert(TableInEnumOrder(), "kSqlTable rows follow the order of enum Sql");

}  // namespace

// Texts are string literals with static storage, so the pointer stays valid for the whole run and
// is never freed.
const char* SqlText(Sql id)
{
    // The enum's value is the row index: an id whose value is 3 reads kSqlTable[3], the row the
    // order check guarantees carries that id.
    auto index = static_cast<size_t>(id);
    // Sql::Count, or any value cast from outside the range, yields nullptr instead of reading past
    // the table, so callers must handle a null text.
    return index < kSqlCount ? kSqlTable[index].text : nullptr;
}

}  // namespace kestry::store
