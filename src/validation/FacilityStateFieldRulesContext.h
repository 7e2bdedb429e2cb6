// FacilityStateFieldRulesContext.h
//
// What one run of the facility state-field rules works on: the state-field
// columns by their number, the facts about attachments and chemicals, and the
// two ways a rule reports a finding (a field check or a problem of its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/DatabaseRecord.h"
#include "validation/FacilityStateFieldRules.h"
#include "validation/StateFieldColumns.h"
#include "validation/ValidationFieldChecks.h"

class EpcraFacility;

class FacilityStateFieldRulesContext : public StateFieldColumns {
public:
    using ValidationProblem = DatabaseRecord::ValidationProblem;
    using RequirementFlags = ValidationFieldChecks::RequirementFlags;

    FacilityStateFieldRulesContext(const EpcraFacility& facility, std::vector<ValidationProblem>& problems,
                                   ValidationProblem& problem, const FacilityStateFieldFacts& facts);

    bool TextEquals(int number, const char* value) const;

    const EpcraFacility& Facility() const { return _facility; }
    bool HasNoAttachments() const { return _facts.attachmentCount <= 0; }
    bool AllChemicalsBelowThresholds() const { return _facts.allChemicalsBelowThresholds; }

    // Appends a copy of the template with these flags, field name and
    // special type; the template's special type and custom text are reset.
    void AddProblem(const std::string& fieldName, DatabaseRecord::ValidationFlags flags, uint32_t specialType);

    // Field checks on one column; `preset` is a special type carried by
    // whatever the check finds.
    void CheckText(int number, RequirementFlags req);
    void CheckEmail(int number, RequirementFlags req);
    void CheckPickList(int number, RequirementFlags req, const std::vector<std::string>& allowed, uint32_t preset = 0);
    // A yes/no column must be 0 or 1; unanswered (-1) lies outside.
    void CheckBoolAsNumber(int number, RequirementFlags req);
    void CheckNumber(int number, RequirementFlags req, double min, double max);
    void CheckDate(int number, RequirementFlags req, bool notAfterReportingYear, uint32_t preset = 0);

private:
    void PrepareTemplate(const std::string& fieldName, uint32_t specialType);

    const EpcraFacility& _facility;
    std::vector<ValidationProblem>& _problems;
    ValidationProblem& _problem;
    const FacilityStateFieldFacts& _facts;
};

// The rules of one state (AR and OK share theirs).
void ValidateAlabamaStateFields(FacilityStateFieldRulesContext& rules);
void ValidateArkansasOklahomaStateFields(FacilityStateFieldRulesContext& rules);
void ValidateColoradoStateFields(FacilityStateFieldRulesContext& rules);
void ValidateConnecticutStateFields(FacilityStateFieldRulesContext& rules);
void ValidateFloridaStateFields(FacilityStateFieldRulesContext& rules);
void ValidateGeorgiaStateFields(FacilityStateFieldRulesContext& rules);
void ValidateHawaiiStateFields(FacilityStateFieldRulesContext& rules);
void ValidateIdahoStateFields(FacilityStateFieldRulesContext& rules);
void ValidateMaineStateFields(FacilityStateFieldRulesContext& rules);
void ValidateNorthCarolinaStateFields(FacilityStateFieldRulesContext& rules);
void ValidateNewHampshireStateFields(FacilityStateFieldRulesContext& rules);
void ValidateNewMexicoStateFields(FacilityStateFieldRulesContext& rules);
void ValidateOhioStateFields(FacilityStateFieldRulesContext& rules);
void ValidateRhodeIslandStateFields(FacilityStateFieldRulesContext& rules);
void ValidateTexasStateFields(FacilityStateFieldRulesContext& rules);
void ValidateVirginiaStateFields(FacilityStateFieldRulesContext& rules);
void ValidateVermontStateFields(FacilityStateFieldRulesContext& rules);
void ValidateWyomingStateFields(FacilityStateFieldRulesContext& rules);
