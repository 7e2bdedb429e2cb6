// RecordRoundTripTest.cpp
//
// Every record class of the record model, filled and empty: record -> row ->
// record gives the same JSON, the row holds the expected values (NULL for
// empty numbers and answers), and the JSON has exactly the expected keys,
// kinds and empty values.
#include <functional>
#include <memory>
#include <set>

#include "support/RecordDatabaseFixture.h"
#include "records/DatabaseRecordHolder.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraPhone.h"
#include "util/GenericTreeElement.h"

namespace {

// Serialises with indent 0 so that two records compare as a single string.
std::string Json(DatabaseRecord& record)
{
    GenericTreeElement node;
    record.GetAsJson(node);
    return node.GetAsJson(0);
}

// name labels failures, and make builds a fresh filled record on each call so every test starts
// from unsaved data.
struct Case {
    const char* name;
    std::function<std::unique_ptr<DatabaseRecord>()> make;
    // Expected row values by column ("NULL" for NULL); columns not listed are not checked.
    std::map<std::string, std::string> row;
};

std::vector<Case> FilledCases()
{
    // One filled record per record class. Apostrophes in identifiers and names exercise values
    // that hold a quote.
    return {
        {"settings",
         [] {
             auto r = std::make_unique<DatabaseSettingsRecord>();
             r->type = "settings";
             r->id = "main";
             r->json = "{\"a\":1}";
             return r;
         },
         {{"type", "settings"}, {"id", "main"}, {"json", "{\"a\":1}"}}},
        {"phone",
         [] {
             auto r = std::make_unique<EpcraPhone>();
             r->parentRecordId = "FAVR2024P'1";
             r->recordId = "PHVR2024A";
             r->phoneNumber = "555-0100";
             r->phoneType = "Business";
             r->lastModified = "2024-01-02 03:04:05.006";
             return r;
         },
         {{"parentRecordId", "FAVR2024P'1"}, {"phoneType", "Business"}}},
        {"contactLink",
         [] {
             auto r = std::make_unique<EpcraContactLink>();
             r->linkId = "CLVR2024A";
             r->contactRecordId = "COVR2024A";
             r->facilityRecordId = "FAVR2024A";
             return r;
         },
         {{"linkId", "CLVR2024A"}, {"facilityRecordId", "FAVR2024A"}}},
        {"contact",
         [] {
             auto r = std::make_unique<EpcraContact>();
             r->importDateTime = "2024-05-06 07:08:09.010";
             // validationFlags is set to 1024, yet the row is expected to hold 0. The round trip
             // allows for this by clearing the written record's flags before comparing.
             r->validationFlags = 1024;
             r->recordId = "COVR2024A";
             r->firstName = "Ann";
             r->lastName = "Lee";
             r->title = "Manager";
             r->email = "ann@example.com";
             r->mailingAddress.street = "1 Main St";
             r->mailingAddress.city = "Springfield";
             r->mailingAddress.state = "IL";
             r->mailingAddress.zipcode = "62701";
             r->mailingAddress.country = "US";
             r->contactTypes = {"Owner / Operator", "Billing"};
             r->parentCompanyDunAndBradstreet = "123456789";
             r->lastModified = "2024-01-02";
             return r;
         },
         {{"validationFlags", "0"}, {"contactTypes", "|Owner / Operator||Billing|"}, {"mailingAddressCountry", "US"}}},
        {"facilityId",
         [] {
             auto r = std::make_unique<EpcraFacilityId>();
             r->parentRecordId = "FAVR2024A";
             r->recordId = "FIVR2024A";
             // SetType maps "d-u-n-s", so both the row and the JSON hold "Dun & Bradstreet".
             r->SetType("d-u-n-s");
             r->id = "123456789";
             r->description = "main";
             r->lastModified = "2024-01-02";
             return r;
         },
         {{"type", "Dun & Bradstreet"}, {"id", "123456789"}}},
        {"attachment",
         [] {
             auto r = std::make_unique<EpcraAttachment>();
             r->parentRecordId = "FAVR2024A";
             r->recordId = "ATVR2024A";
             r->fileName = "site plan.pdf";
             return r;
         },
         {{"fileName", "site plan.pdf"}}},
        {"facility",
         [] {
             auto r = std::make_unique<EpcraFacility>();
             r->importDateTime = "2024-05-06 07:08:09.010";
             r->recordId = "FAVR2024A";
             r->facilityName = "Plant 'A'";
             r->streetAddress.street = "2 Mill Rd";
             r->streetAddress.state = "IN";
             r->mailingAddress.country = "US";
             r->county = "Marion";
             // Halves and quarters are exact in binary floating point, so the row's text is
             // exactly "39.5" and "12.5".
             r->latLong.latitude = 39.5;
             r->latLong.longitude = -86.25;
             r->notes = "notes";
             r->dateSigned = "2024-02-03";
             r->feesTotal = 12.5;
             r->maxNumOccupants = 40;
             r->sitePlanAttached = true;
             r->facilityInfoSameAsLastYear = true;
             // manned and the subjectTo answers are stored as given (1 and 0). The unset
             // subjectToEmergencyPlanning302 becomes NULL, while the unset plain flag
             // siteCoordAbbrevAttached is stored as 0.
             r->manned = 1;
             r->subjectToChemAccidentPrevention = 0;
             r->lastModified = "2024-01-02";
             return r;
         },
         {{"latitude", "39.5"},
          {"feesTotal", "12.5"},
          {"maxNumOccupants", "40"},
          {"sitePlanAttached", "1"},
          {"siteCoordAbbrevAttached", "0"},
          {"manned", "1"},
          {"subjectToChemAccidentPrevention", "0"},
          {"subjectToEmergencyPlanning302", "NULL"},
          {"validationFlags", "0"}}},
    };
}

}  // namespace

class RecordRoundTripTest : public RecordDatabaseFixture {};

TEST_F(RecordRoundTripTest, RecordToRowToRecordKeepsEveryValue)
{
    // For each case the test writes the record, checks the listed columns of the stored row, reads
    // the row back through a prototype from Generate, and compares the JSON of both records.
    for (const Case& c : FilledCases()) {
        std::unique_ptr<DatabaseRecord> written = c.make();
        ASSERT_EQ(written->AddToDatabase(nullptr), "ok") << c.name;
        for (const auto& [column, value] : c.row)
            EXPECT_EQ(Row(written->GetTableName(), written->rowid)[column], value) << c.name << " " << column;

        std::unique_ptr<DatabaseRecord> prototype(written->Generate());
        // Keying by rowid makes the read find exactly the row just written, whatever the record's
        // own key field is.
        prototype->keyField1 = "rowid";
        prototype->keyValue1 = std::to_string(written->rowid);
        DatabaseRecordsHolder read;
        ASSERT_EQ(prototype->ReadManyFromDatabase(nullptr, read), "ok") << c.name;
        ASSERT_EQ(read.records.size(), 1u) << c.name;
        // The written record's flags are cleared to match the 0 that the row holds.
        if (written->IsValidatedRecord())
            static_cast<DatabaseValidatedRecord&>(*written).validationFlags = 0;
        EXPECT_EQ(Json(*read.records[0]), Json(*written)) << c.name;
        EXPECT_EQ(read.records[0]->rowid, written->rowid) << c.name;
    }
}

TEST_F(RecordRoundTripTest, EmptyValuesAreNullInTheRowAndReadBackEmpty)
{
    // Empty numbers and unanswered answers become NULL in the row, plain flags become 0, and
    // reading back restores EMPTY_NUMERIC_VALUE, BOOLEAN_NO_VALUE and an empty latLong.
    EpcraFacility facility;
    facility.recordId = "FAVR2024E";
    ASSERT_EQ(facility.AddToDatabase(nullptr), "ok");
    auto row = Row("Facilities", facility.rowid);
    for (const char* column : {"feesTotal", "maxNumOccupants", "latitude", "longitude", "manned",
                               "subjectToChemAccidentPrevention", "subjectToEmergencyPlanning302"})
        EXPECT_EQ(row[column], "NULL") << column;
    for (const char* column :
         {"sitePlanAttached", "siteCoordAbbrevAttached", "dikeDescriptionAttached", "facilityInfoSameAsLastYear"})
        EXPECT_EQ(row[column], "0") << column;

    DatabaseRecordHolder holder("facilities", ListedRecord("FAVR2024E"));
    ASSERT_EQ(holder.Read(nullptr, true), "ok");
    auto& read = static_cast<EpcraFacility&>(*holder.GetRecord());
    EXPECT_EQ(read.feesTotal, EMPTY_NUMERIC_VALUE);
    EXPECT_EQ(read.maxNumOccupants, EMPTY_NUMERIC_VALUE);
    EXPECT_EQ(read.manned, BOOLEAN_NO_VALUE);
    EXPECT_TRUE(read.latLong.IsEmpty());
}

TEST_F(RecordRoundTripTest, JsonHasExactKeysKindsAndEmptyValues)
{
    EpcraFacility facility;
    GenericTreeElement node;
    facility.GetAsJson(node);
    // Each value is in the fixture's Members encoding, and the map must match exactly, so an added
    // or dropped key fails. rowid and validationFlags are absent. Empty numbers and unanswered
    // answers still appear as keys with values. Child lists appear even when empty.
    const std::map<std::string, std::string> expected = {
        {"recordId", "4:"},
        {"facilityName", "4:"},
        {"streetAddress", "5"},
        {"mailingAddress", "5"},
        {"county", "4:"},
        {"fireDistrict", "4:"},
        {"latLong", "5"},
        {"department", "4:"},
        {"notes", "4:"},
        {"nameAndTitleOfCertifier", "4:"},
        {"dateSigned", "4:"},
        {"feesTotal", "3:-1000000"},
        {"phone", "5"},
        {"maxNumOccupants", "2:-1000000"},
        {"sitePlanAttached", "2:0"},
        {"siteCoordAbbrevAttached", "2:0"},
        {"dikeDescriptionAttached", "2:0"},
        {"facilityInfoSameAsLastYear", "2:0"},
        {"manned", "2:-1"},
        {"subjectToChemAccidentPrevention", "2:-1"},
        {"subjectToEmergencyPlanning302", "2:-1"},
        {"stateFieldsFacilities", "5"},
        {"contactLinks", "6:0"},
        {"lastModified", "4:"},
        {"importDateTime", "4:"},
        {"chemicals", "6:0"},
        {"facilityIds", "6:0"},
        {"attachments", "6:0"},
    };
    EXPECT_EQ(Members(node), expected);
    EXPECT_EQ(Members(node.O("latLong")),
              (std::map<std::string, std::string>{{"latitude", "3:-1000000"}, {"longitude", "3:-1000000"}}));
    EXPECT_EQ(Members(node.O("phone")),
              (std::map<std::string, std::string>{{"parentRecordId", "4:"},
                                                  {"recordId", "4:"},
                                                  {"phoneNumber", "4:"},
                                                  {"phoneType", "4:"},
                                                  {"lastModified", "4:"}}));
    EXPECT_EQ(Members(node.O("mailingAddress")),
              (std::map<std::string, std::string>{
                  {"street", "4:"}, {"city", "4:"}, {"state", "4:"}, {"zipcode", "4:"}, {"country", "4:"}}));

    // The same node is reused. A contact's JSON has a phones array and contactTypes as an array,
    // not the stored pipe text.
    EpcraContact contact;
    contact.GetAsJson(node);
    EXPECT_EQ(Members(node),
              (std::map<std::string, std::string>{{"recordId", "4:"},
                                                  {"firstName", "4:"},
                                                  {"lastName", "4:"},
                                                  {"title", "4:"},
                                                  {"email", "4:"},
                                                  {"mailingAddress", "5"},
                                                  {"contactTypes", "6:0"},
                                                  {"parentCompanyDunAndBradstreet", "4:"},
                                                  {"lastModified", "4:"},
                                                  {"importDateTime", "4:"},
                                                  {"phones", "6:0"}}));

    // The smaller classes are checked the same way. The attachment's JSON adds fileExists, which
    // is false for this default record.
    const struct {
        const char* name;
        std::function<std::unique_ptr<DatabaseRecord>()> make;
        std::map<std::string, std::string> members;
    } small[] = {
        {"settings",
         [] { return std::make_unique<DatabaseSettingsRecord>(); },
         {{"type", "4:"}, {"id", "4:"}, {"json", "4:"}}},
        {"contactLink",
         [] { return std::make_unique<EpcraContactLink>(); },
         {{"linkId", "4:"}, {"contactRecordId", "4:"}, {"facilityRecordId", "4:"}}},
        {"facilityId",
         [] { return std::make_unique<EpcraFacilityId>(); },
         {{"parentRecordId", "4:"},
          {"recordId", "4:"},
          {"type", "4:"},
          {"id", "4:"},
          {"description", "4:"},
          {"lastModified", "4:"}}},
        {"attachment",
         [] { return std::make_unique<EpcraAttachment>(); },
         {{"parentRecordId", "4:"}, {"recordId", "4:"}, {"fileName", "4:"}, {"fileExists", "1:false"}}},
    };
    for (const auto& c : small) {
        auto record = c.make();
        // Each exact match shows that GetAsJson replaces the node's content rather than merging it
        // with the previous record's keys.
        record->GetAsJson(node);
        EXPECT_EQ(Members(node), c.members) << c.name;
    }
}

TEST_F(RecordRoundTripTest, JsonInReadsBackWhatJsonOutWrote)
{
    EpcraContact contact;
    contact.recordId = "COVR2024A";
    contact.firstName = "Ann";
    contact.contactTypes = {"Billing"};
    EpcraPhone phone;
    phone.recordId = "PHVR2024A";
    phone.phoneNumber = "555";
    contact.phones.push_back(phone);
    GenericTreeElement node;
    contact.GetAsJson(node);
    // Phones are written with "phoneType" but read from "phoneTypeCode".
    node.O("phones").GetArrayElement(0).SetObjectPropertyS("phoneTypeCode", "Cell");
    // Reading restores the identifier and the types, and takes the phone's type from
    // phoneTypeCode.
    EpcraContact read;
    read.SetFromJson(node);
    EXPECT_EQ(read.recordId, "COVR2024A");
    EXPECT_EQ(read.contactTypes, std::vector<std::string>{"Billing"});
    ASSERT_EQ(read.phones.size(), 1u);
    EXPECT_EQ(read.phones[0].phoneType, "Cell");

    EpcraPhone bare;
    GenericTreeElement phoneNode;
    phone.GetAsJson(phoneNode);
    // A phone node written by GetAsJson lacks phoneTypeCode, so reading it on its own throws.
    EXPECT_THROW(bare.SetFromJson(phoneNode), std::runtime_error);
    EXPECT_EQ(bare.phoneNumber, "555");  // set before the missing key

    // JSON nulls are read as text, so a null linkId becomes the string "null".
    GenericTreeElement withNull(GENERIC_TREE_OBJECT);
    for (const char* key : {"linkId", "contactRecordId", "facilityRecordId"})
        withNull.SetObjectPropertyE(key, GenericTreeElement());
    EpcraContactLink link;
    link.SetFromJson(withNull);
    EXPECT_EQ(link.linkId, "null");

    // Every field of an attachment comes back, the file's name included.
    EpcraAttachment attachment;
    attachment.parentRecordId = "FAVR2024A";
    attachment.recordId = "ATVR2024A";
    attachment.fileName = "site plan.pdf";
    GenericTreeElement attachmentNode;
    attachment.GetAsJson(attachmentNode);
    EpcraAttachment readAttachment;
    readAttachment.SetFromJson(attachmentNode);
    EXPECT_EQ(readAttachment.parentRecordId, "FAVR2024A");
    EXPECT_EQ(readAttachment.recordId, "ATVR2024A");
    EXPECT_EQ(readAttachment.fileName, "site plan.pdf");
}

// A facility's children are read table by table; a table that cannot be
// read fails the whole read with its message instead of being taken for one
// without rows, in either form of the read.
TEST_F(RecordRoundTripTest, AFacilityChildTableThatCannotBeReadFailsTheRead)
{
    // FA-1 has one chemical, so the reads of the chemicals' own tables actually run.
    Exec("INSERT INTO Facilities (recordId, facilityName) VALUES ('FA-1', 'Depot')");
    Exec("INSERT INTO Chemicals (importDateTime, recordId, parentRecordId) VALUES ('', 'CH-1', 'FA-1')");
    // The chemicals' own children too: a chemical shown or copied without
    // its locations or components is a wrong result, not a partial one.
    const std::set<std::string> chemicalTables = {"Chemicals", "StateFieldsChemicals", "StorageLocations",
                                                  "MixtureComponents"};
    // Each table in turn is renamed away. The full read must then fail with a message naming the
    // table. The read without chemicals succeeds exactly when the missing table is one of
    // chemicalTables.
    for (const char* table : {"Phones", "StateFieldsFacilities", "ContactLinks", "Chemicals", "FacilityIds",
                              "Attachments", "StateFieldsChemicals", "StorageLocations", "MixtureComponents"}) {
        Exec(std::string("ALTER TABLE ") + table + " RENAME TO heldAside");
        EpcraFacility facility;
        facility.recordId = "FA-1";
        const std::string status = facility.ReadChildRecords(db);
        EXPECT_NE(status.find(table), std::string::npos) << table << ": " << status;
        EpcraFacility withoutChemicals;
        withoutChemicals.recordId = "FA-1";
        EXPECT_EQ(withoutChemicals.ReadChildRecordsExceptChemicals(db) == "ok", chemicalTables.count(table) == 1)
            << table;
        // Restoring the name before the next table keeps only one table missing at a time.
        Exec(std::string("ALTER TABLE heldAside RENAME TO ") + table);
    }
    // With every table back, the full read succeeds, which shows the renames were all undone.
    EpcraFacility facility;
    facility.recordId = "FA-1";
    EXPECT_EQ(facility.ReadChildRecords(db), "ok");
}
