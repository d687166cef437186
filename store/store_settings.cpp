// Settings rows of t_configdata: one decimal text per (profile, key).

#include "platform/core/trace.h"
#include "store/bound_statement.h"
#include "store/config_keys.h"
#include "store/config_store.h"

namespace kestry::store {

bool ConfigStore::SetConfigValue(int profile, std::string_view key, std::string_view value)
{
    auto guard = Guard();
    // The existing (profile, key) row is updated first; the insert below is only the fallback.
    BoundStatement update(database_, Sql::SetConfigValue, {value, profile, key});
    if (!update.Run()) return false;
    // Changes() counts the rows the update just touched. Zero means there is no such row, not that
    // the statement failed.
    if (database_.Changes() > 0) return true;
    // The row is missing (a file from an interrupted creation): insert it so that the change is kept.
    if (!ProfileExists(profile)) {
        platform::Trace("km: setting \"" + std::string(key) + "\" not stored: no profile " + std::to_string(profile));
        return false;
    }
    return BoundStatement(database_, Sql::InsertConfigValue, {profile, key, value}).Run();
}

bool ConfigStore::SetConfigValue(int profile, std::string_view key, int value)
{
    // The int is stored as decimal text; for example, 1800 becomes "1800".
    return SetConfigValue(profile, key, ToDecimal(value));
}

bool ConfigStore::GetConfigValue(int profile, std::string_view key, std::string& value) const
{
    auto guard = Guard();
    value.clear();
    BoundStatement select(database_, Sql::GetConfigValue, {profile, key});
    if (!select.NextRow()) return false;
    value = select.Text(0);
    return true;
}

int ConfigStore::GetConfigInt(int profile, std::string_view key) const
{
    std::string value;
    // A missing key leaves value empty, so the result is whatever ParseDecimal gives for empty
    // text.
    GetConfigValue(profile, key, value);
    return ParseDecimal(value);
}

int ConfigStore::ListConfigValues(int profile, std::vector<std::pair<std::string, std::string>>& rows) const
{
    auto guard = Guard();
    rows.clear();
    BoundStatement select(database_, Sql::ListConfigValues, {profile});
    while (select.NextRow()) rows.emplace_back(select.Text(0), select.Text(1));
    return static_cast<int>(rows.size());
}

bool ConfigStore::InsertDefaultSettings(int profile)
{
    auto guard = Guard();
    // Each default's createValue is inserted in turn. The first failure stops the loop and returns
    // false, and the rows already inserted stay unless the caller's transaction is left
    // uncommitted, as in AddProfile.
    for (const DefaultSetting& row : DefaultSettings())
        if (!BoundStatement(database_, Sql::InsertConfigValue, {profile, row.key, row.createValue}).Run()) return false;
    return true;
}

bool ConfigStore::ResetSettings(int profile)
{
    return RunInTransaction([&] {
        for (const DefaultSetting& row : DefaultSettings())
            if (row.restoreValue && !SetConfigValue(profile, row.key, row.restoreValue)) return false;
        return true;
    });
}

bool ConfigStore::RestoreDefaults(int profile)
{
    // The key assignments are deleted first, and && skips the settings reset when that deletion
    // fails.
    return RunInTransaction([&] { return DeleteKeyAssignments(profile) && ResetSettings(profile); });
}

}  // namespace kestry::store
