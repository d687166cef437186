#pragma once

namespace kestry::store {

class SQLiteDB;

// A scoped transaction. Changes are kept only by an explicit Commit(); a transaction that goes
// out of scope without one (an early return after a failed step) is rolled back.
// Inside an open transaction it nests as a savepoint, so grouped operations stay one unit.
class SQLiteAutoTransaction {
public:
    // With a database: begins at once (Started() tells whether that worked).
    explicit SQLiteAutoTransaction(SQLiteDB* database = nullptr);
    virtual ~SQLiteAutoTransaction();
    SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
    SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

    // No database or already active: false. Without a connection: becomes active, false.
    bool Begin();
    // Keeps the changes. False (and everything rolled back) when the transaction never started
    // or the commit itself fails.
    bool Commit();
    // Discards the changes; true when there was something to roll back.
    bool Rollback();

    bool IsActive() const { return active_; }
    // True while a BEGIN (or savepoint) really went through and is not yet ended.
    bool Started() const { return started_; }

private:
    SQLiteDB* database_ = nullptr;
    bool active_ = false;
    bool started_ = false;
    bool nested_ = false;
};

}  // namespace kestry::store
