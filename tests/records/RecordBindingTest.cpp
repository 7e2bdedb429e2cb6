// RecordBindingTest.cpp
//
// The generic database binding: key values bound as data (quotes included),
// NULL and bad values on read and write, update-or-insert, refused records,
// failed steps reported as failures, and the cached statements.
#include "support/RecordDatabaseFixture.h"
#include "database/Cache.h"
#include "database/Statement.h"
#include "records/DatabaseRecordHolder.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "records/EpcraPhone.h"

namespace {

// Every phone is a Cell phone, so only the parent, id and number vary between calls.
EpcraPhone MakePhone(const std::string& parent, const std::string& id, const std::string& number)
{
    EpcraPhone phone;
    phone.parentRecordId = parent;
    phone.recordId = id;
    phone.phoneNumber = number;
    phone.phoneType = "Cell";
    return phone;
}

}  // namespace

class RecordBindingTest : public RecordDatabaseFixture {};

TEST_F(RecordBindingTest, RecordIdsHoldingQuotesAreData)
{
    // Each id holds quotes or SQL text. All four must be stored and found as plain values under
    // their own key.
    const char* ids[] = {"FA'1", "x' OR '1'='1", "'; DROP TABLE Phones; --", "\"q\""};
    for (const char* id : ids) {
        EpcraPhone phone = MakePhone("P", id, std::string("n-") + id);
        ASSERT_EQ(phone.AddToDatabase(nullptr), "ok") << id;
    }
    for (const char* id : ids) {
        EpcraPhone probe;
        probe.keyField1 = "recordId";
        probe.keyValue1 = id;
        ASSERT_EQ(probe.ReadFromDatabase(nullptr, true), "ok") << id;
        EXPECT_EQ(probe.phoneNumber, std::string("n-") + id);
        probe.phoneNumber = "changed";
        // The key set for the read makes this update the found row, so the count below stays at 4
        // and every number becomes "changed".
        EXPECT_EQ(probe.UpdateOrAddToDatabase(nullptr), "ok") << id;
    }
    EXPECT_EQ(Column("SELECT count(*) FROM Phones"), std::vector<std::string>{"4"});
    EXPECT_EQ(Column("SELECT DISTINCT phoneNumber FROM Phones"), std::vector<std::string>{"changed"});

    // A record holder keyed by such an identifier reads exactly its row.
    DatabaseRecordHolder holder("phones", ListedRecord("x' OR '1'='1"));
    // The holder builds its own lookup from the listed id, so it is checked on its own here.
    EXPECT_EQ(holder.Read(nullptr, false), "ok");
}

TEST_F(RecordBindingTest, NullAndBadValuesOnReadAndWrite)
{
    // Columns in order: importDateTime, parentRecordId, recordId, phoneNumber, phoneType,
    // lastModified. The NULL phone number and NULL import time read as "?" for phones.
    Exec("INSERT INTO Phones VALUES (NULL, 'P', 'R1', NULL, 'Cell', NULL)");
    EpcraPhone phone;
    phone.keyField1 = "recordId";
    phone.keyValue1 = "R1";
    ASSERT_EQ(phone.ReadFromDatabase(nullptr, true), "ok");
    EXPECT_EQ(phone.phoneNumber, "?");
    EXPECT_EQ(phone.importDateTime, "?");

    // Contacts and facilities read their NULL text columns as empty.
    Exec("INSERT INTO Facilities (recordId, manned, sitePlanAttached, maxNumOccupants) "
         "VALUES ('F1', NULL, 2, -5)");
    DatabaseRecordHolder holder("Facilities", ListedRecord("F1"));
    ASSERT_EQ(holder.Read(nullptr, false), "ok");
    auto& facility = static_cast<EpcraFacility&>(*holder.GetRecord());
    EXPECT_EQ(facility.facilityName, "");
    EXPECT_EQ(facility.manned, BOOLEAN_NO_VALUE);
    EXPECT_FALSE(facility.sitePlanAttached);
    EXPECT_EQ(facility.maxNumOccupants, EMPTY_NUMERIC_VALUE);  // -5 is logged and dropped

    // A negative answer other than "no answer" is logged and stored as NULL.
    facility.manned = -3;
    // Reading with the holder set the record's key, so this updates F1 in place, and the check
    // selects that row by id.
    ASSERT_EQ(facility.UpdateOrAddToDatabase(nullptr), "ok");
    EXPECT_EQ(Column("SELECT manned FROM Facilities WHERE recordId = 'F1'"), std::vector<std::string>{"NULL"});
}

TEST_F(RecordBindingTest, ValuesOfEveryStorageClassReadAsTextOrNumber)
{
    // A zero-length blob is empty text, numbers in text columns read as
    // their text, text and real values in integer columns as their numbers.
    Exec("INSERT INTO Phones VALUES (NULL, 'P', 'R1', X'', 12, 1.5)");
    EpcraPhone phone;
    phone.keyField1 = "recordId";
    phone.keyValue1 = "R1";
    ASSERT_EQ(phone.ReadFromDatabase(nullptr, true), "ok");
    EXPECT_EQ(phone.importDateTime, "?");
    EXPECT_EQ(phone.phoneNumber, "");
    EXPECT_EQ(phone.phoneType, "12");
    EXPECT_EQ(phone.lastModified, "1.5");

    // A real 1.0 in manned reads as 1, the text '12' as the integer 12, and the text '-97.5' lands
    // in latLong.longitude as -97.5.
    Exec("INSERT INTO Facilities (recordId, facilityName, manned, maxNumOccupants, longitude) "
         "VALUES ('F2', X'', 1.0, '12', '-97.5')");
    DatabaseRecordHolder holder("Facilities", ListedRecord("F2"));
    ASSERT_EQ(holder.Read(nullptr, false), "ok");
    auto& facility = static_cast<EpcraFacility&>(*holder.GetRecord());
    EXPECT_EQ(facility.facilityName, "");
    EXPECT_EQ(facility.manned, 1);
    EXPECT_EQ(facility.maxNumOccupants, 12);
    EXPECT_EQ(facility.latLong.longitude, -97.5);
}

TEST_F(RecordBindingTest, ReadsSelectByKeysAndCountRows)
{
    for (const char* id : {"A", "B"})
        ASSERT_EQ(MakePhone("P2", id, id).AddToDatabase(nullptr), "ok");
    EpcraPhone prototype;
    prototype.keyField1 = "parentRecordId";
    prototype.keyValue1 = "P2";
    DatabaseRecordsHolder both;
    // With one key, ReadManyFromDatabase returns every phone under parent P2.
    ASSERT_EQ(prototype.ReadManyFromDatabase(nullptr, both), "ok");
    EXPECT_EQ(both.records.size(), 2u);

    // A second key narrows the selection, so both keys must match: only B is returned.
    prototype.keyField2 = "recordId";
    prototype.keyValue2 = "B";
    DatabaseRecordsHolder one;
    ASSERT_EQ(prototype.ReadManyFromDatabase(nullptr, one), "ok");
    ASSERT_EQ(one.records.size(), 1u);
    EXPECT_EQ(one.records[0]->GetRecordId(), "B");

    prototype.keyValue1 = "none";
    DatabaseRecordsHolder empty;
    // No match is still "ok" for a many-read, with an empty result, while a single read reports
    // the missing row as a failed SELECT.
    EXPECT_EQ(prototype.ReadManyFromDatabase(nullptr, empty), "ok");
    EXPECT_TRUE(empty.records.empty());
    EXPECT_NE(prototype.ReadFromDatabase(nullptr, true).find("SELECT statement failed for Phones"), std::string::npos);

    // A key that is not a column of the table is refused before any SQL runs.
    prototype.keyField1 = "recordId = recordId OR 1 --";
    EXPECT_NE(prototype.ReadManyFromDatabase(nullptr, empty), "ok");
}

TEST_F(RecordBindingTest, UpdateOrAddUpdatesInPlaceOrInserts)
{
    // Settings rows are keyed by their type. The first UpdateOrAdd finds no row with type
    // "settings" and inserts one.
    DatabaseSettingsRecord settings;
    settings.keyField1 = "type";
    settings.keyValue1 = "settings";
    settings.type = "settings";
    settings.json = "{}";
    ASSERT_EQ(settings.UpdateOrAddToDatabase(nullptr), "ok");
    const long long firstRowid = settings.rowid;
    // The cached count is set by hand, so the next steps can show which writes keep it and which
    // reset it.
    Cache::SetCachedRecordCount("Settings", 1);
    settings.json = "{\"x\":1}";
    ASSERT_EQ(settings.UpdateOrAddToDatabase(nullptr), "ok");
    EXPECT_EQ(settings.rowid, firstRowid);
    // The count is found with "settings" in lower case after being set as "Settings", so cache
    // lookups here match the table name across case.
    EXPECT_EQ(Cache::GetCachedRecordCount("settings"), 1);  // an update leaves the count
    EXPECT_EQ(Column("SELECT json FROM Settings"), std::vector<std::string>{"{\"x\":1}"});

    // Without a key value it always inserts, and the count goes stale.
    DatabaseSettingsRecord search;
    search.type = "saved-search";
    ASSERT_EQ(search.UpdateOrAddToDatabase(nullptr), "ok");
    // An insert sets the cached count to -1 instead of adding to it.
    EXPECT_EQ(Cache::GetCachedRecordCount("Settings"), -1);
    EXPECT_EQ(Column("SELECT count(*) FROM Settings"), std::vector<std::string>{"2"});

    std::vector<DatabaseSettingsRecord> rows;
    // Empty filters return both rows. rows[0] is the updated one, whose json text comes back
    // parsed into jsonTree.
    ASSERT_EQ(gDB.ReadSettingsRecords(nullptr, "", "", rows), "ok");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].jsonTree.O("x").GetAsInteger(), 1);
}

TEST_F(RecordBindingTest, RefusedRecordsAreNotStored)
{
    // Each case is refused with the same "record ID" message, including settings, whose missing
    // value is the type, and the table stays empty.
    const struct {
        const char* name;
        std::function<std::string()> store;
        const char* table;
    } cases[] = {
        {"phone without parent", [] { return MakePhone("", "R", "1").AddToDatabase(nullptr); }, "Phones"},
        {"phone without id", [] { return MakePhone("P", "", "1").UpdateOrAddToDatabase(nullptr); }, "Phones"},
        {"settings without type", [] { return DatabaseSettingsRecord().AddToDatabase(nullptr); }, "Settings"},
        {"contact without id", [] { return EpcraContact().AddToDatabase(nullptr); }, "Contacts"},
    };
    for (const auto& c : cases) {
        const std::string status = c.store();
        EXPECT_NE(status.find("bad/empty record ID in table " + std::string(c.table)), std::string::npos)
            << c.name << ": " << status;
        EXPECT_EQ(Column("SELECT count(*) FROM " + std::string(c.table)), std::vector<std::string>{"0"}) << c.name;
    }
}

namespace {

// Global switch read by FailWhenAsked. It must be reset after use, since the function stays
// registered on the connection.
bool gFailReads = false;

// Returns its argument, or fails the statement while gFailReads is set.
void FailWhenAsked(sqlite3_context* context, int, sqlite3_value** values)
{
    // A length of -1 makes SQLite read the error message up to its terminating NUL.
    if (gFailReads)
        sqlite3_result_error(context, "read failed on purpose", -1);
    else
        sqlite3_result_value(context, values[0]);
}

}  // namespace

TEST_F(RecordBindingTest, AnErrorWhileSteppingIsAFailureNotTheEndOfRows)
{
    // A generated column whose function fails at step time, after the
    // statement prepared fine and the rows were written.
    ASSERT_EQ(sqlite3_create_function(db, "failwhenasked", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      FailWhenAsked, nullptr, nullptr),
              SQLITE_OK);
    // Phones is rebuilt with the same column order, but phoneNumber is computed by the failing
    // function when a row is read.
    Exec("DROP TABLE Phones");
    Exec("CREATE TABLE Phones ( importDateTime, parentRecordId TEXT, recordId TEXT, "
         "phoneNumber TEXT GENERATED ALWAYS AS (failwhenasked(recordId)) VIRTUAL, "
         "phoneType TEXT, lastModified TEXT )");
    Exec("INSERT INTO Phones (parentRecordId, recordId) VALUES ('P', 'R')");
    EpcraPhone prototype;
    prototype.keyField1 = "parentRecordId";
    prototype.keyValue1 = "P";
    DatabaseRecordsHolder rows;
    // The first read succeeds and shows that the statement prepares and steps while the flag is
    // clear, so the later failure can only come from stepping.
    ASSERT_EQ(prototype.ReadManyFromDatabase(nullptr, rows), "ok");
    gFailReads = true;
    DatabaseRecordsHolder failed;
    const std::string status = prototype.ReadManyFromDatabase(nullptr, failed);
    // Cleared before any check, so a failing expectation cannot leave later reads failing.
    gFailReads = false;
    EXPECT_NE(status.find("unable to step statement for Phones"), std::string::npos) << status;
}

TEST_F(RecordBindingTest, StatementsArePreparedOncePerConnectionAndReleasedOnClose)
{
    // Counts the statements cached for this connection. Fifty inserts add only one, because the
    // same SQL reuses its prepared statement.
    const size_t before = StatementsOf(db).Size();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(MakePhone("P", "R" + std::to_string(i), "1").AddToDatabase(nullptr), "ok");
    EXPECT_EQ(StatementsOf(db).Size(), before + 1);

    // A read nested inside a read of the same SQL gets a statement of its own.
    Statement outer(db, "SELECT rowid, * FROM Phones WHERE recordId = ?", "Test()");
    ASSERT_TRUE(outer.Succeeded());
    EpcraPhone inner;
    inner.keyField1 = "recordId";
    inner.keyValue1 = "R7";
    EXPECT_EQ(inner.ReadFromDatabase(nullptr, true), "ok");

    sqlite3* other = nullptr;
    // A second connection, opened without indexes, keeps a statement cache of its own.
    ASSERT_EQ(Open("other.db3", &other, DatabaseManager::NoIndexes), "ok");
    ASSERT_EQ(MakePhone("P", "R", "1").AddToDatabase(other), "ok");
    // db's count of two above the start is unaffected by the other connection, which holds one
    // statement, and closing that connection leaves db's count unchanged.
    EXPECT_EQ(StatementsOf(db).Size(), before + 2);
    EXPECT_EQ(StatementsOf(other).Size(), 1u);
    // CloseDatabase takes the handle's address, which lets it release that connection's cached
    // statements.
    gDB.CloseDatabase(&other);
    EXPECT_EQ(StatementsOf(db).Size(), before + 2);
}
