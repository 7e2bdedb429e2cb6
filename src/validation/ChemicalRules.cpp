// ChemicalRules.cpp
//
// The federal and state rules of one chemical: its name, CAS number and EHS
// answer, properties and hazards, then (in their own files) amounts, storage
// locations, mixture components and state fields, and last the rules that
// weigh the chemical against its mixture components.
#include "records/EpcraChemical.h"

#include "database/Cache.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/ChemicalRules.h"
#include "validation/ValidationFieldChecks.h"

namespace {

using Checks = ValidationFieldChecks;

// How many hazard categories there are (the table ends at the first empty
// name) and which of them is the unclassified hazard; found once.
struct HazardIndexes {
    // Counts the names before the first empty one; for example, if categories 0 to 4 have names
    // and category 5 is empty, count is 5 and the loops in ValidateProperties read hazards 0 to 4
    // only.
    int count = 0;
    // Stays -1 when no category has the exact unclassified name, and ValidateProperties then skips
    // the notes warning.
    int unclassified = -1;
};

const HazardIndexes& GetHazardIndexes()
{
    // A function-local static is built on the first call only, so later calls reuse this scan and
    // never see a change to the category table.
    static const HazardIndexes indexes = [] {
        HazardIndexes found;
        // The scan stops at the first empty name, so a named category placed after a gap is never
        // counted.
        for (; !EpcraChemical::GetHazardCategory(found.count).empty(); ++found.count) {
            // The comparison is byte for byte, so a different letter case is not taken as the
            // unclassified hazard.
            if (EpcraChemical::GetHazardCategory(found.count) == "Hazard not otherwise classified")
                found.unclassified = found.count;
        }
        return found;
    }();
    return indexes;
}

}  // namespace

// Starts the component rules from no EHS component and no components; only ValidateChildren, run
// when sortChildren is set, can raise them.
void EpcraChemical::Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                             const char* state, bool validateChildren, bool sortChildren)
{
    Validate(db, problems, childOrder, state, validateChildren, sortChildren, false, 0);
}

// The state comes from the facility that owns this chemical, looked up through the cache by
// parentRecordId.
std::string EpcraChemical::GetStateAbbreviation(sqlite3* db)
{
    return Cache::GetFacilityState(db, parentRecordId);
}

// The rules read only the record: the database connection is not used.
void EpcraChemical::Validate(sqlite3* /*db*/, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                             const char* state, bool validateChildren, bool sortChildren, bool hasEhsComponent,
                             int componentCount)
{
    // Children are sorted only when they are validated and sorting is asked for.
    if (validateChildren && sortChildren)
        SortChildRecords(childOrder);
    // A null state becomes empty, which matches no code in the state lists below.
    const std::string stateCode = state ? state : "";
    // A single problem object is reused by every step: each sets fieldName and specialType before
    // adding, and each step that sets a submodule clears it again.
    ValidationProblem problem("chemicals", "chemName");

    ValidateIdentity(problems, problem, stateCode);
    ValidateProperties(problems, problem, stateCode);
    ValidateAmounts(problems, problem, stateCode);
    // The order matters: ValidateChildren fills hasEhsComponent and componentCount, which
    // ValidateAgainstComponents reads next. Without sortChildren they keep the values passed in.
    if (sortChildren)
        ValidateChildren(problems, problem, stateCode, validateChildren, hasEhsComponent, componentCount);
    // This runs even when the children were not visited, using the starting values.
    ValidateAgainstComponents(problems, problem, hasEhsComponent, componentCount);

    // State-field problems are filed under their own submodule at index 0 with no item name, and
    // the submodule is cleared after so the caller gets the problem back without one.
    problem.submodule = "stateFieldsChemicals";
    problem.submoduleItemIndex = 0;
    problem.submoduleItemName.clear();
    ValidateStateFields(problems, problem, stateCode);
    problem.submodule.clear();
}

void EpcraChemical::ValidateIdentity(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                     const std::string& state)
{
    // Below the reporting thresholds, the name and EHS answer are not required.
    const bool below = belowReportingThresholds;
    const bool organorhodium = IsOrganorhodiumName(chemName);

    problem.fieldName = "chemName";
    // An empty name gets a custom message, worded for a mixture name when the record is a mixture
    // and not pure.
    if (!below && chemName.empty()) {
        problem.specialType = VPST_CHEMICAL_NAME_REQUIRED;
        problem.customText =
            (!pure && mixture) ? "<b>Mixture or Product Name</b> is required." : "<b>Chemical Name</b> is required.";
        Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
    } else if (!below) {
        // A name that is present still goes through the generic required-string checks.
        Checks::AddValidationProblemsForString(problems, Checks::kRequired, problem, chemName);
    }

    problem.fieldName = "casNumber";
    // A pure EHS chemical whose CAS number is not a listed EHS number gets an error. For example,
    // an empty CAS number reduces to empty and is never listed, so it fails unless the name is
    // organorhodium or the state is VT in any letter case.
    if (pure && !below && ehs == 1 && !organorhodium && !IsListedEhsCasNumber(casNumber) &&
        !StringsAreEqualCaseInsensitive(state, "VT")) {
        problem.specialType = VPST_LIST_OF_LISTS_CAS_REQUIRED_FOR_EHS_CHEMICALS;
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
    }
    // The CAS format is checked whenever it is not blank, even below the thresholds.
    if (!StringIsEmptyOrWhitespace(casNumber))
        Checks::AddValidationProblemForCasNumber(problems, problem, casNumber);

    bool markedEhs = false;
    // The list is searched only with a name and either a CAS number or an organorhodium name;
    // markedEhs is written only when a match is found.
    if (!chemName.empty() && (!casNumber.empty() || organorhodium) &&
        FindListedChemical(casNumber, chemName, &markedEhs)) {
        // Both directions are warnings: EHS answered yes for a chemical the list does not mark, or
        // the list marks it EHS and the answer is anything but yes, including unanswered.
        if (!markedEhs && ehs == 1) {
            problem.specialType = VPST_EHS_SHOULD_BE_FALSE_FOR_LIST_OF_LISTS_CHEMICAL;
            Checks::AddValidationProblem(problems, problem, INVALID_VALUE_WARNING);
        } else if (markedEhs && ehs != 1) {
            problem.specialType = VPST_EHS_SHOULD_BE_TRUE_FOR_LIST_OF_LISTS_CHEMICAL;
            Checks::AddValidationProblem(problems, problem, INVALID_VALUE_WARNING);
        }
    }

    // Only the unanswered value is an error here; a no answer passes this test.
    if (!below && ehs == BOOLEAN_NO_VALUE) {
        problem.fieldName = "ehs";
        problem.specialType = VPST_EHS_YES_OR_NO_REQUIRED;
        Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
    }
}

void EpcraChemical::ValidateProperties(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                       const std::string& state)
{
    const bool below = belowReportingThresholds;
    if (!below) {
        problem.fieldName.clear();
        // Either pure or mixture must be set.
        if (!pure && !mixture) {
            problem.specialType = VPST_MISSING_PURE_MIXTURE;
            Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
        }
        if (pure && mixture && state == "CO") {
            problem.specialType = VPST_CO_BOTH_PURE_AND_MIXTURE;
            Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
        }
        if (pure && mixture && !StateIsOneOf(state, {"CO", "OK", "VT"})) {
            problem.specialType = VPST_BOTH_PURE_AND_MIXTURE;
            Checks::AddValidationProblem(problems, problem, INVALID_VALUE_WARNING);
        }
        if (!solid && !liquid && !gas) {
            problem.specialType = VPST_MISSING_SOLID_LIQUID_GAS;
            Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
        }

        const HazardIndexes& hazardIndexes = GetHazardIndexes();
        bool anyHazard = false;
        // The loop stops at the first hazard that is set.
        for (int index = 0; index < hazardIndexes.count && !anyHazard; ++index)
            anyHazard = GetHazard(index);
        if (!anyHazard) {
            problem.fieldName.clear();
            problem.specialType = VPST_MISSING_HAZARD;
            Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
        }
        // A checked unclassified hazard asks for facility notes; if the notes are empty or only
        // spaces, a warning is added.
        if (hazardIndexes.unclassified >= 0 && GetHazard(hazardIndexes.unclassified) &&
            !FacilityNotesAreGiven(facilityNotes)) {
            problem.fieldName.clear();
            problem.specialType = VPST_UNCLASSIFIED_HAZARD_WITHOUT_NOTES;
            Checks::AddValidationProblem(problems, problem, MISSING_VALUE_WARNING);
        }
    }

    // Below the thresholds, days on site is checked only if it was given; the accepted range is 1
    // to 366.
    if (!below || daysOnSite != EMPTY_NUMERIC_VALUE) {
        problem.fieldName = "daysOnSite";
        Checks::AddValidationProblemsForNumber(problems, Checks::kRequired, problem, daysOnSite, 1, 366, false);
    }
}

void EpcraChemical::ValidateChildren(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                     const std::string& state, bool validateChildren, bool& hasEhsComponent,
                                     int& componentCount)
{
    // Each storage location is tagged by its index; item names are added only when children are
    // being validated.
    problem.submodule = "storageLocations";
    for (size_t i = 0; i < storageLocations.size(); ++i) {
        problem.submoduleItemIndex = static_cast<int>(i);
        if (validateChildren)
            problem.submoduleItemName = storageLocations[i].storageType;
        ValidateStorageLocation(storageLocations[i], problems, problem, state.c_str());
    }
    problem.submodule.clear();
    problem.submoduleItemName.clear();
    problem.submoduleItemIndex = 0;

    // A chemical above the thresholds needs at least one storage location.
    if (!belowReportingThresholds && storageLocations.empty()) {
        problem.fieldName.clear();
        problem.specialType = VPST_NO_STORAGE_LOCATIONS;
        Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
    }

    // Returning here leaves componentCount and hasEhsComponent as they were passed in.
    if (mixtureComponents.empty())
        return;
    // hasEhsComponent is only ever set to true here, never reset, so a true starting value
    // survives.
    componentCount = static_cast<int>(mixtureComponents.size());
    problem.submodule = "mixtureComponents";
    for (size_t i = 0; i < mixtureComponents.size(); ++i) {
        problem.submoduleItemIndex = static_cast<int>(i);
        if (validateChildren)
            problem.submoduleItemName = mixtureComponents[i].componentName;
        ValidateMixtureComponent(mixtureComponents[i], problems, problem, state.c_str());
        if (mixtureComponents[i].ehs == 1)
            hasEhsComponent = true;
    }
    problem.submodule.clear();
    problem.submoduleItemName.clear();
    problem.submoduleItemIndex = 0;
}

// The problems of a chemical that contradicts its components go first in
// the list, so the record page shows them before the components' own.
void EpcraChemical::ValidateAgainstComponents(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                              bool hasEhsComponent, int componentCount)
{
    problem.fieldName.clear();
    // Two or more components on a record not marked as a mixture is a warning, put at the front of
    // the list.
    if (!mixture && componentCount >= 2) {
        problem.specialType = VPST_MULTIPLE_COMPONENTS_MUST_BE_MIXTURE;
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_WARNING, true);
    }
    // An EHS component makes a non-EHS chemical an error. The chemical wording is used for a pure
    // record with exactly one component, the mixture wording otherwise. Returning skips the
    // EHS-mixture check below.
    if (hasEhsComponent && ehs != 1) {
        problem.specialType = (pure && componentCount == 1) ? VPST_EHS_COMPONENT_MUST_BE_EHS_CHEMICAL
                                                            : VPST_EHS_COMPONENT_MUST_BE_EHS_MIXTURE;
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR, true);
        return;
    }
    // The rest applies only to EHS mixtures that are not also pure and are above the thresholds.
    if (!(mixture && !pure && ehs == 1 && !belowReportingThresholds))
        return;
    // With components, one of them must be EHS. Without components, the mixture's own CAS number
    // must be a listed EHS number, or its name organorhodium. For example, an EHS mixture with no
    // components and an unlisted CAS number is reported.
    const bool noEhsComponent =
        componentCount > 0 ? !hasEhsComponent : !IsListedEhsCasNumber(casNumber) && !IsOrganorhodiumName(chemName);
    if (noEhsComponent) {
        problem.specialType = VPST_EHS_MIXTURE_MUST_HAVE_EHS_COMPONENT;
        Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
    }
}
