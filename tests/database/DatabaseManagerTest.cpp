// DatabaseManagerTest.cpp
//
// The database manager's basic statements, opening files (the zero-length
// archive replaced), nesting transaction guards and attachments.
#include <fstream>

#include "support/RecordDatabaseFixture.h"
#include "database/SqliteHelpers.h"
#include "database/Transactions.h"

// Adds nothing to RecordDatabaseFixture; each test works through gDB and the fixture's Exec, Open,
// Column and PathOf helpers.
class DatabaseManagerTest : public RecordDatabaseFixture {};

TEST_F(DatabaseManagerTest, BasicStatements)
{
    EXPECT_TRUE(gDB.TableExists(nullptr, "Phones"));
    // Table names match case for case, so "Phones" is found and "phones" is not; a name carrying
    // quotes and an OR clause is reported absent.
    EXPECT_FALSE(gDB.TableExists(nullptr, "phones"));
    EXPECT_FALSE(gDB.TableExists(nullptr, "x' OR '1'='1"));
    // rfind at position 0 checks only that the message starts with the fixed text quoting the
    // statement, because SQLite's own error text follows it.
    EXPECT_EQ(gDB.DoDatabaseExec("SELEC 1", "", nullptr)
                  .rfind("DoDatabaseExec() while attempting to do SELEC 1, the following SQLite error was "
                         "encountered: ",
                         0),
              0u);
    // A long statement is quoted by its start only.
    const std::string longSql = "SELEC " + std::string(5000, '1');
    // A statement longer than kMostQuotedStatementBytes is quoted by that many leading bytes
    // followed by " ...", not in full.
    EXPECT_EQ(gDB.DoDatabaseExec(longSql, "", nullptr)
                  .rfind("DoDatabaseExec() while attempting to do " + longSql.substr(0, kMostQuotedStatementBytes) +
                             " ..., the following SQLite error was encountered: ",
                         0),
              0u);
    int length = 7;
    EXPECT_EQ(gDB.GetTableLength(nullptr, "Phones", &length), "ok");
    EXPECT_EQ(length, 0);
    // Reset to 7 so the failing call below can be seen to leave the length untouched.
    length = 7;
    EXPECT_NE(gDB.GetTableLength(nullptr, "NoSuchTable", &length), "ok");
    EXPECT_EQ(length, 7);
    // Closing a handle that is already null reports "ok".
    sqlite3* none = nullptr;
    EXPECT_EQ(gDB.CloseDatabase(&none), "ok");
}

TEST_F(DatabaseManagerTest, ZeroLengthArchiveIsReplaced)
{
    // Writes a zero-length file; opening it must still give a database holding the tables, such as
    // Facilities.
    std::ofstream(PathOf("data_deleted.db3")).close();
    sqlite3* archive = nullptr;
    ASSERT_EQ(Open("data_deleted.db3", &archive, DatabaseManager::NoIndexes), "ok");
    EXPECT_TRUE(gDB.TableExists(archive, "Facilities"));
    gDB.CloseDatabase(&archive);
}

TEST_F(DatabaseManagerTest, OnlyTheOutermostGuardCommitsOrRollsBack)
{
    {
        DatabaseTransactionObject outer(nullptr, "outer()");
        ASSERT_EQ(outer.result, "ok");
        {
            // A guard made while a transaction is already open is not active, so its Commit
            // returns "ok" and the transaction stays open, as the InTransaction check after its
            // scope shows.
            DatabaseTransactionObject inner(nullptr, "inner()");
            EXPECT_FALSE(inner.active);
            Exec("INSERT INTO Phones (recordId) VALUES ('kept')");
            EXPECT_EQ(inner.Commit(), "ok");
        }
        EXPECT_TRUE(gDB.InTransaction(nullptr));
        EXPECT_EQ(outer.Commit(), "ok");
    }
    {
        // Leaving scope without Commit rolls back, so only "kept" remains in Phones.
        DatabaseTransactionObject dropped(nullptr, "dropped()");
        Exec("INSERT INTO Phones (recordId) VALUES ('dropped')");
    }
    EXPECT_FALSE(gDB.InTransaction(nullptr));
    EXPECT_EQ(Column("SELECT recordId FROM Phones"), std::vector<std::string>{"kept"});
}

TEST_F(DatabaseManagerTest, AttachmentsAreNamedOnceAndDetachedByTheirGuard)
{
    sqlite3* archive = nullptr;
    // A file whose name holds single quotes checks that the path is quoted when attached.
    ASSERT_EQ(Open("folder 'quoted'.db3", &archive, DatabaseManager::NoIndexes), "ok");
    gDB.CloseDatabase(&archive);
    {
        DatabaseAttachmentObject attachment;
        ASSERT_EQ(attachment.Attach(PathOf("folder 'quoted'.db3"), "deleted"), "ok");
        // The alias "deleted" is already in use, so a second attach under it is refused.
        EXPECT_NE(gDB.AttachDatabase(PathOf("folder 'quoted'.db3"), "deleted"), "ok");
        EXPECT_EQ(Column("SELECT count(*) FROM deleted.Phones"), std::vector<std::string>{"0"});
    }
    // The guard's destructor detaches, leaving attachedDatabases empty.
    EXPECT_TRUE(gDB.attachedDatabases.empty());
    // An alias holding a statement separator is refused, and Phones survives.
    EXPECT_NE(gDB.AttachDatabase(PathOf("x.db3"), "a; DROP TABLE Phones"), "ok");
    EXPECT_TRUE(gDB.TableExists(nullptr, "Phones"));
}
