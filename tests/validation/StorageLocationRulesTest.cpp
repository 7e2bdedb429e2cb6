// StorageLocationRulesTest.cpp
//
// The rules of one storage location: what a chemical above the thresholds
// must describe, confidential locations (Texas asks anyway), the amount and
// its unit, and Alaska's pounds.
#include <functional>
#include <limits>

#include "ChemicalRulesTestSupport.h"

using namespace chemical_rules_test;

namespace {

// One row of the table: a case name, the state code passed to the rules as given (case included),
// a setup that changes a valid chemical and location, and the problems expected, written without
// their submodule.
struct Case {
    const char* name;
    const char* state;
    std::function<void(EpcraChemical&, EpcraStorageLocation&)> setup;
    std::vector<Expected> expected;
};

// Marks the chemical below the thresholds and resets the location to a default-constructed one.
// The expectations differ by state: TX expects nothing, while AK still expects the amount and
// amountUnits problems.
void EmptyLocationOfChemicalBelowThresholds(EpcraChemical& c, EpcraStorageLocation& l)
{
    c.belowReportingThresholds = true;
    l = EpcraStorageLocation();
}

}  // namespace

TEST(StorageLocationRules, EachRuleBrokenAndPassed)
{
    using C = EpcraChemical;
    using L = EpcraStorageLocation;
    // Lower-case codes tell rules apart. "tx" still gets the confidential-description problem, as
    // "TX" does, and "ak" gets the missing-amount problem. Yet "ak" in gallons expects nothing
    // where "AK" expects an amountUnits problem, so only the unit check wants the exact code.
    const Case cases[] = {
        {"valid location", "TX", [](C&, L&) {}, {}},
        {"description missing",
         "TX",
         [](C&, L& l) { l.locationDescription.clear(); },
         {{256, 0, "locationDescription"}}},
        {"confidential, no description, CO",
         "CO",
         [](C& c, L& l) {
             // With the confidential box checked, the missing description is expected to pass in
             // CO but not in TX.
             c.confidentialStorageLocs = true;
             l.locationDescription.clear();
         },
         {}},
        {"confidential, no description, TX",
         "TX",
         [](C& c, L& l) {
             c.confidentialStorageLocs = true;
             l.locationDescription.clear();
         },
         {{256, 0, "locationDescription"}}},
        {"confidential, no description, tx",
         "tx",
         [](C& c, L& l) {
             c.confidentialStorageLocs = true;
             l.locationDescription.clear();
         },
         {{256, 0, "locationDescription"}}},
        {"confidential written in the description",
         "TX",
         [](C&, L& l) { l.locationDescription = "Confidential area"; },
         {{4, 234, "locationDescription"}}},
        {"confidential written and checked",
         "TX",
         [](C& c, L& l) {
             c.confidentialStorageLocs = true;
             l.locationDescription = "Confidential area";
         },
         {}},
        {"storage type missing", "TX", [](C&, L& l) { l.storageType.clear(); }, {{256, 0, "storageType"}}},
        {"pressure of blanks", "TX", [](C&, L& l) { l.pressure = " \t "; }, {{256, 0, "pressure"}}},
        {"temperature missing", "TX", [](C&, L& l) { l.temperature.clear(); }, {{256, 0, "temperature"}}},
        {"amount not given, unit blank",
         "TX",
         [](C&, L& l) {
             // An unset amount with a blank unit expects no problem. A zero amount with a blank
             // unit, further down, expects both a zero-amount problem and a missing-unit problem.
             l.amount.amount = EMPTY_NUMERIC_VALUE;
             l.amount.unit.clear();
         },
         {}},
        {"amount not given in ak", "ak", [](C&, L& l) { l.amount.amount = EMPTY_NUMERIC_VALUE; }, {{256, 0, "amount"}}},
        {"negative amount", "TX", [](C&, L& l) { l.amount.amount = -1; }, {{1024, 0, "amount"}}},
        {"amount -0.01", "TX", [](C&, L& l) { l.amount.amount = -0.01; }, {{1024, 0, "amount"}}},
        {"amount 0.01", "TX", [](C&, L& l) { l.amount.amount = 0.01; }, {}},
        {"amount the largest number", "TX", [](C&, L& l) { l.amount.amount = std::numeric_limits<double>::max(); }, {}},
        {"amount past the largest number",
         "TX",
         [](C&, L& l) { l.amount.amount = std::numeric_limits<double>::infinity(); },
         {{1024, 0, "amount"}}},
        {"amount zero, unit blank",
         "TX",
         [](C&, L& l) {
             l.amount.amount = 0;
             l.amount.unit.clear();
         },
         {{1024, 268, "", "<b>Maximum Amount</b> must be greater than zero."}, {256, 0, "amountUnits"}}},
        {"amount without unit", "TX", [](C&, L& l) { l.amount.unit = "  "; }, {{256, 0, "amountUnits"}}},
        {"AK in Pounds", "AK", [](C&, L& l) { l.amount.unit = "Pounds"; }, {}},
        {"AK in gallons", "AK", [](C&, L& l) { l.amount.unit = "gallons"; }, {{1024, 263, "amountUnits"}}},
        {"ak in gallons: the unit rule wants the exact code", "ak", [](C&, L& l) { l.amount.unit = "gallons"; }, {}},
        {"below the thresholds, empty location, TX", "TX", EmptyLocationOfChemicalBelowThresholds, {}},
        {"below the thresholds, empty location, AK",
         "AK",
         EmptyLocationOfChemicalBelowThresholds,
         {{256, 0, "amount"}, {1024, 263, "amountUnits"}}},
    };
    // Each case starts again from ValidChemical() and ValidStorageLocation(), so a case's expected
    // list reflects only what its own setup changed.
    for (const Case& c : cases) {
        EpcraChemical chemical = ValidChemical();
        EpcraStorageLocation location = ValidStorageLocation();
        c.setup(chemical, location);

        // The problem is a template that ValidateStorageLocation fills in for each problem it
        // reports. The checks after the call require that its specialType and customText are left
        // unchanged.
        Problem problem("chemicals", "chemName");
        problem.submodule = "storageLocations";
        std::vector<Problem> problems;
        chemical.ValidateStorageLocation(location, problems, problem, c.state);

        // The cases leave the submodule out, so it is filled in on a copy to match the template's
        // "storageLocations".
        std::vector<Expected> expected = c.expected;
        for (Expected& e : expected)
            e.submodule = "storageLocations";
        ExpectProblems(problems, expected, c.name);
        // A rule that set a special type or custom text on the template would carry it into the
        // problems reported after it, so the template must come back untouched.
        EXPECT_EQ(problem.specialType, 0u) << c.name;
        EXPECT_TRUE(problem.customText.empty()) << c.name;
    }
}
