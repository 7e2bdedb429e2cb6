// ChemicalRulesAmounts.cpp
//
// The amount rules of a chemical: average and maximum amounts with their
// range codes, the maximum amount in the largest container, and the states
// that require them. Range codes are always read with the 2013-and-later
// table, whatever the reporting year of the data.
#include "records/EpcraChemical.h"

#include <limits>

#include "util/AmountCodes.h"
#include "util/DomainChecks.h"
#include "util/NumberText.h"
#include "validation/ChemicalRules.h"

namespace {

constexpr int kAmountCodeYear = 2024;
constexpr int kOpenUpperBound = 2147483647;
constexpr double kLargestAmount = std::numeric_limits<double>::max();

bool IsGiven(double amount)
{
    return amount != EMPTY_NUMERIC_VALUE;
}

// An invalid code has the range 0 to 0, so any amount of 1 or more lies
// outside it; the top code has no upper limit.
bool AmountIsOutsideCodeRange(double amount, const std::string& code)
{
    int low = 0;
    int high = 0;
    GetAmountCodeRange(code, kAmountCodeYear, &low, &high);
    if (amount < low)
        return true;
    return high != kOpenUpperBound && amount >= static_cast<double>(high) + 1;
}

bool LargestContainerIsTooLarge(double container, double maxAmount, const std::string& maxAmountCode)
{
    if (IsGiven(maxAmount))
        return container > maxAmount;
    if (maxAmountCode.empty())
        return false;
    int low = 0;
    int high = 0;
    GetAmountCodeRange(maxAmountCode, kAmountCodeYear, &low, &high);
    return high != kOpenUpperBound && container >= static_cast<double>(high) + 1;
}

}  // namespace

void EpcraChemical::ValidateAmounts(std::vector<ValidationProblem>& problems,
                                    ValidationProblem& problem, const std::string& state)
{
    const bool below = belowReportingThresholds;
    const bool mixtureWording = !pure && mixture;
    auto wording = [mixtureWording](std::string text) {
        if (mixtureWording)
            ApplyMixtureWording(text);
        return text;
    };
    const std::string stateName = GetStateNameFromAbbreviation(state);

    // One amount: required by some states, never negative, never zero.
    auto checkAmount = [&](const char* field, double amount, bool required,
                           uint32_t requiredType, const std::string& requiredText,
                           uint32_t zeroType, const std::string& zeroText) {
        if (!IsGiven(amount) && required) {
            problem.fieldName.clear();
            problem.specialType = requiredType;
            problem.customText = requiredText;
            AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
            return;
        }
        problem.fieldName = field;
        AddValidationProblemsForNumber(problems, required ? kRequired : kOptional, problem, amount,
                                       0, kLargestAmount, true);
        if (amount == 0) {
            problem.fieldName.clear();
            problem.specialType = zeroType;
            problem.customText = zeroText;
            AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
        }
    };
    // One range code: required unless below the thresholds, 1 to 13, and
    // consistent with its amount.
    auto checkCode = [&](const char* field, const std::string& code, uint32_t requiredType,
                         const std::string& requiredText, double amount, uint32_t rangeType,
                         const std::string& rangeText) {
        problem.fieldName = field;
        if (!below && code.empty()) {
            problem.specialType = requiredType;
            problem.customText = requiredText;
            AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
        } else {
            AddValidationProblemsForNumericString(problems, below ? kOptional : kRequired, problem,
                                                  code, 1, 13, false);
        }
        if (IsGiven(amount) && !code.empty() && AmountIsOutsideCodeRange(amount, code)) {
            problem.fieldName.clear();
            problem.specialType = rangeType;
            problem.customText = rangeText;
            AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
        }
    };

    checkAmount("aveAmount", aveAmount, StateIsOneOf(state, {"AK", "CT", "GA", "ME", "WY"}),
                VPST_AVERAGE_AMOUNT_REQUIRED_BY_SOME_STATES,
                wording("<b>Average Daily Amount</b> is required in " + stateName + "."),
                VPST_AVERAGE_DAILY_AMOUNT_CANNOT_BE_ZERO,
                wording("<b>Average Daily Amount</b> must be greater than zero."));
    checkCode("aveAmountCode", aveAmountCode, VPST_AVERAGE_DAILY_AMOUNT_RANGE_CODE_REQUIRED,
              wording("<b>Average Daily Amount Range Code</b> is required."), aveAmount,
              VPST_AVERAGE_AMOUNT_NOT_IN_CODE_RANGE,
              wording("<b>Average Daily Amount</b> is outside the range of the Average Daily "
                      "Amount Range Code."));
    checkAmount("maxAmount", maxAmount, StateIsOneOf(state, {"AK", "CT", "GA", "ME", "WY"}),
                VPST_MAX_AMOUNT_REQUIRED_BY_SOME_STATES,
                wording("<b>Maximum Amount</b> is required in " + stateName + "."),
                VPST_MAX_AMOUNT_CANNOT_BE_ZERO,
                wording("<b>Maximum Amount</b> must be greater than zero."));
    checkCode("maxAmountCode", maxAmountCode, VPST_MAX_AMOUNT_RANGE_CODE_REQUIRED,
              wording("<b>Maximum Amount Range Code</b> is required."), maxAmount,
              VPST_MAX_AMOUNT_NOT_IN_CODE_RANGE,
              wording("<b>Maximum Amount</b> is outside the range of the Maximum Amount Range "
                      "Code."));

    if (IsGiven(aveAmount) && IsGiven(maxAmount) && aveAmount > maxAmount) {
        problem.fieldName.clear();
        problem.specialType = VPST_AVERAGE_AMOUNT_LARGER_THAN_MAX_AMOUNT;
        problem.customText = wording(
            "The Average Daily Amount must be less than or equal to the <b>Maximum Amount</b>.");
        AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
    }
    if (IsIntegerString(aveAmountCode, true, false, 19) &&
        IsIntegerString(maxAmountCode, true, false, 19) &&
        my_atoi(aveAmountCode.c_str()) > my_atoi(maxAmountCode.c_str())) {
        problem.fieldName.clear();
        problem.specialType = VPST_AVERAGE_AMOUNT_CODE_LARGER_THAN_MAX_AMOUNT_CODE;
        problem.customText = wording("The Average Daily Amount Range Code must be less than or "
                                     "equal to the <b>Maximum Amount Range Code</b>.");
        AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
    }

    // The largest container's messages keep their wording for mixtures.
    checkAmount("maxAmtLargestContainer", maxAmtLargestContainer,
                StateIsOneOf(state, {"AK", "GA", "NC", "ME", "SC", "WY"}),
                VPST_MAX_AMOUNT_LARGEST_CONTAINER_REQUIRED_BY_SOME_STATES,
                "<b>Maximum Amount in Largest Container</b> is required in " + stateName + ".",
                VPST_MAX_AMOUNT_IN_LARGEST_CONTAINER_CANNOT_BE_ZERO,
                "<b>Maximum Amount in Largest Container</b> must be greater than zero.");
    if (IsGiven(maxAmtLargestContainer) &&
        LargestContainerIsTooLarge(maxAmtLargestContainer, maxAmount, maxAmountCode)) {
        problem.fieldName.clear();
        problem.specialType = VPST_MAX_AMOUNT_LARGEST_CONTAINER_NOT_IN_RANGE;
        problem.customText = "<b>Maximum Amount in Largest Container</b> is too large based on "
                             "the amounts entered in other fields.";
        problem.customDetailsText =
            mixtureWording
                ? "The amount entered in \"Maximum Amount in Largest Container\" must not exceed "
                  "the amount entered in \"Maximum Amount (Total Mixture)\" or the upper limit of "
                  "the \"Maximum Amount (Total Mixture) Range Code.\""
                : "The amount entered in \"Maximum Amount in Largest Container\" must not exceed "
                  "the amount entered in \"Maximum Amount\" or the upper limit of the \"Maximum "
                  "Amount Range Code.\"";
        AddValidationProblem(problems, problem, INVALID_VALUE_ERROR);
        problem.customDetailsText.clear();
    }
}
