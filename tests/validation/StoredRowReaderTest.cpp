// StoredRowReaderTest.cpp
//
// The batched reader of whole tables that the revalidation uses: every row
// once and in row order across batch boundaries, on a serialized connection
// (rows read on a thread of their own) and on one without a mutex (rows read
// between batches), whatever gaps the rowids have, rows written in the
// caller's open transaction, the caller's own queries on the same connection
// while rows are read, unread columns read as NULL, a caller that stops
// early, and a table that cannot be read.
#include <string>
#include <vector>

#include "support/RecordDatabaseFixture.h"
#include "database/ConnectionState.h"
#include "database/SqliteRows.h"
#include "database/StatementCache.h"
#include "records/EpcraPhone.h"
#include "validation/StoredRowReader.h"

namespace {

const std::vector<std::string> kNothingUnread;

class StoredRowReaderTest : public RecordDatabaseFixture {
protected:
    void AddPhones(int count)
    {
        Exec("BEGIN");
        for (int i = 0; i < count; ++i)
            Exec("INSERT INTO Phones VALUES ('2024', 'P" + std::to_string(i % 7) + "', 'R" + std::to_string(i) +
                 "', 'N" + std::to_string(i) + "', 'Cell', 'M')");
        Exec("COMMIT");
    }

    std::vector<std::string> NumbersRead(sqlite3* connection)
    {
        std::vector<std::string> numbers;
        const std::string status = ForEachStoredRecord<EpcraPhone>(
            connection, "phone", kNothingUnread, [&](EpcraPhone& phone) { numbers.push_back(phone.phoneNumber); });
        EXPECT_EQ(status, "ok");
        return numbers;
    }

    // As read by two readers of their own, whatever processors the process has.
    std::vector<std::string> NumbersReadByTwoReaders()
    {
        StoredRowStatement stmt(db, StoredRowQuery(EpcraPhone(), kNothingUnread), "Phones", 2);
        EXPECT_EQ(stmt.Status(), "ok");
        StoredRecordBatches<EpcraPhone> batches(stmt, "phone");
        std::vector<std::string> numbers;
        while (std::vector<EpcraPhone>* batch = batches.Next())
            for (const EpcraPhone& phone : *batch)
                numbers.push_back(phone.phoneNumber);
        EXPECT_EQ(batches.Status(), "ok");
        return numbers;
    }
};

TEST_F(StoredRowReaderTest, EveryRowOnceInRowOrderOnEitherKindOfConnection)
{
    // A second connection to the same file that does not serialize its calls.
    sqlite3* unserialized = nullptr;
    ASSERT_EQ(sqlite3_open_v2(PathOf("data.db3").c_str(), &unserialized, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_db_mutex(unserialized), nullptr);
    ASSERT_NE(sqlite3_db_mutex(db), nullptr);
    int added = 0;
    for (int rows : {0, 1, 255, 256, 257, 1024, 3000}) {
        AddPhones(rows - added);
        added = rows;
        const std::vector<std::string> expected = Column("SELECT phoneNumber FROM Phones ORDER BY rowid");
        ASSERT_EQ(expected.size(), static_cast<size_t>(rows));
        EXPECT_EQ(NumbersRead(db), expected) << rows << " rows, serialized connection";
        EXPECT_EQ(NumbersRead(unserialized), expected) << rows << " rows, connection without a mutex";
    }
    EXPECT_EQ(CloseConnection(unserialized), "ok");
}

// Rows are read in ranges of rowids shared out among readers when the
// rowids leave few gaps, and by one statement from first to last otherwise:
// either way every row once, in row order.
TEST_F(StoredRowReaderTest, EveryRowOnceInRowOrderWhateverGapsTheRowidsHave)
{
    struct Case {
        const char* name;
        const char* removal;
    };
    const Case cases[] = {
        {"no gaps", ""},
        {"every third row gone", "DELETE FROM Phones WHERE rowid % 3 = 0"},
        {"whole ranges gone", "DELETE FROM Phones WHERE rowid BETWEEN 300 AND 1100"},
        {"first and last rows gone", "DELETE FROM Phones WHERE rowid < 10 OR rowid > 2990"},
        {"one far rowid", "UPDATE Phones SET rowid = 1000000000000 WHERE rowid = 1500"},
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM Phones");
        AddPhones(3000);
        if (*c.removal)
            Exec(c.removal);
        const std::vector<std::string> expected = Column("SELECT phoneNumber FROM Phones ORDER BY rowid");
        EXPECT_EQ(NumbersRead(db), expected) << c.name;
        EXPECT_EQ(NumbersReadByTwoReaders(), expected) << c.name << ", two readers";
    }
}

// Inside the caller's transaction the rows are read on its own connection:
// another one would not see what the transaction wrote.
TEST_F(StoredRowReaderTest, RowsWrittenInTheCallersTransactionAreRead)
{
    AddPhones(1500);
    Exec("BEGIN");
    Exec("DELETE FROM Phones WHERE rowid % 2 = 0");
    Exec("INSERT INTO Phones VALUES ('2024', 'P', 'R-new', 'N-new', 'Cell', 'M')");
    const std::vector<std::string> expected = Column("SELECT phoneNumber FROM Phones ORDER BY rowid");
    EXPECT_EQ(NumbersRead(db), expected);
    Exec("COMMIT");
}

TEST_F(StoredRowReaderTest, TheCallerQueriesTheSameConnectionWhileRowsAreRead)
{
    AddPhones(2000);
    size_t rows = 0;
    size_t owners = 0;
    const std::string status = ForEachStoredRecord<EpcraPhone>(db, "phone", kNothingUnread, [&](EpcraPhone& phone) {
        ++rows;
        CachedStatement count(db, "SELECT count(*) FROM Phones WHERE parentRecordId = ?");
        ASSERT_TRUE(count.Ok());
        sqlite3_bind_text(count.Statement(), 1, phone.parentRecordId.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(StepRows(count.Statement(), "test",
                           [&](sqlite3_stmt* row) { owners += sqlite3_column_int(row, 0) > 0 ? 1 : 0; }),
                  "ok");
    });
    EXPECT_EQ(status, "ok");
    EXPECT_EQ(rows, 2000u);
    EXPECT_EQ(owners, 2000u);
}

TEST_F(StoredRowReaderTest, UnreadColumnsReadAsNull)
{
    Exec("INSERT INTO Phones VALUES ('2024', 'P', 'R1', 'N1', 'Cell', 'M')");
    std::vector<EpcraPhone> phones;
    const std::string status =
        ForEachStoredRecord<EpcraPhone>(db, "phone", {"importDateTime", "recordId", "lastModified"},
                                        [&](EpcraPhone& phone) { phones.push_back(phone); });
    ASSERT_EQ(status, "ok");
    ASSERT_EQ(phones.size(), 1u);
    // Phones read a NULL text as "?".
    EXPECT_EQ(phones[0].importDateTime, "?");
    EXPECT_EQ(phones[0].recordId, "?");
    EXPECT_EQ(phones[0].lastModified, "?");
    EXPECT_EQ(phones[0].parentRecordId, "P");
    EXPECT_EQ(phones[0].phoneNumber, "N1");
    EXPECT_EQ(phones[0].phoneType, "Cell");
    EXPECT_EQ(StoredRowQuery(EpcraPhone(), {"recordId", "lastModified"}),
              "SELECT rowid, importDateTime, parentRecordId, NULL, phoneNumber, phoneType, NULL FROM Phones");
}

TEST_F(StoredRowReaderTest, ACallerThatStopsEarlyLeavesNoReaderBehind)
{
    AddPhones(5000);
    const std::string query = StoredRowQuery(EpcraPhone(), kNothingUnread);
    for (int round = 0; round < 3; ++round) {
        CachedStatement stmt(db, query);
        ASSERT_TRUE(stmt.Ok());
        StoredRecordBatches<EpcraPhone> batches(db, stmt.Container(), "phone");
        std::vector<EpcraPhone>* first = batches.Next();
        ASSERT_NE(first, nullptr);
        ASSERT_FALSE(first->empty());
        EXPECT_EQ(first->front().phoneNumber, "N0");
    }
    // The connection is free again for every kind of use.
    EXPECT_EQ(Column("SELECT count(*) FROM Phones"), std::vector<std::string>{"5000"});
    Exec("DELETE FROM Phones");
}

TEST_F(StoredRowReaderTest, ATableThatCannotBeReadIsAFailure)
{
    AddPhones(10);
    Exec("ALTER TABLE Phones DROP COLUMN phoneType");
    std::vector<std::string> numbers;
    const std::string status = ForEachStoredRecord<EpcraPhone>(
        db, "phone", kNothingUnread, [&](EpcraPhone& phone) { numbers.push_back(phone.phoneNumber); });
    EXPECT_EQ(status.rfind("RevalidateDatabase() unable to prepare statement 'SELECT rowid, importDateTime", 0), 0u)
        << status;
    EXPECT_TRUE(numbers.empty());
}

}  // namespace
