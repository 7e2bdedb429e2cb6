// StepFailureTest.cpp
//
// Every reader and writer of the database layer turns a statement that fails
// while stepping into a failure, never into a short or empty answer passed
// off as complete. The connection is interrupted at every step, after the
// statements prepared fine.
#include <functional>

#include "support/DatabaseFixture.h"
#include "database/ImportHistoryRecord.h"
#include "database/SqliteRows.h"
#include "records/DatabaseRecordHolder.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/EpcraPhone.h"
#include "util/GenericTreeElement.h"

namespace {

// Returning nonzero from an SQLite progress handler aborts the running statement with
// SQLITE_INTERRUPT. So while this handler is installed, each step fails, yet statements are still
// prepared.
int InterruptEveryStep(void*)
{
    return 1;
}

}  // namespace

class StepFailureTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        Exec("INSERT INTO Facilities (recordId, streetAddressState) VALUES ('F1', 'DE')");
        Exec("INSERT INTO Contacts (recordId) VALUES ('K1')");
        Exec("INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES ('L1', 'K1', 'F1')");
        Exec("INSERT INTO Chemicals (recordId, parentRecordId) VALUES ('C1', 'F1')");
        Exec("INSERT INTO Phones (parentRecordId, recordId) VALUES ('K1', 'P1')");
        Exec("INSERT INTO Settings (type, id) VALUES ('settings', 'S')");
    }
    void TearDown() override
    {
        // Clears the handler before the base teardown, so the connection stops aborting statements
        // whatever path the test took.
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        DatabaseFixture::TearDown();
    }
};

TEST_F(StepFailureTest, EveryReaderAndWriterReportsAFailedStep)
{
    // An interval of 1 calls the handler after every virtual machine instruction, so the first
    // step of any statement on this connection is interrupted.
    sqlite3_progress_handler(db, 1, InterruptEveryStep, nullptr);
    // Each case runs one operation and gives its status.
    const struct {
        const char* name;
        std::function<std::string()> run;
    } cases[] = {
        {"GetTableLength",
         [] {
             // -7 is a value no count can take, so the case can see whether the reader wrote
             // through the pointer.
             int count = -7;
             const std::string status = gDB.GetTableLength(nullptr, "Facilities", &count);
             return count == -7 ? status : "the count was set";
         }},
        {"GetRecordCount",
         [] {
             int count = 0;
             return Cache::GetRecordCount(nullptr, "Chemicals", &count);
         }},
        {"FillFacilityStates", [] { return Cache::FillFacilityStates(nullptr); }},
        {"FillContactsToFacilitiesCache", [] { return Cache::FillContactsToFacilitiesCache(nullptr); }},
        {"FillChemicalsToFacilitiesCache", [] { return Cache::FillChemicalsToFacilitiesCache(nullptr); }},
        {"ExecuteBound",
         [this] { return ExecuteBound(db, "DELETE FROM Phones WHERE recordId = ?", {"P1"}, "Test()"); }},
        {"ReadTextFieldToStringSet",
         [] {
             std::set<std::string> values;
             return gDB.ReadTextFieldToStringSet(nullptr, "Facilities", "recordId", values, nullptr, 0);
         }},
        {"ReadSettingsRecords",
         [] {
             std::vector<DatabaseSettingsRecord> rows;
             return gDB.ReadSettingsRecords(nullptr, "", "", rows);
         }},
        {"ReadRecordsCustom",
         [] {
             std::vector<std::string> columns{"recordId"};
             GenericTreeElement out(GENERIC_TREE_ARRAY);
             return gDB.ReadRecordsCustom(nullptr, "SELECT recordId FROM Contacts", columns, out);
         }},
        {"ReadImportHistoryRecords",
         [this] {
             std::vector<ImportHistoryRecord> rows;
             return gDB.ReadImportHistoryRecords(db, rows);
         }},
        {"ReadMenuValueCountsForField",
         [] {
             MenuValueCounts counts;
             return gDB.ReadMenuValueCountsForField(nullptr, QualifiedField("phones", "phoneType", ""), counts);
         }},
        {"ReadManyFromDatabase",
         [] {
             EpcraPhone phone;
             // Keying on parentRecordId K1 matches the phone P1 seeded under contact K1, so there
             // is a row to read.
             phone.keyField1 = "parentRecordId";
             phone.keyValue1 = "K1";
             DatabaseRecordsHolder rows;
             return phone.ReadManyFromDatabase(nullptr, rows);
         }},
        {"ReadFromDatabase",
         [] {
             EpcraPhone phone;
             phone.keyField1 = "recordId";
             phone.keyValue1 = "P1";
             return phone.ReadFromDatabase(nullptr, true);
         }},
        {"AddToDatabase",
         [] {
             EpcraPhone phone;
             phone.recordId = "P2";
             phone.parentRecordId = "K1";
             return phone.AddToDatabase(nullptr);
         }},
        {"UpdateOrAddToDatabase",
         [] {
             EpcraPhone phone;
             phone.recordId = "P1";
             phone.parentRecordId = "K1";
             phone.keyField1 = "recordId";
             phone.keyValue1 = "P1";
             return phone.UpdateOrAddToDatabase(nullptr);
         }},
    };
    // Every case runs even after one fails. Each status must differ from "ok", and the name goes
    // with a failure so the report shows which operation answered "ok".
    for (const auto& c : cases) {
        const std::string status = c.run();
        EXPECT_NE(status, "ok") << c.name;
    }
    // Answers built on a failed fill are empty, not partial.
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F1"), "");
    // A null pointer stands for no facility set for K1, since the contacts-to-facilities fill was
    // interrupted.
    EXPECT_EQ(Cache::GetFacilitiesForContact(nullptr, "K1"), nullptr);
    EXPECT_EQ(Cache::GetParentFacilityIdForChemical(nullptr, "C1"), "");
    EXPECT_EQ(gDB.GetIdForTheOneFacilityInDatabase(db), "");
    EXPECT_FALSE(gDB.TableExists(nullptr, "Facilities"));

    // With the handler cleared, the same lookups answer from the seeded rows. This shows the empty
    // answers above came from the failed steps, not from missing data.
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F1"), "DE");
    EXPECT_EQ(gDB.GetIdForTheOneFacilityInDatabase(db), "F1");
    // Phones still holds only P1: the interrupted bound DELETE removed nothing and the interrupted
    // add left no P2.
    EXPECT_EQ(Column("SELECT recordId FROM Phones"), std::vector<std::string>{"P1"});
}
