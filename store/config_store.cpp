/*
 * Owns one SQLite connection for the settings database, guarded by a recursive mutex. OpenPath
 * either checks an existing file and completes its schema, or creates the file and its schema; any
 * failure records an OpenFailure and the connection's error text. RunInTransaction runs the
 * caller's steps under the lock in one transaction and commits only when they return true.
 */
#include "store/config_store.h"

#include <string>

#include "platform/core/paths.h"
#include "platform/core/trace.h"
#include "store/bound_statement.h"
#include "store/sql_texts.h"
#include "store/sqlite_transaction.h"

namespace kestry::store {
namespace {

constexpr char kMemoryDatabase[] = ":memory:";

// Exec calls this once per result row; it keeps the first column, or an empty text for null, and
// returns 0 so every row is read.
int CollectQuickCheck(void* arg, int columns, char** values, char**)
{
    auto* lines = static_cast<std::vector<std::string>*>(arg);
    lines->emplace_back(columns > 0 && values[0] ? values[0] : "");
    return 0;
}

}  // namespace

ConfigStore& ConfigStore::Instance()
{
    static ConfigStore store;
    return store;
}

ConfigStore::ConfigStore(SyncMode sync) : sync_(sync)
{
}

ConfigStore::~ConfigStore()
{
    Close();
}

// The base folder is joined without a separator, so it must end in one: "/data/" and "main" give
// "/data/db/main_datav3.db".
std::string ConfigStore::DatabasePath(std::string_view baseFolder, std::string_view tag)
{
    return std::string(baseFolder) + "db/" + std::string(tag) + "_datav3.db";
}

bool ConfigStore::Open(std::string_view baseFolder, std::string_view tag)
{
    return OpenPath(DatabasePath(baseFolder, tag));
}

bool ConfigStore::OpenPath(const std::string& path)
{
    auto guard = Guard();
    if (database_.IsOpen()) {
        // Opening the path already open does nothing. A connection left open after a failed schema
        // completion has open_ false, so it is closed and opened again.
        if (open_ && path == path_) return true;
        database_.Close();
    }
    open_ = false;
    failure_ = OpenFailure::None;
    failureText_.clear();
    path_ = path;
    if (path.empty()) return false;
    // ":memory:" is never looked up on disk, so it always gets a fresh schema.
    bool exists = path != kMemoryDatabase && platform::PathExists(path);
    open_ = exists ? OpenExisting(path) : CreateSchema(path);
    return open_;
}

void ConfigStore::SetOpenFailure(OpenFailure failure)
{
    failure_ = failure;
    // This runs before the callers close the connection, so the text is the failing call's error;
    // when there is none, a fixed word is used.
    failureText_ = database_.LastError();
    if (failureText_.empty()) failureText_ = failure == OpenFailure::Damaged ? "damaged" : "unusable";
}

bool ConfigStore::CreateSchema(const std::string& path)
{
    // Creates the parent folder first; slash > 0 skips a path whose only slash is the root.
    if (auto slash = path.rfind('/'); slash != std::string::npos && slash > 0)
        platform::CreateFolderPath(path.substr(0, slash));
    if (!database_.Open(path.c_str(), kOpenReadWrite | kOpenCreate | kOpenFullMutex, sync_)) {
        SetOpenFailure(OpenFailure::Unusable);
        return false;
    }
    if (EnsureSchema()) return true;
    platform::Trace("km: could not create the database schema: " + path);
    SetOpenFailure(OpenFailure::Unusable);
    database_.Close();
    return false;
}

bool ConfigStore::OpenExisting(const std::string& path)
{
    if (!database_.Open(path.c_str(), kOpenReadWrite | kOpenFullMutex, sync_)) {
        SetOpenFailure(OpenFailure::Unusable);
        return false;
    }
    if (const int check = CheckIntegrity(); check != kSqlOk) {
        // Nothing is written to a file that is not a sound database: the user may still rescue it.
        const bool damaged = check == kSqlCorrupt || check == kSqlNotADatabase;
        platform::Trace(std::string(damaged ? "km: database file is damaged or not a database"
                                            : "km: database file cannot be checked") +
                        "; left untouched: " + path);
        SetOpenFailure(damaged ? OpenFailure::Damaged : OpenFailure::Unusable);
        database_.Close();
        return false;
    }
    // A file whose schema creation stopped half-way gets its missing tables; existing ones stay as
    // they are. When that fails the tables that exist stay usable through the connection.
    if (EnsureSchema()) return true;
    platform::Trace("km: could not complete the database schema: " + path);
    SetOpenFailure(OpenFailure::Unusable);
    return false;
}

int ConfigStore::CheckIntegrity()
{
    std::vector<std::string> lines;
    if (const int result = database_.Exec(SqlText(Sql::QuickCheck), CollectQuickCheck, &lines); result != kSqlOk)
        return result;
    // Success is exactly one row reading "ok"; anything else is traced row by row and treated as
    // corruption.
    if (lines.size() == 1 && lines.front() == "ok") return kSqlOk;
    for (const std::string& line : lines) platform::Trace("km: quick_check: " + line);
    return kSqlCorrupt;
}

bool ConfigStore::EnsureSchema()
{
    SQLiteAutoTransaction transaction(&database_);
    if (!transaction.Started()) return false;
    // Runs every schema text from SchemaFirst to SchemaLast in one transaction; the first failure
    // returns without committing.
    for (int i = static_cast<int>(Sql::SchemaFirst); i <= static_cast<int>(Sql::SchemaLast); ++i)
        if (database_.Exec(SqlText(static_cast<Sql>(i))) != kSqlOk) return false;
    return transaction.Commit();
}

void ConfigStore::Close()
{
    auto guard = Guard();
    database_.Close();
    open_ = false;
}

bool ConfigStore::IsOpen() const
{
    auto guard = Guard();
    return open_;
}

OpenFailure ConfigStore::LastOpenFailure() const
{
    auto guard = Guard();
    return failure_;
}

std::string ConfigStore::LastOpenError() const
{
    auto guard = Guard();
    return failureText_;
}

std::string ConfigStore::Path() const
{
    auto guard = Guard();
    return path_;
}

std::unique_lock<std::recursive_mutex> ConfigStore::Guard() const
{
    // The mutex is recursive, so a method holding the lock can call others that take it, such as
    // steps passed to RunInTransaction.
    return std::unique_lock(lock_);
}

bool ConfigStore::RunInTransaction(const std::function<bool()>& steps)
{
    auto guard = Guard();
    SQLiteAutoTransaction transaction(&database_);
    if (!transaction.Started()) return false;
    if (!steps()) return false;  // the transaction rolls back as it goes out of scope
    return transaction.Commit();
}

int ConfigStore::LastId() const
{
    // Reads the connection's last inserted row id without taking the lock, narrowed to int.
    return static_cast<int>(database_.LastInsertRowId());
}

}  // namespace kestry::store
