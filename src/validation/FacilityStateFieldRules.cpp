// FacilityStateFieldRules.cpp
//
// Entry of the facility state-field rules: gathers the facts the rules need
// and runs the rules of the facility's state, if it is one of the nineteen
// states that ask for more than the federal form.
#include "validation/FacilityStateFieldRules.h"

#include <algorithm>

#include "records/EpcraFacility.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/FacilityStateFieldRulesContext.h"
#include "validation/FacilityValidationInfo.h"

namespace {

struct StateRules {
    const char* code;
    void (*validate)(FacilityStateFieldRulesContext&);
};

// In alphabetical order of the codes.
constexpr StateRules kStateRules[] = {
    {"AL", ValidateAlabamaStateFields},      {"AR", ValidateArkansasOklahomaStateFields},
    {"CO", ValidateColoradoStateFields},     {"CT", ValidateConnecticutStateFields},
    {"FL", ValidateFloridaStateFields},      {"GA", ValidateGeorgiaStateFields},
    {"HI", ValidateHawaiiStateFields},       {"ID", ValidateIdahoStateFields},
    {"ME", ValidateMaineStateFields},        {"NC", ValidateNorthCarolinaStateFields},
    {"NH", ValidateNewHampshireStateFields}, {"NM", ValidateNewMexicoStateFields},
    {"OH", ValidateOhioStateFields},         {"OK", ValidateArkansasOklahomaStateFields},
    {"RI", ValidateRhodeIslandStateFields},  {"TX", ValidateTexasStateFields},
    {"VA", ValidateVirginiaStateFields},     {"VT", ValidateVermontStateFields},
    {"WY", ValidateWyomingStateFields},
};

}  // namespace

std::vector<std::string> StatesWithFacilityStateFieldRules()
{
    std::vector<std::string> states;
    for (const StateRules& rules : kStateRules)
        states.push_back(rules.code);
    return states;
}

FacilityStateFieldFacts GetFacilityStateFieldFacts(const EpcraFacility& facility,
                                                   const FacilityAttachmentInfo* attachmentInfo,
                                                   const FacilityChemicalInfo* chemicalInfo)
{
    FacilityStateFieldFacts facts;
    facts.attachmentCount =
        attachmentInfo ? attachmentInfo->numAttachments : static_cast<int>(facility.attachments.size());
    if (chemicalInfo) {
        facts.allChemicalsBelowThresholds =
            chemicalInfo->numChemicals != 0 && chemicalInfo->numBelowThresholds == chemicalInfo->numChemicals;
    } else {
        facts.allChemicalsBelowThresholds = !facility.chemicals.empty() &&
            std::all_of(facility.chemicals.begin(), facility.chemicals.end(),
                        [](const EpcraChemical& chemical) { return chemical.belowReportingThresholds; });
    }
    return facts;
}

void ValidateFacilityStateFields(const EpcraFacility& facility,
                                 std::vector<DatabaseRecord::ValidationProblem>& problems,
                                 DatabaseRecord::ValidationProblem& problem, const std::string& stateCode,
                                 const FacilityStateFieldFacts& facts)
{
    problem.submodule = "stateFieldsFacilities";
    problem.submoduleItemIndex = 0;
    problem.submoduleItemName.clear();

    // The caller passes the trimmed, upper-cased state; doing it again costs
    // nothing and keeps " al " from silently skipping the Alabama rules.
    // Codes are whole two-letter texts: "ALA" or "A" match nothing.
    const std::string code = CopyStringToUpper(CopyAndTrimString(stateCode));
    for (const StateRules& rules : kStateRules) {
        if (code != rules.code)
            continue;
        FacilityStateFieldRulesContext context(facility, problems, problem, facts);
        rules.validate(context);
        return;
    }
}
