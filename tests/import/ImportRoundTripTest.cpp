// ImportRoundTripTest.cpp
//
// What the server exports it must import unchanged: a generated database is
// exported as the XML archive and as the CSV file set, each archive is
// imported into an empty data folder, every record and field must come back
// (stamps aside), and exporting again must give the same archive entries,
// byte for byte.
#include "ImportEndToEndFixture.h"

#include <functional>
#include <map>
#include <memory>

#include "database/ConnectionState.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraPhone.h"
#include "records/StateFields.h"

namespace importe2e {
namespace {

// Records the generator does not make: a facility of a state with state
// fields, text that needs escaping in both formats, and an attachment whose
// file exists in the data folder.
void AddStateFacilityWithAttachment(const std::string& dataFolder)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataFolder + "/data.db3").c_str(), &db), SQLITE_OK);
    const std::string facilityId = "FAVR2024ZZ0000000001";
    EpcraFacility facility;
    facility.recordId = facilityId;
    facility.facilityName = "R&D <Lab>, \"North\" Site";
    facility.streetAddress.street = "1 Main Street";
    facility.streetAddress.city = "Concord";
    facility.streetAddress.state = "NH";
    facility.streetAddress.zipcode = "03301";
    facility.mailingAddress.street = "PO Box 7";
    facility.mailingAddress.city = "Concord";
    facility.mailingAddress.state = "NH";
    facility.mailingAddress.zipcode = "03302";
    facility.mailingAddress.country = "USA";
    facility.county = "Merrimack";
    facility.latLong.latitude = 43.2081;
    facility.latLong.longitude = -71.5376;
    facility.fireDistrict = "Concord FD";
    facility.department = "Research, Development & Testing";
    facility.notes = "Hazards described in the SDS; see the site plan.";
    facility.maxNumOccupants = 42;
    facility.manned = 1;
    facility.subjectToEmergencyPlanning302 = 0;
    facility.subjectToChemAccidentPrevention = 0;
    facility.sitePlanAttached = 1;
    facility.nameAndTitleOfCertifier = "Ann Lee, Manager";
    facility.dateSigned = "2024-02-01";
    facility.lastModified = "2024-02-03";

    EpcraStateFieldsFacilities stateFields;
    stateFields.parentRecordId = facilityId;
    stateFields.state = "NH";
    stateFields.textValues[0] = "ann@example.com";
    stateFields.boolValues[0] = 1;

    EpcraFacilityId dunAndBradstreet;
    dunAndBradstreet.parentRecordId = facilityId;
    dunAndBradstreet.recordId = "FDVR2024ZZ0000000001";
    dunAndBradstreet.type = "Dun & Bradstreet";
    dunAndBradstreet.id = "123456789";
    dunAndBradstreet.lastModified = "2024-02-03";
    EpcraFacilityId naics = dunAndBradstreet;
    naics.recordId = "FDVR2024ZZ0000000002";
    naics.type = "NAICS";
    naics.id = "325180";

    EpcraPhone facilityPhone;
    facilityPhone.parentRecordId = facilityId;
    facilityPhone.recordId = "PHVR2024ZZ0000000001";
    facilityPhone.phoneType = "Business";
    facilityPhone.phoneNumber = "603-555-0100";
    facilityPhone.lastModified = "2024-02-03";

    EpcraAttachment attachment;
    attachment.parentRecordId = facilityId;
    attachment.recordId = "SKVR2024ZZ0000000001";
    attachment.fileName = "site plan.pdf";

    EpcraContact contact;
    contact.recordId = "CTVR2024ZZ0000000001";
    contact.firstName = "Ann";
    contact.lastName = "O'Lee";
    contact.title = "Manager";
    contact.email = "ann@example.com";
    contact.mailingAddress = facility.mailingAddress;
    contact.contactTypes = {"Owner / Operator", "Emergency Contact", "Tier II Information Contact"};
    contact.lastModified = "2024-02-03";
    EpcraPhone contactPhone;
    contactPhone.parentRecordId = contact.recordId;
    contactPhone.recordId = "PHVR2024ZZ0000000002";
    contactPhone.phoneType = "24-hour";
    contactPhone.phoneNumber = "603-555-0199";
    EpcraContactLink link;
    link.linkId = "CKVR2024ZZ0000000001";
    link.contactRecordId = contact.recordId;
    link.facilityRecordId = facilityId;

    DatabaseRecord* records[] = {&facility,   &stateFields, &dunAndBradstreet, &naics, &facilityPhone,
                                 &attachment, &contact,     &contactPhone,     &link};
    for (DatabaseRecord* record : records) {
        record->importDateTime = "2024-02-03 10:11:12.000";
        EXPECT_EQ(record->AddToDatabase(db), "ok") << record->GetTableName();
    }
    CloseConnection(db);  // also finalises the statements the records cached
    Poco::File(dataFolder + "/attachments/" + facilityId).createDirectories();
    std::ofstream(dataFolder + "/attachments/" + facilityId + "/site plan.pdf") << "%PDF-1.4 site plan\n";
}

// Makes the generated database hold only what both formats carry, as a
// user's database would after its records were entered: the storage
// locations' last-modified dates, which neither import keeps, are left empty, and
// every facility and chemical of a state with state fields has its state-field
// row (an empty one unless the record fills it), which an import also writes.
void HoldOnlyWhatTheFormatsCarry(const std::string& dataFolder)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataFolder + "/data.db3").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE StorageLocations SET lastModified = ''", nullptr, nullptr, nullptr), SQLITE_OK);
    const struct {
        const char* owners;
        std::function<bool(const std::string&)> stateHasFields;
        std::function<std::unique_ptr<EpcraStateFields>()> make;
    } kinds[] = {
        {"SELECT f.recordId, f.streetAddressState FROM Facilities f WHERE f.recordId NOT IN "
         "(SELECT parentRecordId FROM StateFieldsFacilities)",
         EpcraStateFieldsFacilities::StateHasStateFields,
         [] { return std::make_unique<EpcraStateFieldsFacilities>(); }},
        {"SELECT c.recordId, f.streetAddressState FROM Chemicals c JOIN Facilities f ON c.parentRecordId = f.recordId "
         "WHERE c.recordId NOT IN (SELECT parentRecordId FROM StateFieldsChemicals)",
         EpcraStateFieldsChemicals::StateHasStateFields, [] { return std::make_unique<EpcraStateFieldsChemicals>(); }},
    };
    for (const auto& kind : kinds) {
        std::vector<std::pair<std::string, std::string>> owners;
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, kind.owners, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            owners.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        for (const auto& owner : owners) {
            if (!kind.stateHasFields(owner.second))
                continue;
            std::unique_ptr<EpcraStateFields> fields = kind.make();
            fields->parentRecordId = owner.first;
            fields->state = owner.second;
            EXPECT_EQ(fields->AddToDatabase(db), "ok");
        }
    }
    CloseConnection(db);
}

class ImportRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        source = std::make_unique<ImportingServer>();
        GeneratedDatabaseSize size;
        size.facilities = 12;
        size.chemicals = 40;
        size.contacts = 15;
        source->Generate(size);
        AddStateFacilityWithAttachment(source->DataFolder());
        HoldOnlyWhatTheFormatsCarry(source->DataFolder());
        source->Start();
        // The export writes what validation found, so the source is checked
        // as the imported copy will be.
        source->Revalidate();
    }
    static void TearDownTestSuite() { source.reset(); }

    // One source for the suite: generating and exporting it is the slow part.
    static std::unique_ptr<ImportingServer> source;
    TempFolder out;
};

std::unique_ptr<ImportingServer> ImportRoundTrip::source;

TEST_F(ImportRoundTrip, ExportedArchivesImportToTheSameRecordsAndExportIdentically)
{
    // The stamps of the import differ by nature; everything else must come
    // back, apart from what a format has no place for: the data-standard file
    // gives facility identifiers and phones no last-modified date, and the CSV
    // set gives none to the phones of contacts.
    const struct {
        const char* type;
        std::map<std::string, std::set<std::string>> notCarried;
    } formats[] = {
        {"xml", {{"FacilityIds", {"lastModified"}}, {"Phones", {"lastModified"}}}},
        {"csv", {{"Phones", {"lastModified"}}}},
    };
    for (const auto& format : formats) {
        const char* type = format.type;
        SCOPED_TRACE(type);
        const std::string first = out.path + "/first-" + type + ".zip";
        source->Export(first, type);

        ImportingServer target;
        target.Start();
        GenericTreeElement staged = target.ImportWhole(first);
        if (HasFailure())
            return;
        EXPECT_EQ(staged.O("counts").O("facilities").GetAsInteger(), source->Count("Facilities"));
        EXPECT_EQ(staged.O("counts").O("chemicals").GetAsInteger(), source->Count("Chemicals"));
        EXPECT_EQ(staged.O("counts").O("contacts").GetAsInteger(), source->Count("Contacts"));

        for (const std::string& table : RecordTables()) {
            std::set<std::string> leftOut = {"importDateTime"};
            const auto notCarried = format.notCarried.find(table);
            if (notCarried != format.notCarried.end())
                leftOut.insert(notCarried->second.begin(), notCarried->second.end());
            const auto expected = TableRows(source->DataFile(), table, leftOut);
            const auto imported = TableRows(target.DataFile(), table, leftOut);
            EXPECT_EQ(imported.size(), expected.size()) << table;
            EXPECT_TRUE(expected == imported) << table << "\nnot imported:\n"
                                              << RowsMissingFrom(expected, imported) << "not in the source:\n"
                                              << RowsMissingFrom(imported, expected);
        }
        EXPECT_EQ(exportcheck::ReadAll(target.DataFolder() + "/attachments/FAVR2024ZZ0000000001/site plan.pdf"),
                  "%PDF-1.4 site plan\n");
        EXPECT_EQ(target.Query("SELECT count(*) FROM ImportHistory"), "1");

        const std::string second = out.path + "/second-" + type + ".zip";
        target.Export(second, type);
        const std::vector<std::string> entries = ArchiveEntries(first);
        ASSERT_EQ(ArchiveEntries(second), entries);
        for (const std::string& entry : entries)
            EXPECT_TRUE(ArchiveEntry(first, entry) == ArchiveEntry(second, entry)) << entry << " differs";
    }
}

}  // namespace
}  // namespace importe2e
