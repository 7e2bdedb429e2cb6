// TransactionsTest.cpp
//
// Nested transaction guards (one BEGIN and COMMIT per connection, rollback on
// leaving scope), guards on two connections at once, savepoints inside and
// outside a transaction, and attachment objects that own only what they
// attached, with a folder path holding a quote.
#include "support/DatabaseFixture.h"
#include "database/Transactions.h"

class TransactionsTest : public DatabaseFixture {
protected:
    std::string Count(const char* table, sqlite3* connection = nullptr)
    {
        return Column(std::string("SELECT count(*) FROM ") + table, connection).at(0);
    }
};

TEST_F(TransactionsTest, InnerGuardJoinsAndOuterRollbackUndoesBoth)
{
    {
        DatabaseTransactionObject outer(nullptr, "outer");
        ASSERT_TRUE(outer.active);
        {
            DatabaseTransactionObject inner(nullptr, "inner");
            EXPECT_FALSE(inner.active);
            Exec("INSERT INTO Phones (recordId) VALUES ('P1')");
            EXPECT_EQ(inner.Commit(), "ok");
        }
        EXPECT_TRUE(gDB.InTransaction(nullptr));
        EXPECT_EQ(Count("Phones"), "1");
    }
    EXPECT_FALSE(gDB.InTransaction(nullptr));
    EXPECT_EQ(Count("Phones"), "0");

    DatabaseTransactionObject once(db, "once");
    Exec("INSERT INTO Phones (recordId) VALUES ('P2')");
    EXPECT_EQ(once.Commit(), "ok");
    EXPECT_EQ(once.Commit(), "ok");  // the second call runs nothing
    EXPECT_EQ(Count("Phones"), "1");
}

TEST_F(TransactionsTest, GuardOnMainInsideGuardOnStagingStillProtectsMain)
{
    SqliteDatabaseContainer staging;
    ASSERT_EQ(Open("import.db3", &staging.db, DatabaseManager::RecordIdIndexes), "ok");
    DatabaseTransactionObject onStaging(staging.db, "staging");
    ASSERT_TRUE(onStaging.active);
    {
        DatabaseTransactionObject onMain(nullptr, "main");
        EXPECT_TRUE(onMain.active);
        Exec("INSERT INTO Phones (recordId) VALUES ('P1')");
        // leaving without Commit rolls the main connection's work back
    }
    EXPECT_EQ(Count("Phones"), "0");
    EXPECT_TRUE(gDB.InTransaction(staging.db));
    EXPECT_EQ(onStaging.Rollback(), "ok");
}

TEST_F(TransactionsTest, FailedBeginLeavesTheGuardInactive)
{
    Exec("BEGIN TRANSACTION");  // begun outside the guards: BEGIN fails
    DatabaseTransactionObject guard(nullptr, "SaveRecordEdits()");
    EXPECT_FALSE(guard.active);
    EXPECT_NE(guard.result, "ok");
    EXPECT_EQ(guard.Commit(), guard.result);
    EXPECT_FALSE(gDB.InTransaction(nullptr));
    Exec("ROLLBACK");
}

TEST_F(TransactionsTest, ASavepointKeepsWhatItReleasesAndUndoesTheRest)
{
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside a transaction begun outside the guards" : "outside a transaction");
        Exec("DELETE FROM Phones");
        if (inTransaction)
            Exec("BEGIN");
        {
            DatabaseSavepoint kept(db, "Kept");
            ASSERT_EQ(kept.result, "ok");
            Exec("INSERT INTO Phones (recordId) VALUES ('P1')");
            EXPECT_EQ(kept.Release(), "ok");
        }
        {
            DatabaseSavepoint undone(db, "Undone");
            ASSERT_EQ(undone.result, "ok");
            Exec("INSERT INTO Phones (recordId) VALUES ('P2')");
        }
        EXPECT_EQ(Column("SELECT recordId FROM Phones"), std::vector<std::string>{"P1"});
        // Outside a transaction the release committed; inside, the caller's
        // transaction goes on.
        EXPECT_EQ(sqlite3_get_autocommit(db) == 0, inTransaction);
        if (inTransaction)
            Exec("COMMIT");
    }
}

TEST_F(TransactionsTest, AttachmentsBelongToWhoeverMadeThem)
{
    Poco::File(PathOf("it's data")).createDirectories();
    SqliteDatabaseContainer archive;
    ASSERT_EQ(Open("it's data/data_deleted.db3", &archive.db, DatabaseManager::NoIndexes), "ok");
    gDB.CloseDatabase(&archive.db);
    const std::string path = PathOf("it's data/data_deleted.db3");
    {
        DatabaseAttachmentObject first;
        ASSERT_EQ(first.Attach(path, "deleted"), "ok");
        EXPECT_TRUE(first.attached);
        {
            DatabaseAttachmentObject second;
            EXPECT_EQ(second.Attach(path, "deleted"), "ok");
            EXPECT_FALSE(second.attached);
        }
        EXPECT_EQ(gDB.attachedDatabases.count("deleted"), 1u);
        EXPECT_EQ(Count("deleted.Facilities"), "0");
    }
    EXPECT_EQ(gDB.attachedDatabases.count("deleted"), 0u);
    EXPECT_EQ(gDB.DetachDatabase("deleted"), "The database deleted cannot be detached because it is not attached\n");
    EXPECT_NE(gDB.AttachDatabase(path, "x; DROP TABLE Facilities"), "ok");
    EXPECT_TRUE(gDB.TableExists(nullptr, "Facilities"));
}

// A COMMIT that fails (here refused by a commit hook) rolls the work back:
// no row stays, the connection takes the next transaction, and the caches
// forget what they read from the rolled-back rows. The same holds for a
// guard that ends without Commit.
TEST_F(TransactionsTest, FailedCommitLeavesNoRowAndNoCachedAnswer)
{
    for (const bool commitFails : {true, false}) {
        SCOPED_TRACE(commitFails ? "refused COMMIT" : "left without Commit");
        int (*refuse)(void*) = [](void*) { return 1; };
        sqlite3_commit_hook(db, commitFails ? refuse : nullptr, nullptr);
        {
            DatabaseTransactionObject guard(nullptr, "LinkAssociatedRecords()");
            Exec("INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES ('L1', 'K1', 'F1')");
            ASSERT_NE(Cache::GetFacilitiesForContact(nullptr, "K1"), nullptr);
            if (commitFails) {
                EXPECT_NE(guard.Commit(), "ok");
            }
        }
        sqlite3_commit_hook(db, nullptr, nullptr);
        EXPECT_FALSE(gDB.InTransaction(nullptr));
        EXPECT_NE(sqlite3_get_autocommit(db), 0);
        EXPECT_EQ(Count("ContactLinks"), "0");
        EXPECT_EQ(Cache::GetFacilitiesForContact(nullptr, "K1"), nullptr);
    }
    DatabaseTransactionObject next(nullptr, "next");
    Exec("INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES ('L2', 'K1', 'F1')");
    EXPECT_EQ(next.Commit(), "ok");
    EXPECT_EQ(Count("ContactLinks"), "1");
}
