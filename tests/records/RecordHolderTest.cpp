// RecordHolderTest.cpp
//
// The module registry and the record holder: lookups by module name, reads
// by identifier from the main or an attached database, wrong row counts,
// unknown modules, child reads, and the linked-record lists.
#include "support/RecordDatabaseFixture.h"
#include "database/Transactions.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraPhone.h"
#include "util/GenericTreeElement.h"
#include "util/TextCompare.h"

class RecordHolderTest : public RecordDatabaseFixture {
protected:
    // Adds one contact link row. With no connection it goes to the main database; with a handle it
    // goes to that database. Because ASSERT_EQ needs a void function, this helper returns nothing,
    // and a failure ends only this helper, not the calling test.
    void AddLink(const std::string& link, const std::string& contact, const std::string& facility,
                 sqlite3* connection = nullptr)
    {
        EpcraContactLink record;
        record.linkId = link;
        record.contactRecordId = contact;
        record.facilityRecordId = facility;
        ASSERT_EQ(record.AddToDatabase(connection), "ok");
    }
};

TEST_F(RecordHolderTest, ModuleNamesFindTheirPrototypeIgnoringCase)
{
    // GetModuleGenerator ignores case but not spelling, so the singular "phone" and the empty name
    // give no prototype. Found prototypes report their table in upper camel case.
    const struct {
        const char* module;
        const char* table;
    } cases[] = {
        {"phones", "Phones"},
        {"PHONES", "Phones"},
        {"Phones", "Phones"},
        {"contactLinks", "ContactLinks"},
        {"stateFieldsChemicals", "StateFieldsChemicals"},
        {"phone", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        DatabaseRecord* prototype = DatabaseRecordHolder::GetModuleGenerator(c.module);
        const std::string table = prototype ? prototype->GetTableName() : "(none)";
        EXPECT_EQ(table, c.table ? c.table : "(none)") << c.module;
    }
    DatabaseRecordHolder holder;
    // SetModule splits the name at the dot into the database name and the module name.
    holder.SetModule("import.contactLinks");
    EXPECT_EQ(holder.databaseName, "import");
    EXPECT_EQ(holder.module, "contactLinks");
}

TEST_F(RecordHolderTest, ReadsFromAnAttachedDatabaseByLinkId)
{
    // The same link id CL1 is stored in both databases with a different contact each, so the
    // contact read back shows which database the holder used.
    sqlite3* staging = nullptr;
    ASSERT_EQ(Open("import.db3", &staging, DatabaseManager::RecordIdIndexes), "ok");
    AddLink("CL1", "CO-import", "FA1", staging);
    // The staging handle is closed once its row is written; the file is then attached under the
    // name "import".
    gDB.CloseDatabase(&staging);
    AddLink("CL1", "CO-main", "FA1");

    DatabaseAttachmentObject attachment;
    ASSERT_EQ(attachment.Attach(PathOf("import.db3"), "import"), "ok");
    // The "import." prefix sends the read to the attached database. The record read keeps that
    // database name and is keyed by linkId rather than recordId.
    DatabaseRecordHolder holder("import.contactLinks", ListedRecord("CL1"));
    ASSERT_EQ(holder.Read(nullptr, true), "ok");
    auto& link = static_cast<EpcraContactLink&>(*holder.GetRecord());
    EXPECT_EQ(link.contactRecordId, "CO-import");
    EXPECT_EQ(link.keyField1, "linkId");
    EXPECT_EQ(link.databaseName, "import");
    EXPECT_EQ(attachment.Detach(), "ok");
}

TEST_F(RecordHolderTest, WrongRowCountsAndUnknownModulesAreReported)
{
    // Any row count other than one for the identifier is an error naming the module, the
    // identifier and the count found. Both zero and two are checked here.
    DatabaseRecordHolder none("facilities", ListedRecord("missing"));
    EXPECT_EQ(none.Read(nullptr, false),
              "DatabaseRecordHolder::Read() for module facilities expected 1 record for recordId "
              "missing but got 0");

    Exec("INSERT INTO Phones (recordId) VALUES ('twice'), ('twice')");
    DatabaseRecordHolder two("phones", ListedRecord("twice"));
    EXPECT_EQ(two.Read(nullptr, false),
              "DatabaseRecordHolder::Read() for module phones expected 1 record for recordId twice "
              "but got 2");
    // After the two-row error the holder still holds a record keyed by the identifier. Its rowid
    // is -1 because no row was loaded into it.
    ASSERT_NE(two.GetRecord(), nullptr);  // keeps its empty keyed record
    EXPECT_EQ(two.GetRecord()->keyValue1, "twice");
    EXPECT_EQ(two.GetRecord()->rowid, -1);

    // A module without a prototype gives a status holding both the allocation failure and the
    // generator's message, which lists the listed record.
    DatabaseRecordHolder unknown("phone", ListedRecord("x"));
    const std::string status = unknown.Read(nullptr, false);
    EXPECT_NE(status.find("could not allocate record for x: "), std::string::npos) << status;
    EXPECT_NE(status.find("unable to generate a record for module phone, listedRecord = [ "
                          "recordId = x, recordIsSelected = false ]\n"),
              std::string::npos)
        << status;
}

TEST_F(RecordHolderTest, ContactReadsItsPhonesAsChildren)
{
    // An identifier holding a quote must still find its children. Both phones name it as parent,
    // are added in reverse id order, and both come back on the contact.
    EpcraContact contact;
    contact.recordId = "CO'1";
    contact.lastName = "Lee";
    ASSERT_EQ(contact.AddToDatabase(nullptr), "ok");
    for (const char* id : {"PH2", "PH1"}) {
        EpcraPhone phone;
        phone.parentRecordId = "CO'1";
        phone.recordId = id;
        ASSERT_EQ(phone.AddToDatabase(nullptr), "ok");
    }
    DatabaseRecordHolder holder("contacts", ListedRecord("CO'1"));
    ASSERT_EQ(holder.Read(nullptr, true), "ok");
    EXPECT_EQ(static_cast<EpcraContact&>(*holder.GetRecord()).phones.size(), 2u);
}

TEST_F(RecordHolderTest, LinkedRecordsOfAFacilityAndOfAContact)
{
    EpcraFacility facility;
    facility.recordId = "FA'1";
    facility.facilityName = "Plant";
    ASSERT_EQ(facility.AddToDatabase(nullptr), "ok");
    EpcraContact contact;
    contact.recordId = "CO1";
    contact.lastName = "Lee";
    contact.firstName = "Ann";
    contact.contactTypes = {"Billing", "Other"};
    ASSERT_EQ(contact.AddToDatabase(nullptr), "ok");
    AddLink("CL1", "CO1", "FA'1");

    // From the facility side each link yields one row: contact last name, first name, types joined
    // with ", ", contact recordId, the contact's rowid and the link id.
    DatabaseRecordHolder ofFacility("facilities", ListedRecord("FA'1"));
    ASSERT_EQ(ofFacility.Read(nullptr, false), "ok");
    GenericTreeElement out(GENERIC_TREE_ARRAY);
    ASSERT_EQ(ofFacility.GetAssociatedRecordsAsJson(nullptr, out), "ok");
    ASSERT_EQ(out.GetArraySize(), 1);
    std::vector<std::string> row;
    out.GetArrayElement(0).GetAsStringArray(row);
    EXPECT_EQ(row,
              (std::vector<std::string>{"Lee", "Ann", "Billing, Other", "CO1", std::to_string(contact.rowid), "CL1"}));

    // From the contact side each row begins with the linked facility's name.
    DatabaseRecordHolder ofContact("contacts", ListedRecord("CO1"));
    ASSERT_EQ(ofContact.Read(nullptr, false), "ok");
    GenericTreeElement facilities(GENERIC_TREE_ARRAY);
    ASSERT_EQ(ofContact.GetAssociatedRecordsAsJson(nullptr, facilities), "ok");
    ASSERT_EQ(facilities.GetArraySize(), 1);
    EXPECT_EQ(facilities.GetArrayElement(0).GetArrayElement(0).GetAsString(true), "Plant");

    // Only the exact lower-camel module names list links.
    DatabaseRecordHolder capital("Facilities", ListedRecord("FA'1"));
    // The read itself succeeds because module lookup ignores case; only the link listing is
    // skipped.
    ASSERT_EQ(capital.Read(nullptr, false), "ok");
    GenericTreeElement untouched(GENERIC_TREE_ARRAY);
    EXPECT_EQ(capital.GetAssociatedRecordsAsJson(nullptr, untouched), "ok");
    EXPECT_EQ(untouched.GetArraySize(), 0);
}

TEST_F(RecordHolderTest, FacilityReadGivesEachChemicalItsOwnChildrenInRowOrder)
{
    // Children match parents ignoring case. C2 belongs to F1 through 'f1' and L2 to C2 through
    // 'c2'. C3 sits under F2, so it and its L4, M2 and OH rows stay out.
    Exec("INSERT INTO Facilities (importDateTime, recordId, facilityName, notes) VALUES ('', 'F1', 'Plant', 'Note')");
    Exec("INSERT INTO Chemicals (importDateTime, recordId, parentRecordId) VALUES ('', 'C1', 'F1'), ('', 'C2', "
         "'f1'), ('', 'C3', 'F2')");
    // Row order differs from chemical order, and one parent id differs in case only.
    Exec("INSERT INTO StorageLocations (importDateTime, recordId, parentRecordId) VALUES ('', 'L1', 'C1'), ('', "
         "'L2', 'c2'), ('', 'L3', 'C1'), ('', 'L4', 'C3')");
    Exec("INSERT INTO MixtureComponents (importDateTime, recordId, parentRecordId) VALUES ('', 'M1', 'C2'), ('', "
         "'M2', 'C3')");
    Exec("INSERT INTO StateFieldsChemicals (importDateTime, parentRecordId, state) VALUES ('', 'C1', 'TX'), ('', "
         "'C3', 'OH')");

    DatabaseRecordHolder holder("facilities", ListedRecord("F1"));
    ASSERT_EQ(holder.Read(nullptr, true), "ok");
    const auto& facility = static_cast<const EpcraFacility&>(*holder.GetRecord());
    // C1's locations keep row order (L1 then L3). C2 has no state-fields row, so its state stays
    // empty. Every chemical also receives the facility's name and notes.
    const struct {
        const char* chemical;
        std::vector<std::string> locations;
        std::vector<std::string> components;
        const char* state;
    } expected[] = {
        {"C1", {"L1", "L3"}, {}, "TX"},
        {"C2", {"L2"}, {"M1"}, ""},
    };
    ASSERT_EQ(facility.chemicals.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const EpcraChemical& chemical = facility.chemicals[i];
        EXPECT_EQ(chemical.recordId, expected[i].chemical);
        std::vector<std::string> locations, components;
        for (const auto& location : chemical.storageLocations)
            locations.push_back(location.recordId);
        for (const auto& component : chemical.mixtureComponents)
            components.push_back(component.recordId);
        EXPECT_EQ(locations, expected[i].locations) << expected[i].chemical;
        EXPECT_EQ(components, expected[i].components) << expected[i].chemical;
        EXPECT_EQ(chemical.stateFieldsChemicals.state, expected[i].state) << expected[i].chemical;
        EXPECT_EQ(chemical.facilityName, "Plant") << expected[i].chemical;
        EXPECT_EQ(chemical.facilityNotes, "Note") << expected[i].chemical;
    }
}

// More chemicals than one statement binds: each still gets its own children,
// and chemicals whose identifiers differ only in case share theirs.
TEST_F(RecordHolderTest, FacilityWithManyChemicalsGivesEachItsChildren)
{
    // One transaction around all 2402 inserts stops SQLite from committing each insert on its own.
    Exec("BEGIN");
    Exec("INSERT INTO Facilities (importDateTime, recordId) VALUES ('', 'F1')");
    for (int i = 0; i < 1200; ++i) {
        const std::string id = "C" + std::to_string(i);
        Exec("INSERT INTO Chemicals (importDateTime, recordId, parentRecordId) VALUES ('', '" + id + "', 'F1')");
        Exec("INSERT INTO StorageLocations (importDateTime, recordId, parentRecordId) VALUES ('', 'L" + id +
             "', '" + id + "')");
    }
    // c7 differs from C7 only in case, so it also gets LC7 as its location while C7 keeps it. That
    // leaves every chemical with exactly one location.
    Exec("INSERT INTO Chemicals (importDateTime, recordId, parentRecordId) VALUES ('', 'c7', 'F1')");
    Exec("COMMIT");

    DatabaseRecordHolder holder("facilities", ListedRecord("F1"));
    ASSERT_EQ(holder.Read(nullptr, true), "ok");
    const auto& facility = static_cast<const EpcraFacility&>(*holder.GetRecord());
    ASSERT_EQ(facility.chemicals.size(), 1201u);
    for (const EpcraChemical& chemical : facility.chemicals) {
        ASSERT_EQ(chemical.storageLocations.size(), 1u) << chemical.recordId;
        // Both sides are lowered so that c7 matches its shared location lC7 after lowering.
        EXPECT_EQ(CopyStringToLower(chemical.storageLocations[0].recordId),
                  "l" + CopyStringToLower(chemical.recordId));
    }
}
