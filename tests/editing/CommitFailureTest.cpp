// CommitFailureTest.cpp
//
// Every operation that changes several rows, run while another connection
// holds a shared lock on data.db3: the server writes into its own
// transaction, but its COMMIT cannot take the file and fails. The operation
// must answer with an error, both database files must read back as they
// were, and once the lock is gone the same operation must succeed on the
// same server, whose connection is still usable.
#include <functional>

#include "RecordChangesFixture.h"
#include "support/SharedLockHolder.h"

namespace {

// Every row of every table of the file, as text, table by table.
std::string Rows(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open " + path;
    }
    std::string text;
    for (const std::string& table :
         readback::Column(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        text += "[" + table + "]\n";
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY rowid").c_str(), -1, &stmt,
                                     nullptr),
                  SQLITE_OK)
            << table;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* value = sqlite3_column_text(stmt, i);
                text += (i ? "|" : "") + (value ? std::string(reinterpret_cast<const char*>(value)) : "NULL");
            }
            text += "\n";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return text;
}

class CommitFailure : public recordchanges::RecordChangesServer {
protected:
    // Both database files, as rows.
    std::string Files() { return Rows(dataFile) + "---\n" + Rows(dataFolder + "/data_deleted.db3"); }
    // An error shown, or a copy whose result names its failure.
    static bool Failed(const GenericTreeElement& actions)
    {
        const GenericTreeElement copied = FindAction(actions, "copied-chemical");
        return HasAction(actions, "show-error") ||
            (!copied.IsNull() && copied.O("result").O("result").GetAsString(false) != "SUCCESS");
    }
};

struct MultiRowChange {
    const char* name;
    std::function<void()> prepare;  // run before the lock is taken
    const char* operation;
    std::string body;
    const char* changed;  // a query whose answer the operation changes
};

}  // namespace

TEST_F(CommitFailure, FailedCommitAnswersAnErrorAndWritesNothing)
{
    const MultiRowChange changes[] = {
        {"edits of a facility", nullptr, "SaveRecordEdits",
         R"({"module":"facilities","selectedRecordId":"F-A","stateAbbreviation":"TX","edits":{"selectedRecord":)"
         R"({"recordId":"F-A"},"facilityName":"Renamed","maxNumOccupants":"42"}})",
         "SELECT facilityName || maxNumOccupants FROM Facilities WHERE recordId = 'F-A'"},
        {"a new chemical", nullptr, "AddRecord", AddBody("chemical-for-facility", "F-B"),
         "SELECT count(*) FROM Chemicals"},
        {"a new contact linked to its facility", nullptr, "AddRecord", AddBody("contact-for-facility", "F-A"),
         "SELECT count(*) || '/' || (SELECT count(*) FROM ContactLinks) FROM Contacts"},
        {"copies of a facility", nullptr, "AddRecord", AddBody("duplicate-facility", "F-A", "", 3),
         "SELECT count(*) || '/' || (SELECT count(*) FROM Chemicals) FROM Facilities"},
        {"a copied chemical", nullptr, "CopyChemical",
         R"({"sourceChemicalId":"F-A-c1","destinationFacilityId":"F-B",)"
         R"("copyFlags":"CHEMICAL_INFORMATION,STORAGE_LOCATIONS,MIXTURE_COMPONENTS"})",
         "SELECT count(*) || '/' || (SELECT count(*) FROM StorageLocations) FROM Chemicals"},
        {"the flags of a revalidation",
         [this] { MarkDatabaseForRevalidation("C-orphan"); }, "RevalidateDatabaseIfRequired", "{ }",
         "SELECT json_extract(json, '$.databaseNeedsRevalidation') FROM Settings WHERE type = 'settings'"},
        {"links of a contact", nullptr, "LinkAssociatedRecords",
         R"({"listingModule":"facilities","activeModule":"facilities","selectedRecordId":"C-orphan",)"
         R"("mode":"individual","associatedRecordIds":["F-A","F-B"]})",
         "SELECT count(*) FROM ContactLinks"},
        {"one value in several records",
         [this] {
             SearchAll("contacts");
             Select("contacts", {"C-only", "C-shared"});
         },
         "ApplyMultiEditValue", R"({"module":"contacts","fieldName":"title","value":"Clerk","func":"replace"})",
         "SELECT group_concat(title) FROM Contacts WHERE recordId IN ('C-only', 'C-shared')"},
        {"a deleted chemical", nullptr, "DeleteSubRecords",
         R"({"contextModule":"facilities","contextRecordId":"F-A","module":"chemicals","selectedRecordId":"F-A-c1"})",
         "SELECT count(*) || '/' || (SELECT count(*) FROM MixtureComponents) FROM Chemicals"},
        {"a deleted facility and its children", [this] { SearchAll("facilities"); }, "DeleteRecords",
         R"({"module":"facilities","mode":"recordId","selectedRecordId":"F-A",)"
         R"("ophanContactChoice":"delete-existing-orphans"})",
         "SELECT count(*) || '/' || (SELECT count(*) FROM Chemicals) || '/' || (SELECT count(*) FROM Contacts) "
         "FROM Facilities"},
    };
    for (const MultiRowChange& change : changes) {
        SCOPED_TRACE(change.name);
        if (change.prepare)
            change.prepare();
        const std::string before = Files();
        const std::string unchanged = Query(change.changed);
        {
            SharedLockHolder reader(dataFile);
            GenericTreeElement refused = Ajax(change.operation, change.body);
            EXPECT_TRUE(Failed(refused)) << refused.GetAsJson();
        }
        EXPECT_EQ(Files(), before);

        GenericTreeElement done = Ajax(change.operation, change.body);
        EXPECT_FALSE(Failed(done)) << done.GetAsJson();
        EXPECT_NE(Query(change.changed), unchanged);
        EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
    }
}
