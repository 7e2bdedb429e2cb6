// FacilityRules.h
//
// One validation of a facility: the template problem, the facility's state
// code and the summaries that every group of facility rules shares, and the
// groups themselves (own fields, attachments and identifiers, state fields,
// chemicals and linked contacts), run in their fixed order by Run().
#pragma once

#include <string>
#include <vector>

#include <sqlite3.h>

#include "records/DatabaseRecord.h"
#include "validation/ValidationFieldChecks.h"

class EpcraChemical;
class EpcraFacility;
struct FacilityAttachmentInfo;
struct FacilityChemicalInfo;

class FacilityRuleRun {
public:
    using ValidationProblem = DatabaseRecord::ValidationProblem;
    using ValidationFlags = DatabaseRecord::ValidationFlags;
    using RequirementFlags = ValidationFieldChecks::RequirementFlags;

    FacilityRuleRun(EpcraFacility& facility, sqlite3* db, std::vector<ValidationProblem>& problems,
                    ChildRecordOrder& childOrder, const char* state, bool sortChildren, bool validateChildren,
                    FacilityAttachmentInfo* attachmentInfo, FacilityChemicalInfo* chemicalInfo,
                    const std::string& dataFolder);
    FacilityRuleRun(const FacilityRuleRun&) = delete;
    FacilityRuleRun& operator=(const FacilityRuleRun&) = delete;

    // Every group in order; the problems are appended to the caller's list.
    void Run();

    // The combined flags of each chemical's own problems, by its position in
    // the facility's (sorted) list; filled by Run() when the chemicals are
    // validated. In a run that sorts children they are the flags a
    // validation of that chemical alone, with children and sorting, gives.
    const std::vector<ValidationFlags>& ChemicalFlags() const { return _chemicalFlags; }

    // The facility's street-address state, trimmed and upper-cased.
    static std::string StateCodeOf(const EpcraFacility& facility);

private:
    // Own fields (FacilityRules.cpp).
    void ValidateNameAndStreetAddress();
    void ValidateCountyFireDistrictAndPhone();
    void ValidateCoordinates();
    // True when the longitude's sign does not fit the state (and says so).
    bool ValidateLongitudeSign();
    void ValidateCoordinatesInCounty();
    void ValidateMailingAddress();
    void ValidateQuestions();
    void ValidateCertificationAndFees();

    // Attachments and identifiers (FacilityAttachmentIdRules.cpp).
    void ValidateSitePlanAndAttachmentCount();
    void ValidateAttachmentFiles();
    void ValidateFacilityIds();

    // State fields, then chemicals, linked contacts and contact-type coverage
    // (FacilityChemicalContactRules.cpp).
    void ValidateStateFields();
    void ValidateChemicals(bool& carrierListed);
    // One chemical's rules, its problems filed under the chemical at this
    // position and placed in the facility's list where the rules would put
    // them there; returns their combined flags.
    ValidationFlags ValidateChemical(EpcraChemical& chemical, int index);
    void ValidateContacts(int& allContactTypes, int& emergencyContacts);
    void ValidateContactCoverage(bool carrierListed, int allContactTypes, int emergencyContacts);

    // Sets the template's field name (empty clears it).
    void SetField(const char* fieldName) { _problem.fieldName = fieldName; }
    // Appends a copy of the template with these flags and special type.
    void AddProblem(ValidationFlags flags, uint32_t specialType = 0);
    // Empties the template's submodule, its item name and its item index.
    void ClearSubmodule();
    bool StateIs(const char* code) const { return _stateCode == code; }

    EpcraFacility& _facility;
    sqlite3* _db;
    std::vector<ValidationProblem>& _problems;
    ChildRecordOrder& _childOrder;
    const char* _state;
    bool _sortChildren;
    bool _validateChildren;
    FacilityAttachmentInfo* _attachmentInfo;
    FacilityChemicalInfo* _chemicalInfo;
    // A copy: callers pass the services' answer, which is a temporary.
    const std::string _dataFolder;

    std::string _stateCode;
    int _ehsCount = 0;
    // A Rhode Island contact of type Supplier, Shipper or Carrier was read.
    bool _rhodeIslandCarrierSeen = false;
    ValidationProblem _problem;
    std::vector<ValidationFlags> _chemicalFlags;
};

// Special type of an attachment whose file name is 151 bytes or longer; the
// table of special type names has no entry for it.
constexpr uint32_t kAttachmentFileNameTooLongType = 404;
