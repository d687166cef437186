/*
 * Builds an in-memory SQLite configuration store for each fuzz input from a template filled once.
 * Filled makes the template in a shared-cache memory database and keeps a raw connection open on
 * it. Each StoreRig opens its own raw connection, backs the template up into a second shared
 * database, and only then opens a ConfigStore on it. Rows and Query read through that raw
 * connection, while RowsBefore and QueryBefore cache the same reads taken once from the template,
 * so an input's effect shows as a difference between the two.
 */
#include "fuzz/store_rig.h"

#include <sqlite3.h>

#include <map>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "store/profiles.h"

namespace kestry::fuzz {
namespace {

// Databases in memory, shared by the connections of this process while one is open: the
// filled store every input starts from (made once), and the one an input works on.
constexpr char kTemplate[] = "file:km-fuzz-template?mode=memory&cache=shared";
constexpr char kDatabase[] = "file:km-fuzz-store?mode=memory&cache=shared";

// Passed to CheckProfiles: a text only for store::kTextProfile, empty for every other id.
std::string ProfileText(int id)
{
    return id == store::kTextProfile ? "Profile" : "";
}

struct Template {
    store::ConfigStore store{store::SyncMode::Off};
    // Raw handle to the template, the source for backups and for the cached reads.
    sqlite3* connection = nullptr;
    int macroId = 0;
};

void Fill(store::ConfigStore& s, int& macroId)
{
    // Any step that does not report success stops the run.
    if (store::CheckProfiles(s, ProfileText) != 1) Fail("no default profiles");
    for (int mode = 0; mode < 4; ++mode) {
        store::LightRecord light;
        light.profile = 1;
        light.mode = mode;
        light.brightness = 3;
        // Only mode 0 is stored as on.
        light.status = mode == 0;
        if (s.AddLight(light) == 0) Fail("no lighting rows");
    }
    store::MacroRecord macro;
    macro.name = "Macro 1";
    macro.playType = 1;
    macro.playTimes = 1;
    macroId = s.AddMacroWithSettings(macro);
    store::MacroEventRecord event;
    event.macroId = macroId;
    event.type = 2;
    event.value = 65;
    event.description = "A";
    if (macroId == 0 || s.AddMacroEvent(event) == 0) Fail("no macro");
    store::TextRecord text;
    text.name = "Greeting";
    text.content = "hello";
    if (s.AddText(text) == 0) Fail("no text");
    if (s.AddKeyExtra("Editor", "/usr/bin/editor", 9) == 0 || s.AddKeyExtra("Home", "https://example.com/", 10) == 0)
        Fail("no program entries");
}

// Made on first use and kept for the whole run: filling a store costs more than an import.
Template& Filled()
{
    // Never deleted, so its connections, and with them the shared template database, stay open for
    // the whole process.
    static Template* t = [] {
        auto* made = new Template;
        if (!made->store.OpenPath(kTemplate)) Fail("the template store does not open");
        if (sqlite3_open_v2(kTemplate, &made->connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK)
            Fail("the template does not open");
        Fill(made->store, made->macroId);
        return made;
    }();
    return *t;
}

std::vector<std::string> QueryOn(sqlite3* db, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        Fail("query failed: " + sql + ": " + sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            // Example: a row of 1 and NULL becomes 1, a 0x1F byte, <null>, and another 0x1F byte.
            row += text ? text : "<null>";
            row += '\x1f';
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    // Anything but SQLITE_DONE means the step loop ended on an error.
    if (rc != SQLITE_DONE) Fail("query did not finish: " + sql + ": " + sqlite3_errmsg(db));
    return rows;
}

std::vector<std::string> RowsOn(sqlite3* db, int exceptProfile, int exceptMacro)
{
    // Passing 0 leaves out only rows whose profile or macro_id is 0.
    const std::string notProfile = " WHERE profile <> " + std::to_string(exceptProfile);
    const std::string notMacro = " WHERE macro_id <> " + std::to_string(exceptMacro);
    const struct {
        const char* table;
        const std::string& where;
    } tables[] = {
        {"t_configdata", notProfile},     {"t_profile_data", notProfile},
        {"t_key_macro_data", notProfile}, {"t_light_data", notProfile},
        {"t_key_light_data", notProfile}, {"t_macro_data", notMacro},
        {"t_macrorecord", notMacro},      {"t_text_data", ""},
        {"t_key_otherdata", ""},          {"t_key_textdata", ""},
    };
    std::vector<std::string> all;
    // Each row starts with the table name, so ORDER BY 2 sorts on the table's own first column.
    for (const auto& t : tables)
        for (auto& row :
             QueryOn(db, std::string("SELECT '") + t.table + "', * FROM " + t.table + t.where + " ORDER BY 2"))
            all.push_back(std::move(row));
    return all;
}

}  // namespace

StoreRig::StoreRig()
{
    Template& filled = Filled();
    macroId_ = filled.macroId;
    // This connection is the backup's destination, so it opens first; the store opens only after
    // the copy, so it sees the filled tables.
    if (sqlite3_open_v2(kDatabase, &peek_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        Fail("the second connection does not open");
    // Step -1 copies every page of the template in one step.
    sqlite3_backup* copy = sqlite3_backup_init(peek_, "main", filled.connection, "main");
    if (!copy || sqlite3_backup_step(copy, -1) != SQLITE_DONE || sqlite3_backup_finish(copy) != SQLITE_OK)
        Fail("the template does not copy");
    store_ = std::make_unique<store::ConfigStore>(store::SyncMode::Off);
    if (!store_->OpenPath(kDatabase)) Fail("the in-memory store does not open");
}

StoreRig::~StoreRig()
{
    // The store closes before peek_; once no connection to kDatabase is left, SQLite drops that
    // memory database.
    store_.reset();
    sqlite3_close(peek_);
}

std::vector<std::string> StoreRig::Query(const std::string& sql)
{
    return QueryOn(peek_, sql);
}

std::vector<std::string> StoreRig::Rows(int exceptProfile, int exceptMacro)
{
    return RowsOn(peek_, exceptProfile, exceptMacro);
}

const std::vector<std::string>& StoreRig::RowsBefore(int exceptProfile, int exceptMacro)
{
    // Keyed by both exceptions; std::map keeps its entries in place, so the returned references
    // stay valid for the run.
    static std::map<std::pair<int, int>, std::vector<std::string>> known;
    const auto key = std::make_pair(exceptProfile, exceptMacro);
    auto found = known.find(key);
    if (found == known.end()) found = known.emplace(key, RowsOn(Filled().connection, exceptProfile, exceptMacro)).first;
    return found->second;
}

const std::vector<std::string>& StoreRig::QueryBefore(const std::string& sql)
{
    static std::map<std::string, std::vector<std::string>> known;
    auto found = known.find(sql);
    if (found == known.end()) found = known.emplace(sql, QueryOn(Filled().connection, sql)).first;
    return found->second;
}

void StoreRig::CheckSound()
{
    const std::vector<std::string> check = Query("PRAGMA quick_check");
    // On success quick_check returns one row, ok, which QueryOn ends with its 0x1F separator.
    if (check.size() != 1 || check.front() != "ok\x1f") Fail("quick_check: " + (check.empty() ? "" : check.front()));
    // A second store opening the same shared database checks that it can still be read.
    store::ConfigStore again(store::SyncMode::Off);
    if (!again.OpenPath(kDatabase)) Fail("the store does not open again");
    std::vector<store::ProfileRecord> profiles;
    if (again.ListProfiles(profiles) != store::kDefaultProfileCount) Fail("the profiles are not all there");
}

}  // namespace kestry::fuzz
