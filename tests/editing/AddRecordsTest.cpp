// AddRecordsTest.cpp
//
// "AddRecord" through the running server: each new record type and each
// child type with its reply and stored rows, owners that must exist, the
// only facility a record goes to, a chemical without one, and refused modes
// and types that leave data.db3 byte for byte as it was.
#include "RecordChangesFixture.h"

namespace {

using recordchanges::RecordChangesServer;

TEST_F(RecordChangesServer, DirectFacilityGetsItsRequiredRowsAndIsSelected)
{
    GenericTreeElement added = Only(Add("direct", "", "facilities"), "record-added");
    const std::string id = added.O("record").O("recordId").GetAsString(false);
    EXPECT_EQ(id.substr(0, 8), "FAVR2024");
    EXPECT_EQ(added.O("record").O("module").GetAsString(false), "facilities");
    EXPECT_FALSE(added.O("record").HasObjectProperty("showAutoAssociationWarning"));
    EXPECT_EQ(added.O("totalRecords").O("facilities").GetAsInteger(), 5);
    EXPECT_EQ(Query("SELECT group_concat(type, '|') FROM (SELECT type FROM FacilityIds WHERE parentRecordId = '" + id +
                    "' ORDER BY type)"),
              "Dun & Bradstreet|NAICS");
    EXPECT_EQ(Query("SELECT count(*) FROM Phones WHERE parentRecordId = '" + id + "'"), "1");
    EXPECT_EQ(Query("SELECT lastModified FROM Facilities WHERE recordId = '" + id + "'"),
              added.O("lastModified").GetAsString(false));
}

TEST_F(RecordChangesServer, ChemicalAndContactModesChooseTheirOwner)
{
    // Several facilities and a search tied to none: the page must ask.
    EXPECT_EQ(ActionNames(Add("direct", "", "chemicals")), std::vector<std::string>{"pick-facility-for-new-chemical"});
    EXPECT_EQ(Query("SELECT count(*) FROM Chemicals"), "2");

    GenericTreeElement contact = Only(Add("direct", "", "contacts"), "record-added");
    const std::string contactId = contact.O("record").O("recordId").GetAsString(false);
    EXPECT_EQ(Query("SELECT count(*) FROM ContactLinks WHERE contactRecordId = '" + contactId + "'"), "0");

    GenericTreeElement chemical = Only(Add("chemical-for-facility", "F-B"), "record-added");
    const std::string chemicalId = chemical.O("record").O("recordId").GetAsString(false);
    EXPECT_EQ(Query("SELECT parentRecordId FROM Chemicals WHERE recordId = '" + chemicalId + "'"), "F-B");
    // The reply describes the facility: its chemicals list holds the new one.
    EXPECT_NE(chemical.O("miniListRecordIdOrder").GetAsJson().find(chemicalId), std::string::npos);

    GenericTreeElement forced =
        Only(Ajax("AddRecord", AddBody("chemical-for-parent-facility", "F-A-c1", "", 0, "F-B")), "record-added");
    EXPECT_EQ(Query("SELECT parentRecordId FROM Chemicals WHERE recordId = '" +
                    forced.O("record").O("recordId").GetAsString(false) + "'"),
              "F-B");
    GenericTreeElement sibling = Only(Add("chemical-for-parent-facility", "F-A-c1"), "record-added");
    EXPECT_EQ(Query("SELECT parentRecordId FROM Chemicals WHERE recordId = '" +
                    sibling.O("record").O("recordId").GetAsString(false) + "'"),
              "F-A");

    GenericTreeElement linked = Only(Add("contact-for-facility", "F-A"), "record-added");
    EXPECT_EQ(Query("SELECT facilityRecordId FROM ContactLinks WHERE contactRecordId = '" +
                    linked.O("record").O("recordId").GetAsString(false) + "'"),
              "F-A");

    // The list now shows F-A's chemicals: a record made from it belongs to
    // F-A, with no warning, since F-A was not picked for being the only one.
    GenericTreeElement listed = Only(Add("direct", "", "chemicals"), "record-added");
    EXPECT_EQ(Query("SELECT parentRecordId FROM Chemicals WHERE recordId = '" +
                    listed.O("record").O("recordId").GetAsString(false) + "'"),
              "F-A");
    GenericTreeElement listedContact = Only(Add("direct", "", "contacts"), "record-added");
    EXPECT_EQ(Query("SELECT group_concat(facilityRecordId) FROM ContactLinks WHERE contactRecordId = '" +
                    listedContact.O("record").O("recordId").GetAsString(false) + "'"),
              "F-A");
    EXPECT_FALSE(listedContact.O("record").HasObjectProperty("showAutoAssociationWarning"));
}

// A database that holds no record at all when the server starts.
class EmptyDatabaseServer : public RecordChangesServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3*) {});
        StartServer();
    }
};

// A chemical or a contact made from a list tied to no facility goes to the
// facility of the database only while there is exactly one: with none or
// two, a chemical asks for its facility and a contact stays unlinked.
TEST_F(EmptyDatabaseServer, ADirectRecordGoesToTheOnlyFacility)
{
    const struct {
        int facilities;     // made before the two records
        bool chemicalMade;  // else the page is asked to pick a facility
        bool contactLinked;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, false}};
    int made = 0;
    std::string only;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.facilities);
        for (; made < c.facilities; ++made) {
            GenericTreeElement facility = Only(Add("direct", "", "facilities"), "record-added");
            if (made == 0)
                only = facility.O("record").O("recordId").GetAsString(false);
        }
        GenericTreeElement chemical = Add("direct", "", "chemicals");
        if (c.chemicalMade) {
            GenericTreeElement added = Only(chemical, "record-added");
            EXPECT_EQ(Query("SELECT parentRecordId FROM Chemicals WHERE recordId = '" +
                            added.O("record").O("recordId").GetAsString(false) + "'"),
                      only);
            EXPECT_FALSE(added.O("record").HasObjectProperty("showAutoAssociationWarning"));
        } else {
            EXPECT_EQ(ActionNames(chemical), std::vector<std::string>{"pick-facility-for-new-chemical"});
        }
        GenericTreeElement contact = Only(Add("direct", "", "contacts"), "record-added");
        const std::string contactId = contact.O("record").O("recordId").GetAsString(false);
        EXPECT_EQ(
            Query("SELECT ifnull(group_concat(facilityRecordId), '') FROM ContactLinks WHERE contactRecordId = '" +
                  contactId + "'"),
            c.contactLinked ? only : "");
        EXPECT_EQ(contact.O("record").HasObjectProperty("showAutoAssociationWarning"), c.contactLinked);
        if (c.contactLinked) {
            EXPECT_TRUE(contact.O("record").O("showAutoAssociationWarning").GetAsBoolean());
        }
    }
    EXPECT_EQ(Query("SELECT count(*) FROM Chemicals"), "1");
}

// The editing records and a chemical stored without a facility.
class LooseChemicalServer : public RecordChangesServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData([](sqlite3* db) {
            recordchanges::SeedEditingDatabase(db);
            ASSERT_EQ(sqlite3_exec(db, "INSERT INTO Chemicals (recordId, chemName) VALUES ('C-LOOSE', 'Loose')",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        });
        StartServer();
    }
};

// A storage location of a chemical that no facility owns is stored, and the
// revalidation that cannot find the facility says so first: a reply of two
// actions, the client's object coming back in the first alone.
TEST_F(LooseChemicalServer, ALocationOfAChemicalWithoutFacilityIsStoredAndItsRevalidationFails)
{
    std::string body = AddBody("add-storagelocation", "C-LOOSE");
    body.insert(body.size() - 1, R"(,"returnObjectToClient":{"a":1})");
    const GenericTreeElement actions = Ajax("AddRecord", body);
    ASSERT_EQ(ActionNames(actions), (std::vector<std::string>{"show-error", "chemical-storagelocation-added"}))
        << actions.GetAsJson();
    const GenericTreeElement& error = actions.GetArrayElement(0);
    EXPECT_EQ(error.O("message").GetAsString(false),
              "RevalidateForAddedChemicalChildRecord failed in AddStorageLocation(): "
              "RevalidateForAddedChemicalChildRecord() could not find facility for chemical: C-LOOSE");
    EXPECT_EQ(error.O("returnObjectToClient").GetAsJson(), readback::Json(R"({"a":1})"));
    const GenericTreeElement& added = actions.GetArrayElement(1);
    EXPECT_FALSE(added.HasObjectProperty("returnObjectToClient"));
    EXPECT_TRUE(added.O("validationProblems").IsNull());
    EXPECT_TRUE(added.O("miniListRecordIdOrder").IsNull());
    EXPECT_EQ(Query("SELECT count(*) FROM StorageLocations WHERE parentRecordId = 'C-LOOSE'"), "1");
}

TEST_F(RecordChangesServer, EachChildTypeIsAddedUnderItsParent)
{
    const struct {
        const char* mode;
        const char* parent;
        const char* action;
        const char* table;
        const char* prefix;
    } cases[] = {
        {"add-id-facility", "F-A", "facility-id-added", "FacilityIds", "FDVR"},
        {"add-phone-contact", "C-shared", "contact-phone-added", "Phones", "PHVR"},
        {"add-storagelocation", "F-A-c1", "chemical-storagelocation-added", "StorageLocations", "CLVR"},
        {"add-mixturecomponent", "F-A-c1", "chemical-mixturecomponent-added", "MixtureComponents", "CMVR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        GenericTreeElement action = Only(Add(c.mode, c.parent), c.action);
        const std::string id = action.O("record").O("recordId").GetAsString(false);
        EXPECT_EQ(id.substr(0, 4), c.prefix);
        EXPECT_EQ(action.O("record").O("parentRecordId").GetAsString(false), c.parent);
        EXPECT_EQ(Query(std::string("SELECT parentRecordId FROM ") + c.table + " WHERE recordId = '" + id + "'"),
                  c.parent);
    }
    // A phone stamps the contact's facilities too.
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE recordId IN ('F-A','F-B') AND lastModified = "
                    "date('now','localtime')"),
              "2");
}

TEST_F(RecordChangesServer, BadAddRequestsChangeNothing)
{
    const std::string before = Bytes();
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {AddBody("chemical-for-facility", "F-MISSING"), "AddRecord: no facility has the recordId F-MISSING"},
        {AddBody("chemical-for-facility", "x' OR '1'='1"), "AddRecord: no facility has the recordId x' OR '1'='1"},
        {AddBody("add-storagelocation", "no-such-chemical"),
         "AddStorageLocation() for chemical recordId no-such-chemical failed: no chemical has this recordId"},
        {AddBody("add-id-facility", "F-MISSING"),
         "AddIDToFacility() for facility recordId F-MISSING failed: no facility has this recordId"},
        {AddBody("direct", "", "settings"), "AddRecord cannot create a record of type settings"},
        {AddBody("sideways", "F-A"), "AddRecord unknown mode sideways"},
        {AddBody("contact-for-facility", "F-MISSING"), "AddRecord: no facility has the recordId F-MISSING"},
        {AddBody("duplicate-facility", "F-A", "", 1000), "At most 999 copies of a facility can be made at once."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        GenericTreeElement error = Only(Ajax("AddRecord", c.body), "show-error");
        EXPECT_EQ(error.O("message").GetAsString(false), c.message);
    }
    // A request without one of its keys is refused as a whole.
    GenericTreeElement missing = Ajax("AddRecord", R"({"mode":"direct","recordTypeToCreate":"facilities"})");
    EXPECT_TRUE(HasAction(missing, "show-error")) << missing.GetAsJson();
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
