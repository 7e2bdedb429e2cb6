// SqliteRowsTest.cpp
//
// The shared row loop: rows in order with bound texts, early stops that are
// no failure, a callback's failure passed on, and a step error mid-rows
// reported as a failure instead of a short result; each kind of bound value
// stored as that kind.
#include <gtest/gtest.h>

#include "database/SqliteContainers.h"
#include "database/SqliteRows.h"

namespace {

// Each test gets its own fresh in-memory database with table t holding three rows; the third row's
// n is the largest 64-bit integer, which the step-error test later replaces.
class SqliteRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &connection.db), SQLITE_OK);
        // The doubled quote in 'b''s' is SQL escaping, so the stored text is b's, which the
        // bound-text test reads back.
        ASSERT_EQ(sqlite3_exec(connection.db,
                               "CREATE TABLE t (v TEXT, n INTEGER);"
                               "INSERT INTO t VALUES ('a', 1), ('b''s', 2), ('c', 9223372036854775807);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    SqliteDatabaseContainer connection;
};

TEST_F(SqliteRowsTest, ReadsRowsInOrderWithBoundTexts)
{
    std::vector<std::string> seen;
    // The bound "a" excludes the first row, and ORDER BY rowid keeps insertion order, so the rows
    // come back as b's then c.
    EXPECT_EQ(ReadRows(connection.db, "SELECT v FROM t WHERE v <> ? ORDER BY rowid", {"a"}, "Test()",
                       [&](const StatementRow& row) { seen.push_back(row.Text(0)); }),
              "ok");
    EXPECT_EQ(seen, (std::vector<std::string>{"b's", "c"}));
}

TEST_F(SqliteRowsTest, StopsEarlyAndPassesOnTheCallbacksFailure)
{
    int rows = 0;
    // A bool callback stops the loop by returning false: after the first row ++rows gives 1 and 1
    // < 2 is true, after the second 2 < 2 is false, so rows stays 2 and the early stop still
    // answers "ok".
    EXPECT_EQ(ReadRows(connection.db, "SELECT v FROM t", {}, "Test()", [&](const StatementRow&) { return ++rows < 2; }),
              "ok");
    EXPECT_EQ(rows, 2);
    // A string callback's text becomes the result in place of "ok".
    EXPECT_EQ(ReadRows(connection.db, "SELECT v FROM t", {}, "Test()",
                       [&](const StatementRow&) -> std::string { return "Test() gave up"; }),
              "Test() gave up");
}

TEST_F(SqliteRowsTest, StepErrorAfterSomeRowsIsAFailure)
{
    // abs() of the smallest integer raises "integer overflow" while stepping,
    // after the rows before it were handed out.
    ASSERT_EQ(sqlite3_exec(connection.db, "UPDATE t SET n = -9223372036854775807 - 1 WHERE v = 'c'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    int rows = 0;
    const std::string status = ReadRows(connection.db, "SELECT abs(n) FROM t ORDER BY rowid", {}, "Test()",
                                        [&](const StatementRow&) { ++rows; });
    // Rows a and b's pass abs() before row c overflows, so two rows were handed out, yet the
    // status is still a failure.
    EXPECT_EQ(rows, 2);
    EXPECT_NE(status, "ok");
    EXPECT_NE(status.find("Test() failed while stepping through 'SELECT abs(n) FROM t ORDER BY rowid'"),
              std::string::npos)
        << status;
    EXPECT_NE(status.find("integer overflow"), std::string::npos) << status;

    // An unknown column fails at prepare, which is also reported as a failure.
    EXPECT_NE(ReadRows(connection.db, "SELECT nope FROM t", {}, "Test()", [](const StatementRow&) {}), "ok");
    EXPECT_EQ(ExecuteBound(connection.db, "DELETE FROM t WHERE v = ?", {"b's"}, "Test()"), "ok");
    // Exactly one row, b's, matched the bound text.
    EXPECT_EQ(sqlite3_changes(connection.db), 1);
}

TEST_F(SqliteRowsTest, BindsEachKindOfValueAsThatKind)
{
    const struct {
        SqlValue value;
        const char* type;
        const char* text;
    } cases[] = {
        {SqlValue::Text("Plant 'A'"), "text", "Plant 'A'"},
        {SqlValue::Text("12"), "text", "12"},
        {SqlValue::Integer(-9223372036854775807LL - 1), "integer", "-9223372036854775808"},
        {SqlValue::Double(2.5), "real", "2.5"},
        {SqlValue::Null(), "null", ""},
    };
    // Column k declares no type, so SQLite applies no affinity and typeof(k) reports the kind that
    // was bound.
    ASSERT_EQ(sqlite3_exec(connection.db, "CREATE TABLE kinds (k, id INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        // Starting at -1 shows that ExecuteBound wrote the count.
        int changes = -1;
        ASSERT_EQ(ExecuteBound(connection.db, "INSERT INTO kinds VALUES (?, ?)", {c.value, SqlValue::Integer(id)},
                               "Test()", &changes),
                  "ok")
            << c.text;
        EXPECT_EQ(changes, 1) << c.text;
        std::string type, text;
        // The id is bound as text, but the INTEGER column gives the comparison numeric affinity,
        // so '1' matches 1.
        EXPECT_EQ(ReadRows(connection.db, "SELECT typeof(k), k FROM kinds WHERE id = ?", {std::to_string(id)}, "Test()",
                           [&](const StatementRow& row) {
                               type = row.Text(0);
                               text = row.Text(1);
                           }),
                  "ok");
        // The Null case expects "" because row.Text reads NULL as empty.
        EXPECT_EQ(type, c.type) << c.text;
        EXPECT_EQ(text, c.text) << c.text;
    }
}

}  // namespace
