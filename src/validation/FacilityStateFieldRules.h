// FacilityStateFieldRules.h
//
// The rules on a facility's state-specific fields (and the Hawaii and Maine
// rules on its fee total) for the nineteen states that have them. Called by
// the facility rules once per validation, after the identifier rules.
#pragma once

#include <string>
#include <vector>

#include "records/DatabaseRecord.h"

class EpcraFacility;
struct FacilityAttachmentInfo;
struct FacilityChemicalInfo;

// What the state rules need beyond the facility's own fields: its number of
// attachments and whether every one of its chemicals (at least one) is below
// the reporting thresholds.
struct FacilityStateFieldFacts {
    int attachmentCount = 0;
    bool allChemicalsBelowThresholds = false;
};

// The facts from the revalidation's summaries when given, else counted over
// the facility's child records.
FacilityStateFieldFacts GetFacilityStateFieldFacts(const EpcraFacility& facility,
                                                   const FacilityAttachmentInfo* attachmentInfo,
                                                   const FacilityChemicalInfo* chemicalInfo);

// The codes of the states that have facility state-field rules, in their
// alphabetical order: the states a change to these rules can touch.
std::vector<std::string> StatesWithFacilityStateFieldRules();

// Appends the problems of the state-field rules of the state `stateCode`
// (the street-address state; trimmed and upper-cased here as well). Sets the template's
// submodule to "stateFieldsFacilities" with item index 0 and no item name;
// keeps its module fields. A state without rules appends nothing.
void ValidateFacilityStateFields(const EpcraFacility& facility,
                                 std::vector<DatabaseRecord::ValidationProblem>& problems,
                                 DatabaseRecord::ValidationProblem& problem, const std::string& stateCode,
                                 const FacilityStateFieldFacts& facts);
