// StateFieldTablesTest.cpp
//
// The per-state tables of facility and chemical state fields: which states
// have them (case ignored), display order, labels, required rules and pick
// lists, with the exact-case and two-letter rules of each lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "records/StateFields.h"
#include "util/PickLists.h"

namespace {

using namespace StandardMenuItems;

const char* const kFacilityStates[] = {"AL", "AR", "CO", "CT", "FL", "GA", "HI", "ID", "NC",
                                       "NH", "NM", "OH", "OK", "RI", "TX", "VA", "VT", "WY"};
const char* const kChemicalStates[] = {"AK", "CO", "CT", "FL", "GA", "MA", "ME", "NC",
                                       "NH", "OH", "RI", "SC", "SD", "TX", "VT"};

// The label and required answer of one column, asked through its kind's functions.
template <class Record>
std::string LabelOf(const Record& r, const std::string& column, const std::string& state)
{
    // The column's last two characters give a one-based number, so "text06" becomes index 5 and
    // "number10" becomes index 9; every column name used here ends in two digits.
    int index = std::stoi(column.substr(column.size() - 2)) - 1;
    // rfind with position 0 can only match at the start, so this is a prefix test, and the prefix
    // picks which kind's functions answer.
    if (column.rfind("bool", 0) == 0)
        return r.GetBoolLabel(index, state);
    if (column.rfind("text", 0) == 0)
        return r.GetTextLabel(index, state);
    if (column.rfind("number", 0) == 0)
        return r.GetNumberLabel(index, state);
    // Any column that is not bool, text or number is asked as a date, so a misspelt column name
    // would silently be looked up as a date column.
    return r.GetDateLabel(index, state);
}

// Mirrors LabelOf, with the same index arithmetic and prefix dispatch, but asks whether the state
// requires the column.
template <class Record>
bool RequiredOf(const Record& r, const std::string& column, const std::string& state)
{
    int index = std::stoi(column.substr(column.size() - 2)) - 1;
    if (column.rfind("bool", 0) == 0)
        return r.IsBoolRequired(index, state);
    if (column.rfind("text", 0) == 0)
        return r.IsTextRequired(index, state);
    if (column.rfind("number", 0) == 0)
        return r.IsNumberRequired(index, state);
    return r.IsDateRequired(index, state);
}

// GetStateFieldOrder fills the vector with the state's columns in display order; an empty result
// means the lookup matched no table for that exact state string.
template <class Record>
std::vector<std::string> OrderOf(const std::string& state)
{
    std::vector<std::string> columns;
    Record::GetStateFieldOrder(state, columns);
    return columns;
}

template <class Record>
std::vector<std::string> ChoicesOf(const std::string& state, const std::string& column)
{
    // Seeded with a sentinel so that a call which leaves the vector alone can be told from one
    // that fills it. The cases below expect a state's pick list to replace the vector exactly, and
    // the single "untouched" entry to remain where there is no list.
    std::vector<std::string> choices = {"untouched"};
    Record::GetStateFieldChoices(state, column, choices);
    return choices;
}

// The expected ChoicesOf result for a column without a pick list, an unknown state, or a state
// given in the wrong case.
const std::vector<std::string> kUntouched = {"untouched"};

// Every column of a state's order has a label, and no other column does.
template <class Record>
void ExpectLabelsExactlyForOrderedColumns(const char* state)
{
    Record record;
    std::vector<std::string> order = OrderOf<Record>(state);
    for (const char* kind : {"bool", "text", "number", "date"}) {
        for (int number = 1; number <= 10; ++number) {
            char column[16];
            // "%02d" pads to two digits, so names run from bool01 to date10; the 16-byte buffer
            // fits the longest, "number10", with its terminator.
            std::snprintf(column, sizeof column, "%s%02d", kind, number);
            bool ordered = std::find(order.begin(), order.end(), column) != order.end();
            // Fails either way: an ordered column with an empty label, or an unordered column with
            // a label. Ten indices of four kinds make 40 probes per state.
            EXPECT_EQ(!LabelOf(record, column, state).empty(), ordered) << state << " " << column;
        }
    }
}

}  // namespace

// Each listed state must report fields, give an order of the listed length, and label exactly
// those columns; NC, for example, orders 15 of its 40 possible columns.
TEST(FacilityStateFieldTables, StatesWithFieldsAndTheirColumnCounts)
{
    const struct {
        const char* state;
        size_t columns;
    } cases[] = {
        {"AL", 4}, {"AR", 8}, {"CO", 10}, {"CT", 7}, {"FL", 3}, {"GA", 2},  {"HI", 10}, {"ID", 1}, {"NC", 15},
        {"NH", 2}, {"NM", 4}, {"OH", 9},  {"OK", 8}, {"RI", 3}, {"TX", 11}, {"VA", 1},  {"VT", 1}, {"WY", 1},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(EpcraStateFieldsFacilities::StateHasStateFields(c.state)) << c.state;
        EXPECT_EQ(OrderOf<EpcraStateFieldsFacilities>(c.state).size(), c.columns) << c.state;
        ExpectLabelsExactlyForOrderedColumns<EpcraStateFieldsFacilities>(c.state);
    }
    // Unknown states and strings that are not two characters long ("", "C", "COL") report no
    // fields.
    for (const char* state : {"AK", "MA", "ME", "SC", "SD", "IN", "KY", "", "C", "COL"})
        EXPECT_FALSE(EpcraStateFieldsFacilities::StateHasStateFields(state)) << state;
    // The has-fields test ignores case, unlike the order, label, required and choice lookups
    // checked in LookupRulesAtTheEdges.
    EXPECT_TRUE(EpcraStateFieldsFacilities::StateHasStateFields("co"));
    EXPECT_TRUE(EpcraStateFieldsFacilities::StateHasStateFields("wY"));
    // AR and OK share one column order, and the cases below show they also share the RCRA label
    // and pick list on text03.
    EXPECT_EQ(OrderOf<EpcraStateFieldsFacilities>("AR"), OrderOf<EpcraStateFieldsFacilities>("OK"));
}

TEST(FacilityStateFieldTables, OrderLabelsRequiredAndChoicesOfSomeStates)
{
    EpcraStateFieldsFacilities r;
    // The order is neither alphabetical nor grouped by kind: CO lists text02 before text01, puts
    // bool01 last and leaves out bool06.
    EXPECT_EQ(OrderOf<EpcraStateFieldsFacilities>("CO"),
              (std::vector<std::string>{"text02", "text01", "bool02", "bool03", "bool04", "bool05", "bool07", "bool08",
                                        "bool09", "bool01"}));
    EXPECT_EQ(OrderOf<EpcraStateFieldsFacilities>("TX"),
              (std::vector<std::string>{"bool01", "bool02", "bool03", "text05", "date02", "text03", "date01", "text06",
                                        "text01", "text02", "text04"}));

    // state, column, label, required, pick list (null: none)
    const struct {
        const char* state;
        const char* column;
        const char* label;
        bool required;
        const std::vector<std::string>* choices;
    } cases[] = {
        {"AL", "text06", "Valid e-mail address for your proof of receipt", true, nullptr},
        {"AL", "date01", "Date Tier II Received by ADEM", false, nullptr},
        {"AR", "text03", "Regulated Under RCRA?", false, &OK_RCRA},
        {"OK", "text03", "Regulated Under RCRA?", false, &OK_RCRA},
        {"CO", "text01", "Facility Type", true, &CO_FacilityType},
        {"CO", "bool01", "TRI Reporter", true, nullptr},
        {"CO", "bool07", "Farm or Ranch", false, nullptr},
        {"CT", "bool01", "Safety Data Sheet (or explanation document, if needed) is attached.", true, nullptr},
        {"CT", "text05", "DEHMS Region", false, &CT_DEHMSRegion},
        {"GA", "text02",
         "Comments (please provide the primary route to the facility and, if known, the "
         "alternate route)",
         true, nullptr},
        {"HI", "text06", "Island", true, &HI_Island},
        {"HI", "text04", "Submission Type", false, &HI_SubmissionType},
        {"NC", "text01",
         "Are you regulated under the Resource Conservation and Recovery Act (RCRA) as a "
         "generator of hazardous waste?",
         true, &NC_RCRA},
        {"NC", "number02", "Are you regulated under the Ulvex Risk Management Program (RMP)?", false, &YesNoUnknown},
        {"NC", "number04", "Are you regulated under the Ulvex Toxics Release Inventory (TRI) program?", true,
         &YesNoUnknown},
        {"NC", "text08", "Is your facility deregistered?", false, &YesNo},
        {"NM", "number02", "Number of facilities for this owner/operator", false, nullptr},
        {"OH", "bool06", "Owner / Operator has changed", false, nullptr},
        {"RI", "text01", "LEPC", false, &RI_LEPC},
        {"TX", "date01", "Inactive Date", false, nullptr},
        {"TX", "date02", "Effective Date", false, nullptr},
        {"TX", "text01", "TXT2 Number", true, nullptr},
        {"VT", "text06", "LEPC", true, &VT_LEPC},
        {"WY", "text01",
         "Is this facility owned/operated by a nonprofit organization or government entity "
         "(city, county, state, or federal)?",
         true, &YesNo},
    };
    // Each case checks all three lookups for one column; a null pick list means ChoicesOf must
    // hand back the sentinel unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(LabelOf(r, c.column, c.state), c.label) << c.state << " " << c.column;
        EXPECT_EQ(RequiredOf(r, c.column, c.state), c.required) << c.state << " " << c.column;
        EXPECT_EQ(ChoicesOf<EpcraStateFieldsFacilities>(c.state, c.column), c.choices ? *c.choices : kUntouched)
            << c.state << " " << c.column;
    }
}

TEST(FacilityStateFieldTables, LookupRulesAtTheEdges)
{
    EpcraStateFieldsFacilities r;
    // Lower case counts for "has fields" only.
    EXPECT_TRUE(OrderOf<EpcraStateFieldsFacilities>("co").empty());
    EXPECT_EQ(r.GetTextLabel(0, "co"), "");
    EXPECT_EQ(ChoicesOf<EpcraStateFieldsFacilities>("co", "text01"), kUntouched);
    EXPECT_FALSE(r.IsTextRequired(0, "co"));
    // Columns without a pick list, and columns the state does not use.
    EXPECT_EQ(ChoicesOf<EpcraStateFieldsFacilities>("AL", "text01"), kUntouched);
    EXPECT_EQ(ChoicesOf<EpcraStateFieldsFacilities>("CO", "bool01"), kUntouched);
    // Index 5 is bool06, which CO leaves out of its order, so it has no label.
    EXPECT_EQ(r.GetBoolLabel(5, "CO"), "");
    EXPECT_EQ(r.GetNumberLabel(0, "NM"), "");
    // Required rules reach indices that carry no label.
    EXPECT_TRUE(r.IsTextRequired(4, "AL"));
    EXPECT_FALSE(r.IsTextRequired(0, "AL"));
    EXPECT_TRUE(r.IsTextRequired(9, "TX"));
    EXPECT_TRUE(r.IsTextRequired(2, "CO"));
    EXPECT_TRUE(r.IsBoolRequired(1, "CT"));
    EXPECT_FALSE(r.IsBoolRequired(2, "CT"));
    // A negative index simply reports not required.
    EXPECT_FALSE(r.IsBoolRequired(-1, "CT"));
    // For NC, index 1 is number02 (not required), indices 2 and 4 are number03 and number05
    // (required), and index 5 is number06 (not required).
    EXPECT_FALSE(r.IsNumberRequired(1, "NC"));
    EXPECT_TRUE(r.IsNumberRequired(2, "NC"));
    EXPECT_TRUE(r.IsNumberRequired(4, "NC"));
    EXPECT_FALSE(r.IsNumberRequired(5, "NC"));
    EXPECT_FALSE(r.IsDateRequired(0, "TX"));
    // Out-of-range indices and states that are not two letters.
    for (int index : {-1, 10, 2147483647, -2147483647 - 1})
        EXPECT_EQ(r.GetTextLabel(index, "TX"), "") << index;
    // Only an exact two-letter code matches, so "tx " fails on its trailing space as well as its
    // case.
    for (const char* state : {"", "T", "TXX", "tx "}) {
        EXPECT_EQ(r.GetTextLabel(0, state), "") << state;
        EXPECT_FALSE(r.IsTextRequired(0, state)) << state;
        EXPECT_TRUE(OrderOf<EpcraStateFieldsFacilities>(state).empty()) << state;
    }
}

// Same checks as for facilities, run against the chemical tables, which cover a different set of
// states.
TEST(ChemicalStateFieldTables, StatesWithFieldsAndTheirColumnCounts)
{
    const struct {
        const char* state;
        size_t columns;
    } cases[] = {
        {"AK", 16}, {"CO", 5}, {"CT", 16}, {"FL", 6}, {"GA", 12}, {"MA", 16}, {"ME", 16}, {"NC", 7},
        {"NH", 16}, {"OH", 1}, {"RI", 16}, {"SC", 1}, {"SD", 3},  {"TX", 1},  {"VT", 16},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(EpcraStateFieldsChemicals::StateHasStateFields(c.state)) << c.state;
        EXPECT_EQ(OrderOf<EpcraStateFieldsChemicals>(c.state).size(), c.columns) << c.state;
        ExpectLabelsExactlyForOrderedColumns<EpcraStateFieldsChemicals>(c.state);
    }
    // WY, AL, AR, HI and OK have facility fields but no chemical ones, so the two tables are
    // looked up independently.
    for (const char* state : {"WY", "AL", "AR", "HI", "OK", "", "TEX"})
        EXPECT_FALSE(EpcraStateFieldsChemicals::StateHasStateFields(state)) << state;
    EXPECT_TRUE(EpcraStateFieldsChemicals::StateHasStateFields("tx"));
    // AK's 16 columns are seven check boxes followed by a mix of text and number columns.
    EXPECT_EQ(OrderOf<EpcraStateFieldsChemicals>("AK"),
              (std::vector<std::string>{"bool01", "bool02", "bool03", "bool04", "bool05", "bool06", "bool07", "text01",
                                        "number02", "text02", "number01", "number03", "number04", "text04", "text08",
                                        "text07"}));
    EXPECT_EQ(OrderOf<EpcraStateFieldsChemicals>("GA"),
              (std::vector<std::string>{"bool01", "bool02", "bool03", "bool04", "bool05", "bool06", "bool07", "text01",
                                        "text04", "number02", "number04", "text08"}));
    // Six more states reuse AK's order exactly, which accounts for most of the 16-column counts
    // above.
    for (const char* state : {"CT", "MA", "ME", "NH", "RI", "VT"})
        EXPECT_EQ(OrderOf<EpcraStateFieldsChemicals>(state), OrderOf<EpcraStateFieldsChemicals>("AK")) << state;
}

TEST(ChemicalStateFieldTables, LabelsRequiredAndChoicesOfSomeStates)
{
    EpcraStateFieldsChemicals r;
    const struct {
        const char* state;
        const char* column;
        const char* label;
        bool required;
        const std::vector<std::string>* choices;
    } cases[] = {
        {"AK", "bool01", "Ships via Trucks", true, nullptr},
        {"CT", "bool07", "Ships via Other Shipment Mode", false, nullptr},
        {"MA", "text02", "Shipment Frequency Period", true, &NEC_ShipmentFrequencyMA},
        {"RI", "text02", "Shipment Frequency Period", true, &NEC_ShipmentFrequency},
        {"RI", "text01", "Other shipment mode", false, nullptr},
        {"RI", "number01", "Maximum capacity per single vessel (lbs)", true, nullptr},
        {"VT", "text04", "Physical State in Transit", false, &NEC_PhysicalStateInTransit},
        {"NH", "text07", "Comments (please provide both the primary and alternate routes of travel)", false, nullptr},
        {"GA", "number02", "Frequency of Shipments Per Year", true, nullptr},
        {"GA", "text04", "Physical State in Transit", true, &NEC_PhysicalStateInTransit},
        {"GA", "text08", "Carrier", true, nullptr},
        {"CO", "text01", "Rail Cars Kept for Over a Week", false, &YesNo},
        {"CO", "bool03", "Delivered by Other Method", false, nullptr},
        {"FL", "text05", "Frequency of Shipments", true, &FL_ShipmentFrequency},
        {"NC", "text03", "Frequency of Shipments", true, &NC_ShipmentFrequency},
        {"NC", "text02", "Rail Cars Kept for Over 48 hours", false, &YesNo},
        {"OH", "text04", "Fee classification for this reported substance", false, &OH_FeeClassification},
        {"SC", "bool01", "Dike or spill containment area is present", true, nullptr},
        {"SD", "bool03", "Unblended fertilizer", false, nullptr},
        {"TX", "date01", "Inactive Date", false, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LabelOf(r, c.column, c.state), c.label) << c.state << " " << c.column;
        EXPECT_EQ(RequiredOf(r, c.column, c.state), c.required) << c.state << " " << c.column;
        EXPECT_EQ(ChoicesOf<EpcraStateFieldsChemicals>(c.state, c.column), c.choices ? *c.choices : kUntouched)
            << c.state << " " << c.column;
    }
    // These six states, like AK, share one shipment frequency list for text02. MA shares the order
    // too, but the case above gives it a list of its own.
    for (const char* state : {"AK", "CT", "ME", "NH", "RI", "VT"})
        EXPECT_EQ(ChoicesOf<EpcraStateFieldsChemicals>(state, "text02"), NEC_ShipmentFrequency) << state;
}

TEST(ChemicalStateFieldTables, LookupRulesAtTheEdges)
{
    EpcraStateFieldsChemicals r;
    // Case still matters for the order and label lookups, even though "tx" reports fields.
    EXPECT_TRUE(OrderOf<EpcraStateFieldsChemicals>("tx").empty());
    EXPECT_EQ(r.GetDateLabel(0, "tx"), "");
    // text02 is not among GA's ordered columns, so it has no pick list; CO text03 and SD bool01
    // likewise fall outside their states' orders.
    EXPECT_EQ(ChoicesOf<EpcraStateFieldsChemicals>("GA", "text02"), kUntouched);
    EXPECT_EQ(ChoicesOf<EpcraStateFieldsChemicals>("CO", "text03"), kUntouched);
    EXPECT_EQ(ChoicesOf<EpcraStateFieldsChemicals>("SD", "bool01"), kUntouched);
    EXPECT_EQ(r.GetTextLabel(1, "GA"), "");
    EXPECT_EQ(r.GetNumberLabel(0, "GA"), "");
    // Index 1 is number02, which CT orders, so its label is found even though no case above names
    // it.
    EXPECT_EQ(r.GetNumberLabel(1, "CT"), "Frequency of Shipment");
    // Index 7 is bool08, past AK's seven ordered check boxes, so it has no label but is still
    // required.
    EXPECT_EQ(r.GetBoolLabel(7, "AK"), "");
    EXPECT_TRUE(r.IsBoolRequired(7, "AK"));
    // For RI, text03 (index 2) is not required while text04 (index 3) is.
    EXPECT_FALSE(r.IsTextRequired(2, "RI"));
    EXPECT_TRUE(r.IsTextRequired(3, "RI"));
    EXPECT_TRUE(r.IsTextRequired(2, "NC"));
    EXPECT_FALSE(r.IsTextRequired(0, "NC"));
    EXPECT_FALSE(r.IsNumberRequired(0, "CT"));
    EXPECT_FALSE(r.IsDateRequired(0, "AK"));
    // "ak" has the right letters in the wrong case, and like the wrong-length codes it matches no
    // table.
    for (const char* state : {"", "A", "AKX", "ak"}) {
        EXPECT_EQ(r.GetBoolLabel(0, state), "") << state;
        EXPECT_FALSE(r.IsBoolRequired(0, state)) << state;
        EXPECT_TRUE(OrderOf<EpcraStateFieldsChemicals>(state).empty()) << state;
    }
}
