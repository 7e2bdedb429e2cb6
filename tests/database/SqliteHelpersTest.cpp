// SqliteHelpersTest.cpp
//
// The pieces every database operation shares: the runs of bound identifiers
// (never more than SQLite's limit in one statement, none lost or repeated,
// in set order), the placeholder lists, the allow-list of table and column
// names that may be written into SQL text, and the start of a statement that
// a failure message quotes.
#include <gtest/gtest.h>

#include "database/SqliteHelpers.h"
#include "util/TextEncodings.h"

TEST(SqliteHelpers, IdentifiersAreBoundInRunsOfAtMostTheLimit)
{
    const size_t limit = kMaxBoundIdentifiers;
    const struct {
        size_t values;
        std::vector<size_t> runs;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {limit - 1, {limit - 1}},
        {limit, {limit}},
        {limit + 1, {limit, 1}},
        {2 * limit, {limit, limit}},
        {2 * limit + 1, {limit, limit, 1}},
    };
    for (const auto& c : cases) {
        std::set<std::string> values;
        for (size_t i = 0; i < c.values; ++i)
            values.insert("F" + std::to_string(100000 + i));
        const auto chunks = ChunksOf(values);
        std::vector<size_t> runs;
        std::vector<std::string> joined;
        for (const auto& chunk : chunks) {
            runs.push_back(chunk.size());
            joined.insert(joined.end(), chunk.begin(), chunk.end());
        }
        EXPECT_EQ(runs, c.runs) << c.values << " values";
        EXPECT_EQ(joined, std::vector<std::string>(values.begin(), values.end())) << c.values << " values";
    }
    // A list is cut in its own order, repeats kept.
    std::vector<std::string> list(limit + 1, "b");
    list.front() = "c";
    list.back() = "a";
    const auto runs = ChunksOf(list);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], std::vector<std::string>(list.begin(), list.begin() + limit));
    EXPECT_EQ(runs[1], std::vector<std::string>{"a"});
}

TEST(SqliteHelpers, PlaceholderListHasOneMarkPerValue)
{
    const struct {
        size_t n;
        const char* list;
    } cases[] = {{0, "(  )"}, {1, "( ? )"}, {2, "( ?,? )"}, {3, "( ?,?,? )"}};
    for (const auto& c : cases)
        EXPECT_EQ(PlaceholderList(c.n), c.list) << c.n;
}

// A table is found without regard to case and answered in its own spelling;
// a column must be one of the record's own, spelled exactly, or one of the
// columns every table has.
TEST(SqliteHelpers, OnlyRegisteredTablesAndTheirOwnColumnsAreNamed)
{
    const struct {
        const char* table;
        const char* name;
    } tables[] = {
        {"facilities", "Facilities"}, {"FACILITIES", "Facilities"}, {"contactLinks", "ContactLinks"},
        {"stateFieldsChemicals", "StateFieldsChemicals"}, {"Facility", ""}, {"", ""}, {"sqlite_master", ""},
    };
    for (const auto& t : tables)
        EXPECT_EQ(RegisteredTableName(t.table), t.name) << t.table;

    const struct {
        const char* table;
        const char* column;
        bool known;
    } columns[] = {
        {"Facilities", "facilityName", true},    {"Facilities", "importDateTime", true},
        {"Facilities", "rowid", true},           {"Facilities", "validationFlags", true},
        {"Chemicals", "parentRecordId", true},   {"Facilities", "FacilityName", false},
        {"Facilities", "facilityName ", false},  {"Facilities", "chemName", false},
        {"Facilities", "ROWID", false},          {"Facilities", "", false},
        {"Nowhere", "rowid", false},             {"Facilities", "facilityName; DROP", false},
    };
    for (const auto& c : columns)
        EXPECT_EQ(RegisteredTableHasColumn(c.table, c.column), c.known) << c.table << "." << c.column;
}

// A statement up to the limit is quoted whole; a longer one by its start,
// marked as cut, and never cut inside a UTF-8 character.
TEST(SqliteHelpers, QuotedStatementStartCutsALongStatementAtACharacter)
{
    const size_t limit = kMostQuotedStatementBytes;
    const std::string e = "\xC3\xA9";              // é, two bytes
    const std::string ideograph = "\xE6\xBC\xA2";  // 漢, three bytes
    const std::string emoji = "\xF0\x9F\x98\x80";  // four bytes
    const struct {
        const char* what;
        std::string sql;
        std::string expected;
    } cases[] = {
        {"empty", "", ""},
        {"one byte under the limit", std::string(limit - 1, 'a'), std::string(limit - 1, 'a')},
        {"exactly the limit", std::string(limit, 'a'), std::string(limit, 'a')},
        {"one byte over", std::string(limit + 1, 'a'), std::string(limit, 'a') + " ..."},
        {"far over", std::string(100000, 'a'), std::string(limit, 'a') + " ..."},
        {"a character ending at the limit, whole", std::string(limit - 2, 'a') + e, std::string(limit - 2, 'a') + e},
        {"a character ending at the limit, then more", std::string(limit - 2, 'a') + e + "b",
         std::string(limit - 2, 'a') + e + " ..."},
        {"two bytes across the limit", std::string(limit - 1, 'a') + e, std::string(limit - 1, 'a') + " ..."},
        {"three bytes across the limit", std::string(limit - 2, 'a') + ideograph + "b",
         std::string(limit - 2, 'a') + " ..."},
        {"four bytes across the limit, one in", std::string(limit - 1, 'a') + emoji,
         std::string(limit - 1, 'a') + " ..."},
        {"four bytes across the limit, three in", std::string(limit - 3, 'a') + emoji,
         std::string(limit - 3, 'a') + " ..."},
    };
    for (const auto& c : cases) {
        const std::string quoted = QuotedStatementStart(c.sql);
        EXPECT_EQ(quoted, c.expected) << c.what;
        EXPECT_TRUE(StringIsWellFormedUtf8(quoted)) << c.what;
    }
}
