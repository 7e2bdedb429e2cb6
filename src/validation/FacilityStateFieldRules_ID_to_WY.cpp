// FacilityStateFieldRules_ID_to_WY.cpp
//
// Facility state-field rules of Idaho, Maine, North Carolina, New Hampshire,
// New Mexico, Ohio, Rhode Island, Texas, Virginia, Vermont and Wyoming.
#include <cfloat>
#include <string>

#include "records/EpcraFacility.h"
#include "util/NumberText.h"
#include "util/PickLists.h"
#include "util/TextCompare.h"
#include "validation/FacilityStateFieldRulesContext.h"

namespace {

using Flags = DatabaseRecord::ValidationFlagValue;
// Checks the state-specific facility columns for Idaho, Maine, North Carolina, New Hampshire, New
// Mexico, Ohio, Rhode Island, Texas, Virginia, Vermont and Wyoming. Each ValidateXxxStateFields
// function reads numbered columns through the FacilityStateFieldRulesContext it receives, and adds
// problems to it directly or through its Check* helpers. The functions keep no state of their own.
// The helpers in the anonymous namespace hold the multi-step North Carolina selection and RCRA
// logic and the Texas agency-number form. kEmptyNumber is the marker for a blank numeric value and
// is used in Maine's fee test.
constexpr ValidationFieldChecks::RequirementFlags kRequired = ValidationFieldChecks::kRequired;
constexpr ValidationFieldChecks::RequirementFlags kOptional = ValidationFieldChecks::kOptional;
constexpr double kEmptyNumber = EMPTY_NUMERIC_VALUE;

// North Carolina asks a 0, 1 or 2 answer for each program; anything else,
// the empty value included, counts as no selection.
void CheckNorthCarolinaSelection(FacilityStateFieldRulesContext& rules, int number, uint32_t type)
{
    // A value such as 1.5, or the EMPTY_NUMERIC_VALUE marker, fails all three exact comparisons
    // and adds a missing-value problem under the column name built from "number" and the column
    // number.
    const double value = rules.Number(number);
    if (value != 0.0 && value != 1.0 && value != 2.0)
        rules.AddProblem(FacilityStateFieldRulesContext::ColumnName("number", number), Flags::MISSING_VALUE_ERROR,
                         type);
}

// The hazardous-waste answer decides which of the RCRA questions apply.
void CheckNorthCarolinaRcra(FacilityStateFieldRulesContext& rules)
{
    // Without an answer, nothing else about RCRA is checked.
    if (rules.TextIsEmpty(1)) {
        rules.AddProblem("text01", Flags::MISSING_VALUE_ERROR, VPST_NC_RCRA_SELECTION_REQUIRED);
        return;
    }
    // Only these two exact answers count as a generator. They skip the pick-list check and instead
    // require the attachments box and the site ID.
    const bool generator = rules.TextEquals(1, "Yes; Large Quantity Generator (LQG)") ||
        rules.TextEquals(1, "Yes; Small Quantity Generator (SQG)");
    if (!generator) {
        // Any other non-blank answer must be on the North Carolina RCRA list.
        rules.CheckPickList(1, kRequired, StandardMenuItems::NC_RCRA, VPST_NC_RCRA_SELECTION_REQUIRED);
        return;
    }
    // The attachments box must be checked. Only once it is checked does a record with no
    // attachments get the second, distinct problem, so at most one of the two is added.
    if (rules.Bool(2) != 1)
        rules.AddProblem("bool02", Flags::INVALID_VALUE_ERROR, VPST_NC_RCRA_GENERATOR_ATTACHMENTS_REQUIRED);
    else if (rules.HasNoAttachments())
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_NC_RCRA_GENERATOR_BUT_NO_ATTACHMENTS);
    if (rules.TextIsEmpty(4))
        rules.AddProblem("text04", Flags::MISSING_VALUE_ERROR, VPST_NC_RCRA_GENERATOR_SITE_ID_REQUIRED);
}

// "<prefix>" in either case followed by nine digits, eleven characters in all.
bool IsTexasAgencyNumber(const std::string& text, const char* prefix)
{
    // For example, with prefix "rn", "RN123456789" has 11 characters, "RN" matches without regard
    // to case, and the nine characters after it go to IsIntegerString. "rn12345678" fails on
    // length alone.
    return text.size() == 11 && StringsAreEqualCaseInsensitive(text.substr(0, 2), prefix) &&
        IsIntegerString(text.substr(2), false, false, 19);
}

// Checks a required Texas agency number and its form.
void CheckTexasNumber(FacilityStateFieldRulesContext& rules, int number, const char* prefix, uint32_t type)
{
    rules.CheckText(number, kRequired);
    // A blank value is left to the required-text check above, so only a filled value gets the form
    // problem.
    if (!rules.TextIsEmpty(number) && !IsTexasAgencyNumber(rules.Text(number), prefix))
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, type);
}

}  // namespace

void ValidateIdahoStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckEmail(1, kRequired);
}

void ValidateMaineStateFields(FacilityStateFieldRulesContext& rules)
{
    // Maine computes the fee itself: a typed fee total is a warning, -1 marks
    // one deliberately left for the state.
    const double fee = rules.Facility().feesTotal;
    // A blank fee (kEmptyNumber) and -1 pass. Any other value, including 0, is a warning.
    if (fee != kEmptyNumber && fee != -1.0)
        rules.AddProblem("feesTotal", Flags::INVALID_VALUE_WARNING, VPST_ME_FEE_REQUESTED_EMPTY);
}

void ValidateNorthCarolinaStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckText(2, kRequired);
    rules.CheckPickList(3, kRequired, StandardMenuItems::NC_FacilityType);
    // The whole low byte: counted as a warning, shown as every warning kind.
    if (rules.Facility().subjectToEmergencyPlanning302 == 1 && rules.Bool(1) == 1 && rules.HasNoAttachments())
        rules.AddProblem("", 0xFF, VPST_NC_FLOOR_PLAN_FIELD_CHECKED_BUT_NO_ATTACHMENTS);
    // Columns number02 to number04 each need a 0, 1 or 2 answer, and each has its own message.
    CheckNorthCarolinaSelection(rules, 2, VPST_NC_RMP_SELECTION_REQUIRED);
    CheckNorthCarolinaSelection(rules, 3, VPST_NC_OSHA_PSM_SELECTION_REQUIRED);
    CheckNorthCarolinaSelection(rules, 4, VPST_NC_ULVEX_TRI_SELECTION_REQUIRED);
    CheckNorthCarolinaRcra(rules);
    // The last on-site date becomes required only when text08 is exactly "Yes".
    if (rules.TextEquals(8, "Yes"))
        rules.CheckDate(1, kRequired, false, VPST_NC_DEREGISTERED_LAST_ONSITE_DATE_REQUIRED);
}

void ValidateNewHampshireStateFields(FacilityStateFieldRulesContext& rules)
{
    // The SDS box follows the same pattern as the attachments: an unchecked box is one error, and
    // a checked box with no attachment is another. The two never appear together.
    if (rules.TextIsEmpty(1))
        rules.AddProblem("text01", Flags::MISSING_VALUE_ERROR, VPST_NH_EMAIL_ADDRESS_REQUIRED);
    if (rules.Bool(1) != 1)
        rules.AddProblem("bool01", Flags::INVALID_VALUE_ERROR, VPST_NH_REQUIRES_SDS_ATTACHED);
    else if (rules.HasNoAttachments())
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_NH_SDS_INDICATED_BUT_NO_ATTACHMENTS);
}

void ValidateNewMexicoStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckPickList(6, kOptional, StandardMenuItems::YesNo);
    rules.CheckText(1, kRequired);
    // Zero gets its own message. Any other value goes to the generic check with a lower bound of
    // 1.
    if (rules.Number(2) == 0.0)
        rules.AddProblem("number02", Flags::INVALID_VALUE_ERROR, VPST_NM_NUMBER_OF_FACILITIES_CANNOT_BE_ZERO);
    else
        rules.CheckNumber(2, kOptional, 1, DBL_MAX);
}

void ValidateOhioStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckBoolAsNumber(1, kOptional);
    rules.CheckBoolAsNumber(2, kOptional);
    rules.CheckBoolAsNumber(3, kOptional);
    // Initial, updated and annual filing exclude each other.
    const int filingBoxes = (rules.Bool(1) == 1) + (rules.Bool(2) == 1) + (rules.Bool(3) == 1);
    if (filingBoxes >= 2)
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_OH_MORE_THAN_ONE_FILING_BOX);
    rules.CheckBoolAsNumber(5, kOptional);
    // Confidential and signature forms with no attachment are warnings, not errors.
    if (rules.Bool(5) == 1 && rules.HasNoAttachments())
        rules.AddProblem("bool05", Flags::INVALID_VALUE_WARNING, VPST_OH_CONFIDENTIAL_FORMS_BUT_NO_ATTACHMENTS);
    rules.CheckBoolAsNumber(7, kOptional);
    if (rules.Bool(7) == 1 && rules.HasNoAttachments())
        rules.AddProblem("bool07", Flags::INVALID_VALUE_WARNING, VPST_OH_SIGNATURE_FORMS_BUT_NO_ATTACHMENTS);
    rules.CheckBoolAsNumber(4, kOptional);
    rules.CheckBoolAsNumber(6, kOptional);
    // An unanswered change flag (-1) does not contradict a previous name.
    if (rules.Bool(4) == 0 && !rules.TextIsEmpty(3))
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_OH_PREVIOUS_FACILITY_NAME_BUT_NOT_INDICATED);
    // The same rule applies to the owner: only an explicit 0 in bool06 conflicts with a filled
    // text08.
    if (rules.Bool(6) == 0 && !rules.TextIsEmpty(8))
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_OH_PREVIOUS_OWNER_BUT_NOT_INDICATED);
}

void ValidateRhodeIslandStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckPickList(1, kOptional, StandardMenuItems::RI_LEPC);
    // The community water system answer is required. The owner in text03 is required only when
    // that answer is exactly "Yes".
    rules.CheckPickList(2, kRequired, StandardMenuItems::YesNo, VPST_RI_REQUIRES_COMMUNITY_WATER_SYSTEM_BOOLEAN);
    if (rules.TextEquals(2, "Yes") && rules.TextIsEmpty(3))
        rules.AddProblem("text03", Flags::INVALID_VALUE_ERROR, VPST_RI_REQUIRES_COMMUNITY_WATER_SYSTEM_OWNER);
}

void ValidateTexasStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckBoolAsNumber(1, kOptional);
    rules.CheckBoolAsNumber(2, kOptional);
    rules.CheckBoolAsNumber(3, kOptional);
    rules.CheckPickList(5, kOptional, StandardMenuItems::YesNo);
    rules.CheckDate(2, kOptional, true);
    rules.CheckPickList(3, kRequired, StandardMenuItems::YesNo);
    // The inactive date is required once the facility is sold or closed.
    const bool inactive = strcmpnocase(rules.Text(3).c_str(), "Yes") == 0;
    rules.CheckDate(1, inactive ? kRequired : kOptional, true);
    rules.CheckText(1, kRequired);
    const std::string& txt2 = rules.Text(1);
    // text01 must be a number of 5 or 6 digits. For example, "12345" passes, while "1234" and
    // "1234567" fail.
    if (!rules.TextIsEmpty(1) && !(IsIntegerString(txt2, false, false, 19) && (txt2.size() == 5 || txt2.size() == 6)))
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_TX_TXT2_INVALID);
    // The "rn" number is in text02 and the "cn" number is in text04, and both are required.
    CheckTexasNumber(rules, 2, "rn", VPST_TX_RN_INVALID);
    CheckTexasNumber(rules, 4, "cn", VPST_TX_CN_INVALID);
}

void ValidateVirginiaStateFields(FacilityStateFieldRulesContext& rules)
{
    // Any answer other than an exact "yes", including a blank one, counts as a missing
    // certification answer. A "yes" still needs at least one attachment.
    if (!rules.TextEquals(1, "yes"))
        rules.AddProblem("", Flags::MISSING_VALUE_ERROR, VPST_VA_NO_CERTIFICATION_LETTER_ANSWER);
    else if (rules.HasNoAttachments())
        rules.AddProblem("", Flags::MISSING_VALUE_ERROR, VPST_VA_CERTIFICATION_LETTER_BUT_NO_ATTACHMENTS);
}

void ValidateVermontStateFields(FacilityStateFieldRulesContext& rules)
{
    // A blank text06 is reported with no special message type.
    if (rules.TextIsEmpty(6))
        rules.AddProblem("text06", Flags::MISSING_VALUE_ERROR, VPST_NONE);
}

void ValidateWyomingStateFields(FacilityStateFieldRulesContext& rules)
{
    if (rules.TextIsEmpty(1))
        rules.AddProblem("", Flags::MISSING_VALUE_ERROR, VPST_WY_REQUIRE_OWNER_OPERATOR_FOR_GOVT_NONPROFIT);
}
