// ChemicalStateFieldRulesTest.cpp
//
// The rules of a chemical's state fields: shipping modes, frequency and
// quantities of the NEC states (with the VT/MA exemption for chemicals that
// are not EHS and GA's shorter form), Colorado delivery, Florida and North
// Carolina shipping, the Ohio fee class and the Texas inactive date; and,
// state by state, which fields are required and where quantities must be
// zero when nothing is shipped.
#include <functional>
#include <set>

#include "ChemicalRulesTestSupport.h"
#include "util/DomainChecks.h"

using namespace chemical_rules_test;

namespace {

using Fields = EpcraStateFieldsChemicals;

struct Case {
    const char* name;
    const char* state;
    std::function<void(EpcraChemical&, Fields&)> setup;
    std::vector<Expected> expected;
};

// Ships by truck twelve times a month with every quantity given: complete
// in every NEC state.
void CompleteNecShipping(EpcraChemical&, Fields& f)
{
    f.boolValues[0] = 1;
    f.numberValues[1] = 12;
    f.textValues[1] = "Month";
    f.numberValues[0] = 500;
    f.numberValues[2] = 400;
    f.numberValues[3] = 300;
    f.textValues[3] = "Liquid";
    f.textValues[6] = "Route 1, then Route 9";
    f.textValues[7] = "Acme Carriers";
}

// Only the problems of the state fields.
std::vector<Problem> StateFieldProblems(EpcraChemical& chemical, const char* state)
{
    std::vector<Problem> fieldProblems;
    for (const Problem& p : ValidateChemical(chemical, state)) {
        if (p.submodule == "stateFieldsChemicals")
            fieldProblems.push_back(p);
    }
    return fieldProblems;
}

// The state-field problems with the flag, each as its field's name or, for
// a problem of no one field, "#" and its special type.
std::string StateFieldsFlagged(EpcraChemical& chemical, const std::string& state, uint32_t flag)
{
    std::string names;
    for (const Problem& p : StateFieldProblems(chemical, state.c_str())) {
        if ((p.flags & flag) == 0)
            continue;
        const std::string name = p.fieldName.empty() ? "#" + std::to_string(p.specialType) : p.fieldName;
        names += (names.empty() ? "" : " ") + name;
    }
    return names;
}

}  // namespace

TEST(ChemicalStateFieldRules, EachRuleBrokenAndPassed)
{
    using C = EpcraChemical;
    const std::string reportingYear = std::to_string(gQVF.GetDataReportingYear());
    const std::string nextYearDate = std::to_string(gQVF.GetDataReportingYear() + 1) + "-01-01";
    const Case cases[] = {
        // NEC states.
        {"VT, not EHS, nothing given", "VT", [](C& c, Fields&) { c.ehs = 0; }, {}},
        {"VT, EHS, nothing given",
         "VT",
         [](C& c, Fields&) { c.ehs = 1; },
         {{256, 228, ""},
          {256, 0, "number02"},
          {256, 0, "text02"},
          {256, 0, "number01"},
          {256, 0, "number03"},
          {256, 0, "number04"},
          {256, 0, "text04"},
          {256, 0, "text07"},
          {256, 0, "text08"}}},
        {"MA, not EHS, nothing given", "MA", [](C& c, Fields&) { c.ehs = 0; }, {}},
        {"ME complete", "ME", CompleteNecShipping, {}},
        {"AK, not EHS, no mode",
         "AK",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.boolValues[0] = 0;
         },
         {{256, 228, ""}}},
        {"CT, no mode",
         "CT",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.boolValues[0] = 0;
         },
         {}},
        {"NH, rail car unanswered",
         "NH",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.boolValues[2] = -1;
         },
         {{1024, 0, "bool03"}}},
        {"NH, rail car 2",
         "NH",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.boolValues[2] = 2;
         },
         {{1024, 0, "bool03"}}},
        {"other mode checked, no text",
         "ME",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.boolValues[6] = 1;
             f.textValues[0] = "   ";
         },
         {{256, 251, ""}}},
        {"other mode text, not checked",
         "ME",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.textValues[0] = "Conveyor";
         },
         {{256, 231, ""}}},
        {"other mode unanswered with text",
         "NH",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.boolValues[6] = -1;
             f.textValues[0] = "Conveyor";
         },
         {{1024, 0, "bool07"}}},
        {"MA, EHS, frequency Day",
         "MA",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             c.ehs = 1;
             f.textValues[1] = "Day";
         },
         {{1024, 0, "text02"}}},
        {"ME, frequency Day",
         "ME",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.textValues[1] = "Day";
         },
         {}},
        {"frequency 2.5",
         "ME",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.numberValues[1] = 2.5;
         },
         {{512, 0, "number02"}}},
        {"frequency -1",
         "ME",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.numberValues[1] = -1;
         },
         {{1024, 0, "number02"}}},
        {"NH, capacity -0.5",
         "NH",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.numberValues[0] = -0.5;
         },
         {{1024, 0, "number01"}}},
        {"ME, not shipped, quantities given",
         "ME",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.numberValues[1] = 0;
         },
         {{1024, 271, "number01"}, {1024, 272, "number03"}, {1024, 273, "number04"}}},
        {"NH, not shipped, quantities given",
         "NH",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.numberValues[1] = 0;
         },
         {}},
        {"ME, frequency not given, capacity 0",
         "ME",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.numberValues[1] = EMPTY_NUMERIC_VALUE;
             f.numberValues[0] = 0;
         },
         {{256, 0, "number02"}, {1024, 252, "number01"}}},
        {"shipped, maximum quantity 0",
         "NH",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.numberValues[2] = 0;
         },
         {{1024, 253, "number03"}}},
        {"GA reads neither period, capacity, maximum quantity nor route",
         "GA",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.numberValues[1] = 3;
             f.textValues[1] = "Fortnight";
             f.numberValues[0] = EMPTY_NUMERIC_VALUE;
             f.numberValues[2] = EMPTY_NUMERIC_VALUE;
             f.textValues[6].clear();
             f.numberValues[3] = 0;
         },
         {{1024, 254, "number04"}}},
        {"physical state in transit Plasma",
         "ME",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.textValues[3] = "Plasma";
         },
         {{1024, 0, "text04"}}},
        {"carrier missing",
         "AK",
         [](C& c, Fields& f) {
             CompleteNecShipping(c, f);
             f.textValues[7].clear();
         },
         {{256, 0, "text08"}}},
        // Colorado.
        {"CO, no delivery choice", "CO", [](C&, Fields&) {}, {{256, 236, ""}}},
        {"co, no delivery choice", "co", [](C&, Fields&) {}, {{256, 236, ""}}},
        {"CO rail options without rail",
         "CO",
         [](C&, Fields& f) {
             f.boolValues[2] = 1;
             f.textValues[0] = "Yes";
         },
         {{1024, 237, ""}}},
        {"CO truck options without truck",
         "CO",
         [](C&, Fields& f) {
             f.boolValues[2] = 1;
             f.textValues[1] = "No";
         },
         {{1024, 238, ""}}},
        {"CO rail without options", "CO", [](C&, Fields& f) { f.boolValues[0] = 1; }, {{256, 274, ""}}},
        {"CO truck without options", "CO", [](C&, Fields& f) { f.boolValues[1] = 1; }, {{256, 275, ""}}},
        {"CO truck with options, no rail options",
         "CO",
         [](C&, Fields& f) {
             f.boolValues[1] = 1;
             f.textValues[1] = "No";
         },
         {}},
        {"CO rail option Maybe",
         "CO",
         [](C&, Fields& f) {
             f.boolValues[0] = 1;
             f.textValues[0] = "Maybe";
         },
         {{1024, 0, "text01"}}},
        {"CO rail option yes",
         "CO",
         [](C&, Fields& f) {
             f.boolValues[0] = 1;
             f.textValues[0] = "yes";
         },
         {}},
        // Florida.
        {"FL not shipped", "FL", [](C&, Fields& f) { f.textValues[4] = "Not Shipped"; }, {}},
        {"FL nothing given", "FL", [](C&, Fields&) {}, {{256, 0, "text05"}, {256, 229, ""}}},
        {"FL not shipped in lower case",
         "FL",
         [](C&, Fields& f) { f.textValues[4] = "not shipped"; },
         {{256, 229, ""}}},
        {"FL daily by highway",
         "FL",
         [](C&, Fields& f) {
             f.textValues[4] = "Daily";
             f.boolValues[0] = 1;
         },
         {}},
        // North Carolina.
        {"NC nothing given", "NC", [](C&, Fields&) {}, {{256, 0, "text03"}, {256, 276, ""}}},
        {"NC highway without options",
         "NC",
         [](C&, Fields& f) {
             f.textValues[2] = "Weekly";
             f.boolValues[0] = 1;
         },
         {{256, 278, ""}}},
        {"NC rail without options",
         "NC",
         [](C&, Fields& f) {
             f.textValues[2] = "Weekly";
             f.boolValues[1] = 1;
         },
         {{256, 277, ""}}},
        {"NC weekly by rail with options, no highway options",
         "NC",
         [](C&, Fields& f) {
             f.textValues[2] = "Weekly";
             f.boolValues[1] = 1;
             f.textValues[1] = "Yes";
         },
         {}},
        {"NC weekly by highway",
         "NC",
         [](C&, Fields& f) {
             f.textValues[2] = "Weekly";
             f.boolValues[0] = 1;
             f.textValues[0] = "Yes";
         },
         {}},
        // Ohio.
        {"OH fee EHS, chemical not EHS",
         "OH",
         [](C&, Fields& f) { f.textValues[3] = "Extremely Hazardous Substance (EHS)"; },
         {{4, 247, "text04"}}},
        {"OH fee EHS, EHS unanswered",
         "OH",
         [](C& c, Fields& f) {
             c.ehs = -1;
             f.textValues[3] = "Extremely Hazardous Substance (EHS)";
         },
         {}},
        {"OH fee voluntary above the thresholds",
         "OH",
         [](C&, Fields& f) { f.textValues[3] = "Voluntary (below threshold)"; },
         {{4, 248, "text04"}}},
        {"OH fee hazardous chemical for an EHS",
         "OH",
         [](C& c, Fields& f) {
             c.ehs = 1;
             f.textValues[3] = "Hazardous Chemical";
         },
         {{4, 249, "text04"}}},
        {"OH fee hazardous chemical below the thresholds",
         "OH",
         [](C& c, Fields& f) {
             c.belowReportingThresholds = true;
             f.textValues[3] = "Hazardous Chemical";
         },
         {{4, 250, "text04"}}},
        {"OH fee not in the list", "OH", [](C&, Fields& f) { f.textValues[3] = "Special"; }, {{1024, 0, "text04"}}},
        // Texas.
        {"TX inactive after the reporting year",
         "TX",
         [nextYearDate](C&, Fields& f) { f.dateValues[0] = nextYearDate; },
         {{1024, 0, "date01"}}},
        {"TX inactive at the end of the reporting year",
         "TX",
         [reportingYear](C&, Fields& f) { f.dateValues[0] = reportingYear + "-12-31"; },
         {}},
        {"TX inactive date with slashes",
         "TX",
         [](C&, Fields& f) { f.dateValues[0] = "05/01/2024"; },
         {{512, 0, "date01"}}},
    };
    for (const Case& c : cases) {
        EpcraChemical chemical = ValidChemical();
        chemical.stateFieldsChemicals.state = c.state;
        c.setup(chemical, chemical.stateFieldsChemicals);
        std::vector<Expected> expected = c.expected;
        for (Expected& e : expected)
            e.submodule = "stateFieldsChemicals";
        ExpectProblems(StateFieldProblems(chemical, c.state), expected, c.name);
    }
}

// The state fields that each state requires of a chemical giving none of
// them. Every state and territory is tried, with an EHS chemical and one that
// is not, so that a state dropped from or added to a rule's list fails.
TEST(ChemicalStateFieldRules, FieldsEachStateRequires)
{
    // The NEC shipping questions: a mode, the frequency and its period,
    // capacity, maximum and average quantities, physical state in transit,
    // route and carrier (a frequency not given counts as shipping).
    const std::string necAll = "#228 number02 text02 number01 number03 number04 text04 text07 text08";
    // Georgia's form has no period, capacity, maximum quantity or route.
    const std::string georgia = "#228 number02 number04 text04 text08";
    // Rhode Island asks for the frequency and the shipment, not the mode.
    const std::string rhodeIsland = "number02 text02 number01 number03 number04 text04";
    const struct {
        const char* state;
        std::string ehs;
        std::string notEhs;
    } rules[] = {
        {"AK", necAll, necAll},
        {"GA", georgia, georgia},
        {"ME", necAll, necAll},
        // Massachusetts and Vermont ask about shipping only for EHS chemicals.
        {"MA", necAll, ""},
        {"VT", necAll, ""},
        {"RI", rhodeIsland, rhodeIsland},
        {"CO", "#236", "#236"},
        {"FL", "text05 #229", "text05 #229"},
        {"NC", "text03 #276", "text03 #276"},
    };
    for (const auto& entry : stateNamesAndAbbreviations) {
        const std::string& state = entry.first;
        // A state not in the table (CT, NH, OH and TX among them) requires none.
        std::string ehs;
        std::string notEhs;
        for (const auto& r : rules) {
            if (state == r.state) {
                ehs = r.ehs;
                notEhs = r.notEhs;
            }
        }
        for (const int8_t isEhs : {1, 0}) {
            EpcraChemical chemical = ValidChemical();
            chemical.ehs = isEhs;
            chemical.stateFieldsChemicals.state = state;
            EXPECT_EQ(StateFieldsFlagged(chemical, state, DatabaseRecord::MISSING_VALUE_ERROR), isEhs ? ehs : notEhs)
                << state << (isEhs ? ", EHS" : ", not EHS");
        }
    }
}

// A chemical not shipped must give no shipment quantities other than zero in
// the NEC states that ask so; in the other NEC states they are left alone.
TEST(ChemicalStateFieldRules, StatesWhereQuantitiesMustBeZeroWhenNotShipped)
{
    const std::set<std::string> zeroStates = {"AK", "CT", "MA", "ME", "VT"};
    for (const std::string& state : NecStateCodes()) {
        EpcraChemical chemical = ValidChemical();
        chemical.stateFieldsChemicals.state = state;
        CompleteNecShipping(chemical, chemical.stateFieldsChemicals);
        chemical.stateFieldsChemicals.numberValues[1] = 0;
        EXPECT_EQ(StateFieldsFlagged(chemical, state, DatabaseRecord::INVALID_VALUE_ERROR),
                  zeroStates.count(state) ? "number01 number03 number04" : "")
            << state;
    }
}

TEST(ChemicalStateFieldRules, ProblemsCarryTheirChildListAndLeaveTheTemplateClean)
{
    EpcraChemical chemical = ValidChemical();
    chemical.storageLocations.clear();
    std::vector<Problem> problems = ValidateChemical(chemical, "FL");
    ASSERT_FALSE(problems.empty());
    // The chemical's own problem (no storage location) comes first and
    // belongs to no child list; the state-field problems follow.
    EXPECT_EQ(problems.front().specialType, 230u);
    EXPECT_EQ(problems.front().submodule, "");
    for (size_t i = 1; i < problems.size(); ++i) {
        EXPECT_EQ(problems[i].submodule, "stateFieldsChemicals") << Describe(problems[i]);
        EXPECT_EQ(problems[i].submoduleItemIndex, 0);
        EXPECT_EQ(problems[i].submoduleItemName, "");
        EXPECT_EQ(problems[i].module, "chemicals");
    }
}

// Each shipping-mode rule is met by any one of its own boxes and by no box
// past them: the last box of its range lifts it, the next one does not.
TEST(ChemicalStateFieldRules, EachModeRuleCountsExactlyItsBoxes)
{
    const struct {
        const char* state;
        int lastBox;
        std::string problem;
    } rules[] = {{"AK", 7, "#228"}, {"CO", 3, "#236"}, {"FL", 5, "#229"}, {"NC", 4, "#276"}};
    for (const auto& r : rules) {
        for (int box = 1; box <= r.lastBox + 1; ++box) {
            EpcraChemical chemical = ValidChemical();
            chemical.stateFieldsChemicals.state = r.state;
            chemical.stateFieldsChemicals.boolValues[box - 1] = 1;
            const std::string flagged = StateFieldsFlagged(chemical, r.state, DatabaseRecord::MISSING_VALUE_ERROR);
            EXPECT_EQ(flagged.find(r.problem) != std::string::npos, box > r.lastBox)
                << r.state << " bool" << box << ": " << flagged;
        }
    }
}
