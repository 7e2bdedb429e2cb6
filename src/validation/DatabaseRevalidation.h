// DatabaseRevalidation.h
//
// One whole-database revalidation pass: reads every table once, in the order
// that lets each step find what it needs in memory, validates each record
// with child validation off, rolls child results up into their chemical and
// facility, and marks the flags of each table with three statements.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "records/EpcraFacilityId.h"
#include "records/EpcraPhone.h"
#include "records/StateFields.h"
#include "util/ChunkedFile.h"
#include "validation/FacilityValidationInfo.h"

class DatabaseValidationProblemCounts;

class DatabaseRevalidation {
public:
    DatabaseRevalidation(sqlite3* db, const std::string& folder, bool writeSummary,
                         DatabaseValidationProblemCounts* counts);
    DatabaseRevalidation(const DatabaseRevalidation&) = delete;
    DatabaseRevalidation& operator=(const DatabaseRevalidation&) = delete;

    // "ok" or the logged message of the first failure; no step runs after it.
    std::string Run();

private:
    using IdSet = std::set<std::string>;

    std::string ReadFacilityNotes();
    std::string ReadPhones();
    std::string ValidateContacts();
    std::string ReadChemicalFacts();
    std::string ValidateStorageLocations();
    std::string ValidateMixtureComponents();
    std::string ReadChemicalStateFields();
    std::string ValidateChemicals();
    std::string ReadFacilityIds();
    std::string ReadAttachments();
    std::string ReadFacilityStateFields();
    std::string ValidateFacilities();

    // Whether the facility is in error or has a warning once its contacts'
    // types, its chemicals and its children's results are taken into account.
    void DecideFacilityStatus(const class EpcraFacility& facility, uint32_t ownFlags,
                              const FacilityChemicalInfo& chemicals, bool& error, bool& warning);
    std::string MarkTable(const std::string& table, IdSet& errors, IdSet& warnings);
    std::string FacilityStateOfChemical(const std::string& chemicalId);

    sqlite3* _db;
    std::string _folder;
    bool _writeSummary;
    DatabaseValidationProblemCounts* _counts;
    TextFileObject _summary;

    IdSet _facilitiesWithNotes;
    std::map<std::string, std::vector<EpcraPhone>> _phonesByOwner;
    std::map<std::string, int> _contactTypes;
    IdSet _facilitiesWithChildErrors;
    IdSet _facilitiesWithChildWarnings;
    IdSet _facilitiesWithEhsChemical;
    IdSet _chemicalsBelowThresholds;
    IdSet _chemicalsWithConfidentialLocations;
    std::map<std::string, std::string> _maxAmountCodeByChemical;
    IdSet _chemicalsWithLocations;
    IdSet _chemicalsWithChildErrors;
    IdSet _chemicalsWithChildWarnings;
    IdSet _chemicalsWithEhsComponent;
    std::map<std::string, int> _componentCountByChemical;
    std::map<std::string, EpcraStateFieldsChemicals> _chemicalStateFields;
    std::map<std::string, FacilityChemicalInfo> _chemicalInfoByFacility;
    std::map<std::string, std::vector<EpcraFacilityId>> _facilityIdsByFacility;
    std::map<std::string, std::string> _utahStateIdOwners;
    std::map<std::string, FacilityAttachmentInfo> _attachmentInfoByFacility;
    std::map<std::string, EpcraStateFieldsFacilities> _facilityStateFields;
};
