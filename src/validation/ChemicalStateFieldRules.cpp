// ChemicalStateFieldRules.cpp
//
// The rules of a chemical's state-specific fields: shipping modes, frequency
// and quantities for the northeastern (NEC) states, delivery options for
// Colorado, shipping for Florida and North Carolina, the Ohio fee class and
// the Texas inactive date.
#include "records/EpcraChemical.h"

#include <algorithm>
#include <limits>

#include "util/DomainChecks.h"
#include "util/PickLists.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/ChemicalRules.h"
#include "validation/ChemicalStateFieldRulesContext.h"

namespace {

using Checks = ValidationFieldChecks;
using Flags = DatabaseRecord::ValidationFlagValue;

// The upper bound that the shipment quantities are checked against.
constexpr double kLargestAmount = std::numeric_limits<double>::max();

// What decides the NEC shipping rules of one chemical in one state.
struct NecShipping {
    // The mode flags (numbers 1 to 7) are required in AK, GA, MA, ME and VT, unless the exemption
    // applies.
    bool modeRequired;
    // RI requires the frequency but not the mode.
    bool frequencyRequired;
    // A frequency that is not given counts as shipping.
    bool shipping;
    // States where quantities must be zero (or not given) when not shipping.
    bool zeroStates;
    // Georgia's form has no frequency unit, capacity, largest quantity or route.
    bool georgia;
    // The requirement passed to the mode checks and to texts 7 and 8.
    Checks::RequirementFlags modeReq;
    // Frequency-dependent fields are required only when the state requires a frequency and the
    // chemical ships.
    Checks::RequirementFlags shippingReq;
};

NecShipping GetNecShipping(const ChemicalStateFieldRulesContext& rules)
{
    const std::string& state = rules.State();
    // Vermont and Massachusetts ask about shipping only for EHS chemicals.
    const bool exempt = (state == "VT" || state == "MA") && rules.Chemical().ehs != 1;
    // Value-initialization starts every member as false before each one is set.
    NecShipping nec{};
    nec.modeRequired = StateIsOneOf(state, {"AK", "GA", "MA", "ME", "VT"}) && !exempt;
    nec.frequencyRequired = StateIsOneOf(state, {"AK", "GA", "MA", "ME", "RI", "VT"}) && !exempt;
    // Number 2 is the frequency. For example, a frequency of 0 in ME means not shipping, so
    // quantities 1, 3 and 4 must then be zero or empty.
    nec.shipping = rules.Number(2) != 0;
    nec.zeroStates = StateIsOneOf(state, {"AK", "CT", "MA", "ME", "VT"});
    nec.georgia = state == "GA";
    nec.modeReq = nec.modeRequired ? Checks::kRequired : Checks::kOptional;
    nec.shippingReq = (nec.frequencyRequired && nec.shipping) ? Checks::kRequired : Checks::kOptional;
    return nec;
}

// One shipment quantity: given when shipping, greater than zero when
// shipping, zero (or not given) when not shipping in the zero states.
void CheckNecQuantity(ChemicalStateFieldRulesContext& rules, const NecShipping& nec, int number,
                      uint32_t positiveType, uint32_t zeroType)
{
    // The field name is built from the column prefix and the number.
    const std::string field = ChemicalStateFieldRulesContext::ColumnName("number", number);
    const double value = rules.Number(number);
    rules.CheckNumber(number, nec.shippingReq, 0, kLargestAmount, true);
    // For example, a frequency of 12 with a quantity of 0 is reported.
    if (value == 0 && nec.shipping)
        rules.Report(field, positiveType, Flags::INVALID_VALUE_ERROR);
    // In the zero states, any quantity that is given and nonzero contradicts "not shipping".
    if (nec.zeroStates && !nec.shipping && value != EMPTY_NUMERIC_VALUE && value != 0)
        rules.Report(field, zeroType, Flags::INVALID_VALUE_ERROR);
}

void ValidateNecChemicalFields(ChemicalStateFieldRulesContext& rules)
{
    const NecShipping nec = GetNecShipping(rules);

    // Each mode flag must hold a valid boolean value, required where a mode is required.
    for (int number = 1; number <= 7; ++number)
        rules.CheckBoolAsNumber(number, nec.modeReq);
    // Where a mode is required, AnyBoolChecked over the mode flags must find one set.
    if (nec.modeRequired && !rules.AnyBoolChecked(7))
        rules.Report("", VPST_NO_NEC_SHIPMENT_MODE, Flags::MISSING_VALUE_ERROR);
    // Flag 7 and text 1 must agree: text without the flag is reported, and the flag without text
    // is reported.
    if (rules.Bool(7) == 0 && !rules.TextIsEmpty(1))
        rules.Report("", VPST_NEC_OTHER_TEXT_BUT_NOT_INDICATED, Flags::MISSING_VALUE_ERROR);
    if (rules.Bool(7) == 1 && rules.TextIsEmpty(1))
        rules.Report("", VPST_NEC_OTHER_SHIPMENT_MODE_BUT_NO_TEXT, Flags::MISSING_VALUE_ERROR);

    rules.CheckNumber(2, nec.frequencyRequired ? Checks::kRequired : Checks::kOptional, 0, kLargestAmount, false);
    // Georgia skips the frequency pick list, the capacity and the largest quantity. MA checks
    // against its own frequency list.
    if (!nec.georgia) {
        rules.CheckPickList(2, nec.shippingReq,
                            rules.State() == "MA" ? StandardMenuItems::NEC_ShipmentFrequencyMA
                                                  : StandardMenuItems::NEC_ShipmentFrequency);
        CheckNecQuantity(rules, nec, 1, VPST_NEC_MAX_CAPACITY_MUST_BE_GREATER_THAN_ZERO,
                         VPST_NEC_MAX_CAPACITY_MUST_BE_ZERO);
        CheckNecQuantity(rules, nec, 3, VPST_NEC_MAX_QTY_MUST_BE_GREATER_THAN_ZERO, VPST_NEC_MAX_QTY_MUST_BE_ZERO);
    }
    // The average quantity is checked in every NEC state, Georgia included.
    CheckNecQuantity(rules, nec, 4, VPST_NEC_AVE_QTY_MUST_BE_GREATER_THAN_ZERO, VPST_NEC_AVE_QTY_MUST_BE_ZERO);

    rules.CheckPickList(4, nec.shippingReq, StandardMenuItems::NEC_PhysicalStateInTransit);
    // Text 7 is skipped for Georgia; text 8 is checked in all NEC states.
    if (!nec.georgia)
        rules.CheckText(7, nec.modeReq);
    rules.CheckText(8, nec.modeReq);
}

void ValidateColoradoChemicalFields(ChemicalStateFieldRulesContext& rules)
{
    rules.CheckPickList(1, Checks::kOptional, StandardMenuItems::YesNo);
    rules.CheckPickList(2, Checks::kOptional, StandardMenuItems::YesNo);
    // Any value other than 1 with options text counts as not indicated.
    if (rules.Bool(1) != 1 && !rules.TextIsEmpty(1))
        rules.Report("", VPST_CO_RAIL_OPTIONS_BUT_NOT_INDICATED, Flags::INVALID_VALUE_ERROR);
    if (rules.Bool(2) != 1 && !rules.TextIsEmpty(2))
        rules.Report("", VPST_CO_TRUCK_OPTIONS_BUT_NOT_INDICATED, Flags::INVALID_VALUE_ERROR);
    if (rules.Bool(1) == 1 && rules.TextIsEmpty(1))
        rules.Report("", VPST_CO_RAIL_INDICATED_BUT_NO_OPTIONS, Flags::MISSING_VALUE_ERROR);
    if (rules.Bool(2) == 1 && rules.TextIsEmpty(2))
        rules.Report("", VPST_CO_TRUCK_INDICATED_BUT_NO_OPTIONS, Flags::MISSING_VALUE_ERROR);
    // At least one delivery choice must be checked.
    if (!rules.AnyBoolChecked(3))
        rules.Report("", VPST_CO_NO_DELIVERY_CHOICE, Flags::MISSING_VALUE_ERROR);
}

void ValidateFloridaChemicalFields(ChemicalStateFieldRulesContext& rules)
{
    rules.CheckPickList(5, Checks::kRequired, StandardMenuItems::FL_ShipmentFrequency);
    // Byte-wise on purpose: only the list's own spelling lifts the mode rule.
    if (rules.Text(5) != "Not Shipped" && !rules.AnyBoolChecked(5))
        rules.Report("", VPST_NO_FL_SHIPMENT_MODE, Flags::MISSING_VALUE_ERROR);
}

void ValidateNorthCarolinaChemicalFields(ChemicalStateFieldRulesContext& rules)
{
    rules.CheckPickList(3, Checks::kRequired, StandardMenuItems::NC_ShipmentFrequency);
    // North Carolina keeps its frequency in text 3 and its shipment modes in bools 4; the "Not
    // Shipped" test is byte for byte, as in Florida.
    if (rules.Text(3) != "Not Shipped" && !rules.AnyBoolChecked(4))
        rules.Report("", VPST_NO_NC_SHIPMENT_MODE, Flags::MISSING_VALUE_ERROR);
    if (rules.Bool(1) == 1 && rules.TextIsEmpty(1))
        rules.Report("", VPST_NC_TRUCK_INDICATED_BUT_NO_OPTIONS, Flags::MISSING_VALUE_ERROR);
    if (rules.Bool(2) == 1 && rules.TextIsEmpty(2))
        rules.Report("", VPST_NC_RAIL_INDICATED_BUT_NO_OPTIONS, Flags::MISSING_VALUE_ERROR);
}

void ValidateOhioChemicalFields(ChemicalStateFieldRulesContext& rules)
{
    // The fee class is text 4; the Ohio rules only warn.
    const std::string& fee = rules.Text(4);
    const bool below = rules.Chemical().belowReportingThresholds;
    const int8_t ehs = rules.Chemical().ehs;
    rules.CheckPickList(4, Checks::kOptional, StandardMenuItems::OH_FeeClassification);
    const bool feeEhs = fee == "Extremely Hazardous Substance (EHS)";
    const bool feeHazardous = fee == "Hazardous Chemical";
    // EHS must be exactly 0 here, so an unanswered EHS gives no warning.
    if (feeEhs && ehs == 0 && !below)
        rules.Report("text04", VPST_OH_FEE_CLASSIFICATION_IS_EHS_BUT_CHEMICAL_IS_NOT, Flags::INVALID_VALUE_WARNING);
    if (fee == "Voluntary (below threshold)" && !below)
        rules.Report("text04", VPST_OH_FEE_CLASSIFICATION_IS_VOLUNTARY_BUT_CHEMICAL_IS_NOT,
                     Flags::INVALID_VALUE_WARNING);
    if (feeHazardous && ehs == 1 && !below)
        rules.Report("text04", VPST_OH_FEE_CLASSIFICATION_IS_NOT_EHS_BUT_CHEMICAL_IS, Flags::INVALID_VALUE_WARNING);
    // Below the thresholds, any fee class other than voluntary is flagged.
    if ((feeHazardous || feeEhs) && below)
        rules.Report("text04", VPST_OH_FEE_CLASSIFICATION_IS_NOT_VOLUNTARY_BUT_CHEMICAL_IS,
                     Flags::INVALID_VALUE_WARNING);
}

void ValidateTexasChemicalFields(ChemicalStateFieldRulesContext& rules)
{
    // The Texas inactive date is optional.
    rules.CheckDate(1, Checks::kOptional, true);
}

// A state code paired with the function that checks that state's fields.
struct ChemicalStateRules {
    const char* code;
    void (*validate)(ChemicalStateFieldRulesContext&);
};

// States with rules of their own beside (or instead of) the NEC rules; the
// code is matched upper-cased.
constexpr ChemicalStateRules kChemicalStateRules[] = {
    {"CO", ValidateColoradoChemicalFields}, {"FL", ValidateFloridaChemicalFields},
    {"NC", ValidateNorthCarolinaChemicalFields}, {"OH", ValidateOhioChemicalFields},
    {"TX", ValidateTexasChemicalFields},
};

}  // namespace

void EpcraChemical::ValidateStateFields(std::vector<ValidationProblem>& problems, ValidationProblem& problem,
                                        const std::string& state)
{
    // The context gives every state rule the record, the problem list, the shared problem and the
    // state.
    ChemicalStateFieldRulesContext rules(*this, problems, problem, state);
    // The NEC list is matched as given, the other states upper-cased.
    if (IsNecState(state))
        ValidateNecChemicalFields(rules);

    // Upper-casing lets "fl" match "FL"; the first matching row runs, and then the function
    // returns.
    const std::string upper = CopyStringToUpper(state);
    for (const ChemicalStateRules& stateRules : kChemicalStateRules) {
        if (upper == stateRules.code) {
            stateRules.validate(rules);
            return;
        }
    }
}

std::vector<std::string> StatesWithChemicalStateFieldRules()
{
    // The NEC codes come first. Table codes follow, and std::find compares a string with a code by
    // content, so a code already present is not added twice.
    std::vector<std::string> states = NecStateCodes();
    for (const ChemicalStateRules& stateRules : kChemicalStateRules)
        if (std::find(states.begin(), states.end(), stateRules.code) == states.end())
            states.push_back(stateRules.code);
    return states;
}
