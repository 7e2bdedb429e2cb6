// StatementCacheTest.cpp
//
// Statements lent out while the cache lets go of them: a schema detached or
// the connection closed under a live CachedStatement must leave it a valid
// statement until its use ends (run under AddressSanitizer, the former cache
// read freed memory here), each connection keeps statements of its own, and
// bound statements run for their effect are prepared once, not on every call.
#include "support/DatabaseFixture.h"
#include "database/ConnectionState.h"
#include "database/SqliteRows.h"
#include "database/StatementCache.h"
#include "database/Transactions.h"

class StatementCacheTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        sqlite3* staging = nullptr;
        ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::NoIndexes), "ok");
        Exec("INSERT INTO Facilities (recordId) VALUES ('F1'), ('F2')", staging);
        ASSERT_EQ(gDB.CloseDatabase(&staging), "ok");
    }
};

TEST_F(StatementCacheTest, DetachingASchemaLeavesTheLentStatementToItsUser)
{
    const std::string sql = "SELECT recordId FROM import.Facilities ORDER BY recordId";
    DatabaseAttachmentObject staging;
    ASSERT_EQ(staging.Attach(PathOf("import.db3"), "import"), "ok");
    const size_t before = StatementsOf(db).Size();
    {
        CachedStatement lent(db, sql);
        ASSERT_TRUE(lent.Ok());
        EXPECT_EQ(StatementsOf(db).Size(), before + 1);
        ASSERT_EQ(sqlite3_step(lent.Statement()), SQLITE_ROW);
        // Mid-read, SQLite refuses the detach; the cache has let go already.
        EXPECT_NE(staging.Detach(), "ok");
        EXPECT_EQ(StatementsOf(db).Size(), before);
        EXPECT_EQ(SqliteColumnText(lent.Statement(), 0), "F1");
        ASSERT_EQ(sqlite3_step(lent.Statement()), SQLITE_ROW);
        EXPECT_EQ(SqliteColumnText(lent.Statement(), 0), "F2");
        sqlite3_reset(lent.Statement());
        EXPECT_EQ(staging.Detach(), "ok");
        // Its schema gone, the statement fails to run instead of running on freed memory.
        const int step = sqlite3_step(lent.Statement());
        EXPECT_TRUE(step != SQLITE_ROW && step != SQLITE_DONE) << step;
    }
    EXPECT_EQ(StatementsOf(db).Size(), before);
    ASSERT_EQ(staging.Attach(PathOf("import.db3"), "import"), "ok");
    std::vector<std::string> ids;
    EXPECT_EQ(ReadRows(db, sql, {}, "Test()", [&](sqlite3_stmt* row) { ids.push_back(SqliteColumnText(row, 0)); }),
              "ok");
    EXPECT_EQ(ids, (std::vector<std::string>{"F1", "F2"}));
}

TEST_F(StatementCacheTest, ClosingTheConnectionWaitsForTheLentStatement)
{
    sqlite3* staging = nullptr;
    ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::NoIndexes), "ok");
    {
        CachedStatement lent(staging, "SELECT recordId FROM Facilities ORDER BY recordId");
        ASSERT_TRUE(lent.Ok());
        ASSERT_EQ(sqlite3_step(lent.Statement()), SQLITE_ROW);
        sqlite3* closed = staging;
        EXPECT_EQ(gDB.CloseDatabase(&staging), "ok");
        EXPECT_EQ(staging, nullptr);
        // The connection lives on until its last statement is finalised.
        EXPECT_EQ(SqliteColumnText(lent.Statement(), 0), "F1");
        ASSERT_EQ(sqlite3_step(lent.Statement()), SQLITE_ROW);
        EXPECT_EQ(SqliteColumnText(lent.Statement(), 0), "F2");
        EXPECT_EQ(sqlite3_db_handle(lent.Statement()), closed);
    }
}

TEST_F(StatementCacheTest, EachConnectionHasItsOwnStatements)
{
    sqlite3* staging = nullptr;
    ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::NoIndexes), "ok");
    const size_t mainBefore = StatementsOf(db).Size();
    const std::string sql = "SELECT count(*) FROM Facilities";
    std::string mainCount, stagingCount;
    ASSERT_EQ(ReadRows(db, sql, {}, "Test()", [&](sqlite3_stmt* row) { mainCount = SqliteColumnText(row, 0); }), "ok");
    ASSERT_EQ(ReadRows(staging, sql, {}, "Test()", [&](sqlite3_stmt* row) { stagingCount = SqliteColumnText(row, 0); }),
              "ok");
    EXPECT_EQ(mainCount, "0");
    EXPECT_EQ(stagingCount, "2");
    EXPECT_EQ(StatementsOf(db).Size(), mainBefore + 1);
    EXPECT_EQ(StatementsOf(staging).Size(), 1u);
    EXPECT_EQ(gDB.CloseDatabase(&staging), "ok");
}

TEST_F(StatementCacheTest, BoundStatementsArePreparedOncePerConnection)
{
    DatabaseAttachmentObject staging;
    ASSERT_EQ(staging.Attach(PathOf("import.db3"), "import"), "ok");
    const size_t before = StatementsOf(db).Size();
    for (const char* id : {"F3", "F4"})
        ASSERT_EQ(gDB.DoDatabaseExecBound("INSERT INTO import.Facilities (recordId) VALUES (?)", {std::string(id)},
                                          "", db),
                  "ok");
    for (const char* id : {"F1", "F3"})
        ASSERT_EQ(ExecuteBound(db, "DELETE FROM import.Facilities WHERE recordId = ?", {std::string(id)}, "Test()"),
                  "ok");
    EXPECT_EQ(StatementsOf(db).Size(), before + 2);
    // Statements on the attached schema go with it, so none outlives it.
    ASSERT_EQ(staging.Detach(), "ok");
    EXPECT_EQ(StatementsOf(db).Size(), before);
    ASSERT_EQ(staging.Attach(PathOf("import.db3"), "import"), "ok");
    std::vector<std::string> ids;
    EXPECT_EQ(ReadRows(db, "SELECT recordId FROM import.Facilities ORDER BY recordId", {}, "Test()",
                       [&](sqlite3_stmt* row) { ids.push_back(SqliteColumnText(row, 0)); }),
              "ok");
    EXPECT_EQ(ids, (std::vector<std::string>{"F2", "F4"}));
}
