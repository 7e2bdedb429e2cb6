// ChemicalStateFieldRules.cpp
//
// The rules of a chemical's state-specific fields: shipping modes, frequency
// and quantities for the northeastern (NEC) states, delivery options for
// Colorado, shipping for Florida and North Carolina, the Ohio fee class and
// the Texas inactive date.
#include "records/EpcraChemical.h"

#include <limits>

#include "util/DomainChecks.h"
#include "util/PickLists.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/ChemicalRules.h"
#include "validation/ValidationFieldChecks.h"

namespace {

using Checks = ValidationFieldChecks;

constexpr double kLargestAmount = std::numeric_limits<double>::max();

// Column names of the generic state-field columns, "bool01" ... "number10".
std::string ColumnName(const char* kind, int index)
{
    return kind + std::string(index < 9 ? "0" : "") + std::to_string(index + 1);
}

// True when any of the first `count` check boxes is set.
bool AnyBoxChecked(const EpcraStateFieldsChemicals& fields, int count)
{
    for (int i = 0; i < count; ++i) {
        if (fields.boolValues[i] == 1)
            return true;
    }
    return false;
}

}  // namespace

void EpcraChemical::ValidateStateFields(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                        const std::string& state)
{
    if (IsNecState(state))
        ValidateNecStateFields(problems, problem, state);

    const EpcraStateFieldsChemicals& fields = stateFieldsChemicals;
    const auto& text = fields.textValues;
    const auto& box = fields.boolValues;
    const bool below = belowReportingThresholds;
    auto report = [&](const char* field, uint32_t type, ValidationFlags flags) {
        problem.fieldName = field;
        problem.specialType = type;
        Checks::AddValidationProblem(problems, problem, flags);
    };

    const std::string upper = CopyStringToUpper(state);
    if (upper == "CO") {
        problem.fieldName = "text01";
        Checks::AddValidationProblemsForStringValues(problems, Checks::kOptional, problem, text[0],
                                                     StandardMenuItems::YesNo);
        problem.fieldName = "text02";
        Checks::AddValidationProblemsForStringValues(problems, Checks::kOptional, problem, text[1],
                                                     StandardMenuItems::YesNo);
        if (box[0] != 1 && !StringIsEmptyOrWhitespace(text[0]))
            report("", VPST_CO_RAIL_OPTIONS_BUT_NOT_INDICATED, INVALID_VALUE_ERROR);
        if (box[1] != 1 && !StringIsEmptyOrWhitespace(text[1]))
            report("", VPST_CO_TRUCK_OPTIONS_BUT_NOT_INDICATED, INVALID_VALUE_ERROR);
        if (box[0] == 1 && StringIsEmptyOrWhitespace(text[0]))
            report("", VPST_CO_RAIL_INDICATED_BUT_NO_OPTIONS, MISSING_VALUE_ERROR);
        if (box[1] == 1 && StringIsEmptyOrWhitespace(text[1]))
            report("", VPST_CO_TRUCK_INDICATED_BUT_NO_OPTIONS, MISSING_VALUE_ERROR);
        if (!AnyBoxChecked(fields, 3))
            report("", VPST_CO_NO_DELIVERY_CHOICE, MISSING_VALUE_ERROR);
    } else if (upper == "FL") {
        problem.fieldName = "text05";
        Checks::AddValidationProblemsForStringValues(problems, Checks::kRequired, problem, text[4],
                                                     StandardMenuItems::FL_ShipmentFrequency);
        // Byte-wise on purpose: only the list's own spelling lifts the mode rule.
        if (text[4] != "Not Shipped" && !AnyBoxChecked(fields, 5))
            report("", VPST_NO_FL_SHIPMENT_MODE, MISSING_VALUE_ERROR);
    } else if (upper == "NC") {
        problem.fieldName = "text03";
        Checks::AddValidationProblemsForStringValues(problems, Checks::kRequired, problem, text[2],
                                                     StandardMenuItems::NC_ShipmentFrequency);
        if (text[2] != "Not Shipped" && !AnyBoxChecked(fields, 4))
            report("", VPST_NO_NC_SHIPMENT_MODE, MISSING_VALUE_ERROR);
        if (box[0] == 1 && StringIsEmptyOrWhitespace(text[0]))
            report("", VPST_NC_TRUCK_INDICATED_BUT_NO_OPTIONS, MISSING_VALUE_ERROR);
        if (box[1] == 1 && StringIsEmptyOrWhitespace(text[1]))
            report("", VPST_NC_RAIL_INDICATED_BUT_NO_OPTIONS, MISSING_VALUE_ERROR);
    } else if (upper == "OH") {
        const std::string& fee = text[3];
        problem.fieldName = "text04";
        Checks::AddValidationProblemsForStringValues(problems, Checks::kOptional, problem, fee,
                                                     StandardMenuItems::OH_FeeClassification);
        const bool feeEhs = fee == "Extremely Hazardous Substance (EHS)";
        const bool feeHazardous = fee == "Hazardous Chemical";
        if (feeEhs && ehs == 0 && !below)
            report("text04", VPST_OH_FEE_CLASSIFICATION_IS_EHS_BUT_CHEMICAL_IS_NOT, INVALID_VALUE_WARNING);
        if (fee == "Voluntary (below threshold)" && !below)
            report("text04", VPST_OH_FEE_CLASSIFICATION_IS_VOLUNTARY_BUT_CHEMICAL_IS_NOT, INVALID_VALUE_WARNING);
        if (feeHazardous && ehs == 1 && !below)
            report("text04", VPST_OH_FEE_CLASSIFICATION_IS_NOT_EHS_BUT_CHEMICAL_IS, INVALID_VALUE_WARNING);
        if ((feeHazardous || feeEhs) && below)
            report("text04", VPST_OH_FEE_CLASSIFICATION_IS_NOT_VOLUNTARY_BUT_CHEMICAL_IS, INVALID_VALUE_WARNING);
    } else if (upper == "TX") {
        problem.fieldName = "date01";
        Checks::AddValidationProblemsForDate(problems, Checks::kOptional, problem, fields.dateValues[0], true);
    }
}

void EpcraChemical::ValidateNecStateFields(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                           const std::string& state)
{
    const EpcraStateFieldsChemicals& fields = stateFieldsChemicals;
    const auto& text = fields.textValues;
    const auto& box = fields.boolValues;
    const auto& number = fields.numberValues;

    // Vermont and Massachusetts ask about shipping only for EHS chemicals.
    const bool exempt = (state == "VT" || state == "MA") && ehs != 1;
    const bool modeRequired = StateIsOneOf(state, {"AK", "GA", "MA", "ME", "VT"}) && !exempt;
    const bool frequencyRequired = StateIsOneOf(state, {"AK", "GA", "MA", "ME", "RI", "VT"}) && !exempt;
    // A frequency that is not given counts as shipping.
    const bool shipping = number[1] != 0;
    const bool zeroStates = StateIsOneOf(state, {"AK", "CT", "MA", "ME", "VT"});
    const bool georgia = state == "GA";
    const Checks::RequirementFlags modeReq = modeRequired ? Checks::kRequired : Checks::kOptional;
    const Checks::RequirementFlags shippingReq =
        (frequencyRequired && shipping) ? Checks::kRequired : Checks::kOptional;
    auto report = [&](const char* field, uint32_t type, ValidationFlags flags) {
        problem.fieldName = field;
        problem.specialType = type;
        Checks::AddValidationProblem(problems, problem, flags);
    };
    // One shipment quantity: given when shipping, greater than zero when
    // shipping, zero (or not given) when not shipping in the zero states.
    auto checkQuantity = [&](int index, uint32_t positiveType, uint32_t zeroType) {
        const std::string field = ColumnName("number", index);
        const double value = number[index];
        problem.fieldName = field;
        Checks::AddValidationProblemsForNumber(problems, shippingReq, problem, value, 0, kLargestAmount, true);
        if (value == 0 && shipping)
            report(field.c_str(), positiveType, INVALID_VALUE_ERROR);
        if (zeroStates && !shipping && value != EMPTY_NUMERIC_VALUE && value != 0)
            report(field.c_str(), zeroType, INVALID_VALUE_ERROR);
    };

    for (int i = 0; i < 7; ++i) {
        problem.fieldName = ColumnName("bool", i);
        Checks::AddValidationProblemsForNumber(problems, modeReq, problem, box[i], 0, 1, false);
    }
    if (modeRequired && !AnyBoxChecked(fields, 7))
        report("", VPST_NO_NEC_SHIPMENT_MODE, MISSING_VALUE_ERROR);
    if (box[6] == 0 && !StringIsEmptyOrWhitespace(text[0]))
        report("", VPST_NEC_OTHER_TEXT_BUT_NOT_INDICATED, MISSING_VALUE_ERROR);
    if (box[6] == 1 && StringIsEmptyOrWhitespace(text[0]))
        report("", VPST_NEC_OTHER_SHIPMENT_MODE_BUT_NO_TEXT, MISSING_VALUE_ERROR);

    problem.fieldName = "number02";
    Checks::AddValidationProblemsForNumber(problems, frequencyRequired ? Checks::kRequired : Checks::kOptional, problem,
                                           number[1], 0, kLargestAmount, false);
    if (!georgia) {
        problem.fieldName = "text02";
        Checks::AddValidationProblemsForStringValues(problems, shippingReq, problem, text[1],
                                                     state == "MA" ? StandardMenuItems::NEC_ShipmentFrequencyMA
                                                                   : StandardMenuItems::NEC_ShipmentFrequency);
        checkQuantity(0, VPST_NEC_MAX_CAPACITY_MUST_BE_GREATER_THAN_ZERO, VPST_NEC_MAX_CAPACITY_MUST_BE_ZERO);
        checkQuantity(2, VPST_NEC_MAX_QTY_MUST_BE_GREATER_THAN_ZERO, VPST_NEC_MAX_QTY_MUST_BE_ZERO);
    }
    checkQuantity(3, VPST_NEC_AVE_QTY_MUST_BE_GREATER_THAN_ZERO, VPST_NEC_AVE_QTY_MUST_BE_ZERO);

    problem.fieldName = "text04";
    Checks::AddValidationProblemsForStringValues(problems, shippingReq, problem, text[3],
                                                 StandardMenuItems::NEC_PhysicalStateInTransit);
    if (!georgia) {
        problem.fieldName = "text07";
        Checks::AddValidationProblemsForString(problems, modeReq, problem, text[6]);
    }
    problem.fieldName = "text08";
    Checks::AddValidationProblemsForString(problems, modeReq, problem, text[7]);
}
