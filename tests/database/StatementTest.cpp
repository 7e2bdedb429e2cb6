// StatementTest.cpp
//
// The one statement type. Cached: lent out while the cache lets go of it (a
// schema detached or the connection closed under a live Statement must leave
// it a valid statement until its use ends; under AddressSanitizer the former
// cache read freed memory here), each connection keeps statements of its
// own, bound statements run for their effect are prepared once, and a use
// ended mid-rows leaves the next one nothing of its row or values. Held:
// kept across uses, stepped on from where a reader stopped. Either: each kind
// of bound value stored as that kind, and a failure to prepare, bind or step
// named with the caller and the SQL (the start of a long one), kept, and
// never passed off as the end of the rows.
#include <functional>
#include <optional>

#include "support/DatabaseFixture.h"
#include "database/ConnectionState.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Statement.h"
#include "database/Transactions.h"

class StatementTest : public DatabaseFixture {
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

TEST_F(StatementTest, DetachingASchemaLeavesTheLentStatementToItsUser)
{
    const std::string sql = "SELECT recordId FROM import.Facilities ORDER BY recordId";
    DatabaseAttachmentObject staging;
    ASSERT_EQ(staging.Attach(PathOf("import.db3"), "import"), "ok");
    const size_t before = StatementsOf(db).Size();
    {
        Statement lent(db, sql, "Test()");
        ASSERT_TRUE(lent.Succeeded());
        EXPECT_EQ(StatementsOf(db).Size(), before + 1);
        ASSERT_EQ(sqlite3_step(lent.Handle()), SQLITE_ROW);
        // Mid-read, SQLite refuses the detach; the cache has let go already.
        EXPECT_NE(staging.Detach(), "ok");
        EXPECT_EQ(StatementsOf(db).Size(), before);
        EXPECT_EQ(lent.Row().Text(0), "F1");
        ASSERT_EQ(sqlite3_step(lent.Handle()), SQLITE_ROW);
        EXPECT_EQ(lent.Row().Text(0), "F2");
        sqlite3_reset(lent.Handle());
        EXPECT_EQ(staging.Detach(), "ok");
        // Its schema gone, the statement fails to run instead of running on freed memory.
        const int step = sqlite3_step(lent.Handle());
        EXPECT_TRUE(step != SQLITE_ROW && step != SQLITE_DONE) << step;
    }
    EXPECT_EQ(StatementsOf(db).Size(), before);
    ASSERT_EQ(staging.Attach(PathOf("import.db3"), "import"), "ok");
    std::vector<std::string> ids;
    EXPECT_EQ(ReadRows(db, sql, {}, "Test()", [&](const StatementRow& row) { ids.push_back(row.Text(0)); }), "ok");
    EXPECT_EQ(ids, (std::vector<std::string>{"F1", "F2"}));
}

TEST_F(StatementTest, ClosingTheConnectionWaitsForTheLentStatement)
{
    sqlite3* staging = nullptr;
    ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::NoIndexes), "ok");
    {
        Statement lent(staging, "SELECT recordId FROM Facilities ORDER BY recordId", "Test()");
        ASSERT_TRUE(lent.Succeeded());
        ASSERT_EQ(sqlite3_step(lent.Handle()), SQLITE_ROW);
        sqlite3* closed = staging;
        EXPECT_EQ(gDB.CloseDatabase(&staging), "ok");
        EXPECT_EQ(staging, nullptr);
        // The connection lives on until its last statement is finalised.
        EXPECT_EQ(lent.Row().Text(0), "F1");
        ASSERT_EQ(sqlite3_step(lent.Handle()), SQLITE_ROW);
        EXPECT_EQ(lent.Row().Text(0), "F2");
        EXPECT_EQ(sqlite3_db_handle(lent.Handle()), closed);
    }
}

TEST_F(StatementTest, EachConnectionHasItsOwnStatements)
{
    sqlite3* staging = nullptr;
    ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::NoIndexes), "ok");
    const size_t mainBefore = StatementsOf(db).Size();
    const std::string sql = "SELECT count(*) FROM Facilities";
    std::string mainCount, stagingCount;
    ASSERT_EQ(ReadRows(db, sql, {}, "Test()", [&](const StatementRow& row) { mainCount = row.Text(0); }), "ok");
    ASSERT_EQ(ReadRows(staging, sql, {}, "Test()", [&](const StatementRow& row) { stagingCount = row.Text(0); }), "ok");
    EXPECT_EQ(mainCount, "0");
    EXPECT_EQ(stagingCount, "2");
    EXPECT_EQ(StatementsOf(db).Size(), mainBefore + 1);
    EXPECT_EQ(StatementsOf(staging).Size(), 1u);
    EXPECT_EQ(gDB.CloseDatabase(&staging), "ok");
}

TEST_F(StatementTest, BoundStatementsArePreparedOncePerConnection)
{
    DatabaseAttachmentObject staging;
    ASSERT_EQ(staging.Attach(PathOf("import.db3"), "import"), "ok");
    const size_t before = StatementsOf(db).Size();
    for (const char* id : {"F3", "F4"})
        ASSERT_EQ(ExecuteBound(db, "INSERT INTO import.Facilities (recordId) VALUES (?)",
                               std::vector<SqlValue>{SqlValue::Text(id)}, "Test()"),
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
                       [&](const StatementRow& row) { ids.push_back(row.Text(0)); }),
              "ok");
    EXPECT_EQ(ids, (std::vector<std::string>{"F2", "F4"}));
}

// A use that ends on a row, its values bound, gives the statement back
// reset and cleared: the next use of the same SQL reads from the first row,
// and a placeholder it does not bind is NULL, not the last use's value.
TEST_F(StatementTest, ACachedUseEndedMidRowsLeavesTheNextNothing)
{
    Exec("INSERT INTO Facilities (recordId) VALUES ('A'), ('B'), ('C')");
    const std::string sql = "SELECT recordId, ? FROM Facilities ORDER BY recordId";
    sqlite3_stmt* handle = nullptr;
    {
        Statement first(db, sql, "Test()");
        ASSERT_TRUE(first.BindText(1, "left over"));
        ASSERT_TRUE(first.Step());
        ASSERT_TRUE(first.Step());
        EXPECT_EQ(first.Row().Text(0), "B");
        EXPECT_EQ(first.Row().Text(1), "left over");
        handle = first.Handle();
    }
    Statement next(db, sql, "Test()");
    EXPECT_EQ(next.Handle(), handle);
    ASSERT_TRUE(next.Step());
    EXPECT_EQ(next.Row().Text(0), "A");
    EXPECT_TRUE(next.Row().IsNull(1));
}

// A held statement stays prepared across its owner's uses: a reader that
// stops after some rows goes on from the next one, and after Reset and new
// values it reads again from the first. Run resets, so the same statement
// can be bound and run once per value.
TEST_F(StatementTest, AHeldStatementIsSteppedOnAcrossUses)
{
    Statement add;
    ASSERT_EQ(add.Hold(db, "INSERT INTO Facilities (recordId, facilityName) VALUES (?, ?)", "Test()"), "ok");
    for (int i = 1; i <= 5; ++i) {
        add.BindText(1, "F" + std::to_string(i));
        add.BindText(2, i % 2 ? "odd" : "even");
        ASSERT_EQ(add.Run(), "ok") << i;
    }
    const size_t cached = StatementsOf(db).Size();
    Statement read;
    ASSERT_EQ(read.Hold(db, "SELECT recordId FROM Facilities WHERE facilityName = ? ORDER BY recordId", "Test()"),
              "ok");
    ASSERT_TRUE(read.BindText(1, "odd"));
    const auto batch = [&read](size_t most) {
        std::vector<std::string> ids;
        EXPECT_EQ(read.EachRow([&](const StatementRow& row) {
            ids.push_back(row.Text(0));
            return ids.size() < most;
        }),
                  "ok");
        return ids;
    };
    EXPECT_EQ(batch(2), (std::vector<std::string>{"F1", "F3"}));
    EXPECT_EQ(batch(2), (std::vector<std::string>{"F5"}));
    read.Reset();
    ASSERT_TRUE(read.BindText(1, "even"));
    EXPECT_EQ(batch(5), (std::vector<std::string>{"F2", "F4"}));
    // Held statements are their owners' alone.
    EXPECT_EQ(StatementsOf(db).Size(), cached);
}

TEST_F(StatementTest, BindsEachKindOfValueAsThatKind)
{
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kinds (k)", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string withNul("a\0b", 3);
    const unsigned char bytes[] = {0, 1, 0xFF};
    const struct {
        const char* name;
        std::function<bool(Statement&)> bind;
        const char* type;
        const char* stored;  // hex() of the value as stored
    } cases[] = {
        {"text", [](Statement& s) { return s.BindText(1, "Plant 'A' & <B>"); }, "text",
         "506C616E74202741272026203C423E"},
        {"text holding a NUL byte", [&](Statement& s) { return s.BindText(1, withNul); }, "text", "610062"},
        {"text of digits", [](Statement& s) { return s.BindText(1, "12"); }, "text", "3132"},
        {"int64", [](Statement& s) { return s.BindInt64(1, -9223372036854775807LL - 1); }, "integer",
         "2D39323233333732303336383534373735383038"},
        {"double", [](Statement& s) { return s.BindDouble(1, 2.5); }, "real", "322E35"},
        {"null", [](Statement& s) { return s.BindNull(1); }, "null", ""},
        {"blob", [&](Statement& s) { return s.BindBlob(1, bytes, sizeof bytes); }, "blob", "0001FF"},
        {"SqlValue integer", [](Statement& s) { return s.BindValue(1, SqlValue::Integer(7)); }, "integer", "37"},
        {"SqlValue null", [](Statement& s) { return s.BindValue(1, SqlValue::Null()); }, "null", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM kinds", nullptr, nullptr, nullptr), SQLITE_OK);
        Statement insert(db, "INSERT INTO kinds VALUES (?)", "Test()");
        ASSERT_TRUE(c.bind(insert)) << c.name;
        ASSERT_EQ(insert.Run(), "ok") << c.name;
        EXPECT_EQ(Column("SELECT typeof(k) || ':' || hex(k) FROM kinds"),
                  std::vector<std::string>{std::string(c.type) + ":" + c.stored})
            << c.name;
    }
}

namespace {

int StopEveryStep(void*)
{
    return 1;
}

// A statement held by its user, or one lent by the connection's cache, in
// the one of the two owners the caller keeps that `held` chooses.
Statement& MadeStatement(sqlite3* db, const std::string& sql, bool held, Statement& heldStatement,
                         std::optional<Statement>& cached)
{
    if (held)
        heldStatement.Hold(db, sql, "Caller()");
    else
        cached.emplace(db, sql, "Caller()");
    return held ? heldStatement : *cached;
}

}  // namespace

// Each failure names the caller and the SQL, is logged once and kept: the
// binds and steps after it do nothing and answer it again. A step that
// fails is never taken for the end of the rows.
TEST_F(StatementTest, FailuresNameTheCallerAndTheSqlAndAreKept)
{
    Exec("INSERT INTO Facilities (recordId) VALUES ('A')");
    struct Case {
        const char* name;
        const char* sql;
        bool held;
        bool bindPast;   // a value bound past the last placeholder
        bool interrupt;  // every step fails after the statement prepared fine
        const char* expected;
    };
    const Case cases[] = {
        {"cached, prepare", "SELECT nope FROM Facilities", false, false, false,
         "Caller() unable to prepare statement 'SELECT nope FROM Facilities': no such column: nope"},
        {"held, prepare", "SELEC 1", true, false, false,
         "Caller() unable to prepare statement 'SELEC 1': near \"SELEC\""},
        {"cached, bind", "SELECT recordId FROM Facilities WHERE recordId = ?", false, true, false,
         "Caller() unable to bind the values of 'SELECT recordId FROM Facilities WHERE recordId = ?': column index "
         "out of range"},
        {"held, bind", "SELECT recordId FROM Facilities WHERE recordId = ?", true, true, false,
         "Caller() unable to bind the values of 'SELECT recordId FROM Facilities WHERE recordId = ?': column index "
         "out of range"},
        {"cached, step", "SELECT recordId FROM Facilities", false, false, true,
         "Caller() failed while stepping through 'SELECT recordId FROM Facilities': interrupted"},
        {"held, step", "SELECT recordId FROM Facilities", true, false, true,
         "Caller() failed while stepping through 'SELECT recordId FROM Facilities': interrupted"},
    };
    for (const Case& c : cases) {
        Statement held;
        std::optional<Statement> cached;
        Statement* s = &MadeStatement(db, c.sql, c.held, held, cached);
        if (c.bindPast) {
            EXPECT_FALSE(s->BindText(2, "A")) << c.name;
        }
        if (c.interrupt)
            sqlite3_progress_handler(db, 1, StopEveryStep, nullptr);
        EXPECT_FALSE(s->Step()) << c.name;
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        EXPECT_FALSE(s->Succeeded()) << c.name;
        EXPECT_EQ(s->Status().rfind(c.expected, 0), 0u) << c.name << ": " << s->Status();
        // Kept: what follows neither runs nor hides it.
        const std::string first = s->Status();
        EXPECT_FALSE(s->BindText(1, "A")) << c.name;
        EXPECT_FALSE(s->Step()) << c.name;
        EXPECT_EQ(s->EachRow([](const StatementRow&) {}), first) << c.name;
        EXPECT_EQ(s->Run(), first) << c.name;
    }
}

// A statement that grows with the user's input (a search of a thousand
// criteria is 78 KB of SQL) is quoted by its start only: the message stays a
// few hundred bytes however long the statement, and still says what failed.
TEST_F(StatementTest, AFailureQuotesOnlyTheStartOfALongStatement)
{
    Exec("INSERT INTO Facilities (recordId) VALUES ('A')");
    std::string tooDeep = "SELECT recordId FROM Facilities WHERE ";
    for (int i = 0; i < 1200; ++i)
        tooDeep += "recordId = 'F" + std::to_string(i) + "' OR ";
    tooDeep += "0";
    std::string interrupted = "SELECT recordId FROM Facilities WHERE ";
    for (int i = 0; i < 100; ++i)
        interrupted += "recordId != 'F" + std::to_string(i) + "' AND ";
    interrupted += "1";
    const struct {
        const char* name;
        const std::string& sql;
        bool held;
        bool interrupt;
        std::string expected;
    } cases[] = {
        {"cached, prepare", tooDeep, false, false,
         "Caller() unable to prepare statement '" + tooDeep.substr(0, kMostQuotedStatementBytes) +
             " ...': Expression tree is too large (maximum depth 1000)"},
        {"held, prepare", tooDeep, true, false,
         "Caller() unable to prepare statement '" + tooDeep.substr(0, kMostQuotedStatementBytes) +
             " ...': Expression tree is too large (maximum depth 1000)"},
        {"held, step", interrupted, true, true,
         "Caller() failed while stepping through '" + interrupted.substr(0, kMostQuotedStatementBytes) +
             " ...': interrupted"},
    };
    for (const auto& c : cases) {
        Statement held;
        std::optional<Statement> cached;
        Statement* s = &MadeStatement(db, c.sql, c.held, held, cached);
        if (c.interrupt)
            sqlite3_progress_handler(db, 1, StopEveryStep, nullptr);
        EXPECT_FALSE(s->Step()) << c.name;
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        // Logged with PrintError, whose line feed ends it.
        EXPECT_EQ(s->Status(), c.expected + "\n") << c.name;
    }
}

// A read nested in another read of the same SQL (a row's callback that asks
// the same question again) gets a statement of its own: the outer read goes
// on from its own row, and once both are over the cache still holds one
// statement for that text, lent to the next use.
TEST_F(StatementTest, AReadNestedInAReadOfTheSameSqlGetsAStatementOfItsOwn)
{
    Exec("INSERT INTO Facilities (recordId) VALUES ('A'), ('B'), ('C')");
    const std::string sql = "SELECT recordId FROM Facilities WHERE recordId >= ? ORDER BY recordId";
    const size_t before = StatementsOf(db).Size();
    Statement outer(db, sql, "Outer()");
    ASSERT_TRUE(outer.BindText(1, "A"));
    const sqlite3_stmt* outerHandle = outer.Handle();
    std::vector<std::string> pairs;
    const std::string status = outer.EachRow([&](const StatementRow& row) {
        const std::string mine = row.Text(0);
        Statement inner(db, sql, "Inner()");
        EXPECT_TRUE(inner.Succeeded()) << inner.Status();
        EXPECT_NE(inner.Handle(), outerHandle);
        inner.BindText(1, mine);
        EXPECT_EQ(inner.EachRow([&](const StatementRow& innerRow) { pairs.push_back(mine + innerRow.Text(0)); }), "ok");
        // The outer row is still the one it stood on.
        EXPECT_EQ(row.Text(0), mine);
        return pairs.size() < 100;  // a restarted outer read would never end
    });
    EXPECT_EQ(status, "ok");
    EXPECT_EQ(pairs, (std::vector<std::string>{"AA", "AB", "AC", "BB", "BC", "CC"}));
    EXPECT_EQ(StatementsOf(db).Size(), before + 1);
}

// The readers of a row: a column found by its name is the first of that
// name, a missing name is -1, and NULL reads as the empty text.
TEST_F(StatementTest, ColumnsAreFoundByTheirFirstNameAndNullReadsEmpty)
{
    Statement statement(db, "SELECT 'x' AS a, NULL AS b, 'second' AS a, 42 AS n", "Test()");
    ASSERT_TRUE(statement.Step());
    const StatementRow row = statement.Row();
    EXPECT_EQ(row.Count(), 4);
    const struct {
        const char* name;
        int index;
    } columns[] = {{"a", 0}, {"b", 1}, {"n", 3}, {"A", -1}, {"missing", -1}, {"", -1}};
    for (const auto& c : columns)
        EXPECT_EQ(row.Index(c.name), c.index) << c.name;
    EXPECT_TRUE(row.IsNull(1));
    EXPECT_EQ(row.Text(1), "");
    EXPECT_EQ(row.View(1), "");
    EXPECT_EQ(row.Text(2), "second");
    EXPECT_EQ(row.Int64(3), 42);
    EXPECT_FALSE(row.IsNull(3));
}

// A callback's own failure ends the loop with that text and leaves the
// statement on the row it stopped at: the next loop goes on after it.
TEST_F(StatementTest, ACallbacksFailureStopsTheRowsWhereTheyStood)
{
    Exec("INSERT INTO Facilities (recordId) VALUES ('A'), ('B'), ('C')");
    Statement read;
    ASSERT_EQ(read.Hold(db, "SELECT recordId FROM Facilities ORDER BY recordId", "Test()"), "ok");
    std::vector<std::string> seen;
    EXPECT_EQ(read.EachRow([&](const StatementRow& row) -> std::string {
        seen.push_back(row.Text(0));
        return seen.size() == 2 ? "Test() stopped at B" : "ok";
    }),
              "Test() stopped at B");
    EXPECT_TRUE(read.Succeeded());
    EXPECT_EQ(read.EachRow([&](const StatementRow& row) { seen.push_back(row.Text(0)); }), "ok");
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
}
