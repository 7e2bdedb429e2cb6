// FacilityStateFieldRules_AL_to_HI.cpp
//
// Facility state-field rules of Alabama, Arkansas and Oklahoma, Colorado,
// Connecticut, Florida, Georgia and Hawaii.
#include <string>

#include "records/EpcraFacility.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/PickLists.h"
#include "util/TextHelpers.h"
#include "validation/FacilityStateFieldRulesContext.h"

namespace {

using Flags = DatabaseRecord::ValidationFlagValue;
// Checks the state-specific facility columns for Alabama, Arkansas and Oklahoma, Colorado,
// Connecticut, Florida, Georgia and Hawaii. Each public ValidateXxxStateFields function reads
// numbered text, bool, number and date columns through the FacilityStateFieldRulesContext it is
// given, and records problems on that same context through AddProblem or its Check* helpers. The
// functions keep no state of their own, so they can run in any order. The helpers in the anonymous
// namespace serve Colorado's option groups and Hawaii's dates and fee, and kRequired and kOptional
// shorten the requirement flags passed to the checks.
constexpr ValidationFieldChecks::RequirementFlags kRequired = ValidationFieldChecks::kRequired;
constexpr ValidationFieldChecks::RequirementFlags kOptional = ValidationFieldChecks::kOptional;

// Whether any yes/no column from `first` to `last` is checked (1).
bool AnyBoolChecked(const FacilityStateFieldRulesContext& rules, int first, int last)
{
    // Both ends are inclusive, so AnyBoolChecked(rules, 2, 5) looks at bool02 through bool05. A
    // value other than 1, such as 0 or an unanswered one, does not count, and an empty range
    // (first > last) returns false.
    for (int number = first; number <= last; ++number)
        if (rules.Bool(number) == 1)
            return true;
    return false;
}

// Hawaii dates before the first year of its online filing are not accepted.
void CheckHawaiiDate(FacilityStateFieldRulesContext& rules, int number)
{
    // Built once, on the first call, as "2023-01-01".
    static const std::string kEarliest = IntToString(2023) + "-01-01";
    // The generic date check runs first. The early-date test below only adds to it, and only for a
    // non-blank value already in storage form, so a blank or malformed date never gets the
    // early-date problem.
    rules.CheckDate(number, kOptional, false);
    const std::string& date = rules.Date(number);
    // The dates are compared as text. For a stored date in the same year-month-day shape as
    // kEarliest, "2022-12-31" sorts before "2023-01-01" and is flagged, while "2023-01-01" itself
    // passes.
    if (!StringIsEmptyOrWhitespace(date) && IsDateInStorageFormat(date) && date < kEarliest)
        rules.AddProblem(FacilityStateFieldRulesContext::ColumnName("date", number), Flags::INVALID_VALUE_ERROR,
                         VPST_NONE);
}

// A fee is due unless the facility is a federal government one or holds only
// chemicals below the reporting thresholds; then it must be exactly 0.
void CheckHawaiiFee(FacilityStateFieldRulesContext& rules)
{
    // bool01 is read as the federal-government answer, and only an exact 1 makes the facility
    // exempt on that ground.
    const bool government = rules.Bool(1) == 1;
    const bool exempt = government || rules.AllChemicalsBelowThresholds();
    const double fee = rules.Facility().feesTotal;
    // The comparison is exact. A non-exempt facility passes only with 200 and an exempt one only
    // with 0. For example, a fee of 150 for a non-government facility whose chemicals are not all
    // below thresholds gets VPST_HI_FEE_NOT_200.
    if (fee == (exempt ? 0.0 : 200.0))
        return;
    // The message names the most specific reason. Government status wins over the below-threshold
    // exemption, and the 200 message is left for the non-exempt case.
    uint32_t type = VPST_HI_FEE_NOT_200;
    if (government)
        type = VPST_HI_FEE_NOT_0_GOVERNMENT;
    else if (exempt)
        type = VPST_HI_FEE_NOT_0_BELOW_THRESHOLDS;
    rules.AddProblem("feesTotal", Flags::INVALID_VALUE_ERROR, type);
}

}  // namespace

void ValidateAlabamaStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckEmail(6, kRequired);
    rules.CheckText(5, kRequired);
    // The master ID number: up to six digits without a leading zero.
    const std::string& masterId = rules.Text(5);
    // A blank ID has already been reported by CheckText above. Returning here also keeps the
    // masterId[0] index below off a blank value.
    if (rules.TextIsEmpty(5))
        return;
    // For example, "12345" passes, "012345" fails on the leading zero and "1234567" fails on
    // length.
    const bool wellFormed = IsIntegerString(masterId, false, false, 19) && masterId.size() <= 6 && masterId[0] != '0';
    if (!wellFormed)
        rules.AddProblem("text05", Flags::MALFORMED_VALUE_ERROR, VPST_AL_BAD_MASTER_ID_NUMBER);
}

void ValidateArkansasOklahomaStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckPickList(1, kOptional, StandardMenuItems::YesNo);
    rules.CheckPickList(2, kOptional, StandardMenuItems::YesNo);
    rules.CheckPickList(3, kOptional, StandardMenuItems::OK_RCRA);
    rules.CheckPickList(4, kOptional, StandardMenuItems::YesNo);
    rules.CheckPickList(5, kOptional, StandardMenuItems::YesNo);
    rules.CheckPickList(6, kOptional, StandardMenuItems::YesNo);
    // Report dates and case numbers only make sense after a reported release.
    if (!rules.TextEquals(6, "No"))
        return;
    if (!rules.TextIsEmpty(7))
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_AR_OK_NRC_DATE_OF_REPORT_BUT_NOT_INDICATED);
    if (!rules.TextIsEmpty(8))
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_AR_OK_NRC_CASE_NUMBER_BUT_NOT_INDICATED);
}

void ValidateColoradoStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckText(2, kRequired);
    rules.CheckPickList(1, kRequired, StandardMenuItems::CO_FacilityType);
    // The sub-options of a facility type are only asked for that type.
    const bool oilAndGas = rules.TextEquals(1, "Oil and Gas");
    const bool oilAndGasOptions = AnyBoolChecked(rules, 2, 5);
    if (oilAndGas && !oilAndGasOptions)
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_CO_OIL_AND_GAS_INDICATED_BUT_NO_OPTIONS);
    if (!oilAndGas && oilAndGasOptions)
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_CO_OIL_AND_GAS_OPTIONS_BUT_NOT_INDICATED);
    const bool agriculture = rules.TextEquals(1, "Agriculture");
    const bool agricultureOptions = AnyBoolChecked(rules, 7, 9);
    if (agriculture && !agricultureOptions)
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_CO_AGRICULTURE_INDICATED_BUT_NO_OPTIONS);
    if (!agriculture && agricultureOptions)
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_CO_AGRICULTURE_OPTIONS_BUT_NOT_INDICATED);
    rules.CheckBoolAsNumber(1, kRequired);
}

void ValidateConnecticutStateFields(FacilityStateFieldRulesContext& rules)
{
    // Each of text01 to text04 is required, and each has its own message.
    if (rules.TextIsEmpty(1))
        rules.AddProblem("text01", Flags::MISSING_VALUE_ERROR, VPST_CT_REQUIRES_COMPANY_NAME);
    if (rules.TextIsEmpty(2))
        rules.AddProblem("text02", Flags::MISSING_VALUE_ERROR, VPST_CT_REQUIRES_FACILITY_TYPE);
    else
        rules.CheckPickList(2, kRequired, StandardMenuItems::CT_FacilityType, VPST_CT_REQUIRES_FACILITY_TYPE);
    if (rules.TextIsEmpty(3))
        rules.AddProblem("text03", Flags::MISSING_VALUE_ERROR, VPST_CT_REQUIRES_LEPC_NAME);
    if (rules.TextIsEmpty(4))
        rules.AddProblem("text04", Flags::MISSING_VALUE_ERROR, VPST_CT_REQUIRES_FIRE_DEPARTMENT);
    const bool sdsAttached = rules.Bool(1) == 1;
    const bool sitePlanAttached = rules.Bool(2) == 1;
    if (!sdsAttached)
        rules.AddProblem("bool01", Flags::INVALID_VALUE_ERROR, VPST_CT_REQUIRES_SDS_ATTACHED);
    if (!sitePlanAttached)
        rules.AddProblem("bool02", Flags::INVALID_VALUE_ERROR, VPST_CT_REQUIRES_SITEPLAN_ATTACHED);
    // The attachments check runs once per box, so with both boxes checked and no attachments, two
    // problems are added.
    if (sdsAttached && rules.HasNoAttachments())
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_CT_SDS_INDICATED_BUT_NO_ATTACHMENTS);
    if (sitePlanAttached && rules.HasNoAttachments())
        rules.AddProblem("", Flags::INVALID_VALUE_ERROR, VPST_CT_SITEPLAN_INDICATED_BUT_NO_ATTACHMENTS);
}

void ValidateFloridaStateFields(FacilityStateFieldRulesContext& rules)
{
    // Only columns 3 to 5 are checked, and all of them as optional yes/no answers.
    rules.CheckPickList(3, kOptional, StandardMenuItems::YesNo);
    rules.CheckPickList(4, kOptional, StandardMenuItems::YesNo);
    rules.CheckPickList(5, kOptional, StandardMenuItems::YesNo);
}

void ValidateGeorgiaStateFields(FacilityStateFieldRulesContext& rules)
{
    // Only presence is checked here, not the content of text01 or text02.
    if (rules.TextIsEmpty(1))
        rules.AddProblem("text01", Flags::MISSING_VALUE_ERROR, VPST_GA_REQUIRES_FIRE_PERSONNEL_YESNO);
    if (rules.TextIsEmpty(2))
        rules.AddProblem("text02", Flags::MISSING_VALUE_ERROR, VPST_GA_REQUIRES_PRIMARY_ROUTE_COMMENT);
}

void ValidateHawaiiStateFields(FacilityStateFieldRulesContext& rules)
{
    rules.CheckPickList(6, kRequired, StandardMenuItems::HI_Island);
    rules.CheckText(7, kRequired);
    // The facility ID is a number without leading zeros, of any length.
    const std::string& facilityId = rules.Text(7);
    // For example, "4071" passes and "0407" fails on its leading zero. A blank ID is left to the
    // required-text check above.
    if (!rules.TextIsEmpty(7) && (!IsIntegerString(facilityId, false, false, 100) || facilityId[0] == '0'))
        rules.AddProblem("text07", Flags::INVALID_VALUE_ERROR, VPST_HI_INVALID_FACILITY_ID);
    CheckHawaiiFee(rules);
    // The payment, submittal and submission-type lists are checked only when filled, so blanks
    // pass.
    if (!rules.TextIsEmpty(1))
        rules.CheckPickList(1, kOptional, StandardMenuItems::HI_PaymentStatus);
    if (!rules.TextIsEmpty(2))
        rules.CheckPickList(2, kOptional, StandardMenuItems::HI_SubmittalStatus);
    if (!rules.TextIsEmpty(4))
        rules.CheckPickList(4, kOptional, StandardMenuItems::HI_SubmissionType);
    // date01 and date02 both get the same pre-2023 rejection.
    CheckHawaiiDate(rules, 1);
    CheckHawaiiDate(rules, 2);
}
