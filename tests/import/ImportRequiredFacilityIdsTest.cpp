// ImportRequiredFacilityIdsTest.cpp
//
// The identifier records and the phone that every staged facility is given
// when the imported file lacked them, on a staging database made here, and
// the refusal to go on when the staged identifiers cannot be read.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "util/Dates.h"
#include "support/TempFolder.h"

namespace importrequiredids {

class StagedFacilities : public ::testing::Test {
protected:
    void SetUp() override
    {
        Poco::Path path(temp.Path("import.db3"));
        ASSERT_EQ(gDB.OpenDatabase(path, &db, DatabaseManager::RecordIdIndexes), "ok");
    }
    void TearDown() override { gDB.CloseDatabase(&db); }

    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
        sqlite3_free(error);
    }
    // The rows of a query, each row's columns joined by "|".
    std::vector<std::string> Rows(const std::string& sql)
    {
        std::vector<std::string> rows;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    TempFolder temp;
    sqlite3* db = nullptr;
};

TEST_F(StagedFacilities, MissingIdentifiersAndPhonesAreAdded)
{
    Exec("INSERT INTO Facilities (recordId) VALUES ('F1'), ('F2'), ('F3'), ('F4'), ('F5'), ('F6'), ('F7');"
         "INSERT INTO FacilityIds (parentRecordId, recordId, type) VALUES"
         " ('F2', 'I1', 'dun & bradstreet'), ('F2', 'I2', 'NAICS'),"
         " ('F3', 'I3', 'naics'),"
         " ('F4', 'I4', 'D&B'), ('F4', 'I5', 'NAIC'), ('F4', 'I6', 'Dun & Bradstreet '),"
         " ('GONE', 'I7', 'TRI'),"
         " ('f7', 'I8', 'Dun & Bradstreet'), ('f7', 'I9', 'NAICS');"
         "INSERT INTO Contacts (recordId) VALUES ('C1');"
         "INSERT INTO Phones (parentRecordId, recordId, phoneType) VALUES"
         " ('F2', 'P1', 'Work'), ('F3', 'P2', '24-hour'), ('F4', 'P3', ''), ('F5', 'P4', 'FAX'),"
         " ('C1', 'P5', '24-hour'), ('F6x', 'P6', '24-hour'), ('f7', 'P7', '24-hour')");
    ASSERT_EQ(gQVF.EnsureImportRequiredFacilityIdChildRecords(db), "ok");

    const std::string year = std::to_string(gQVF.GetDataReportingYear());
    const struct {
        const char* facility;
        std::vector<std::string> addedIds;  // types in the order written
        bool addedPhone;
    } cases[] = {
        {"F1", {"Dun & Bradstreet", "NAICS"}, true},
        {"F2", {}, false},
        {"F3", {"Dun & Bradstreet"}, false},
        // Other spellings are other types: the comparison ignores only case.
        {"F4", {"Dun & Bradstreet", "NAICS"}, false},
        {"F5", {"Dun & Bradstreet", "NAICS"}, false},
        // A contact's phone, or a phone of another parent, is not the facility's.
        {"F6", {"Dun & Bradstreet", "NAICS"}, true},
        // Rows that name the facility in other case are its own.
        {"F7", {}, false},
    };
    std::set<std::string> newIds;
    for (const auto& c : cases) {
        const std::string facility = c.facility;
        std::vector<std::string> added;
        for (const std::string& row : Rows("SELECT type, recordId, id, description FROM FacilityIds WHERE "
                                           "parentRecordId = '" + facility + "' AND recordId LIKE 'FDVR%' ORDER BY rowid")) {
            added.push_back(row.substr(0, row.find('|')));
            const std::string id = row.substr(row.find('|') + 1, 20);
            EXPECT_EQ(id.substr(0, 8), "FDVR" + year) << row;
            EXPECT_EQ(row.substr(row.size() - 2), "||") << "identifier and description stay empty: " << row;
            EXPECT_TRUE(newIds.insert(id).second) << "fresh identifier " << id;
        }
        EXPECT_EQ(added, c.addedIds) << facility;
        const std::vector<std::string> phones =
            Rows("SELECT recordId, phoneNumber, phoneType, lastModified FROM Phones WHERE parentRecordId = '" +
                 facility + "' AND recordId LIKE 'PHVR%'");
        ASSERT_EQ(phones.size(), c.addedPhone ? 1u : 0u) << facility;
        if (c.addedPhone) {
            EXPECT_EQ(phones[0].substr(0, 8), "PHVR" + year);
            EXPECT_EQ(phones[0].substr(20), "||24-hour|" + GetCurrentDateStringForStorage());
        }
    }
    EXPECT_TRUE(Rows("SELECT recordId FROM FacilityIds WHERE parentRecordId = 'GONE' AND recordId <> 'I7'").empty());
    EXPECT_TRUE(Rows("SELECT recordId FROM Phones WHERE parentRecordId IN ('C1', 'F6x') AND recordId LIKE 'PHVR%'")
                    .empty());

    // A second run finds everything in place.
    const size_t idRows = Rows("SELECT rowid FROM FacilityIds").size();
    const size_t phoneRows = Rows("SELECT rowid FROM Phones").size();
    ASSERT_EQ(gQVF.EnsureImportRequiredFacilityIdChildRecords(db), "ok");
    EXPECT_EQ(Rows("SELECT rowid FROM FacilityIds").size(), idRows);
    EXPECT_EQ(Rows("SELECT rowid FROM Phones").size(), phoneRows);
}

TEST_F(StagedFacilities, AnEmptyStagingDatabaseGetsNothing)
{
    ASSERT_EQ(gQVF.EnsureImportRequiredFacilityIdChildRecords(db), "ok");
    EXPECT_TRUE(Rows("SELECT rowid FROM FacilityIds UNION ALL SELECT rowid FROM Phones").empty());
}

TEST_F(StagedFacilities, JoinsTheCallersTransaction)
{
    Exec("INSERT INTO Facilities (recordId) VALUES ('F1')");
    {
        DatabaseTransactionObject stagingPass(db, "stagingPass");
        ASSERT_EQ(stagingPass.result, "ok");
        ASSERT_EQ(gQVF.EnsureImportRequiredFacilityIdChildRecords(db), "ok");
        EXPECT_EQ(Rows("SELECT rowid FROM FacilityIds").size(), 2u);
    }  // the pass ends without committing
    EXPECT_TRUE(Rows("SELECT rowid FROM FacilityIds UNION ALL SELECT rowid FROM Phones").empty());
}

// A row that fails while the identifiers are read must stop the pass: taken
// as the end of the rows, it would give F1 a second pair of identifiers.
TEST_F(StagedFacilities, AStepErrorWhileReadingIdentifiersIsAFailure)
{
    Exec("INSERT INTO Facilities (recordId) VALUES ('F1');"
         "INSERT INTO FacilityIds (parentRecordId, recordId, type) VALUES ('F1', 'I1', 'NAICS');"
         "ALTER TABLE FacilityIds RENAME TO StoredFacilityIds;"
         "CREATE VIEW FacilityIds AS SELECT parentRecordId, recordId,"
         " CASE WHEN rowid > 0 THEN abs(-9223372036854775807 - 1) END AS type FROM StoredFacilityIds");
    const std::string status = gQVF.EnsureImportRequiredFacilityIdChildRecords(db);
    EXPECT_NE(status, "ok");
    EXPECT_EQ(status.rfind("EnsureImportRequiredFacilityIdChildRecords()", 0), 0u) << status;
    EXPECT_EQ(Rows("SELECT rowid FROM StoredFacilityIds").size(), 1u);
    EXPECT_TRUE(Rows("SELECT rowid FROM Phones").empty());
}

}  // namespace importrequiredids
