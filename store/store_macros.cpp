// Macros (t_macro_data) and their events (t_macrorecord).

#include "store/bound_statement.h"
#include "store/config_store.h"

namespace kestry::store {
namespace {

// Columns of "SELECT * FROM t_macro_data": macro_id, name, play_type, play_times, delay_type, delay_time.
MacroRecord ReadMacro(const BoundStatement& row)
{
    MacroRecord record;
    record.macroId = row.Int(0);
    record.name = row.Text(1);
    record.playType = row.Int(2);
    record.playTimes = row.Int(3);
    record.delayType = row.Int(4);
    record.delayTime = row.Int(5);
    return record;
}

// Columns of "SELECT * FROM t_macrorecord": record_id, macro_id, type, record_index, desc, value, delay_time.
MacroEventRecord ReadMacroEvent(const BoundStatement& row)
{
    MacroEventRecord record;
    record.recordId = row.Int(0);
    record.macroId = row.Int(1);
    record.type = row.Int(2);
    record.recordIndex = row.Int(3);
    record.description = row.Text(4);
    record.value = row.Int(5);
    record.delayTime = row.Int(6);
    return record;
}

}  // namespace

int ConfigStore::AddMacro(std::string_view name)
{
    // Only the name comes from the caller. The other fields get fixed starting values (played
    // once, no delay time) before the shared insert path.
    MacroRecord record;
    record.name = std::string(name);
    record.playType = 0;
    record.playTimes = 1;
    record.delayType = 1;
    record.delayTime = 0;
    return AddMacroWithSettings(record);
}

int ConfigStore::AddMacroWithSettings(const MacroRecord& r)
{
    auto guard = Guard();
    // The result is the new macro's id, or 0 when the insert fails; the record's macroId is not
    // bound.
    return BoundStatement(database_, Sql::AddMacro, {r.name, r.playType, r.playTimes, r.delayType, r.delayTime}).Run()
               ? LastId()
               : 0;
}

bool ConfigStore::RenameMacro(int macroId, std::string_view name)
{
    auto guard = Guard();
    return BoundStatement(database_, Sql::RenameMacro, {name, macroId}).Run();
}

bool ConfigStore::DeleteMacro(int macroId)
{
    // The macro row and its events go together. If the first delete fails, && skips the second and
    // the lambda reports failure.
    return RunInTransaction([&] {
        return BoundStatement(database_, Sql::DeleteMacro, {macroId}).Run() &&
               BoundStatement(database_, Sql::DeleteMacroRecords, {macroId}).Run();
    });
}

bool ConfigStore::GetMacro(int macroId, MacroRecord& record) const
{
    auto guard = Guard();
    // Only the name is cleared; on a miss the numeric fields keep the caller's values.
    record.name.clear();
    BoundStatement select(database_, Sql::GetMacro, {macroId});
    if (!select.NextRow()) return false;
    record = ReadMacro(select);
    return true;
}

bool ConfigStore::UpdateMacro(const MacroRecord& r)
{
    auto guard = Guard();
    // macroId is bound last as the row selector, and every other column is overwritten from the
    // record.
    return BoundStatement(database_, Sql::UpdateMacro,
                          {r.name, r.playType, r.playTimes, r.delayType, r.delayTime, r.macroId})
        .Run();
}

int ConfigStore::ListMacros(std::vector<MacroRecord>& records) const
{
    auto guard = Guard();
    records.clear();
    BoundStatement select(database_, Sql::ListMacros, {});
    while (select.NextRow()) records.push_back(ReadMacro(select));
    return static_cast<int>(records.size());
}

int ConfigStore::AddMacroEvent(const MacroEventRecord& r)
{
    auto guard = Guard();
    // The result is the new event's id, or 0 on failure; the record's recordId is not bound.
    return BoundStatement(database_, Sql::AddMacroEvent,
                          {r.macroId, r.type, r.recordIndex, r.description, r.value, r.delayTime})
                   .Run()
               ? LastId()
               : 0;
}

bool ConfigStore::AddMacroEvents(const std::vector<MacroEventRecord>& records)
{
    // All events go through one RunInTransaction call. The loop stops at the first insert that
    // fails, and for an empty vector the lambda simply returns true.
    return RunInTransaction([&] {
        for (const MacroEventRecord& r : records)
            if (!BoundStatement(database_, Sql::AddMacroEvent,
                                {r.macroId, r.type, r.recordIndex, r.description, r.value, r.delayTime})
                     .Run())
                return false;
        return true;
    });
}

int ConfigStore::ListMacroEvents(int macroId, std::vector<MacroEventRecord>& records) const
{
    auto guard = Guard();
    records.clear();
    // The order of the rows is whatever the ListMacroEvents SQL gives; recordIndex is read back
    // but no sorting happens here.
    BoundStatement select(database_, Sql::ListMacroEvents, {macroId});
    while (select.NextRow()) records.push_back(ReadMacroEvent(select));
    return static_cast<int>(records.size());
}

bool ConfigStore::DeleteMacroEvents(int macroId)
{
    auto guard = Guard();
    // Removes only the events and leaves the macro row in place, unlike DeleteMacro.
    return BoundStatement(database_, Sql::DeleteMacroRecords, {macroId}).Run();
}

}  // namespace kestry::store
