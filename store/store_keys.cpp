// Key assignments (t_key_macro_data) and their extra data (t_key_otherdata).

#include "store/bound_statement.h"
#include "store/config_store.h"
#include "store/sqlite_transaction.h"

namespace kestry::store {
namespace {

// Reads, updates and lists address this layer whatever the caller passes.
constexpr int kFnLayer = 0;

// Columns of "SELECT * FROM t_key_macro_data": key_id, profile, fn_layer, key_code, layout_value,
// layout_desc, macro_type, macro_value, macro_value2, macro_value3, macro_desc.
KeyAssignmentRecord ReadKeyAssignment(const BoundStatement& row)
{
    KeyAssignmentRecord record;
    record.keyId = row.Int(0);
    record.profile = row.Int(1);
    record.fnLayer = row.Int(2);
    record.keyCode = row.Int(3);
    record.layoutValue = row.Int(4);
    record.layoutDesc = row.Text(5);
    record.macroType = row.Int(6);
    record.macroValue = row.Int(7);
    record.macroValue2 = row.Int(8);
    record.macroValue3 = row.Int(9);
    record.macroDesc = row.Text(10);
    return record;
}

// A row is kept only for an assignment that carries a value.
bool HasAssignment(const KeyAssignmentRecord& record)
{
    // macroValue3 alone does not count, so a record that sets only macroValue3 is deleted and not
    // stored.
    return record.macroValue != 0 || record.macroValue2 != 0;
}

}  // namespace

bool ConfigStore::InsertKeyAssignment(const KeyAssignmentRecord& r)
{
    // Binds ten values in the statement's parameter order without keyId; callers read the new id
    // afterwards through LastId.
    return BoundStatement(database_, Sql::InsertKeyAssignment,
                          {r.profile, r.fnLayer, r.keyCode, r.layoutValue, r.layoutDesc, r.macroType, r.macroValue,
                           r.macroValue2, r.macroValue3, r.macroDesc})
        .Run();
}

int ConfigStore::SetKeyAssignment(const KeyAssignmentRecord& record)
{
    auto guard = Guard();
    // Delete and insert are one unit: a failed insert must not lose the button's old assignment.
    SQLiteAutoTransaction transaction(&database_);
    // If no transaction could be started, nothing is touched and 0 comes back before the delete.
    if (!transaction.Started()) return 0;
    // An early return here or below leaves the transaction uncommitted, and its destructor rolls
    // it back.
    if (!BoundStatement(database_, Sql::DeleteKeyAssignment, {record.profile, record.fnLayer, record.keyCode}).Run())
        return 0;
    int id = 0;
    // A record without a value only clears the button, so the result is 0 even on success; 0 alone
    // does not tell a failure from a clearing.
    if (HasAssignment(record)) {
        if (!InsertKeyAssignment(record)) return 0;
        id = LastId();
    }
    return transaction.Commit() ? id : 0;
}

bool ConfigStore::GetKeyAssignment(int profile, int /*fnLayer*/, int keyCode, KeyAssignmentRecord& record) const
{
    auto guard = Guard();
    // Only the strings are cleared. On a miss the numeric fields keep the caller's values, while a
    // hit overwrites the whole record.
    record.layoutDesc.clear();
    record.macroDesc.clear();
    BoundStatement select(database_, Sql::GetKeyAssignment, {profile, kFnLayer, keyCode});
    if (!select.NextRow()) return false;
    record = ReadKeyAssignment(select);
    return true;
}

bool ConfigStore::SetKeyDescription(int profile, int /*fnLayer*/, int keyCode, std::string_view text)
{
    auto guard = Guard();
    return BoundStatement(database_, Sql::SetKeyDescription, {text, profile, kFnLayer, keyCode}).Run();
}

int ConfigStore::ListKeyAssignments(int profile, int /*fnLayer*/, std::vector<KeyAssignmentRecord>& records) const
{
    auto guard = Guard();
    records.clear();
    BoundStatement select(database_, Sql::ListKeyAssignments, {profile, kFnLayer});
    while (select.NextRow()) records.push_back(ReadKeyAssignment(select));
    // The result is the row count, and it is 0 when no row is read.
    return static_cast<int>(records.size());
}

bool ConfigStore::DeleteKeyAssignments(int profile)
{
    auto guard = Guard();
    return BoundStatement(database_, Sql::DeleteKeyAssignments, {profile}).Run();
}

bool ConfigStore::ReplaceKeyAssignments(int profile, const std::vector<KeyAssignmentRecord>& records)
{
    // Deleting the whole profile first makes the call a replacement, and a false from any step
    // makes the lambda report failure.
    return RunInTransaction([&] {
        if (!DeleteKeyAssignments(profile)) return false;
        // The record is copied so its profile can be forced to the target without touching the
        // caller's vector; for example, a record read from profile 2 is written into profile 5.
        for (KeyAssignmentRecord record : records) {
            record.profile = profile;
            // A later record for the same button replaces an earlier one, as single updates would.
            if (!BoundStatement(database_, Sql::DeleteKeyAssignment, {profile, record.fnLayer, record.keyCode}).Run())
                return false;
            // As in SetKeyAssignment, a record with no value only removes the button's row.
            if (HasAssignment(record) && !InsertKeyAssignment(record)) return false;
        }
        return true;
    });
}

int ConfigStore::AddKeyExtra(std::string_view caption, std::string_view param, int type)
{
    auto guard = Guard();
    // The result is the new row's id, or 0 when the insert fails.
    return BoundStatement(database_, Sql::AddKeyExtra, {caption, param, type}).Run() ? LastId() : 0;
}

bool ConfigStore::GetKeyExtra(int id, std::string& caption, std::string& param, int& type) const
{
    auto guard = Guard();
    BoundStatement select(database_, Sql::GetKeyExtra, {id});
    // On a miss, caption, param and type are left as they were.
    if (!select.NextRow()) return false;
    caption = select.Text(0);
    param = select.Text(1);
    type = select.Int(2);
    return true;
}

bool ConfigStore::SetKeyExtra(int id, std::string_view caption, std::string_view param, int type)
{
    auto guard = Guard();
    return BoundStatement(database_, Sql::SetKeyExtra, {id, caption, param, type}).Run();
}

bool ConfigStore::DeleteKeyExtra(int id)
{
    auto guard = Guard();
    return BoundStatement(database_, Sql::DeleteKeyExtra, {id}).Run();
}

int ConfigStore::ListAllKeyAssignments(std::vector<KeyAssignmentRecord>& records) const
{
    auto guard = Guard();
    records.clear();
    // Nothing is bound, so this call does not restrict the result by profile or layer.
    BoundStatement select(database_, Sql::ListAllKeyAssignments, {});
    while (select.NextRow()) records.push_back(ReadKeyAssignment(select));
    return static_cast<int>(records.size());
}

}  // namespace kestry::store
