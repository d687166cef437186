/*
 * Runs a SQLiteAutoTransaction either through the Begin and End statements or, when the connection
 * is already inside a transaction, through Savepoint and Release. The choice is made once in Begin
 * and kept in nested_, so Commit and Rollback issue the matching statement. started_ records
 * whether the opening statement really succeeded, and active_ records that Begin was called. The
 * destructor's Rollback undoes anything not committed.
 */
#include "store/sqlite_transaction.h"

#include "store/sql_texts.h"
#include "store/sqlite_db.h"

namespace kestry::store {

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* database) : database_(database)
{
    if (database_) Begin();
}

SQLiteAutoTransaction::~SQLiteAutoTransaction()
{
    Rollback();
}

bool SQLiteAutoTransaction::Begin()
{
    if (!database_ || active_) return false;
    // active_ is set before the connection check, so a Begin on a closed connection still blocks
    // further Begin calls until Commit or Rollback.
    active_ = true;
    if (!database_->IsOpen()) return false;
    nested_ = !database_->InAutocommit();
    started_ = database_->Exec(SqlText(nested_ ? Sql::Savepoint : Sql::Begin)) == kSqlOk;
    return started_;
}

bool SQLiteAutoTransaction::Commit()
{
    if (!database_) return false;
    if (!started_) {
        active_ = false;
        return false;
    }
    if (database_->Exec(SqlText(nested_ ? Sql::Release : Sql::End)) != kSqlOk) {
        // A failed commit discards the changes instead of leaving them pending in an open
        // transaction.
        Rollback();
        return false;
    }
    started_ = false;
    active_ = false;
    return true;
}

bool SQLiteAutoTransaction::Rollback()
{
    bool rolledBack = false;
    // SQLite may already have rolled the whole transaction back itself (disk full, I/O error);
    // then there is nothing left to undo here.
    if (started_ && database_->IsOpen() && !database_->InAutocommit())
        rolledBack = database_->Exec(SqlText(nested_ ? Sql::RollbackToSavepoint : Sql::Rollback)) == kSqlOk;
    started_ = false;
    active_ = false;
    return rolledBack;
}

}  // namespace kestry::store
