#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Opaque SQLite handles; only the store's .cpp files see their definitions.
struct sqlite3;
struct sqlite3_stmt;

namespace kestry::store {

// SQLite result codes the store looks at.
inline constexpr int kSqlOk = 0;
inline constexpr int kSqlCorrupt = 11;
inline constexpr int kSqlMisuse = 21;
inline constexpr int kSqlNotADatabase = 26;
inline constexpr int kSqlRow = 100;
inline constexpr int kSqlDone = 101;

// Open flags (same values as SQLite's own).
inline constexpr int kOpenReadWrite = 0x00000002;
inline constexpr int kOpenCreate = 0x00000004;
inline constexpr int kOpenFullMutex = 0x00010000;

// A step result counts as success when it is OK, ROW or DONE.
inline bool IsSqlSuccess(int result)
{
    return result == kSqlOk || result == kSqlRow || result == kSqlDone;
}

// How hard a commit is pushed to the disk.
enum class SyncMode { Off, Normal, Full };

// Callback of Exec: argument, column count, values, names; non-zero stops the statement.
using ExecCallback = int (*)(void* arg, int columns, char** values, char** names);

class SQLiteDB;

// One prepared statement. Re-usable: each Prepare finalizes the previous one.
class SQLiteStatement {
public:
    SQLiteStatement() = default;
    virtual ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // 1-based index. Without a prepared statement: 21.
    int BindInt(int index, int value);
    // The text is copied by SQLite, so the caller's buffer may go away before the step.
    int BindText(int index, std::string_view utf8);
    int Step();

    // 0-based column. Without a prepared statement: 0, null, "".
    int ColumnInt(int column) const;
    const char* ColumnText(int column) const;
    // The column as a string; NULL reads as "".
    std::string ColumnString(int column) const;

    bool IsPrepared() const { return handle_ != nullptr; }

private:
    friend class SQLiteDB;
    // Finalizes the current handle; the handle is cleared when that succeeds.
    void Finalize();

    sqlite3_stmt* handle_ = nullptr;
};

// One database connection. Failures are traced with SQLite's error text.
class SQLiteDB {
public:
    SQLiteDB() = default;
    virtual ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    // Opens (closing any current connection first) and sets the sync mode.
    // A null path or a failed open gives false and leaves no connection.
    bool Open(const char* path, int flags, SyncMode sync = SyncMode::Full);
    // True when there is no connection afterwards; a failed close keeps the handle.
    bool Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // Runs one or more statements. No connection or no SQL: 21.
    int Exec(const char* sql, ExecCallback callback = nullptr, void* arg = nullptr);
    // Prepares into the statement (finalizing what it held). length < 0: the whole NUL-terminated text.
    int Prepare(SQLiteStatement& statement, const char* sql, int length = -1);
    // No connection: -1.
    int64_t LastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE; 0 without a connection.
    int Changes() const;
    // True while no transaction is open (or there is no connection).
    bool InAutocommit() const;
    void Interrupt();
    // SQLite's text for the last failed Open or Exec.
    const std::string& LastError() const { return lastError_; }

private:
    sqlite3* handle_ = nullptr;
    std::string lastError_;
};

}  // namespace kestry::store
