// StoredRowReaderTest.cpp
//
// The batched reader of whole tables that the revalidation uses: every row
// once and in row order across batch boundaries, on a serialized connection
// (rows read on a thread of their own) and on one without a mutex (rows read
// between batches), whatever gaps the rowids have, rows written in the
// caller's open transaction, the caller's own queries on the same connection
// while rows are read, unread columns read as NULL, records read again that
// come back as fresh ones, a caller that stops early, and a table that cannot
// be read.
#include <functional>
#include <string>
#include <vector>

#include "support/RecordDatabaseFixture.h"
#include "database/ConnectionState.h"
#include "database/SqliteRows.h"
#include "database/Statement.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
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
        Statement count(db, "SELECT count(*) FROM Phones WHERE parentRecordId = ?", "test");
        ASSERT_TRUE(count.BindText(1, phone.parentRecordId));
        ASSERT_EQ(count.EachRow([&](const StatementRow& row) { owners += row.Int(0) > 0 ? 1 : 0; }), "ok");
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

// The records of a batch are read again for later batches: each must come
// back as a record read fresh would, whatever the row before it held and
// whatever the caller set on it. The rows cycle through all columns NULL and
// all columns set (long texts, each row's own) with a period that does not
// divide a batch, so that each record meets both kinds in turn.
template <class Record>
void ExpectRecordsAsReadFresh(StoredRowReaderTest& test, sqlite3* db, const std::function<void(Record&)>& setByCaller)
{
    const std::string table = Record().GetTableName();
    std::string columns;
    std::string values;
    for (const std::string& row : readback::Column(db, "SELECT name || ' ' || type FROM pragma_table_info('" + table +
                                                           "')")) {
        const std::string name = row.substr(0, row.find(' '));
        const bool text = row.substr(row.find(' ') + 1) == "TEXT";
        columns += (columns.empty() ? "" : ", ") + name;
        const std::string value = name == "recordId" ? "'R' || i"
            : text ? "'" + name + " of a row that holds a long text, row ' || i"
                   : "i % 2";
        values += (values.empty() ? "" : ", ") +
            (name == "recordId" ? value : "CASE WHEN i % 3 <> 0 THEN " + value + " END");
    }
    ASSERT_EQ(sqlite3_exec(db,
                           ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                            "INSERT INTO " + table + " (" + columns + ") SELECT " + values + " FROM n")
                               .c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << table;
    auto described = [](Record& record) {
        GenericTreeElement json;
        record.GetAsJson(json);
        return std::to_string(record.rowid) + " " + record.importDateTime + " " + json.GetAsJson();
    };
    std::vector<std::string> expected;
    Statement fresh(db, StoredRowQuery(Record(), kNothingUnread) + " ORDER BY rowid", "test");
    const std::string readFresh = fresh.EachRow([&](const StatementRow&) {
        Record record;
        EXPECT_EQ(record.ExtractFromDatabaseStatement(db, fresh.Container()), "ok");
        expected.push_back(described(record));
    });
    ASSERT_EQ(readFresh, "ok");
    ASSERT_EQ(expected.size(), 3000u) << table;
    auto onRecord = [&](std::vector<std::string>& read) {
        return [&](Record& record) {
            read.push_back(described(record));
            setByCaller(record);
        };
    };
    std::vector<std::string> read;
    EXPECT_EQ(ForEachStoredRecord<Record>(db, table, kNothingUnread, onRecord(read)), "ok");
    std::vector<std::string> readByTwo;
    StoredRowStatement stmt(db, StoredRowQuery(Record(), kNothingUnread), table, 2);
    ASSERT_EQ(stmt.Status(), "ok");
    StoredRecordBatches<Record> batches(stmt, table);
    while (std::vector<Record>* batch = batches.Next())
        for (Record& record : *batch)
            onRecord(readByTwo)(record);
    EXPECT_EQ(batches.Status(), "ok");
    EXPECT_EQ(read.size(), expected.size()) << table;
    EXPECT_EQ(readByTwo.size(), expected.size()) << table << ", two readers";
    // The first row that differs tells enough.
    for (size_t row = 0; row < expected.size(); ++row) {
        const std::string& one = row < read.size() ? read[row] : "";
        const std::string& two = row < readByTwo.size() ? readByTwo[row] : "";
        EXPECT_EQ(one, expected[row]) << table << " row " << row;
        EXPECT_EQ(two, expected[row]) << table << " row " << row << ", two readers";
        if (one != expected[row] || two != expected[row])
            break;
    }
}

TEST_F(StoredRowReaderTest, RecordsReadAgainComeBackAsFreshOnes)
{
    // Phones read a NULL text as "?", the others as the empty text; the
    // callers set members that no column fills.
    ExpectRecordsAsReadFresh<EpcraPhone>(*this, db, [](EpcraPhone& phone) { phone.phoneType = "set by the caller"; });
    ExpectRecordsAsReadFresh<EpcraFacility>(*this, db, [](EpcraFacility& facility) {
        facility.facilityIds.resize(2);
        facility.facilityIds[0].id = "an identifier the caller looked up";
        facility.phone.phoneNumber = "a phone number the caller looked up";
        facility.stateFieldsFacilities.textValues[0] = "a state field the caller looked up";
    });
    ExpectRecordsAsReadFresh<EpcraChemical>(*this, db, [](EpcraChemical& chemical) {
        // Not part of a chemical's JSON.
        EXPECT_EQ(chemical.facilityNotes, "") << "row " << chemical.rowid;
        chemical.stateFieldsChemicals.textValues[7] = "a carrier the caller looked up";
        chemical.facilityNotes = "x";
        chemical.maxAmountCode = "set by the caller";
    });
}

TEST_F(StoredRowReaderTest, ACallerThatStopsEarlyLeavesNoReaderBehind)
{
    AddPhones(5000);
    const std::string query = StoredRowQuery(EpcraPhone(), kNothingUnread);
    for (int round = 0; round < 3; ++round) {
        Statement stmt(db, query, "test");
        ASSERT_TRUE(stmt.Succeeded());
        StoredRecordBatches<EpcraPhone> batches(db, stmt, "phone");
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
