/*
 * Wraps the SQLite C API in two owning classes: SQLiteDB holds one connection handle, and
 * SQLiteStatement holds one prepared-statement handle that SQLiteDB::Prepare fills through
 * friendship. A statement must be prepared on an open connection before it is bound or stepped.
 * Bind, Step, Exec and Prepare return SQLITE_MISUSE on an empty handle or null SQL, and the other
 * methods return a neutral value instead of calling SQLite. Failures go through TraceError, which
 * logs SQLite's message with the SQL text. Open and Exec also keep that message in lastError_ for
 * LastError.
 */
#include "store/sqlite_db.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "platform/core/trace.h"
#include "store/sql_texts.h"

namespace kestry::store {

// The header repeats these SQLite constants so its users need not include sqlite3.h, and any
// mismatch stops the build here.
static_assert(kSqlOk == SQLITE_OK && kSqlMisuse == SQLITE_MISUSE && kSqlRow == SQLITE_ROW && kSqlDone == SQLITE_DONE);
static_assert(kOpenReadWrite == SQLITE_OPEN_READWRITE && kOpenCreate == SQLITE_OPEN_CREATE &&
              kOpenFullMutex == SQLITE_OPEN_FULLMUTEX);

namespace {

// Traces the failure; returns SQLite's error text.
std::string TraceError(const char* what, int result, sqlite3* db, const char* sql)
{
    // With a connection, sqlite3_errmsg gives the specific message of its last failure; without
    // one, only the generic text for the code is available.
    const std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
    std::string line = "km: sqlite ";
    line += what;
    line += " failed (" + std::to_string(result) + "): ";
    line += text;
    if (sql) {
        line += " [";
        line += sql;
        line += "]";
    }
    platform::Trace(line);
    return text;
}

// Full is the fallback, so any value outside the three named modes also syncs fully.
Sql SyncStatement(SyncMode mode)
{
    switch (mode) {
        case SyncMode::Off:
            return Sql::SynchronousOff;
        case SyncMode::Normal:
            return Sql::SynchronousNormal;
        case SyncMode::Full:
            break;
    }
    return Sql::SynchronousFull;
}

}  // namespace

SQLiteStatement::~SQLiteStatement()
{
    Finalize();
}

void SQLiteStatement::Finalize()
{
    // sqlite3_finalize releases the statement whatever it returns (the result only repeats the
    // last step's error), so the handle is always cleared: keeping it would finalize it twice.
    if (handle_) sqlite3_finalize(handle_);
    handle_ = nullptr;
}

int SQLiteStatement::BindInt(int index, int value)
{
    if (!handle_) return kSqlMisuse;
    return sqlite3_bind_int(handle_, index, value);
}

int SQLiteStatement::BindText(int index, std::string_view utf8)
{
    if (!handle_) return kSqlMisuse;
    // A null pointer would bind SQL NULL; an empty text stays an empty text.
    const char* data = utf8.data() ? utf8.data() : "";
    // The explicit byte length lets a string_view that is not NUL-terminated be bound, and it
    // keeps any embedded NUL bytes.
    return sqlite3_bind_text(handle_, index, data, static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

int SQLiteStatement::Step()
{
    if (!handle_) return kSqlMisuse;
    int result = sqlite3_step(handle_);
    // ROW and DONE are normal results of stepping, so only other codes, such as BUSY or a
    // constraint error, are traced with the statement's SQL.
    if (!IsSqlSuccess(result)) TraceError("step", result, sqlite3_db_handle(handle_), sqlite3_sql(handle_));
    return result;
}

int SQLiteStatement::ColumnInt(int column) const
{
    return handle_ ? sqlite3_column_int(handle_, column) : 0;
}

const char* SQLiteStatement::ColumnText(int column) const
{
    return handle_ ? reinterpret_cast<const char*>(sqlite3_column_text(handle_, column)) : nullptr;
}

std::string SQLiteStatement::ColumnString(int column) const
{
    const char* text = ColumnText(column);
    if (!text) return {};
    // The byte count is read after sqlite3_column_text so that it matches the UTF-8 form just
    // produced, and using it instead of strlen keeps embedded NUL bytes.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(handle_, column)));
}

SQLiteDB::~SQLiteDB()
{
    if (!handle_) return;
    // Any operation still running on the connection is told to stop before the close.
    sqlite3_interrupt(handle_);
    // sqlite3_close fails while statements remain unfinalized, and in that case the handle stays
    // set instead of dangling.
    if (sqlite3_close(handle_) == SQLITE_OK)
        handle_ = nullptr;
    else
        TraceError("close", SQLITE_BUSY, handle_, nullptr);
}

bool SQLiteDB::Open(const char* path, int flags, SyncMode sync)
{
    if (handle_) {
        sqlite3_interrupt(handle_);
        Close();
    }
    // The error is cleared first, so LastError reflects only this attempt; a null path returns
    // false with it empty.
    lastError_.clear();
    if (!path) return false;
    sqlite3* db = nullptr;
    int result = sqlite3_open_v2(path, &db, flags, nullptr);
    if (result != SQLITE_OK) {
        lastError_ = TraceError("open", result, db, nullptr);
        platform::Trace(std::string("km: database file: ") + path);
        sqlite3_close(db);  // releases the handle SQLite may have returned; null is fine
        return false;
    }
    handle_ = db;
    // The sync statement runs after every successful open, and its result does not change the
    // return value.
    Exec(SqlText(SyncStatement(sync)));
    return true;
}

bool SQLiteDB::Close()
{
    if (!handle_) return true;
    int result = sqlite3_close(handle_);
    if (result != SQLITE_OK) {
        TraceError("close", result, handle_, nullptr);
        return false;
    }
    handle_ = nullptr;
    return true;
}

int SQLiteDB::Exec(const char* sql, ExecCallback callback, void* arg)
{
    if (!handle_ || !sql) return kSqlMisuse;
    int result = sqlite3_exec(handle_, sql, callback, arg, nullptr);
    // sqlite3_exec returns SQLITE_ABORT when the callback asks to stop, so that code is neither
    // traced nor stored as an error.
    if (result != SQLITE_OK && result != SQLITE_ABORT) lastError_ = TraceError("exec", result, handle_, sql);
    return result;
}

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int length)
{
    statement.Finalize();
    if (!handle_ || !sql) return kSqlMisuse;
    // With the terminating NUL counted SQLite need not copy the text.
    if (length < 0) length = static_cast<int>(std::strlen(sql)) + 1;
    // For example, "BEGIN" (5 characters) is prepared with length 6. Only the first statement in
    // the text is compiled, because the tail pointer is null.
    int result = sqlite3_prepare_v2(handle_, sql, length, &statement.handle_, nullptr);
    if (result != SQLITE_OK) {
        TraceError("prepare", result, handle_, sql);
        // Finalizing on failure keeps the statement unprepared, so later Bind and Step calls
        // return SQLITE_MISUSE.
        statement.Finalize();
    }
    return result;
}

int64_t SQLiteDB::LastInsertRowId() const
{
    return handle_ ? sqlite3_last_insert_rowid(handle_) : -1;
}

int SQLiteDB::Changes() const
{
    return handle_ ? sqlite3_changes(handle_) : 0;
}

bool SQLiteDB::InAutocommit() const
{
    return !handle_ || sqlite3_get_autocommit(handle_) != 0;
}

void SQLiteDB::Interrupt()
{
    if (handle_) sqlite3_interrupt(handle_);
}

}  // namespace kestry::store
