// CaseIdsEditingTest.cpp
//
// Linking, adding and deleting records whose ids a request or a stored row
// names in another ASCII letter case, through the running server: such an id
// is the stored record's, as the id columns compare ids, so a link that a
// stored row already makes is not made again, a pair named in two spellings
// is one link, and a deletion takes what hangs from the deleted facility
// however its rows spell its id.
#include <functional>

#include "RecordChangesFixture.h"

namespace {

using recordchanges::RecordChangesServer;

// The editing database, and: a contact whose link names it in small
// letters; a facility whose only contact's link, and whose State ID row,
// name it in small letters; a contact linked to "f-b" in small letters; a
// contact whose two links name "F-A" and "f-a".
void SeedCaseIds(sqlite3* db)
{
    recordchanges::SeedEditingDatabase(db);
    seed::Contact(db, "C-CASE", {"Other"});
    seed::Link(db, "c-case", "F-B");
    seed::Facility(db, "F-LOW", "UT");
    seed::FacilityIdentifier(db, "f-low", "State ID", "UT-88");
    seed::Contact(db, "C-LOW", {"Other"});
    seed::Link(db, "C-LOW", "f-low");
    seed::Contact(db, "C-PAIR", {"Other"});
    seed::Link(db, "C-PAIR", "f-b");
    seed::Contact(db, "C-TWO", {"Other"});
    seed::Link(db, "C-TWO", "F-A");
    // Its own link id: "C-TWO->f-a" would be the first one's in other case.
    seed::Link(db, "C-TWO", "f-a", "C-TWO-second");
}

class CaseIdsEditing : public RecordChangesServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData(SeedCaseIds);
        StartServer();
    }

    GenericTreeElement Link(const std::string& listingModule, const std::string& selectedRecordId,
                            const std::string& associatedIds)
    {
        return Ajax("LinkAssociatedRecords",
                    R"({"listingModule":")" + listingModule + R"(","activeModule":"facilities","selectedRecordId":")" +
                        selectedRecordId + R"(","mode":"individual","associatedRecordIds":[)" + associatedIds + "]}");
    }
};

// Each row's operation runs on the database the rows before it left; the
// query counts what the row is about, comparing ids as the columns do.
TEST_F(CaseIdsEditing, AnIdInOtherCaseIsTheStoredRecordsId)
{
    const struct {
        const char* name;
        std::function<GenericTreeElement()> operation;
        const char* query;
        const char* expected;
    } rows[] = {
        {"a pair that a stored link names in other case is not linked again",
         [&] { return Link("facilities", "C-CASE", R"("F-B")"); },
         "SELECT count(*) FROM ContactLinks WHERE contactRecordId = 'C-CASE' AND facilityRecordId = 'F-B'", "1"},
        {"ids in other case than stored name the stored records",
         [&] { return Link("contacts", "f-b", R"("c-orphan")"); },
         "SELECT count(*) FROM ContactLinks WHERE contactRecordId = 'C-orphan' AND facilityRecordId = 'F-B'", "1"},
        {"a pair named in two spellings in one request is one link",
         [&] { return Link("facilities", "C-orphan", R"("F-UT","f-ut")"); },
         "SELECT count(*) FROM ContactLinks WHERE contactRecordId = 'C-orphan' AND facilityRecordId = 'F-UT'", "1"},
        {"a contact added to the facilities of contacts whose links spell one facility two ways links it once",
         [&] {
             SearchAll("contacts");
             Select("contacts", {"C-CASE", "C-PAIR"});
             return Ajax("AddRecord", AddBody("contact-for-facility", "", "", 0, "", true, "contacts"));
         },
         "SELECT count(*) FROM ContactLinks WHERE contactRecordId LIKE 'CTVR%' AND facilityRecordId = 'F-B'", "1"},
        {"a facility's deletion takes the contact whose only link names it in other case, and its State ID row",
         [&] {
             SearchAll("facilities");
             return Ajax("DeleteRecords",
                         R"({"module":"facilities","mode":"recordId","selectedRecordId":"F-LOW",)"
                         R"("ophanContactChoice":"keep-existing-orphans"})");
         },
         "SELECT (SELECT count(*) FROM Facilities WHERE recordId = 'F-LOW') || (SELECT count(*) FROM Contacts WHERE "
         "recordId = 'C-LOW') || (SELECT count(*) FROM FacilityIds WHERE parentRecordId = 'F-LOW')",
         "000"},
    };
    SearchAll("facilities");
    for (const auto& row : rows) {
        const GenericTreeElement reply = row.operation();
        EXPECT_FALSE(HasAction(reply, "show-error")) << row.name << "\n" << reply.GetAsJson();
        EXPECT_EQ(Query(row.query), row.expected) << row.name;
    }
}

// The counts the page is given of a contact's links count each spelling of
// a facility they give, as the stored links are counted: the links of C-TWO
// name F-A two ways, so its deletion warning counts two facilities, it is
// linked to more than one, and deleting one of the links from the facility
// leaves the contact, which the other link still ties to it.
TEST_F(CaseIdsEditing, LinksNamingOneFacilityTwoWaysCountTwo)
{
    const GenericTreeElement counted =
        Only(Ajax("CountFacilitiesForContactToBeDeleted", R"({"contactLinksRecordId":"C-TWO->F-A"})"),
             "counted-facilities-for-contact-to-be-deleted");
    EXPECT_EQ(counted.O("result").O("n").GetAsInteger(), 2);
    SearchAll("contacts");
    Select("contacts", {"C-TWO"});
    const GenericTreeElement counts =
        Only(Ajax("GetJustInTimeRecordCounts", R"({"activeModule":"contacts"})"), "just-in-time-record-counts");
    EXPECT_EQ(counts.O("result").O("numRecordsWithMultipleAssociations").GetAsInteger(), 1);
    const GenericTreeElement deleted = Only(
        Ajax("DeleteSubRecords", SubBody("facilities", "F-A", "contactLinks", "C-TWO->F-A")), "sub-records-deleted");
    EXPECT_FALSE(deleted.HasObjectProperty("deletedRecords") &&
                 deleted.O("deletedRecords").HasObjectProperty("contacts"))
        << deleted.GetAsJson();
    EXPECT_EQ(Query("SELECT count(*) FROM Contacts WHERE recordId = 'C-TWO'"), "1");
}

}  // namespace
