// ImportAutoCorrectStateFields.cpp
//
// Correction of the state-specific fields of imported facilities and
// chemicals: each state's menu values, yes/no answers and codes, and the
// answers that belong to one reporting year only. Rules are tables; a new
// rule is a line.
#include "app/InvoraApplication.h"

#include "import/ImportAutoCorrectMatching.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
#include "records/StateFields.h"
#include "util/PickLists.h"
#include "util/TextHelpers.h"

namespace {

// What a rule does to its text column.
enum class TextFix {
    kYesNo,     // Yes, No or empty
    kPickList,  // tolerant matching against the rule's list
    kCOFacilityType,
    kRILepc,
    kOHFeeClassification,
    kHIFacilityId,   // leading zeros removed
    kStateWideLepc,  // always the one LEPC of the state
};

// state: a two-letter code, "NEC" for the states that share the NEC chemical
// fields, "NEC-GA" for those except Georgia. reported: an answer that the
// rule empties is named in the caller's messages.
struct TextRule {
    const char* state;
    int column;  // 1 for "text01"
    TextFix fix;
    // The pick list for kPickList; null for the other fixes.
    const std::vector<std::string>* list;
    const char* fieldName;
    // Passed as clear to the menu matching, so only kPickList rules use it. With true, an
    // unmatched answer is emptied.
    bool clear;
    bool reported;
    // Filled on the rule's first pick-list match and kept, which is why the rule tables are static
    // and non-const.
    std::vector<std::string> simplifiedMenuItems;  // this rule's cache of its list
};

enum class ColumnKind { kText, kBool, kDate };

// A column that a file made for another reporting year must not carry.
struct YearRule {
    const char* state;
    ColumnKind kind;
    int column;  // 1 for "text01"
};

// NEC rules apply to every state that IsNecState accepts, and NEC-GA rules to those except GA. Any
// other rule applies only to exactly its own state, so the state passed in must already be upper
// case.
bool RuleAppliesToState(const char* ruleState, const std::string& state)
{
    const std::string rule = ruleState;
    if (rule == "NEC")
        return InvoraApplication::IsNecState(state);
    if (rule == "NEC-GA")
        return InvoraApplication::IsNecState(state) && state != "GA";
    return rule == state;
}

// Each fix returns the new text. value is passed by reference because kRILepc rewrites it in place
// first. kStateWideLepc ignores the value and always gives the first VT_LEPC item.
std::string ApplyTextFix(TextRule& rule, std::string& value)
{
    switch (rule.fix) {
    case TextFix::kYesNo:
        return InvoraApplication::ImportAutoCorrectYesNoValue(value);
    case TextFix::kPickList:
        return InvoraApplication::ImportAutoCorrectStringFromStandardMenuItems(rule.fieldName, value, *rule.list,
                                                                               rule.simplifiedMenuItems, rule.clear);
    case TextFix::kCOFacilityType:
        return InvoraApplication::ImportAutoCorrectCOFacilityType(value);
    case TextFix::kRILepc:
        return InvoraApplication::ImportAutoCorrectRILepc(value);
    case TextFix::kOHFeeClassification:
        return InvoraApplication::ImportAutoCorrectOHFeeClassification(value);
    case TextFix::kHIFacilityId:
        return InvoraApplication::ImportAutoCorrectHIFacilityId(value);
    case TextFix::kStateWideLepc:
        return StandardMenuItems::VT_LEPC.front();
    }
    return value;
}

// Rules run in table order, each on its own column, and the result replaces the stored text.
// hadAnswer is taken before the fix so that an answer the fix emptied can be named. For example, a
// non-blank Florida text03 that the yes/no fix turns empty adds that column's label to messages.
template <typename StateFieldsRecord, size_t N>
void ApplyTextRules(TextRule (&rules)[N], StateFieldsRecord& stateFields, const std::string& state,
                    std::vector<std::string>& messages)
{
    for (TextRule& rule : rules) {
        if (!RuleAppliesToState(rule.state, state))
            continue;
        // column is 1-based: column 6 is textValues[5].
        const int index = rule.column - 1;
        std::string& value = stateFields.textValues[index];
        const bool hadAnswer = !StringIsEmptyOrWhitespace(value);
        value = ApplyTextFix(rule, value);
        // A blank answer that stays blank, or an answer that changes but stays non-blank, gives no
        // message.
        if (rule.reported && hadAnswer && StringIsEmptyOrWhitespace(value))
            messages.push_back(stateFields.GetTextLabel(index, state));
    }
}

// Clears every listed column for a matching state: text and date columns become empty, and boolean
// columns become 0.
template <size_t N>
void ApplyYearRules(const YearRule (&rules)[N], EpcraStateFields& stateFields, const std::string& state)
{
    for (const YearRule& rule : rules) {
        if (!RuleAppliesToState(rule.state, state))
            continue;
        const int index = rule.column - 1;
        switch (rule.kind) {
        case ColumnKind::kText:
            stateFields.textValues[index].clear();
            break;
        case ColumnKind::kBool:
            stateFields.boolValues[index] = 0;
            break;
        case ColumnKind::kDate:
            stateFields.dateValues[index].clear();
            break;
        }
    }
}

}  // namespace

void InvoraApplication::ImportAutoCorrectStateFieldsFacilities(EpcraStateFieldsFacilities& stateFields,
                                                               int reportingYear, EpcraFacility& /*facility*/,
                                                               std::vector<std::string>& messages)
{
    using namespace StandardMenuItems;
    // Static and non-const because each rule carries its own menu cache, filled once for the run.
    static TextRule kRules[] = {
        {"CO", 1, TextFix::kCOFacilityType, nullptr, "", false, false, {}},
        {"FL", 3, TextFix::kYesNo, nullptr, "", true, true, {}},
        {"FL", 4, TextFix::kYesNo, nullptr, "", true, true, {}},
        {"FL", 5, TextFix::kYesNo, nullptr, "", true, true, {}},
        {"HI", 6, TextFix::kPickList, &HI_Island, "island", false, false, {}},
        {"HI", 7, TextFix::kHIFacilityId, nullptr, "", false, false, {}},
        {"HI", 1, TextFix::kPickList, &HI_PaymentStatus, "paymentStatus", false, false, {}},
        {"HI", 2, TextFix::kPickList, &HI_SubmittalStatus, "submittalStatus", false, false, {}},
        {"HI", 4, TextFix::kPickList, &HI_SubmissionType, "submissionType", false, false, {}},
        {"NM", 6, TextFix::kYesNo, nullptr, "", true, true, {}},
        {"RI", 1, TextFix::kRILepc, nullptr, "", false, false, {}},
        {"TX", 3, TextFix::kYesNo, nullptr, "", true, true, {}},
        {"VT", 6, TextFix::kStateWideLepc, nullptr, "", false, false, {}},
    };
    // Hawaii's payment and submittal answers and Ohio's name changes belong
    // to the year the file was made for.
    static const YearRule kOtherYearRules[] = {
        {"HI", ColumnKind::kText, 1}, {"HI", ColumnKind::kText, 2}, {"HI", ColumnKind::kText, 3},
        {"HI", ColumnKind::kText, 4}, {"HI", ColumnKind::kText, 5}, {"HI", ColumnKind::kDate, 1},
        {"HI", ColumnKind::kDate, 2}, {"OH", ColumnKind::kBool, 4}, {"OH", ColumnKind::kText, 3},
        {"OH", ColumnKind::kBool, 6}, {"OH", ColumnKind::kText, 8},
    };
    // Upper-cased so the rules match a state stored in any case; for example, "hi" applies the HI
    // rules.
    const std::string state = CopyStringToUpper(stateFields.state);
    ApplyTextRules(kRules, stateFields, state, messages);
    // Only a file made for a year other than the data's reporting year loses the year-bound
    // answers. The text rules run for every year.
    if (reportingYear != GetDataReportingYear())
        ApplyYearRules(kOtherYearRules, stateFields, state);
}

// The reporting year is not used here, so the chemical rules apply to files of any year.
void InvoraApplication::ImportAutoCorrectStateFieldsChemicals(EpcraStateFieldsChemicals& stateFields,
                                                              int /*reportingYear*/, EpcraChemical& /*chemical*/,
                                                              std::vector<std::string>& messages)
{
    using namespace StandardMenuItems;
    // Massachusetts has a list of its own for the menus, but imports are
    // matched against the common NEC list.
    static TextRule kRules[] = {
        {"FL", 5, TextFix::kPickList, &FL_ShipmentFrequency, "shipmentFrequency", true, true, {}},
        {"OH", 4, TextFix::kOHFeeClassification, nullptr, "", false, false, {}},
        {"NC", 3, TextFix::kPickList, &NC_ShipmentFrequency, "shipmentFrequency", true, true, {}},
        {"NEC-GA", 2, TextFix::kPickList, &NEC_ShipmentFrequency, "shipmentFrequency", false, false, {}},
        {"NEC", 4, TextFix::kPickList, &NEC_PhysicalStateInTransit, "physicalState", false, false, {}},
    };
    // The state is upper-cased here, as it is for facilities, before any rule is compared with it.
    ApplyTextRules(kRules, stateFields, CopyStringToUpper(stateFields.state), messages);
}

std::string InvoraApplication::ImportAutoCorrectCOFacilityType(const std::string& text)
{
    // Each spelling maps onto one of the two listed items; any other value is matched against the
    // CO facility-type menu.
    static const ImportAutoCorrectAlias kAliases[] = {
        {"federalgovernment", "Federal, State, Local Government or University"},
        {"privateindustry", "Other Private Industry/Business"},
        {"privateindustrybusiness", "Other Private Industry/Business"},
    };
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByAliasesThenMenuItems("facilityType", text, kAliases, StandardMenuItems::CO_FacilityType,
                                         simplifiedMenuItems);
}

// text is changed in place, so the caller's value also sees "3" become "LEPC 3" before the menu
// matching.
std::string InvoraApplication::ImportAutoCorrectRILepc(std::string& text)
{
    static const char* const kBareNumbers[] = {"1", "2", "3", "4", "5"};
    // Only an exact bare number from 1 to 5 is rewritten. A value such as " 3" or "LEPC3" reaches
    // the matching unchanged.
    for (const char* number : kBareNumbers)
        if (text == number)
            text = std::string("LEPC ") + number;
    static std::vector<std::string> simplifiedMenuItems;
    return ImportAutoCorrectStringFromStandardMenuItems("lepc", text, StandardMenuItems::RI_LEPC, simplifiedMenuItems,
                                                        false);
}

std::string InvoraApplication::ImportAutoCorrectOHFeeClassification(const std::string& text)
{
    // Every alias here gives one of the two fee items. An alias result skips the menu search, so
    // it is never logged.
    static const ImportAutoCorrectAlias kAliases[] = {
        {"ehs", "Extremely Hazardous Substance (EHS)"},
        {"extremelyhazardoussubstance", "Extremely Hazardous Substance (EHS)"},
        {"extremelyhazardoussubstanceehs", "Extremely Hazardous Substance (EHS)"},
        {"voluntary", "Voluntary (below threshold)"},
        {"belowthreshold", "Voluntary (below threshold)"},
        {"belowreportingthreshold", "Voluntary (below threshold)"},
        {"belowreportingthresholds", "Voluntary (below threshold)"},
    };
    static std::vector<std::string> simplifiedMenuItems;
    return CorrectByAliasesThenMenuItems("feeClassification", text, kAliases, StandardMenuItems::OH_FeeClassification,
                                         simplifiedMenuItems);
}
