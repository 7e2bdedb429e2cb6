// MixtureComponentRules.cpp
//
// The rules of one mixture component: its EHS answer against the list of
// listed chemicals, the name and CAS number an EHS component needs, its
// range code against the chemical's, and its percentage.
#include "records/EpcraChemical.h"

#include "util/AmountCodes.h"
#include "util/NumberText.h"
#include "util/PickLists.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/ChemicalRules.h"
#include "validation/ValidationFieldChecks.h"

namespace {

using Checks = ValidationFieldChecks;

}  // namespace

// Validates one mixture component against its parent chemical and appends each finding to
// problems. The shared problem object serves as a template: each check sets fieldName and
// specialType, and sometimes the custom texts, before adding it. The chemical's own fields, such
// as belowReportingThresholds, maxAmountCode, pure and mixture, decide which checks apply. The
// state code enables the Vermont and Colorado exceptions. The checks run in this order: EHS
// answer, EHS requirements, name-or-CAS presence, agreement with the listed chemical, CAS form,
// range code, then percentage.
void EpcraChemical::ValidateMixtureComponent(EpcraMixtureComponent& component, std::vector<ValidationProblem>& problems,
                                             ValidationProblem& problem, const char* state)
{
    // A null state becomes empty, so the Vermont and Colorado exceptions below simply do not
    // apply.
    const std::string stateCode = state ? state : "";
    // When the chemical is below reporting thresholds, the EHS answer check, the EHS CAS and name
    // requirements and the required max-code check are all skipped for every component.
    const bool below = belowReportingThresholds;
    const bool nameBlank = StringIsEmptyOrWhitespace(component.componentName);
    const bool casBlank = StringIsEmptyOrWhitespace(component.casNumber);
    // The list leaves the CAS numbers of organorhodium complexes empty.
    const bool organorhodium = IsOrganorhodiumName(CopyAndTrimString(component.componentName));
    const bool ehsComponent = component.ehs == 1;
    const double percentage = component.componentPercentage.componentPercentage;
    const bool percentageGiven = percentage != EMPTY_NUMERIC_VALUE;
    const std::string& weightOrVolume = component.componentPercentage.weightOrVolume;

    if (!below) {
        problem.fieldName = "ehs";
        Checks::AddValidationProblemsForNumber(problems, Checks::kOptional, problem, component.ehs, 0, 1, false);
    }

    if (ehsComponent && !below && !organorhodium) {
        // Vermont skips the CAS requirement. A blank CAS and a CAS not on the EHS list get
        // different messages and different error kinds.
        if ((casBlank || !IsListedEhsCasNumber(component.casNumber)) && strcmpnocase(stateCode.c_str(), "VT") != 0) {
            problem.fieldName = "casNumber";
            problem.specialType =
                casBlank ? VPST_EHS_COMPONENT_REQUIRES_CAS : VPST_EHS_COMPONENT_MUST_HAVE_LIST_OF_LISTS_CAS;
            Checks::AddValidationProblem(problems, problem, casBlank ? MISSING_VALUE_ERROR : INVALID_VALUE_ERROR);
        }
        if (nameBlank) {
            problem.fieldName = "componentName";
            problem.specialType = VPST_EHS_COMPONENT_REQUIRES_NAME;
            Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
        }
    }

    // Only an explicit 0 starts this check. A component whose EHS value is neither 0 nor 1, and
    // which has neither name nor CAS, is not reported here.
    if (component.ehs == 0 && nameBlank && casBlank) {
        problem.fieldName.clear();
        problem.specialType = VPST_COMPONENT_NEEDS_CAS_OR_NAME;
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
    } else if (strcmpnocase(stateCode.c_str(), "CO") == 0 && component.ehs == 0 && !casBlank && nameBlank) {
        problem.fieldName = "componentName";
        problem.specialType = VPST_CO_NON_EHS_COMPONENT_WITH_CAS_NUMBER_NEEDS_NAME;
        Checks::AddValidationProblem(problems, problem, MISSING_VALUE_WARNING);
    }

    bool markedEhs = false;
    // The list lookup needs both a name and a CAS number, except for organorhodium names.
    // markedEhs receives the list's answer, and disagreeing with it is only a warning.
    if (((!nameBlank && !casBlank) || organorhodium) &&
        FindListedChemical(component.casNumber, component.componentName, &markedEhs)) {
        problem.fieldName = "ehs";
        if (markedEhs && !ehsComponent) {
            problem.specialType = VPST_EHS_SHOULD_BE_TRUE_FOR_LIST_OF_LISTS_COMPONENT;
            Checks::AddValidationProblem(problems, problem, INVALID_VALUE_WARNING);
        } else if (!markedEhs && ehsComponent) {
            problem.specialType = VPST_EHS_SHOULD_BE_FALSE_FOR_LIST_OF_LISTS_COMPONENT;
            Checks::AddValidationProblem(problems, problem, INVALID_VALUE_WARNING);
        }
    }

    // Any CAS number that is given gets its own check, whether or not the component is EHS.
    if (!casBlank) {
        problem.fieldName = "casNumber";
        Checks::AddValidationProblemForCasNumber(problems, problem, component.casNumber);
    }

    problem.fieldName = "maxAmountCode";
    // The code is required only for an EHS component of a chemical at or above thresholds. A blank
    // required code gets the specific message instead of the generic check over the range 1 to 13.
    const bool codeRequired = !below && ehsComponent;
    if (codeRequired && StringIsEmptyOrWhitespace(component.maxAmountCode)) {
        problem.specialType = VPST_EHS_COMPONENT_REQUIRES_MAX_AMOUNT_CODE;
        Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
    } else {
        Checks::AddValidationProblemsForNumericString(problems, codeRequired ? Checks::kRequired : Checks::kOptional,
                                                      problem, component.maxAmountCode, 1, 13, false);
    }
    // Both codes must be valid before they are compared. For example, a component code "11"
    // against the chemical's "09" gives 11 > 9 and an error. A blank or invalid chemical code
    // skips the comparison.
    if (IsValidAmountCodeString(maxAmountCode, true) && IsValidAmountCodeString(component.maxAmountCode, true) &&
        my_atoi(component.maxAmountCode.c_str()) > my_atoi(maxAmountCode.c_str())) {
        problem.specialType = VPST_COMPONENT_MAX_CODE_EXCEEDS_CHEMICAL_MAX_CODE;
        problem.customText = "<b>Component Max Amt Range Code</b> must be less than or equal to "
                             "the Maximum Amount Range Code.";
        problem.customDetailsText = "The Max Amt Range Code of a mixture component cannot exceed "
                                    "the Maximum Amount Range Code of the mixture as a whole.";
        if (!pure && mixture) {
            ApplyMixtureWording(problem.customText);
            ApplyMixtureWording(problem.customDetailsText);
        }
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
        // The shared problem is reused by the later checks, so its details text is cleared after
        // use.
        problem.customDetailsText.clear();
    }

    // Without a percentage, neither the weight-or-volume basis nor the range is checked.
    if (!percentageGiven)
        return;
    problem.fieldName = "componentPercentageWeightOrVolume";
    if (StringIsEmptyOrWhitespace(weightOrVolume)) {
        problem.specialType = VPST_COMPONENT_BY_WT_OR_VOL_REQUIRED;
        Checks::AddValidationProblem(problems, problem, MISSING_VALUE_WARNING);
    } else if (!VectorContainsString(StandardMenuItems::WeightOrVolume, weightOrVolume, false)) {
        problem.specialType = VPST_COMPONENT_NOT_BY_WT_OR_VOL;
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
    }
    problem.fieldName = "componentPercentagePercentage";
    Checks::AddValidationProblemsForNumber(problems, Checks::kOptional, problem, percentage, 0, 100, true);
    // A percentage of exactly 0 adds an error on top of the range check.
    if (percentage == 0)
        Checks::AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
}
