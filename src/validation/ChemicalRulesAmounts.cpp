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
#include "validation/ValidationFieldChecks.h"

namespace {

using Checks = ValidationFieldChecks;

// This year is passed to every range lookup, so the record's own reporting year never changes the
// code ranges.
constexpr int kAmountCodeYear = 2024;
// The high bound that marks the top code, the one with no upper limit.
constexpr int kOpenUpperBound = 2147483647;
constexpr double kLargestAmount = std::numeric_limits<double>::max();

// EMPTY_NUMERIC_VALUE marks an amount that was not entered.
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
    // The upper test adds 1 in double, so fractions above the bound still fit. For example, with
    // high 99, an amount of 99.5 is inside and 100 is outside.
    return high != kOpenUpperBound && amount >= static_cast<double>(high) + 1;
}

bool LargestContainerIsTooLarge(double container, double maxAmount, const std::string& maxAmountCode)
{
    // A given maximum amount takes precedence over its code, and a container equal to it passes.
    if (IsGiven(maxAmount))
        return container > maxAmount;
    // With neither a maximum amount nor a code there is nothing to compare against.
    if (maxAmountCode.empty())
        return false;
    int low = 0;
    int high = 0;
    GetAmountCodeRange(maxAmountCode, kAmountCodeYear, &low, &high);
    // Only the code's upper limit counts here, with the same plus-1 margin; the top code never
    // fails.
    return high != kOpenUpperBound && container >= static_cast<double>(high) + 1;
}

}  // namespace

void EpcraChemical::ValidateAmounts(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                    const std::string& state)
{
    const bool below = belowReportingThresholds;
    // Mixture wording applies to records that are a mixture and not pure.
    const bool mixtureWording = !pure && mixture;
    // Messages are built only for a finding: most chemicals have none.
    auto report = [&](uint32_t type, ValidationFlags flags, std::string text, bool wording) {
        if (wording && mixtureWording)
            ApplyMixtureWording(text);
        problem.fieldName.clear();
        problem.specialType = type;
        problem.customText = text;
        Checks::AddValidationProblem(problems, problem, flags);
    };
    // One amount: required by some states, never negative, never zero.
    auto checkAmount = [&](const char* field, double amount, bool required, const char* label, uint32_t requiredType,
                           uint32_t zeroType, bool wording) {
        // A required amount that is missing gets a message naming the state, and the return skips
        // the number and zero checks.
        if (!IsGiven(amount) && required) {
            report(requiredType, MISSING_VALUE_ERROR,
                   std::string(label) + " is required in " + GetStateNameFromAbbreviation(state) + ".", wording);
            return;
        }
        problem.fieldName = field;
        Checks::AddValidationProblemsForNumber(problems, required ? Checks::kRequired : Checks::kOptional, problem,
                                               amount, 0, kLargestAmount, true);
        // Zero passes the number check, whose minimum is 0, so it is caught separately.
        if (amount == 0)
            report(zeroType, INVALID_VALUE_ERROR, std::string(label) + " must be greater than zero.", wording);
    };
    // One range code: required unless below the thresholds, 1 to 13, and
    // consistent with its amount.
    auto checkCode = [&](const char* field, const std::string& code, uint32_t requiredType, const char* requiredText,
                         double amount, uint32_t rangeType, const char* rangeText) {
        problem.fieldName = field;
        // A missing code is reported with its own text only above the thresholds; otherwise the
        // code must be a number from 1 to 13, optional below the thresholds.
        if (!below && code.empty()) {
            std::string text = requiredText;
            if (mixtureWording)
                ApplyMixtureWording(text);
            problem.specialType = requiredType;
            problem.customText = text;
            Checks::AddValidationProblem(problems, problem, MISSING_VALUE_ERROR);
        } else {
            Checks::AddValidationProblemsForNumericString(problems, below ? Checks::kOptional : Checks::kRequired,
                                                          problem, code, 1, 13, false);
        }
        // The amount is tested against the code only when both are given. An invalid code has the
        // range 0 to 0, so an amount of 5 with it is reported.
        if (IsGiven(amount) && !code.empty() && AmountIsOutsideCodeRange(amount, code))
            report(rangeType, INVALID_VALUE_ERROR, rangeText, true);
    };

    // The average and maximum amounts are required by the same five states.
    checkAmount("aveAmount", aveAmount, StateIsOneOf(state, {"AK", "CT", "GA", "ME", "WY"}),
                "<b>Average Daily Amount</b>", VPST_AVERAGE_AMOUNT_REQUIRED_BY_SOME_STATES,
                VPST_AVERAGE_DAILY_AMOUNT_CANNOT_BE_ZERO, true);
    checkCode("aveAmountCode", aveAmountCode, VPST_AVERAGE_DAILY_AMOUNT_RANGE_CODE_REQUIRED,
              "<b>Average Daily Amount Range Code</b> is required.", aveAmount, VPST_AVERAGE_AMOUNT_NOT_IN_CODE_RANGE,
              "<b>Average Daily Amount</b> is outside the range of the Average Daily Amount Range "
              "Code.");
    checkAmount("maxAmount", maxAmount, StateIsOneOf(state, {"AK", "CT", "GA", "ME", "WY"}), "<b>Maximum Amount</b>",
                VPST_MAX_AMOUNT_REQUIRED_BY_SOME_STATES, VPST_MAX_AMOUNT_CANNOT_BE_ZERO, true);
    checkCode("maxAmountCode", maxAmountCode, VPST_MAX_AMOUNT_RANGE_CODE_REQUIRED,
              "<b>Maximum Amount Range Code</b> is required.", maxAmount, VPST_MAX_AMOUNT_NOT_IN_CODE_RANGE,
              "<b>Maximum Amount</b> is outside the range of the Maximum Amount Range Code.");

    // The average may equal the maximum but not exceed it.
    if (IsGiven(aveAmount) && IsGiven(maxAmount) && aveAmount > maxAmount)
        report(VPST_AVERAGE_AMOUNT_LARGER_THAN_MAX_AMOUNT, INVALID_VALUE_ERROR,
               "The Average Daily Amount must be less than or equal to the <b>Maximum Amount</b>.", true);
    // Codes are compared as numbers, so "9" is below "10". The comparison runs only when both pass
    // IsIntegerString.
    if (IsIntegerString(aveAmountCode, true, false, 19) && IsIntegerString(maxAmountCode, true, false, 19) &&
        my_atoi(aveAmountCode.c_str()) > my_atoi(maxAmountCode.c_str()))
        report(VPST_AVERAGE_AMOUNT_CODE_LARGER_THAN_MAX_AMOUNT_CODE, INVALID_VALUE_ERROR,
               "The Average Daily Amount Range Code must be less than or equal to the <b>Maximum "
               "Amount Range Code</b>.",
               true);

    // The largest container's messages keep their wording for mixtures.
    checkAmount("maxAmtLargestContainer", maxAmtLargestContainer,
                StateIsOneOf(state, {"AK", "GA", "NC", "ME", "SC", "WY"}), "<b>Maximum Amount in Largest Container</b>",
                VPST_MAX_AMOUNT_LARGEST_CONTAINER_REQUIRED_BY_SOME_STATES,
                VPST_MAX_AMOUNT_IN_LARGEST_CONTAINER_CANNOT_BE_ZERO, false);
    // The details text is set just for this problem and cleared right after, so later problems do
    // not carry it.
    if (IsGiven(maxAmtLargestContainer) &&
        LargestContainerIsTooLarge(maxAmtLargestContainer, maxAmount, maxAmountCode)) {
        problem.customDetailsText = mixtureWording
            ? "The amount entered in \"Maximum Amount in Largest Container\" must not exceed "
              "the amount entered in \"Maximum Amount (Total Mixture)\" or the upper limit of "
              "the \"Maximum Amount (Total Mixture) Range Code.\""
            : "The amount entered in \"Maximum Amount in Largest Container\" must not exceed "
              "the amount entered in \"Maximum Amount\" or the upper limit of the \"Maximum "
              "Amount Range Code.\"";
        report(VPST_MAX_AMOUNT_LARGEST_CONTAINER_NOT_IN_RANGE, INVALID_VALUE_ERROR,
               "<b>Maximum Amount in Largest Container</b> is too large based on the amounts "
               "entered in other fields.",
               false);
        problem.customDetailsText.clear();
    }
}
