// DeleteRecordsTest.cpp
//
// "DeleteRecords" and "DeleteSubRecords" through the running server: the
// cascade with its orphan contacts and surviving shared contacts, archive
// rows marked as deleted, attachment folders moved aside, the Utah State ID
// neighbours, the import history that goes with the last record, and refused
// tables and ids that leave data.db3 untouched.
#include <fstream>

#include <Poco/File.h>

#include "EditingServerFixture.h"
#include "RecordChangesFixture.h"

namespace {

using recordchanges::RecordChangesServer;

std::string DeleteBody(const std::string& module, const std::string& mode, const std::string& id,
                       const std::string& orphans = "keep-existing-orphans", const std::string& extra = "")
{
    return R"({"module":")" + module + R"(","mode":")" + mode + R"(","selectedRecordId":")" + id +
        R"(","ophanContactChoice":")" + orphans + "\"" + extra + "}";
}

TEST_F(RecordChangesServer, DeletingAFacilityTakesItsChildrenAndLoneContacts)
{
    SearchAll("facilities");
    for (const char* folder : {"attachments/F-A", "attachments_deleted/F-A", "attachments_deleted/F-A_2"})
        Poco::File(dataFolder + "/" + folder).createDirectories();
    std::ofstream(dataFolder + "/attachments/F-A/plan.pdf") << "plan";

    GenericTreeElement reply = Only(Ajax("DeleteRecords",
                                         DeleteBody("facilities", "recordId", "F-A", "keep-existing-orphans",
                                                    R"(,"survivalModule":"contacts","survivalRecordId":"C-only")")),
                                    "records-deleted");
    EXPECT_EQ(reply.O("deletedRecords").GetAsJson(), readback::Json(R"({"contacts":["C-only"],"facilities":["F-A"]})"));
    EXPECT_FALSE(reply.O("survived").GetAsBoolean());
    EXPECT_EQ(reply.O("totalRecords").O("facilities").GetAsInteger(), 3);

    EXPECT_EQ(Query("SELECT count(*) FROM Chemicals WHERE parentRecordId = 'F-A'"), "0");
    EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations WHERE parentRecordId = 'F-A-c1'"), "0");
    EXPECT_EQ(Query("SELECT count(*) FROM MixtureComponents"), "0");
    EXPECT_EQ(Query("SELECT count(*) FROM ContactLinks WHERE facilityRecordId = 'F-A'"), "0");
    EXPECT_EQ(Query("SELECT count(*) FROM Contacts WHERE recordId IN ('C-shared','C-orphan')"), "2");
    EXPECT_EQ(Query("SELECT count(*) FROM Phones WHERE parentRecordId = 'C-only'"), "0");
    // The shared contact stays linked to the other facility.
    EXPECT_EQ(Query("SELECT facilityRecordId FROM ContactLinks WHERE contactRecordId = 'C-shared'"), "F-B");

    for (const char* table : {"Facilities", "Chemicals", "StorageLocations", "MixtureComponents", "Contacts", "Phones",
                              "ContactLinks", "FacilityIds"})
        EXPECT_EQ(ArchiveQuery(std::string("SELECT count(*) FROM ") + table +
                               " WHERE importDateTime LIKE '% deleted ____-__-__ __:__:__.___'"),
                  std::string(table) == "Phones" || std::string(table) == "ContactLinks" ? "2" : "1")
            << table;
    EXPECT_TRUE(Poco::File(dataFolder + "/attachments_deleted/F-A_3/plan.pdf").exists());
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments/F-A").exists());
}

// A chemical or a contact goes with its own child rows, each copied to the
// archive first.
TEST_F(RecordChangesServer, DeletingAChemicalOrAContactTakesItsChildren)
{
    const struct {
        const char* module;
        const char* id;
        std::vector<std::pair<const char*, const char*>> children;  // table, the column naming the deleted record
        int archived;                                               // rows of each child table
    } cases[] = {
        {"chemicals", "F-A-c1", {{"StorageLocations", "parentRecordId"}, {"MixtureComponents", "parentRecordId"}}, 1},
        {"contacts", "C-orphan", {{"Phones", "parentRecordId"}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        SearchAll(c.module);
        Only(Ajax("DeleteRecords", DeleteBody(c.module, "recordId", c.id)), "records-deleted");
        for (const auto& [table, column] : c.children) {
            EXPECT_EQ(Query(std::string("SELECT count(*) FROM ") + table + " WHERE " + column + " = '" + c.id + "'"),
                      "0")
                << table;
            EXPECT_EQ(ArchiveQuery(std::string("SELECT count(*) FROM ") + table + " WHERE " + column + " = '" + c.id +
                                   "' AND importDateTime LIKE '% deleted %'"),
                      std::to_string(c.archived))
                << table;
        }
    }
}

TEST_F(RecordChangesServer, OrphanChoiceAndSelectedMode)
{
    SearchAll("facilities");
    Select("facilities", {"F-B"});
    Poco::File(dataFolder + "/attachments/F-B").createDirectories();
    std::ofstream(dataFolder + "/attachments/F-B/map.png") << "map";
    Only(Ajax("DeleteRecords", DeleteBody("facilities", "selected", "", "delete-existing-orphans")), "records-deleted");
    // C-orphan had no link before; C-shared keeps F-A.
    EXPECT_EQ(Query("SELECT group_concat(recordId, '|') FROM (SELECT recordId FROM Contacts ORDER BY recordId)"),
              "C-only|C-shared");
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities"), "3");
    EXPECT_TRUE(Poco::File(dataFolder + "/attachments_deleted/F-B/map.png").exists());
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments/F-B").exists());
    // A facility that is not deleted keeps its folder: a missing id moves nothing.
    Poco::File(dataFolder + "/attachments/F-GONE").createDirectories();
    Only(Ajax("DeleteRecords", DeleteBody("facilities", "recordId", "F-GONE")), "records-deleted");
    EXPECT_TRUE(Poco::File(dataFolder + "/attachments/F-GONE").exists());
}

// The import history goes with the last record: a deletion that leaves one
// contact keeps it, the one that leaves no facility and no contact empties
// it, and its reply lists no import.
TEST_F(RecordChangesServer, DeletingTheLastFacilityAndContactEmptiesTheImportHistory)
{
    editing::ExecOn(dataFile,
                    "INSERT INTO ImportHistory (importDateTime, fileName, numFacilities) "
                    "VALUES ('2024-03-05 10:00:00.000', 'old.zip', 4)");
    const struct {
        const char* module;
        std::vector<std::string> selected;
        const char* left;  // facilities and contacts that remain
        int history;
    } steps[] = {
        {"facilities", {"F-A", "F-B", "F-UT", "F-UT2"}, "0 1", 1},
        {"contacts", {"C-orphan"}, "0 0", 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.module);
        SearchAll(s.module);
        Select(s.module, s.selected);
        GenericTreeElement reply = Only(Ajax("DeleteRecords", DeleteBody(s.module, "selected", "")), "records-deleted");
        EXPECT_EQ(Query("SELECT (SELECT count(*) FROM Facilities) || ' ' || (SELECT count(*) FROM Contacts)"), s.left);
        EXPECT_EQ(Query("SELECT count(*) FROM ImportHistory"), std::to_string(s.history));
        EXPECT_EQ(reply.O("importHistoryRecords").GetArraySize(), s.history) << reply.GetAsJson();
    }
}

// A contact that every facility names, its links spelling its id three
// ways: it stays while any of its facilities does, and goes with the last
// of them, named in the reply in each spelling the deleted links give.
class WideContactServer : public RecordChangesServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData([](sqlite3* db) {
            recordchanges::SeedEditingDatabase(db);
            seed::Contact(db, "C-wide", {"Emergency Contact"});
            seed::Link(db, "C-wide", "F-A");
            seed::Link(db, "c-WIDE", "F-B");
            seed::Link(db, "C-wide", "F-UT");
            seed::Link(db, "C-WIDE", "F-UT2");
        });
        StartServer();
    }
};

TEST_F(WideContactServer, AContactSharedByEveryFacilityGoesWithTheLastOfThem)
{
    const struct {
        std::vector<std::string> selected;
        const char* deleted;  // the reply's deleted records
        const char* contacts;
    } steps[] = {
        {{"F-A", "F-B"}, R"({"contacts":["C-only","C-shared"],"facilities":["F-A","F-B"]})", "C-orphan|C-wide"},
        {{"F-UT"}, R"({"facilities":["F-UT"]})", "C-orphan|C-wide"},
        {{"F-UT2"}, R"({"contacts":["C-WIDE"],"facilities":["F-UT2"]})", "C-orphan"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.selected.front());
        SearchAll("facilities");
        Select("facilities", s.selected);
        GenericTreeElement reply =
            Only(Ajax("DeleteRecords", DeleteBody("facilities", "selected", "")), "records-deleted");
        EXPECT_EQ(reply.O("deletedRecords").GetAsJson(), readback::Json(s.deleted));
        EXPECT_EQ(Query("SELECT group_concat(recordId, '|') FROM (SELECT recordId FROM Contacts ORDER BY recordId)"),
                  s.contacts);
    }
    EXPECT_EQ(Query("SELECT count(*) FROM ContactLinks"), "0");
}

// Deleted together, the facilities name the contact in both spellings.
TEST_F(WideContactServer, EverySpellingOfALeftAloneContactIsNamed)
{
    SearchAll("facilities");
    Select("facilities", {"F-A", "F-B", "F-UT", "F-UT2"});
    GenericTreeElement reply = Only(Ajax("DeleteRecords", DeleteBody("facilities", "selected", "")), "records-deleted");
    EXPECT_EQ(reply.O("deletedRecords").O("contacts").GetAsJson(),
              readback::Json(R"(["C-WIDE","C-only","C-shared","C-wide","c-WIDE"])"));
    EXPECT_EQ(Query("SELECT group_concat(recordId, '|') FROM Contacts"), "C-orphan");
}

TEST_F(RecordChangesServer, DeletingAUtahStateIdReevaluatesItsTwin)
{
    Only(Ajax("DeleteSubRecords", SubBody("facilities", "F-UT", "facilityIds", "F-UT-State ID-UT-77")),
         "sub-records-deleted");
    EXPECT_EQ(Query("SELECT count(*) FROM FacilityIds WHERE parentRecordId = 'F-UT' AND type = 'State ID'"), "0");
    EXPECT_EQ(Query("SELECT lastModified FROM Facilities WHERE recordId = 'F-UT'"),
              Query("SELECT date('now','localtime')"));
}

// The facility that shares a deleted Utah facility's State ID, spelled in
// other case (the id column compares without regard to case), is stamped
// and re-evaluated; the others are not.
TEST_F(RecordChangesServer, DeletingAUtahFacilityReevaluatesTheFacilitySharingItsStateId)
{
    editing::ExecOn(dataFile,
                    "UPDATE FacilityIds SET id = 'ut-77' WHERE parentRecordId = 'F-UT2' AND type = 'State ID';"
                    "UPDATE Facilities SET lastModified = '2000-01-01'");
    SearchAll("facilities");
    Only(Ajax("DeleteRecords", DeleteBody("facilities", "recordId", "F-UT")), "records-deleted");
    EXPECT_EQ(Query("SELECT group_concat(recordId) FROM Facilities WHERE lastModified <> '2000-01-01'"), "F-UT2");
}

TEST_F(RecordChangesServer, DeletingTheOnlyLinkOfAContactFromTheFacilityDeletesTheContact)
{
    GenericTreeElement reply = Only(
        Ajax("DeleteSubRecords", SubBody("facilities", "F-A", "contactLinks", "C-only->F-A")), "sub-records-deleted");
    EXPECT_EQ(reply.O("deletedRecords").GetAsJson(), readback::Json(R"({"contacts":["C-only"]})"));
    EXPECT_EQ(Query("SELECT count(*) FROM Contacts WHERE recordId = 'C-only'"), "0");
    // From the contact's view the contact stays, and nothing is stamped.
    reply = Only(Ajax("DeleteSubRecords", SubBody("contacts", "C-shared", "contactLinks", "C-shared->F-B")),
                 "sub-records-deleted");
    EXPECT_EQ(reply.O("lastModified").GetAsString(false), "");
    EXPECT_EQ(Query("SELECT count(*) FROM Contacts WHERE recordId = 'C-shared'"), "1");
    // A chemical of a facility goes with its child rows.
    reply = Only(Ajax("DeleteSubRecords", SubBody("facilities", "F-A", "chemicals", "F-A-c1")), "sub-records-deleted");
    EXPECT_EQ(reply.O("deletedRecords").GetAsJson(), readback::Json(R"({"chemicals":["F-A-c1"]})"));
    EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations"), "0");
}

// A sub-record's deletion stamps today on the record shown and on the
// facilities whose report it changes: a chemical's facility, a contact's
// facilities. Unlinking from the contact's view stamps only the facility
// that lost the contact.
TEST_F(RecordChangesServer, DeletingASubRecordStampsTheRecordsWhoseReportItChanges)
{
    const std::string stamped =
        "SELECT group_concat(recordId, '|') FROM (SELECT recordId FROM Facilities WHERE lastModified = "
        "date('now','localtime') UNION ALL SELECT recordId FROM Contacts WHERE lastModified = "
        "date('now','localtime') UNION ALL SELECT recordId FROM Chemicals WHERE lastModified = "
        "date('now','localtime') ORDER BY recordId)";
    const struct {
        const char* contextModule;
        const char* contextId;
        const char* module;
        const char* id;
        const char* stamped;
    } cases[] = {
        {"chemicals", "F-A-c1", "storageLocations", "F-A-c1-location", "F-A|F-A-c1"},
        {"contacts", "C-shared", "phones", "C-shared-phone0", "C-shared|F-A|F-B"},
        {"contacts", "C-shared", "contactLinks", "C-shared->F-B", "F-B"},
        {"facilities", "F-UT", "facilityIds", "F-UT-NAICS-111110", "F-UT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.contextModule) + " " + c.module);
        editing::ExecOn(dataFile,
                        "UPDATE Facilities SET lastModified = '2000-01-01'; "
                        "UPDATE Contacts SET lastModified = '2000-01-01'; "
                        "UPDATE Chemicals SET lastModified = '2000-01-01'");
        Only(Ajax("DeleteSubRecords", SubBody(c.contextModule, c.contextId, c.module, c.id)), "sub-records-deleted");
        EXPECT_EQ(Query(stamped), c.stamped);
    }
}

// A deletion that fails after its rows were removed in its transaction (here
// the stamp of the Utah twin is refused) rolls back; the folder move it had
// planned must not be carried out by the next deletion that succeeds.
TEST_F(RecordChangesServer, AFailedDeletionLeavesNoFolderMoveToTheNextOne)
{
    SearchAll("facilities");
    Poco::File(dataFolder + "/attachments/F-UT").createDirectories();
    std::ofstream(dataFolder + "/attachments/F-UT/plan.pdf") << "plan";
    editing::ExecOn(dataFile,
                    "CREATE TRIGGER refuseStamps BEFORE UPDATE OF lastModified ON Facilities "
                    "BEGIN SELECT RAISE(ABORT, 'stamps refused'); END");
    Only(Ajax("DeleteRecords", DeleteBody("facilities", "recordId", "F-UT")), "show-error");
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE recordId = 'F-UT'"), "1");
    EXPECT_TRUE(Poco::File(dataFolder + "/attachments/F-UT/plan.pdf").exists());

    editing::ExecOn(dataFile, "DROP TRIGGER refuseStamps");
    Only(Ajax("DeleteRecords", DeleteBody("facilities", "recordId", "F-B")), "records-deleted");
    EXPECT_TRUE(Poco::File(dataFolder + "/attachments/F-UT/plan.pdf").exists());
    EXPECT_FALSE(Poco::File(dataFolder + "/attachments_deleted/F-UT").exists());
}

TEST_F(RecordChangesServer, AMixtureComponentGoesUnderEitherSpellingOfItsTable)
{
    const struct {
        const char* module;
        std::string id;
    } cases[] = {{"mixtureComponents", "mix-1"}, {"mixturecomponents", "mix-2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        editing::ExecOn(dataFile, "INSERT INTO MixtureComponents (parentRecordId, recordId, componentName) "
                                  "VALUES ('F-A-c1', '" + c.id + "', 'Lye')");
        GenericTreeElement reply =
            Only(Ajax("DeleteSubRecords", SubBody("chemicals", "F-A-c1", c.module, c.id)), "sub-records-deleted");
        EXPECT_EQ(reply.O("deletedRecords").GetAsJson(), readback::Json(R"({"mixtureComponents":[")" + c.id + "\"]}"));
        const std::string rows = "SELECT count(*) FROM MixtureComponents WHERE recordId = '" + c.id + "'";
        EXPECT_EQ(Query(rows), "0");
        EXPECT_EQ(ArchiveQuery(rows), "1");
    }
    EXPECT_EQ(Query("SELECT count(*) FROM MixtureComponents WHERE recordId = 'F-A-c1-mix'"), "1");
}

TEST_F(RecordChangesServer, BadDeleteRequestsChangeNothing)
{
    SearchAll("facilities");
    const std::string before = Bytes();
    const struct {
        const char* operation;
        std::string body;
        const char* messageStart;
    } cases[] = {
        {"DeleteRecords", DeleteBody("contacts", "recordId", "C-only"),
         "DeleteRecords got module contacts but the current module is facilities"},
        {"DeleteSubRecords", SubBody("facilities", "F-A", "settings", "x"),
         "DeleteSubRecords() failed in DeleteSubRecords: DeleteSubRecords() cannot delete settings records"},
        {"DeleteSubRecords", SubBody("facilities", "F-A", "Facilities; DROP TABLE Chemicals", "x"),
         "DeleteSubRecords() failed in DeleteSubRecords: DeleteSubRecords() cannot delete"},
        {"DeleteSubRecords", SubBody("chemicals", "F-A-c1", "phones", "x"),
         "DeleteSubRecords() failed in DeleteSubRecords: DeleteSubRecords() cannot delete phones"},
        {"DeleteSubRecords", SubBody("facilities", "F-A", "contactLinks", "no-link"),
         "DeleteSubRecords() failed in DeleteSubRecords: DeleteSubRecords() did not get one facility and one contact"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        GenericTreeElement error = Only(Ajax(c.operation, c.body), "show-error");
        EXPECT_EQ(error.O("message").GetAsString(false).rfind(c.messageStart, 0), 0u)
            << error.O("message").GetAsString(false);
    }
    // An id holding SQL text is only a value: it names no record.
    GenericTreeElement reply =
        Only(Ajax("DeleteRecords", DeleteBody("facilities", "recordId", "x' OR '1'='1")), "records-deleted");
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities"), "4");
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
