// ChemicalRulesTest.cpp
//
// The chemical's own rules: name, CAS number and EHS answer against the list
// of listed chemicals, properties and hazards, amounts and range codes with
// their state requirements and mixture wording, and the rules that weigh a
// chemical against its storage locations and mixture components.
#include <functional>
#include <limits>
#include <set>

#include "ChemicalRulesTestSupport.h"
#include "database/Cache.h"
#include "database/SqliteContainers.h"
#include "util/DomainChecks.h"

using namespace chemical_rules_test;

namespace {

// Text of the average range finding (special type 213) wherever the chemical is not worded as a
// mixture. That includes a chemical marked both pure and mixture, or marked neither. The mixture
// wording is spelled out inline in its own case.
const char* const kAveRangeText =
    "<b>Average Daily Amount</b> is outside the range of the Average Daily Amount Range Code.";
// Text of the maximum range finding (special type 214). It is shared by the zero, negative, code
// 00, code 14 and 1000-with-code-03 cases.
const char* const kMaxRangeText = "<b>Maximum Amount</b> is outside the range of the Maximum Amount Range Code.";
// Text of special type 211. It is expected whenever the maximum falls below the unchanged average,
// so a zero or negative maximum raises it too.
const char* const kAveAboveMaxText =
    "The Average Daily Amount must be less than or equal to the <b>Maximum Amount</b>.";
// Text of special type 212. Codes are compared as numbers: "4" against "04" passes and "5" against
// "04" fails. Code 14 for the average also fails against the unchanged maximum code.
const char* const kAveCodeAboveMaxCodeText =
    "The Average Daily Amount Range Code must be less than or equal to the <b>Maximum Amount "
    "Range Code</b>.";
// Custom text of special type 215, always expected together with one of the two details texts
// below.
const char* const kContainerText = "<b>Maximum Amount in Largest Container</b> is too large based "
                                   "on the amounts entered in other fields.";
// Details of special type 215 when the chemical is not worded as a mixture. The bound is the
// maximum amount or, when that is not given, the top of the maximum range code.
const char* const kContainerDetails =
    "The amount entered in \"Maximum Amount in Largest Container\" must not exceed the amount "
    "entered in \"Maximum Amount\" or the upper limit of the \"Maximum Amount Range Code.\"";
// The same details in mixture wording. It is chosen only when pure is false and mixture is true,
// as in the "largest container of a mixture" case.
const char* const kContainerMixtureDetails =
    "The amount entered in \"Maximum Amount in Largest Container\" must not exceed the amount "
    "entered in \"Maximum Amount (Total Mixture)\" or the upper limit of the \"Maximum Amount "
    "(Total Mixture) Range Code.\"";

// One row of the rule table: setup changes a ValidChemical, and the result must match expected in
// order.
struct Case {
    const char* name;
    // State abbreviation passed straight to ValidateChemical; the state decides, for example, the
    // Wyoming requirements and the pure-and-mixture rule.
    const char* state;
    std::function<void(EpcraChemical&)> setup;
    std::vector<Expected> expected;
    // Chemicals installed through ScopedListedChemicals for this row only. Empty means no chemical
    // is listed, which is why a pure EHS chemical gets special type 219.
    std::vector<Listed> listed = {};
    // Passed as ValidateChemical's fourth argument. Set to false in one row, it drops the
    // missing-storage-location finding (special type 230).
    bool sortChildren = true;
};

// Empties every field a reportable chemical must have and leaves EHS unanswered. Its case expects
// no problems, so below the thresholds none of these are required. Range checks still apply: 400
// days on site is still reported.
void BelowThresholdsWithNothingNamed(EpcraChemical& c)
{
    c.belowReportingThresholds = true;
    c.chemName.clear();
    c.aveAmountCode.clear();
    c.maxAmountCode.clear();
    // Clearing hazard 0 leaves the valid chemical with no hazard at all, as the "no hazard" case
    // shows by its special type 207.
    c.SetHazard(0, false);
    c.storageLocations.clear();
    // EMPTY_NUMERIC_VALUE marks a number as not given, which differs from zero: zero amounts get
    // their own greater-than-zero findings.
    c.daysOnSite = EMPTY_NUMERIC_VALUE;
    // An EHS answer of -1 means unanswered (special type 269 when above the thresholds); 1 and 0
    // are yes and no, and 2 is out of range for a component.
    c.ehs = -1;
}

// Replaces any components with three valid ones. On a chemical not marked as a mixture, two or
// more components raise special type 224.
void ThreeComponents(EpcraChemical& c)
{
    c.mixtureComponents = {ValidComponent("Water", "7732-18-5"), ValidComponent("Ethanol", "64-17-5"),
                           ValidComponent("Methanol", "67-56-1")};
}

// A chlorine component answered as EHS with maximum code 01. Rows using it also list chlorine
// through kChlorineEhs, so the listing agrees with the answer and adds no finding of its own.
EpcraMixtureComponent EhsComponent()
{
    EpcraMixtureComponent chlorine = ValidComponent("Chlorine", "7782-50-5");
    chlorine.ehs = 1;
    chlorine.maxAmountCode = "01";
    return chlorine;
}

const Listed kChlorineEhs = {"7782-50-5", "Chlorine", true};

}  // namespace

// Every table row starts from ValidChemical in TX, so this baseline must be free of problems.
// Otherwise each row's expected list would carry extra findings.
TEST(ChemicalRules, ValidChemicalHasNoProblems)
{
    EpcraChemical chemical = ValidChemical();
    ExpectProblems(ValidateChemical(chemical, "TX"), {}, "valid chemical");
}

// Each row breaks or just meets one rule. The ones that just meet it show the bounds: code 02
// holds 100 to 499.5, code 03 holds 500 to 999.5, and code 13 starts at 10000000 with no top.
TEST(ChemicalRules, EachRuleBrokenAndPassed)
{
    const Case cases[] = {
        // Names, CAS number and EHS.
        {"empty name",
         "TX",
         [](EpcraChemical& c) { c.chemName.clear(); },
         {{256, 255, "chemName", "<b>Chemical Name</b> is required."}}},
        {"empty mixture name",
         "TX",
         [](EpcraChemical& c) {
             // Turning pure off and mixture on switches the required-name text to "Mixture or
             // Product Name".
             c.chemName.clear();
             c.pure = false;
             c.mixture = true;
         },
         {{256, 255, "chemName", "<b>Mixture or Product Name</b> is required."}}},
        {"name of blanks", "TX", [](EpcraChemical& c) { c.chemName = "   "; }, {{256, 0, "chemName"}}},
        {"below the thresholds, nothing named", "TX", BelowThresholdsWithNothingNamed, {}},
        {"below the thresholds, 400 days on site",
         "TX",
         [](EpcraChemical& c) {
             BelowThresholdsWithNothingNamed(c);
             c.daysOnSite = 400;
         },
         {{1024, 0, "daysOnSite"}}},
        {"pure EHS chemical, CAS not listed as EHS",
         "TX",
         [](EpcraChemical& c) { c.ehs = 1; },
         {{1024, 219, "casNumber"}}},
        {"pure EHS chemical in vt needs no listed CAS", "vt", [](EpcraChemical& c) { c.ehs = 1; }, {}},
        {"EHS organorhodium complex without CAS",
         "TX",
         [](EpcraChemical& c) {
             // This name with no CAS number and EHS answered yes raises nothing, not even the
             // unlisted-CAS finding 219 that a pure EHS chemical gets in TX.
             c.chemName = "organorhodium complex (PMN P-84-1011)";
             c.casNumber.clear();
             c.ehs = 1;
         },
         {}},
        {"CAS check digit wrong", "TX", [](EpcraChemical& c) { c.casNumber = "7664-93-8"; }, {{512, 201, "casNumber"}}},
        {"CAS with letters", "TX", [](EpcraChemical& c) { c.casNumber = "ab-cd"; }, {{512, 202, "casNumber"}}},
        // The CAS finding takes its turn after the name's, not the first place.
        {"empty name and CAS check digit wrong",
         "TX",
         [](EpcraChemical& c) {
             c.chemName.clear();
             // This check digit is wrong for the baseline's listed CAS 7664-93-9, which rows below
             // list as sulfuric acid. The expected order shows the name finding comes before the
             // CAS finding.
             c.casNumber = "7664-93-8";
         },
         {{256, 255, "chemName", "<b>Chemical Name</b> is required."}, {512, 201, "casNumber"}}},
        {"listed as not EHS but marked EHS",
         "TX",
         [](EpcraChemical& c) { c.ehs = 1; },
         {{1024, 219, "casNumber"}, {4, 221, "casNumber"}},
         {{"7664-93-9", "Sulfuric acid", false}}},
        {"listed as EHS but not marked EHS",
         "TX",
         [](EpcraChemical& c) { c.ehs = 0; },
         {{4, 220, "casNumber"}},
         {{"7664-93-9", "Sulfuric acid", true}}},
        {"listed as EHS and marked EHS",
         "TX",
         [](EpcraChemical& c) { c.ehs = 1; },
         {},
         {{"7664-93-9", "Sulfuric acid", true}}},
        {"EHS unanswered", "TX", [](EpcraChemical& c) { c.ehs = -1; }, {{256, 269, "ehs"}}},
        // Properties and hazards.
        {"neither pure nor mixture", "TX", [](EpcraChemical& c) { c.pure = false; }, {{256, 205, ""}}},
        {"pure and mixture in CO",
         "CO",
         [](EpcraChemical& c) {
             // In CO, a chemical marked both pure and mixture is a 1024 finding (special type
             // 261), where TX gives a 4 finding (special type 239) and OK gives none.
             c.mixture = true;
             c.stateFieldsChemicals.boolValues[2] = 1;  // delivered by another method
         },
         {{1024, 261, ""}}},
        {"pure and mixture in TX", "TX", [](EpcraChemical& c) { c.mixture = true; }, {{4, 239, ""}}},
        {"pure and mixture in OK", "OK", [](EpcraChemical& c) { c.mixture = true; }, {}},
        {"no physical state", "TX", [](EpcraChemical& c) { c.liquid = false; }, {{256, 206, ""}}},
        {"no hazard", "TX", [](EpcraChemical& c) { c.SetHazard(0, false); }, {{256, 207, ""}}},
        {"unclassified hazard, blank facility notes",
         "TX",
         [](EpcraChemical& c) {
             // Hazard 22 needs facility notes; a tab and a space count as blank, so special type
             // 208 is still raised.
             c.SetHazard(22, true);
             c.facilityNotes = " \t";
         },
         {{1, 208, ""}}},
        {"unclassified hazard explained in the facility notes",
         "TX",
         [](EpcraChemical& c) {
             c.SetHazard(22, true);
             c.facilityNotes = "See the site plan.";
         },
         {}},
        {"400 days on site", "TX", [](EpcraChemical& c) { c.daysOnSite = 400; }, {{1024, 0, "daysOnSite"}}},
        // Days on site run from 1 to 366 whatever the reporting year: a leap
        // year's every day counts, and the bound does not follow the year.
        {"0 days on site", "TX", [](EpcraChemical& c) { c.daysOnSite = 0; }, {{1024, 0, "daysOnSite"}}},
        {"1 day on site", "TX", [](EpcraChemical& c) { c.daysOnSite = 1; }, {}},
        {"366 days on site", "TX", [](EpcraChemical& c) { c.daysOnSite = 366; }, {}},
        {"367 days on site", "TX", [](EpcraChemical& c) { c.daysOnSite = 367; }, {{1024, 0, "daysOnSite"}}},
        {"days on site not given",
         "TX",
         [](EpcraChemical& c) { c.daysOnSite = EMPTY_NUMERIC_VALUE; },
         {{256, 0, "daysOnSite"}}},
        // Average daily amount and its range code.
        {"average amount not given in WY",
         "WY",
         [](EpcraChemical& c) { c.aveAmount = EMPTY_NUMERIC_VALUE; },
         {{256, 216, "", "<b>Average Daily Amount</b> is required in Wyoming."}}},
        {"average amount not given in TX", "TX", [](EpcraChemical& c) { c.aveAmount = EMPTY_NUMERIC_VALUE; }, {}},
        {"negative average amount",
         "TX",
         [](EpcraChemical& c) { c.aveAmount = -5; },
         {{1024, 0, "aveAmount"}, {1024, 213, "", kAveRangeText}}},
        {"average amount zero",
         "TX",
         [](EpcraChemical& c) {
             // With code 01, a zero average gets only the greater-than-zero finding and no range
             // finding.
             c.aveAmount = 0;
             c.aveAmountCode = "01";
         },
         {{1024, 258, "", "<b>Average Daily Amount</b> must be greater than zero."}}},
        {"average code missing",
         "TX",
         [](EpcraChemical& c) { c.aveAmountCode.clear(); },
         {{256, 257, "aveAmountCode", "<b>Average Daily Amount Range Code</b> is required."}}},
        {"average code 14",
         "TX",
         [](EpcraChemical& c) { c.aveAmountCode = "14"; },
         {{1024, 0, "aveAmountCode"}, {1024, 213, "", kAveRangeText}, {1024, 212, "", kAveCodeAboveMaxCodeText}}},
        // Range codes run from 1 to 13; a code outside them has the range 0 to 0.
        {"average code 00",
         "TX",
         [](EpcraChemical& c) { c.aveAmountCode = "00"; },
         {{1024, 0, "aveAmountCode"}, {1024, 213, "", kAveRangeText}}},
        {"average code 01 with an amount inside it",
         "TX",
         [](EpcraChemical& c) {
             // 50 lies inside code 01; the baseline maximum and its code stay unchanged and still
             // pass.
             c.aveAmount = 50;
             c.aveAmountCode = "01";
         },
         {}},
        {"below the thresholds, average code not a number",
         "TX",
         [](EpcraChemical& c) {
             // Below the thresholds, a code that is not a number is reported under 512 rather than
             // being waived, and its range check still fails.
             c.belowReportingThresholds = true;
             c.aveAmountCode = "x";
         },
         {{512, 0, "aveAmountCode"}, {1024, 213, "", kAveRangeText}}},
        {"average 500 with code 02",
         "TX",
         [](EpcraChemical& c) { c.aveAmountCode = "02"; },
         {{1024, 213, "", kAveRangeText}}},
        {"average 499.5 with code 02",
         "TX",
         [](EpcraChemical& c) {
             // 499.5 is the top that code 02 takes in these rows, since 500 with code 02 fails.
             c.aveAmount = 499.5;
             c.aveAmountCode = "02";
         },
         {}},
        {"average 10000001 with the open code 13",
         "TX",
         [](EpcraChemical& c) {
             // Code 13 is open above, so the maximum is also moved into code 13 to keep the
             // average-versus-maximum rules quiet.
             c.aveAmount = 10000001;
             c.aveAmountCode = "13";
             c.maxAmount = 20000000;
             c.maxAmountCode = "13";
         },
         {}},
        {"average 10000000 at the bottom of the open code 13",
         "TX",
         [](EpcraChemical& c) {
             c.aveAmount = 10000000;
             c.aveAmountCode = "13";
             c.maxAmount = 20000000;
             c.maxAmountCode = "13";
         },
         {}},
        {"average 9999999.5 below the bottom of code 13",
         "TX",
         [](EpcraChemical& c) {
             // Just under the code 13 bottom of 10000000, the average fails its range while the
             // maximum of 20000000 still passes.
             c.aveAmount = 9999999.5;
             c.aveAmountCode = "13";
             c.maxAmount = 20000000;
             c.maxAmountCode = "13";
         },
         {{1024, 213, "", kAveRangeText}}},
        {"average the largest number",
         "TX",
         [](EpcraChemical& c) {
             // The largest finite double passes under the open code 13, so no overflow check
             // rejects it.
             c.aveAmount = std::numeric_limits<double>::max();
             c.aveAmountCode = "13";
             c.maxAmount = std::numeric_limits<double>::max();
             c.maxAmountCode = "13";
         },
         {}},
        {"average past the largest number",
         "TX",
         [](EpcraChemical& c) {
             // Infinity is refused as a number (special type 0 on each field) before any range or
             // comparison finding is made.
             c.aveAmount = std::numeric_limits<double>::infinity();
             c.aveAmountCode = "13";
             c.maxAmount = std::numeric_limits<double>::infinity();
             c.maxAmountCode = "13";
         },
         {{1024, 0, "aveAmount"}, {1024, 0, "maxAmount"}}},
        {"mixture wording of the range text",
         "TX",
         [](EpcraChemical& c) {
             // Only pure false with mixture true selects the "(Total Mixture)" wording; the next
             // two rows keep the plain text.
             c.pure = false;
             c.mixture = true;
             c.aveAmountCode = "02";
         },
         {{1024, 213, "",
           "<b>Average Daily Amount (Total Mixture)</b> is outside the range of the Average Daily "
           "Amount (Total Mixture) Range Code."}}},
        // Mixture wording only for a mixture that is not also marked pure.
        {"range text of a chemical marked pure and mixture",
         "OK",
         [](EpcraChemical& c) {
             // In OK, marking pure and mixture together raises no finding, so the only problem
             // left is the range text, in plain wording.
             c.mixture = true;
             c.aveAmountCode = "02";
         },
         {{1024, 213, "", kAveRangeText}}},
        {"range text of a chemical marked neither pure nor mixture",
         "TX",
         [](EpcraChemical& c) {
             c.pure = false;
             c.aveAmountCode = "02";
         },
         {{256, 205, ""}, {1024, 213, "", kAveRangeText}}},
        // Maximum amount and its range code.
        {"maximum amount not given in WY",
         "WY",
         [](EpcraChemical& c) { c.maxAmount = EMPTY_NUMERIC_VALUE; },
         {{256, 217, "", "<b>Maximum Amount</b> is required in Wyoming."}}},
        {"maximum amount zero",
         "TX",
         [](EpcraChemical& c) { c.maxAmount = 0; },
         {{1024, 259, "", "<b>Maximum Amount</b> must be greater than zero."},
          {1024, 214, "", kMaxRangeText},
          {1024, 211, "", kAveAboveMaxText},
          {1024, 215, "", kContainerText, "", kContainerDetails}}},
        {"negative maximum amount",
         "TX",
         [](EpcraChemical& c) { c.maxAmount = -0.5; },
         {{1024, 0, "maxAmount"},
          {1024, 214, "", kMaxRangeText},
          {1024, 211, "", kAveAboveMaxText},
          {1024, 215, "", kContainerText, "", kContainerDetails}}},
        {"maximum code 00",
         "TX",
         [](EpcraChemical& c) { c.maxAmountCode = "00"; },
         {{1024, 0, "maxAmountCode"}, {1024, 214, "", kMaxRangeText}, {1024, 212, "", kAveCodeAboveMaxCodeText}}},
        {"maximum code 01 with amounts inside it",
         "TX",
         [](EpcraChemical& c) {
             // Both amounts and the container inside code 01 (50 and 90) pass; the container equal
             // to the maximum amount is allowed.
             c.aveAmount = 50;
             c.aveAmountCode = "01";
             c.maxAmount = 90;
             c.maxAmountCode = "01";
             c.maxAmtLargestContainer = 90;
         },
         {}},
        {"maximum code 14",
         "TX",
         [](EpcraChemical& c) { c.maxAmountCode = "14"; },
         {{1024, 0, "maxAmountCode"}, {1024, 214, "", kMaxRangeText}}},
        {"maximum code missing",
         "TX",
         [](EpcraChemical& c) { c.maxAmountCode.clear(); },
         {{256, 256, "maxAmountCode", "<b>Maximum Amount Range Code</b> is required."}}},
        {"maximum 1000 with code 03",
         "TX",
         [](EpcraChemical& c) { c.maxAmount = 1000; },
         {{1024, 214, "", kMaxRangeText}}},
        {"average above maximum",
         "TX",
         [](EpcraChemical& c) {
             // 800 above 700 fails only special type 211; both values stay inside the unchanged
             // code 03.
             c.aveAmount = 800;
             c.maxAmount = 700;
         },
         {{1024, 211, "", kAveAboveMaxText}}},
        {"average equal to the maximum",
         "TX",
         [](EpcraChemical& c) {
             c.aveAmount = 900;
             c.maxAmount = 900;
         },
         {}},
        {"average just above the maximum",
         "TX",
         [](EpcraChemical& c) {
             c.aveAmount = 900.5;
             c.maxAmount = 900;
         },
         {{1024, 211, "", kAveAboveMaxText}}},
        {"average code equal to the maximum code",
         "TX",
         [](EpcraChemical& c) {
             // With both amounts not given, only the codes are compared, and "4" equals "04"
             // numerically.
             c.aveAmount = EMPTY_NUMERIC_VALUE;
             c.maxAmount = EMPTY_NUMERIC_VALUE;
             c.aveAmountCode = "4";
             c.maxAmountCode = "04";
         },
         {}},
        {"average 100 at the bottom of code 02",
         "TX",
         [](EpcraChemical& c) {
             c.aveAmount = 100;
             c.aveAmountCode = "02";
         },
         {}},
        {"average 99.5 below the bottom of code 02",
         "TX",
         [](EpcraChemical& c) {
             c.aveAmount = 99.5;
             c.aveAmountCode = "02";
         },
         {{1024, 213, "", kAveRangeText}}},
        {"maximum 500 at the bottom of code 03",
         "TX",
         [](EpcraChemical& c) {
             // 500 is the bottom of code 03 for both amounts, and equal amounts pass special type
             // 211.
             c.aveAmount = 500;
             c.maxAmount = 500;
         },
         {}},
        {"maximum 999.5 at the top of code 03",
         "TX",
         [](EpcraChemical& c) { c.maxAmount = 999.5; },
         {}},
        {"maximum 499.5 below the bottom of code 03",
         "TX",
         [](EpcraChemical& c) {
             // Taking the average away leaves only the maximum's range finding, with no comparison
             // against an average.
             c.aveAmount = EMPTY_NUMERIC_VALUE;
             c.maxAmount = 499.5;
         },
         {{1024, 214, "", kMaxRangeText}}},
        {"average code 5 above maximum code 04",
         "TX",
         [](EpcraChemical& c) {
             // Code 5 above code 04 fails special type 212 even with no amounts given.
             c.aveAmount = EMPTY_NUMERIC_VALUE;
             c.maxAmount = EMPTY_NUMERIC_VALUE;
             c.aveAmountCode = "5";
             c.maxAmountCode = "04";
         },
         {{1024, 212, "", kAveCodeAboveMaxCodeText}}},
        // Maximum amount in the largest container.
        {"largest container not given in WY",
         "WY",
         [](EpcraChemical& c) { c.maxAmtLargestContainer = EMPTY_NUMERIC_VALUE; },
         {{256, 218, "", "<b>Maximum Amount in Largest Container</b> is required in Wyoming."}}},
        {"negative largest container",
         "TX",
         [](EpcraChemical& c) { c.maxAmtLargestContainer = -0.5; },
         {{1024, 0, "maxAmtLargestContainer"}}},
        {"largest container zero",
         "TX",
         [](EpcraChemical& c) { c.maxAmtLargestContainer = 0; },
         {{1024, 267, "", "<b>Maximum Amount in Largest Container</b> must be greater than zero."}}},
        {"largest container above the maximum amount",
         "TX",
         [](EpcraChemical& c) {
             // The pressure is cleared so a child finding follows. The details text belongs to
             // special type 215 alone, not to the storage-location problem.
             c.maxAmtLargestContainer = 1000;
             c.storageLocations[0].pressure.clear();
         },
         // The details text stays with its own problem only.
         {{1024, 215, "", kContainerText, "", kContainerDetails}, {256, 0, "pressure", "", "storageLocations"}}},
        {"largest container equal to the maximum amount",
         "TX",
         [](EpcraChemical& c) { c.maxAmtLargestContainer = 900; },
         {}},
        {"largest container just above the maximum amount",
         "TX",
         [](EpcraChemical& c) { c.maxAmtLargestContainer = 900.5; },
         {{1024, 215, "", kContainerText, "", kContainerDetails}}},
        {"largest container 1000 above the top of code 03",
         "TX",
         [](EpcraChemical& c) {
             // With no maximum amount, the container is bounded by the top of code 03, so 1000
             // fails while 999.9 in the next row passes.
             c.maxAmount = EMPTY_NUMERIC_VALUE;
             c.maxAmtLargestContainer = 1000;
         },
         {{1024, 215, "", kContainerText, "", kContainerDetails}}},
        {"largest container 999.9 within code 03",
         "TX",
         [](EpcraChemical& c) {
             c.maxAmount = EMPTY_NUMERIC_VALUE;
             c.maxAmtLargestContainer = 999.9;
         },
         {}},
        {"largest container of any size under the open code 13",
         "TX",
         [](EpcraChemical& c) {
             // Open code 13 sets no upper limit, so a container of 3e9 passes with both amounts
             // not given.
             c.aveAmount = EMPTY_NUMERIC_VALUE;
             c.aveAmountCode = "13";
             c.maxAmount = EMPTY_NUMERIC_VALUE;
             c.maxAmountCode = "13";
             c.maxAmtLargestContainer = 3e9;
         },
         {}},
        {"largest container of a mixture",
         "TX",
         [](EpcraChemical& c) {
             // The mixture wording reaches the details text too, not only the custom text.
             c.pure = false;
             c.mixture = true;
             c.maxAmtLargestContainer = 1000;
         },
         {{1024, 215, "", kContainerText, "", kContainerMixtureDetails}}},
        // Storage locations and mixture components.
        {"no storage location", "TX", [](EpcraChemical& c) { c.storageLocations.clear(); }, {{256, 230, ""}}},
        {"no storage location, children not validated",
         "TX",
         [](EpcraChemical& c) { c.storageLocations.clear(); },
         {},
         {},
         false},
        {"three components of a chemical that is not a mixture go first",
         "TX",
         [](EpcraChemical& c) {
             // Component findings of the chemical come before the storage location's child finding
             // in the expected order.
             ThreeComponents(c);
             c.storageLocations[0].pressure.clear();
         },
         {{4, 224, ""}, {256, 0, "pressure", "", "storageLocations"}}},
        {"EHS component of a pure chemical not marked EHS",
         "TX",
         [](EpcraChemical& c) { c.mixtureComponents = {EhsComponent()}; },
         {{1024, 225, ""}},
         {kChlorineEhs}},
        {"a component's EHS answer neither yes nor no",
         "TX",
         [](EpcraChemical& c) {
             // A component EHS answer of 2 is reported on the child under mixtureComponents, after
             // the chemical's own 224 finding.
             ThreeComponents(c);
             c.mixtureComponents[1].ehs = 2;
         },
         {{4, 224, ""}, {1024, 0, "ehs", "", "mixtureComponents"}}},
        {"EHS component among three of a chemical not marked EHS",
         "TX",
         [](EpcraChemical& c) {
             // With several components, an EHS component in a chemical not marked EHS is special
             // type 235 rather than 225. Here it is listed first, before 224.
             ThreeComponents(c);
             c.mixtureComponents[1] = EhsComponent();
         },
         {{1024, 235, ""}, {4, 224, ""}},
         {kChlorineEhs}},
        {"EHS mixture without components, CAS not listed",
         "TX",
         [](EpcraChemical& c) {
             // An EHS mixture with no components and an unlisted CAS raises special type 226; the
             // next row shows an EHS listing removes it.
             c.pure = false;
             c.mixture = true;
             c.ehs = 1;
         },
         {{256, 226, ""}}},
        {"EHS mixture without components, CAS listed as EHS",
         "TX",
         [](EpcraChemical& c) {
             c.pure = false;
             c.mixture = true;
             c.ehs = 1;
         },
         {},
         {{"7664-93-9", "Sulfuric acid", true}}},
        {"EHS mixture whose two components are not EHS",
         "TX",
         [](EpcraChemical& c) {
             // Two non-EHS components bring back special type 226 even with the CAS listed as EHS.
             // Two components on a mixture raise no 224 finding.
             c.pure = false;
             c.mixture = true;
             c.ehs = 1;
             ThreeComponents(c);
             c.mixtureComponents.pop_back();
         },
         {{256, 226, ""}},
         {{"7664-93-9", "Sulfuric acid", true}}},
    };
    // Each row gets a fresh ScopedListedChemicals and a fresh baseline, so setups and listings do
    // not carry into later rows.
    for (const Case& c : cases) {
        ScopedListedChemicals listed(c.listed);
        EpcraChemical chemical = ValidChemical();
        c.setup(chemical);
        // Child validation is always on here; only the sort flag varies by row.
        ExpectProblems(ValidateChemical(chemical, c.state, true, c.sortChildren), c.expected, c.name);
    }
}

// A chemical not marked as a mixture may have one component; two make it a
// mixture. An EHS component makes a pure chemical with that one component
// an EHS chemical, and any other an EHS mixture.
TEST(ChemicalRules, ComponentCountsOnBothSidesOfOne)
{
    // Rows on each side of one component, with and without the last component answered EHS.
    const struct {
        size_t components;
        bool ehsComponent;
        std::vector<Expected> expected;
    } cases[] = {
        {0, false, {}},
        {1, false, {}},
        {2, false, {{4, 224, ""}}},
        {3, false, {{4, 224, ""}}},
        {1, true, {{1024, 225, ""}}},
        {2, true, {{1024, 235, ""}, {4, 224, ""}}},
    };
    // Chlorine is listed as EHS in every row, so only the count and the EHS answer differ.
    for (const auto& c : cases) {
        ScopedListedChemicals listed({kChlorineEhs});
        EpcraChemical chemical = ValidChemical();
        ThreeComponents(chemical);
        // Resizing down from three keeps the first components. Only rows with at least one
        // component set ehsComponent, since back() needs an element.
        chemical.mixtureComponents.resize(c.components);
        if (c.ehsComponent)
            chemical.mixtureComponents.back() = EhsComponent();
        ExpectProblems(ValidateChemical(chemical, "TX"), c.expected,
                       std::to_string(c.components) + (c.ehsComponent ? " components, the last EHS" : " components"));
    }
}

// The states that require each amount: every state and territory is tried
// with the three amounts left out, so that a state dropped from or added to
// one of the lists fails.
TEST(ChemicalRules, StatesThatRequireTheAmounts)
{
    // States expected to raise special types 216 and 217; a state outside this set must raise
    // neither.
    const std::set<std::string> averageAndMaximum = {"AK", "CT", "GA", "ME", "WY"};
    // States expected to raise special type 218. NC and SC need only the container, and CT needs
    // only the two amounts.
    const std::set<std::string> largestContainer = {"AK", "GA", "ME", "NC", "SC", "WY"};
    // Each entry pairs an abbreviation with the state's full name, which appears in the expected
    // text.
    for (const auto& entry : stateNamesAndAbbreviations) {
        const std::string& state = entry.first;
        EpcraChemical chemical = ValidChemical();
        chemical.aveAmount = EMPTY_NUMERIC_VALUE;
        chemical.maxAmount = EMPTY_NUMERIC_VALUE;
        chemical.maxAmtLargestContainer = EMPTY_NUMERIC_VALUE;
        std::vector<std::string> required;
        // Only the three "required in" findings are kept, in the order the validator returns them.
        for (const Problem& p : ValidateChemical(chemical, state.c_str())) {
            if (p.specialType == 216 || p.specialType == 217 || p.specialType == 218)
                required.push_back(p.customText);
        }
        std::vector<std::string> expected;
        // The expected order is average, maximum, then container, so the validator must report
        // them in that order.
        if (averageAndMaximum.count(state)) {
            expected.push_back("<b>Average Daily Amount</b> is required in " + entry.second + ".");
            expected.push_back("<b>Maximum Amount</b> is required in " + entry.second + ".");
        }
        if (largestContainer.count(state))
            expected.push_back("<b>Maximum Amount in Largest Container</b> is required in " + entry.second + ".");
        EXPECT_EQ(required, expected) << state;
    }
}

// The bulk revalidation validates components itself and passes their
// summary; the chemical then neither reads nor checks its children.
TEST(ChemicalRules, FullFormTakesComponentSummaryFromCaller)
{
    EpcraChemical chemical = ValidChemical();
    chemical.storageLocations.clear();
    std::vector<Problem> problems;
    ChildRecordOrder order;
    // A null database is passed. The caller's summary here says one EHS component; that alone
    // yields special type 225, and the cleared storage locations raise nothing.
    chemical.Validate(nullptr, problems, order, "TX", false, false, true, 1);
    ExpectProblems(problems, {{1024, 225, ""}}, "one EHS component reported by the caller");
    // Without child checks, no child record order is written.
    EXPECT_TRUE(order.empty());

    problems.clear();
    // A summary of two non-EHS components on a chemical not marked a mixture yields special type
    // 224 alone.
    chemical.Validate(nullptr, problems, order, "TX", false, false, false, 2);
    ExpectProblems(problems, {{4, 224, ""}}, "two components reported by the caller");
}

TEST(ChemicalRules, ChildProblemsCarryTheirPositionAndName)
{
    EpcraChemical chemical = ValidChemical();
    // The second location lacks a temperature, so it alone carries a child finding; its storage
    // type names it.
    EpcraStorageLocation second = ValidStorageLocation();
    second.recordId = "SLVR2024000000000002";
    second.storageType = "Bag";
    second.temperature.clear();
    chemical.storageLocations.push_back(second);
    // A component with neither name nor CAS gives special type 233 on the mixture.
    chemical.mixtureComponents = {ValidComponent("", "")};
    chemical.mixture = true;
    chemical.pure = false;

    // Both runs must produce the same two problems. Only the item name depends on whether children
    // are validated.
    for (const bool validateChildren : {true, false}) {
        std::vector<Problem> problems = ValidateChemical(chemical, "TX", validateChildren, true);
        ASSERT_EQ(problems.size(), 2u) << Describe(problems);
        const Problem& location = problems[0];
        EXPECT_EQ(location.submodule, "storageLocations");
        EXPECT_EQ(location.fieldName, "temperature");
        // The item name comes from the storage type only when children are validated; otherwise it
        // stays empty.
        EXPECT_EQ(location.submoduleItemName, validateChildren ? "Bag" : "");
        // Sorted into display order first, so the index is that of the
        // sorted list.
        EXPECT_EQ(chemical.storageLocations[location.submoduleItemIndex].storageType, "Bag");
        const Problem& component = problems[1];
        EXPECT_EQ(component.submodule, "mixtureComponents");
        EXPECT_EQ(component.specialType, 233u);
        // The single component sits at index 0 under module "chemicals".
        EXPECT_EQ(component.submoduleItemIndex, 0);
        EXPECT_EQ(component.module, "chemicals");
    }
}

TEST(ChemicalRules, SortedChildOrderOnlyWhenBothFlagsSet)
{
    EpcraChemical chemical = ValidChemical();
    std::vector<Problem> problems;
    ChildRecordOrder order;
    // With both flags set, the order map gets the storage location record ids under
    // "storageLocations", here the baseline's one location.
    chemical.Validate(nullptr, problems, order, "TX", true, true);
    ASSERT_EQ(order.count("storageLocations"), 1u);
    EXPECT_EQ(order["storageLocations"], std::vector<std::string>{"SLVR2024000000000001"});

    ChildRecordOrder untouched;
    // Clearing only the first flag leaves the map untouched; problems is reused and not checked.
    chemical.Validate(nullptr, problems, untouched, "TX", false, true);
    EXPECT_TRUE(untouched.empty());
}

// A chemical's state is its facility's, read through the relationship
// cache, in upper case.
TEST(ChemicalRules, StateIsTheParentFacilitysInUpperCase)
{
    SqliteDatabaseContainer database;
    // An in-memory database holds only the Facilities row the lookup needs, with its state in
    // lower case.
    ASSERT_EQ(sqlite3_open(":memory:", &database.db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(database.db,
                           "CREATE TABLE Facilities (recordId TEXT, streetAddressState TEXT);"
                           "INSERT INTO Facilities VALUES ('FAVR2024000000000001', 'tx');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Caches are cleared before, so a value cached by another test is not read, and again after,
    // so this database's answer does not leak.
    Cache::ClearCachesRelatedToModule("");
    EpcraChemical chemical = ValidChemical();
    // The baseline's parent id matches the inserted facility, and its "tx" comes back upper-cased.
    EXPECT_EQ(chemical.GetStateAbbreviation(database.db), "TX");
    chemical.parentRecordId = "FAVR2024000000000999";
    // A parent with no facility row gives an empty state.
    EXPECT_EQ(chemical.GetStateAbbreviation(database.db), "");
    Cache::ClearCachesRelatedToModule("");
}
