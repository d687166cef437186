// Lighting effects of a profile (t_light_data), one row per effect mode.

#include "platform/core/trace.h"
#include "store/bound_statement.h"
#include "store/config_store.h"

namespace kestry::store {
namespace {

// Columns of "SELECT * FROM t_light_data": light_id, profile, name, mode, brightness, speed, direction,
// colorful, colorindex, color_value, config_func, reserved, status.
LightRecord ReadLight(const BoundStatement& row)
{
    LightRecord record;
    record.lightId = row.Int(0);
    record.profile = row.Int(1);
    record.name = row.Text(2);
    record.mode = row.Int(3);
    record.brightness = row.Int(4);
    record.speed = row.Int(5);
    record.direction = row.Int(6);
    record.colorful = row.Int(7);
    record.colorIndex = row.Int(8);
    record.colorValue = row.Int(9);
    record.configFunc = row.Int(10);
    record.reserved = row.Int(11);
    record.status = row.Int(12);
    return record;
}

}  // namespace

int ConfigStore::CountLights(int profile) const
{
    auto guard = Guard();
    BoundStatement select(database_, Sql::CountLights, {profile});
    // 0 when no row is read.
    return select.NextRow() ? select.Int(0) : 0;
}

int ConfigStore::AddLight(const LightRecord& r)
{
    auto guard = Guard();
    // Binds every field except lightId, which the database assigns. The result is that new id, or
    // 0 on failure.
    return BoundStatement(database_, Sql::AddLight,
                          {r.profile, r.name, r.mode, r.brightness, r.speed, r.direction, r.colorful, r.colorIndex,
                           r.colorValue, r.configFunc, r.reserved, r.status})
                   .Run()
               ? LastId()
               : 0;
}

bool ConfigStore::UpdateLight(int profile, int mode, const LightRecord& r)
{
    auto guard = Guard();
    // The row is picked by the profile and mode arguments, not by the record's own fields. Name
    // and status are not written, so the active flag changes only through SetActiveLight.
    return BoundStatement(database_, Sql::UpdateLight,
                          {r.brightness, r.speed, r.direction, r.colorful, r.colorIndex, r.colorValue, r.configFunc,
                           r.reserved, profile, mode})
        .Run();
}

bool ConfigStore::SetActiveLight(int profile, int mode)
{
    auto guard = Guard();
    // An unknown mode would leave the profile without an active effect; keep the current one.
    if (!BoundStatement(database_, Sql::GetLight, {profile, mode}).NextRow()) {
        platform::Trace("km: profile " + std::to_string(profile) + " has no light mode " + std::to_string(mode));
        return false;
    }
    // Clearing every effect of the profile and then marking one leaves exactly one active. The
    // mode was checked first, so the clear never runs for a mode that would then match no row.
    return RunInTransaction([&] {
        // Status 0 marks an effect inactive and 1 marks it active, which is the value
        // GetActiveLightMode looks up.
        return BoundStatement(database_, Sql::ClearActiveLight, {0, profile}).Run() &&
               BoundStatement(database_, Sql::SetActiveLight, {1, profile, mode}).Run();
    });
}

int ConfigStore::GetActiveLightMode(int profile) const
{
    auto guard = Guard();
    BoundStatement select(database_, Sql::GetActiveLightMode, {profile, 1});
    // Returns 0 both when mode 0 is active and when no effect is active.
    return select.NextRow() ? select.Int(0) : 0;
}

bool ConfigStore::GetLight(int profile, int mode, LightRecord& record) const
{
    auto guard = Guard();
    // Only the name is cleared; on a miss the other fields keep the caller's values.
    record.name.clear();
    BoundStatement select(database_, Sql::GetLight, {profile, mode});
    if (!select.NextRow()) return false;
    record = ReadLight(select);
    return true;
}

int ConfigStore::ListLights(int profile, std::vector<LightRecord>& records) const
{
    auto guard = Guard();
    records.clear();
    BoundStatement select(database_, Sql::ListLights, {profile});
    while (select.NextRow()) records.push_back(ReadLight(select));
    return static_cast<int>(records.size());
}

}  // namespace kestry::store
