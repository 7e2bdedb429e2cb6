// EpcraFacility.h
//
// The top record of a report: one site with its addresses, location,
// answers and state fields, stored in "Facilities", with its phone,
// contact links, chemicals, identifiers and attachments as child rows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/EpcraAddress.h"
#include "records/EpcraAttachment.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraLatLong.h"
#include "records/EpcraPhone.h"
#include "records/StateFields.h"
#include "util/TextCompare.h"
#include "validation/DatabaseValidatedRecord.h"

class EpcraContact;
// The contacts of a report by id; twins are kept side by side.
using ContactsById = RecordIdMultimap<EpcraContact>;

class ExportFiles;
struct FacilityAttachmentInfo;
struct FacilityChemicalInfo;

class EpcraFacility : public DatabaseValidatedRecord {
public:
    EpcraFacility() = default;
    EpcraFacility(const EpcraFacility&) = default;
    EpcraFacility& operator=(const EpcraFacility&) = default;
    EpcraFacility(EpcraFacility&&) = default;
    EpcraFacility& operator=(EpcraFacility&&) = default;
    ~EpcraFacility() override = default;

    void GetAsJson(GenericTreeElement& node) override;
    // Facilities are filled from rows, imports and field edits, never from
    // JSON: this keeps every value.
    void SetFromJson(GenericTreeElement& node) override {}
    DatabaseRecord* Generate() override { return new EpcraFacility(); }
    void WriteCsvHeader(CsvExportFiles& files) override;
    void WriteToCsvFile(CsvExportFiles& files) override;
    // One facility element of the XML submission file, its contactIds from
    // contactLinks in their order; adds one to contactIdCount per contactId
    // line written.
    void WriteToXmlFile(ExportFiles& files, int& contactIdCount);
    std::string GetRecordId() const override { return recordId; }
    void SetRecordId(const std::string& id) override { recordId = id; }
    std::string GetName() const override { return facilityName; }
    std::string GetLastModifiedDate() const override { return lastModified; }
    std::string GetTableName() const override { return "Facilities"; }
    const std::vector<std::string>& GetFieldNames() const override;
    bool IsBooleanField(const std::string& field) const override { return IsBooleanFieldStatic(field); }
    bool IsDateField(const std::string& field) const override;
    void ExtractFromDatabaseColumns(SqliteStmtContainer& stmt) override;
    // False without a recordId.
    bool BindToDatabaseColumns(SqliteStmtContainer& stmt) override;
    // Phone, state fields, contact links, chemicals (with their children),
    // identifiers, attachments; stops at the first failing read.
    std::string ReadChildRecords(sqlite3* db) override;
    // Every child list but the chemicals (a copy made row by row in SQL
    // needs only these); the chemicals list is left as it is.
    std::string ReadChildRecordsExceptChemicals(sqlite3* db);
    // Sets the emergency phone from the facility's Phones rows in the order
    // they were stored: the row stored last is the phone, in every export
    // (submission, CSV set and printed report); none leaves the phone empty.
    void TakeEmergencyPhone(const std::vector<EpcraPhone>& phonesInRowOrder);
    // Identifiers (Dun & Bradstreet, then NAICS first), attachments, chemicals.
    void SortChildRecords(ChildRecordOrder& childOrder) override;
    // The facility rules with no summaries and the frame's data folder.
    void Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                  const char* state, bool validateChildren, bool sortChildren) override;
    // The full form (note the flags in the other order). The whole-database
    // revalidation passes the two summaries in place of the child rows it did
    // not read, and a facility copy the chemical summary of chemicals it
    // copied without reading them; other callers pass null.
    void Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                  const char* state, bool sortChildren, bool validateChildren, FacilityAttachmentInfo* attachmentInfo,
                  FacilityChemicalInfo* chemicalInfo, const std::string& dataFolder);
    // The facility's own street-address state in capitals.
    std::string GetStateAbbreviation(sqlite3* db) override;

    static bool IsBooleanFieldStatic(const std::string& field);
    // Prints the facility's section of the report (EpcraFacilityPdf.cpp);
    // sorts its own child lists into report order on the way.
    void WriteToPdfFile(ExportFiles& files, const ContactsById& contactsById,
                        const PhonesByOwner& phonesByContact);
    // Orders contacts by last name, first name, title, record id (report order).
    static void SortContactRecords(std::vector<EpcraContact>& contacts);

    std::string recordId;
    std::string facilityName;
    EpcraStreetAddress streetAddress;
    EpcraMailingAddress mailingAddress;
    std::string county;
    std::string fireDistrict;
    EpcraLatLong latLong;
    std::string department;
    std::string notes;
    std::string nameAndTitleOfCertifier;
    std::string dateSigned;
    double feesTotal = EMPTY_NUMERIC_VALUE;
    EpcraPhone phone;
    int32_t maxNumOccupants = EMPTY_NUMERIC_VALUE;
    bool sitePlanAttached = false;
    bool siteCoordAbbrevAttached = false;
    bool dikeDescriptionAttached = false;
    bool facilityInfoSameAsLastYear = false;
    int8_t manned = BOOLEAN_NO_VALUE;
    int8_t subjectToChemAccidentPrevention = BOOLEAN_NO_VALUE;
    int8_t subjectToEmergencyPlanning302 = BOOLEAN_NO_VALUE;
    EpcraStateFieldsFacilities stateFieldsFacilities;
    std::vector<EpcraContactLink> contactLinks;
    std::string lastModified;
    std::vector<EpcraChemical> chemicals;
    std::vector<EpcraFacilityId> facilityIds;
    std::vector<EpcraAttachment> attachments;

private:
    // The child reads in their fixed order, the chemicals (with their own
    // children) only when asked for.
    std::string ReadChildLists(sqlite3* db, bool withChemicals);
};
