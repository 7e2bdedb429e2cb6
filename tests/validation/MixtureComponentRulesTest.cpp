// MixtureComponentRulesTest.cpp
//
// The rules of one mixture component: its EHS answer, the name, CAS number
// and range code an EHS component needs, the list of listed chemicals
// (organorhodium complexes included), its code against the chemical's, and
// its percentage.
#include <functional>

#include "ChemicalRulesTestSupport.h"

using namespace chemical_rules_test;

namespace {

// One scenario: setup edits a valid chemical and component, expected lists the problems the run
// must give, and listed gives the listed chemicals in force for that run only.
struct Case {
    const char* name;
    const char* state;
    std::function<void(EpcraChemical&, EpcraMixtureComponent&)> setup;
    std::vector<Expected> expected;
    // Empty by default, so a case with an EHS chlorine component and no list entry gets the "CAS
    // not listed as EHS" finding (227).
    std::vector<Listed> listed = {};
};

// Makes the component a complete EHS entry, so a case can then blank one field and see only that
// field's rule fire.
void MakeChlorineEhs(EpcraMixtureComponent& m)
{
    m.componentName = "Chlorine";
    m.casNumber = "7782-50-5";
    m.ehs = 1;
    m.maxAmountCode = "01";
}

// Marks chlorine's CAS as EHS; cases that pass it avoid finding 227 and expose the rule they test.
const Listed kChlorineEhs = {"7782-50-5", "Chlorine", true};

// Text expected for finding 232 when the chemical is pure; the mixture case expects wording that
// names the Total Mixture code instead.
const char* const kCodeText = "<b>Component Max Amt Range Code</b> must be less than or equal to "
                              "the Maximum Amount Range Code.";
const char* const kCodeDetails = "The Max Amt Range Code of a mixture component cannot exceed the "
                                 "Maximum Amount Range Code of the mixture as a whole.";

}  // namespace

TEST(MixtureComponentRules, EachRuleBrokenAndPassed)
{
    using C = EpcraChemical;
    using M = EpcraMixtureComponent;
    // Every case starts from the same passing records; a case that expects nothing checks that its
    // change alone is accepted.
    const Case cases[] = {
        {"valid component", "TX", [](C&, M&) {}, {}},
        {"EHS unanswered", "TX", [](C&, M& m) { m.ehs = -1; }, {{1024, 0, "ehs"}}},
        {"EHS unanswered, chemical below the thresholds",
         "TX",
         [](C& c, M& m) {
             // Being below the thresholds lifts the unanswered-EHS error, so this case expects no
             // problem.
             c.belowReportingThresholds = true;
             m.ehs = -1;
         },
         {}},
        {"EHS component without CAS, TX",
         "TX",
         [](C&, M& m) {
             MakeChlorineEhs(m);
             // With no CAS, TX reports 256/265 on casNumber.
             m.casNumber.clear();
         },
         {{256, 265, "casNumber"}}},
        {"EHS component, CAS not listed as EHS",
         "TX",
         [](C&, M& m) { MakeChlorineEhs(m); },
         {{1024, 227, "casNumber"}}},
        {"EHS component, CAS listed as EHS", "TX", [](C&, M& m) { MakeChlorineEhs(m); }, {}, {kChlorineEhs}},
        {"EHS component without CAS or name, vt",
         "vt",
         [](C&, M& m) {
             MakeChlorineEhs(m);
             m.casNumber.clear();
             // A name of one space counts as blank; under "vt" the finding falls on componentName
             // (264), not on the CAS.
             m.componentName = " ";
         },
         {{256, 264, "componentName"}}},
        {"EHS organorhodium complex without CAS",
         "TX",
         [](C&, M& m) {
             MakeChlorineEhs(m);
             // Leading and trailing spaces and a change of case still match the organorhodium
             // entry, so no CAS is needed.
             m.componentName = "  organorhodium complex (PMN P-84-1011) ";
             m.casNumber.clear();
         },
         {}},
        {"EHS organorhodium complex that the list marks not EHS",
         "TX",
         [](C&, M& m) {
             MakeChlorineEhs(m);
             m.componentName = "Organorhodium Complex (PMN P-84-1011)";
             // A list entry with an empty CAS matches by name and says not EHS, so the component's
             // EHS answer draws warning 4/223.
             m.casNumber.clear();
         },
         {{4, 223, "ehs"}},
         {{"", "Organorhodium Complex", false}}},
        {"no name and no CAS, TX",
         "TX",
         [](C&, M& m) {
             m.componentName.clear();
             // Neither name nor CAS gives 1024/233 with no field, in TX and CO alike.
             m.casNumber.clear();
         },
         {{1024, 233, ""}}},
        {"no name and no CAS, CO",
         "CO",
         [](C&, M& m) {
             m.componentName.clear();
             m.casNumber.clear();
         },
         {{1024, 233, ""}}},
        {"CAS without name, CO", "CO", [](C&, M& m) { m.componentName.clear(); }, {{1, 262, "componentName"}}},
        {"CAS without name, TX", "TX", [](C&, M& m) { m.componentName.clear(); }, {}},
        {"listed as EHS, not marked EHS",
         "TX",
         [](C&, M& m) {
             MakeChlorineEhs(m);
             // Chlorine is listed as EHS but the component answers no, which draws warning 4/222.
             m.ehs = 0;
         },
         {{4, 222, "ehs"}},
         {kChlorineEhs}},
        {"CAS check digit wrong", "TX", [](C&, M& m) { m.casNumber = "7732-18-6"; }, {{512, 201, "casNumber"}}},
        {"EHS unanswered and CAS check digit wrong",
         "TX",
         [](C&, M& m) {
             m.ehs = -1;
             // Both faults are reported: the EHS error and the CAS check-digit error.
             m.casNumber = "7732-18-6";
         },
         {{1024, 0, "ehs"}, {512, 201, "casNumber"}}},
        {"EHS component without range code",
         "TX",
         [](C&, M& m) {
             MakeChlorineEhs(m);
             // A range code of one space is blank for an EHS component, giving 256/266.
             m.maxAmountCode = " ";
         },
         {{256, 266, "maxAmountCode"}},
         {kChlorineEhs}},
        {"range code 14", "TX", [](C&, M& m) { m.maxAmountCode = "14"; }, {{1024, 0, "maxAmountCode"}}},
        {"range code 0", "TX", [](C&, M& m) { m.maxAmountCode = "0"; }, {{1024, 0, "maxAmountCode"}}},
        {"range code 01", "TX", [](C&, M& m) { m.maxAmountCode = "01"; }, {}},
        {"range code 13 under the chemical's 13",
         "TX",
         [](C& c, M& m) {
             c.maxAmountCode = "13";
             // Equal codes pass: the rule allows equality.
             m.maxAmountCode = "13";
         },
         {}},
        {"code 06 one above the chemical's 05",
         "TX",
         [](C& c, M& m) {
             c.maxAmountCode = "05";
             // One step above the chemical's code is enough to fail.
             m.maxAmountCode = "06";
         },
         {{1024, 232, "maxAmountCode", kCodeText, "", kCodeDetails}}},
        {"code 07 above the chemical's 05",
         "TX",
         [](C& c, M& m) {
             c.maxAmountCode = "05";
             m.maxAmountCode = "07";
         },
         {{1024, 232, "maxAmountCode", kCodeText, "", kCodeDetails}}},
        {"code 7 above the chemical's 5",
         "TX",
         [](C& c, M& m) {
             c.maxAmountCode = "5";
             // "7" against "5" without leading zeros still fails.
             m.maxAmountCode = "7";
         },
         {{1024, 232, "maxAmountCode", kCodeText, "", kCodeDetails}}},
        {"code 05 equal to the chemical's 5",
         "TX",
         [](C& c, M& m) {
             c.maxAmountCode = "5";
             // "05" against "5" passes, so the codes are compared as numbers, not as text.
             m.maxAmountCode = "05";
         },
         {}},
        {"code above the code of a mixture",
         "TX",
         [](C& c, M& m) {
             c.pure = false;
             // When the chemical is a mixture, the same fault gives wording about the Total
             // Mixture code.
             c.mixture = true;
             c.maxAmountCode = "05";
             m.maxAmountCode = "07";
         },
         {{1024, 232, "maxAmountCode",
           "<b>Component Max Amt Range Code</b> must be less than or equal to the Maximum Amount "
           "(Total Mixture) Range Code.",
           "",
           "The Max Amt Range Code of a mixture component cannot exceed the Maximum Amount "
           "(Total Mixture) Range Code of the mixture as a whole."}}},
        {"percentage without weight or volume",
         "TX",
         [](C&, M& m) { m.componentPercentage.componentPercentage = 50; },
         {{1, 270, "componentPercentageWeightOrVolume"}}},
        {"percentage by mass",
         "TX",
         [](C&, M& m) {
             m.componentPercentage.componentPercentage = 50;
             // "mass" is not an accepted basis, giving 1024/210.
             m.componentPercentage.weightOrVolume = "mass";
         },
         {{1024, 210, "componentPercentageWeightOrVolume"}}},
        {"percentage by Weight",
         "TX",
         [](C&, M& m) {
             m.componentPercentage.componentPercentage = 50;
             // "Weight" with a capital letter is accepted.
             m.componentPercentage.weightOrVolume = "Weight";
         },
         {}},
        {"percentage 120",
         "TX",
         [](C&, M& m) {
             m.componentPercentage.componentPercentage = 120;
             // The percentage cases map out the accepted range as above 0 and up to 100. Values
             // 0.01 and 100 pass, while 120, 100.01, -0.01 and 0 fail.
             m.componentPercentage.weightOrVolume = "weight";
         },
         {{1024, 0, "componentPercentagePercentage"}}},
        {"percentage 0.01",
         "TX",
         [](C&, M& m) {
             m.componentPercentage.componentPercentage = 0.01;
             m.componentPercentage.weightOrVolume = "weight";
         },
         {}},
        {"percentage 100",
         "TX",
         [](C&, M& m) {
             m.componentPercentage.componentPercentage = 100;
             m.componentPercentage.weightOrVolume = "volume";
         },
         {}},
        {"percentage 100.01",
         "TX",
         [](C&, M& m) {
             m.componentPercentage.componentPercentage = 100.01;
             m.componentPercentage.weightOrVolume = "weight";
         },
         {{1024, 0, "componentPercentagePercentage"}}},
        {"percentage -0.01",
         "TX",
         [](C&, M& m) {
             m.componentPercentage.componentPercentage = -0.01;
             m.componentPercentage.weightOrVolume = "weight";
         },
         {{1024, 0, "componentPercentagePercentage"}}},
        {"percentage 0",
         "TX",
         [](C&, M& m) {
             m.componentPercentage.componentPercentage = 0;
             // Zero fails like a negative value, so the lower bound is exclusive.
             m.componentPercentage.weightOrVolume = "weight";
         },
         {{1024, 0, "componentPercentagePercentage"}}},
        {"no percentage, no weight or volume",
         "TX",
         [](C&, M& m) { m.componentPercentage.weightOrVolume = "mass"; },
         {}},
    };
    for (const Case& c : cases) {
        // Built from this case's list and scoped to one pass of the loop.
        ScopedListedChemicals listed(c.listed);
        EpcraChemical chemical = ValidChemical();
        // Water with CAS 7732-18-5 has a valid check digit. Weighting 773218 from the right gives
        // 8·1+1·2+2·3+3·4+7·5+7·6 = 105, whose last digit is 5. The check-digit case uses
        // 7732-18-6, which fails.
        EpcraMixtureComponent component = ValidComponent("Water", "7732-18-5");
        c.setup(chemical, component);

        Problem problem("chemicals", "chemName");
        // Template for each problem the validation adds. Its module, field and submodule are
        // filled in here.
        problem.submodule = "mixtureComponents";
        std::vector<Problem> problems;
        chemical.ValidateMixtureComponent(component, problems, problem, c.state);

        std::vector<Expected> expected = c.expected;
        // Each expected problem gets the submodule here, so no case has to repeat it.
        for (Expected& e : expected)
            e.submodule = "mixtureComponents";
        ExpectProblems(problems, expected, c.name);
        // The template must come back without custom details text, even in cases whose expected
        // problems carry details.
        EXPECT_TRUE(problem.customDetailsText.empty()) << c.name;
    }
}
