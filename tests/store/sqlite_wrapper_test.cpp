/*
 * Tests the thin SQLite layer: SQLiteDB owns a connection, SQLiteStatement prepares, binds, steps
 * and reads columns through it, and SQLiteAutoTransaction ties a transaction to a scope. Without a
 * connection every call returns kSqlMisuse or an empty value. Bound text is copied, empty text
 * stays distinct from NULL, and a failed prepare is traced and leaves no statement. A transaction
 * rolls back unless committed, nests as a savepoint of the outer one, and cannot commit once
 * SQLite has ended it.
 */
#include "store/sqlite_transaction.h"
#include "tests/store/store_fixture.h"

namespace kestry::store::testing {
namespace {

TEST(SQLiteWrapper, WithoutConnectionEverythingIsMisuseOrEmpty)
{
    SQLiteDB db;
    SQLiteStatement st;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(db.Close());
    // Open with a null file name fails rather than opening anything.
    EXPECT_FALSE(db.Open(nullptr, kOpenReadWrite | kOpenCreate));
    EXPECT_EQ(db.Exec("SELECT 1"), kSqlMisuse);
    EXPECT_EQ(db.Prepare(st, "SELECT 1"), kSqlMisuse);
    EXPECT_FALSE(st.IsPrepared());
    EXPECT_EQ(st.BindInt(1, 5), kSqlMisuse);
    EXPECT_EQ(st.BindText(1, "x"), kSqlMisuse);
    EXPECT_EQ(st.Step(), kSqlMisuse);
    EXPECT_EQ(st.ColumnInt(0), 0);
    EXPECT_EQ(st.ColumnText(0), nullptr);
    EXPECT_EQ(st.ColumnString(0), "");
    EXPECT_EQ(db.LastInsertRowId(), -1);

    // A transaction on a database without a connection becomes active but issues nothing.
    SQLiteAutoTransaction tx(&db);
    EXPECT_TRUE(tx.IsActive());
    EXPECT_FALSE(tx.Started());
    EXPECT_FALSE(tx.Commit());
}

TEST(SQLiteWrapper, FailedPrepareIsTracedAndLeavesNoStatement)
{
    // TraceCapture collects the wrapper's trace output, here SQLite's message for the missing
    // table.
    TraceCapture trace;
    SQLiteDB db;
    ASSERT_TRUE(db.Open(":memory:", kOpenReadWrite | kOpenCreate));
    SQLiteStatement st;
    EXPECT_NE(db.Prepare(st, "SELECT * FROM t_missing"), kSqlOk);
    EXPECT_FALSE(st.IsPrepared());
    // The statement left by the failed prepare is unprepared, so stepping it is misuse.
    EXPECT_EQ(st.Step(), kSqlMisuse);
    EXPECT_TRUE(trace.Contains("no such table: t_missing"));
}

TEST(SQLiteWrapper, TextIsCopiedAtBind)
{
    SQLiteDB db;
    ASSERT_TRUE(db.Open(":memory:", kOpenReadWrite | kOpenCreate));
    ASSERT_EQ(db.Exec("CREATE TABLE t(v TEXT)"), kSqlOk);
    SQLiteStatement st;
    ASSERT_EQ(db.Prepare(st, "INSERT INTO t(v) VALUES (?)"), kSqlOk);
    {
        std::string text = "bound value";
        ASSERT_EQ(st.BindText(1, text), kSqlOk);
        // Overwriting and then destroying the buffer before Step shows the value was copied at
        // bind time.
        text.assign(text.size(), '#');  // the caller's buffer changes before the step
    }
    ASSERT_EQ(st.Step(), kSqlDone);
    ASSERT_EQ(db.Prepare(st, "SELECT v FROM t"), kSqlOk);
    ASSERT_EQ(st.Step(), kSqlRow);
    EXPECT_EQ(st.ColumnString(0), "bound value");
}

TEST(SQLiteWrapper, EmptyTextStaysTextAndNullReadsEmpty)
{
    SQLiteDB db;
    ASSERT_TRUE(db.Open(":memory:", kOpenReadWrite | kOpenCreate));
    // The first row is a real NULL inserted by Exec; the second is bound empty text.
    ASSERT_EQ(db.Exec("CREATE TABLE t(v TEXT); INSERT INTO t(v) VALUES (NULL)"), kSqlOk);
    SQLiteStatement st;
    ASSERT_EQ(db.Prepare(st, "INSERT INTO t(v) VALUES (?)"), kSqlOk);
    ASSERT_EQ(st.BindText(1, std::string_view()), kSqlOk);
    ASSERT_EQ(st.Step(), kSqlDone);
    ASSERT_EQ(db.Prepare(st, "SELECT v IS NULL, v FROM t ORDER BY rowid"), kSqlOk);
    ASSERT_EQ(st.Step(), kSqlRow);
    EXPECT_EQ(st.ColumnInt(0), 1);
    // NULL is read back as an empty string by ColumnString.
    EXPECT_EQ(st.ColumnString(1), "");
    ASSERT_EQ(st.Step(), kSqlRow);
    EXPECT_EQ(st.ColumnInt(0), 0);  // bound empty text is not NULL
}

class TransactionTest : public ::testing::Test {
protected:
    // Each test gets a fresh in-memory database with one empty table.
    void SetUp() override
    {
        ASSERT_TRUE(db_.Open(":memory:", kOpenReadWrite | kOpenCreate));
        ASSERT_EQ(db_.Exec("CREATE TABLE t(v INTEGER)"), kSqlOk);
    }
    // Return codes are ignored; the count of table t is read from the single result row.
    int Count()
    {
        SQLiteStatement st;
        db_.Prepare(st, "SELECT count(*) FROM t");
        st.Step();
        return st.ColumnInt(0);
    }
    SQLiteDB db_;
};

TEST_F(TransactionTest, OnlyCommitKeepsChanges)
{
    {
        SQLiteAutoTransaction tx(&db_);
        ASSERT_TRUE(tx.Started());
        db_.Exec("INSERT INTO t VALUES (1)");
        // Leaving the scope without Commit (an early return after a failed step) rolls back.
    }
    EXPECT_EQ(Count(), 0);
    // The rollback ended the transaction, so the connection is back in autocommit.
    EXPECT_TRUE(db_.InAutocommit());
    {
        SQLiteAutoTransaction tx(&db_);
        db_.Exec("INSERT INTO t VALUES (1)");
        EXPECT_TRUE(tx.Commit());
        // No longer active after Commit, so leaving the scope changes nothing.
        EXPECT_FALSE(tx.IsActive());
    }
    EXPECT_EQ(Count(), 1);
}

TEST_F(TransactionTest, NestedTransactionIsASavepointOfTheOuterOne)
{
    SQLiteAutoTransaction outer(&db_);
    db_.Exec("INSERT INTO t VALUES (1)");
    {
        SQLiteAutoTransaction inner(&db_);
        ASSERT_TRUE(inner.Started());
        db_.Exec("INSERT INTO t VALUES (2)");
    }  // inner rolled back alone
    {
        SQLiteAutoTransaction inner(&db_);
        db_.Exec("INSERT INTO t VALUES (3)");
        EXPECT_TRUE(inner.Commit());
    }
    EXPECT_FALSE(db_.InAutocommit());  // the outer transaction is still open
    EXPECT_TRUE(outer.Commit());
    // Rows 1 and 3 remain: the first inner scope undid only row 2.
    EXPECT_EQ(Count(), 2);
}

TEST_F(TransactionTest, BeginTwiceAndCommitAfterSqliteRolledBackFail)
{
    SQLiteAutoTransaction tx(&db_);
    // Begin on a transaction that is already active returns false and leaves it open.
    EXPECT_FALSE(tx.Begin());  // already active
    db_.Exec("INSERT INTO t VALUES (1)");
    db_.Exec("ROLLBACK");  // the transaction vanished under it (as on a disk-full error)
    // Commit fails instead of reporting success for changes SQLite already discarded.
    EXPECT_FALSE(tx.Commit());
}

TEST(SQLiteWrapper, CommitsAreSyncedByDefault)
{
    SQLiteDB db;
    ASSERT_TRUE(db.Open(":memory:", kOpenReadWrite | kOpenCreate));
    int synchronous = -1;
    db.Exec(
        "PRAGMA synchronous",
        [](void* arg, int, char** values, char**) {
            *static_cast<int*>(arg) = std::atoi(values[0]);
            return 0;
        },
        &synchronous);
    EXPECT_EQ(synchronous, 2);  // FULL: a crash or power loss cannot damage the file
}

TEST(SQLiteWrapper, OpenWhileOpenClosesTheOldConnection)
{
    TempFolder folder;
    SQLiteDB db;
    ASSERT_TRUE(db.Open(folder.File("a.db").c_str(), kOpenReadWrite | kOpenCreate));
    ASSERT_EQ(db.Exec("CREATE TABLE in_a(x)"), kSqlOk);
    ASSERT_TRUE(db.Open(folder.File("b.db").c_str(), kOpenReadWrite | kOpenCreate));
    SQLiteStatement st;
    // Opening b.db closed a.db, so its table is no longer visible here.
    EXPECT_NE(db.Prepare(st, "SELECT * FROM in_a"), kSqlOk);  // now talking to b.db
    // The table created before still exists in a.db on disk.
    EXPECT_EQ(SchemaNames(folder.File("a.db")), std::set<std::string>{"in_a"});
}

}  // namespace
}  // namespace kestry::store::testing
