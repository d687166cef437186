// Profiles of t_profile_data.

#include "platform/core/trace.h"
#include "store/bound_statement.h"
#include "store/config_store.h"
#include "store/sqlite_transaction.h"

namespace kestry::store {
namespace {

// Columns of "SELECT * FROM t_profile_data": profile, name, status, app, type.
ProfileRecord ReadProfile(const BoundStatement& row)
{
    // Fills the record by column position, so it depends on the column order noted above; the name
    // is the raw stored text, before any translation.
    ProfileRecord record;
    record.profileId = row.Int(0);
    record.name = row.Text(1);
    record.status = row.Int(2);
    record.app = row.Text(3);
    record.type = row.Int(4);
    return record;
}

}  // namespace

int ConfigStore::AddProfile(const ProfileRecord& record)
{
    auto guard = Guard();
    // The profile and its settings rows are one unit: a profile never exists without its settings.
    SQLiteAutoTransaction transaction(&database_);
    // If no transaction could begin, nothing is written and 0 is returned, which callers take as
    // failure.
    if (!transaction.Started()) return 0;
    if (!BoundStatement(database_, Sql::AddProfile, {record.name, 0, record.app, 0}).Run()) return 0;
    // LastId is read before InsertDefaultSettings runs, because those inserts add rows of their
    // own.
    int id = LastId();
    // A failed settings insert returns before Commit, so the profile row is never committed on its
    // own.
    if (!InsertDefaultSettings(id)) return 0;
    // Only a successful commit yields the id; for example, a profile inserted as 7 whose commit
    // fails still returns 0.
    return transaction.Commit() ? id : 0;
}

bool ConfigStore::RenameProfile(int profileId, std::string_view name)
{
    auto guard = Guard();
    return BoundStatement(database_, Sql::RenameProfile, {name, profileId}).Run();
}

bool ConfigStore::GetProfileName(int profileId, std::string& name) const
{
    auto guard = Guard();
    name.clear();
    BoundStatement select(database_, Sql::GetProfileName, {profileId});
    if (!select.NextRow()) return false;
    // The stored name goes through ShownProfileName, so callers get the shown text and not the raw
    // column.
    name = ShownProfileName(select.Text(0));
    return true;
}

int ConfigStore::ListProfiles(std::vector<ProfileRecord>& records) const
{
    auto guard = Guard();
    records.clear();
    BoundStatement select(database_, Sql::ListProfiles, {});
    while (select.NextRow()) {
        records.push_back(ReadProfile(select));
        // After each row is read, the record's name is replaced by its shown form; the move hands
        // the stored string to ShownProfileName.
        records.back().name = ShownProfileName(std::move(records.back().name));
    }
    // An empty table gives 0 and an empty vector.
    return static_cast<int>(records.size());
}

bool ConfigStore::SetActiveProfile(int profileId)
{
    auto guard = Guard();
    // An unknown id would leave no profile active; refuse it and keep the current one.
    if (!ProfileExists(profileId)) {
        platform::Trace("km: no profile " + std::to_string(profileId) + " to make active");
        return false;
    }
    // RunInTransaction runs both statements, and && skips setting the new mark when clearing the
    // old ones fails.
    return RunInTransaction([&] {
        return BoundStatement(database_, Sql::ClearActiveProfile, {0}).Run() &&
               BoundStatement(database_, Sql::SetActiveProfile, {1, profileId}).Run();
    });
}

int ConfigStore::GetActiveProfile() const
{
    auto guard = Guard();
    BoundStatement select(database_, Sql::GetActiveProfile, {1});
    // The query selects the row whose active mark is 1; when there is no such row, 0 is returned.
    return select.NextRow() ? select.Int(0) : 0;
}

void ConfigStore::SetProfileNameTranslator(std::function<std::string(std::string_view)> translator)
{
    auto guard = Guard();
    translateName_ = std::move(translator);
}

std::string ConfigStore::ShownProfileName(std::string stored) const
{
    // With no translator installed, the stored name is returned unchanged.
    return translateName_ ? translateName_(stored) : stored;
}

bool ConfigStore::ProfileExists(int profileId) const
{
    auto guard = Guard();
    // This reuses the name query, so any row at all means the profile exists.
    return BoundStatement(database_, Sql::GetProfileName, {profileId}).NextRow();
}

}  // namespace kestry::store
