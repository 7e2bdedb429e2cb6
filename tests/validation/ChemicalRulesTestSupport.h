// ChemicalRulesTestSupport.h
//
// Shared by the chemical, storage location, mixture component and chemical
// state-field rule tables: a chemical that passes every rule, the expected
// form of one finding, an exact comparison of problem lists that prints both
// sides, and a scoped entry in the list of listed chemicals.
#pragma once

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "records/EpcraChemical.h"

namespace chemical_rules_test {

using Problem = DatabaseRecord::ValidationProblem;

// One expected finding: flags, special type, field name, custom text and the
// child list it belongs to ("" for the chemical's own fields).
struct Expected {
    uint32_t flags;
    uint32_t specialType;
    std::string fieldName;
    std::string customText = "";
    std::string submodule = "";
    std::string customDetailsText = "";
};

inline std::string Describe(const Problem& p)
{
    std::ostringstream out;
    out << "{" << p.flags << ", " << p.specialType << ", \"" << p.fieldName << "\", \"" << p.customText << "\", \""
        << p.submodule << "\"";
    if (!p.customDetailsText.empty())
        out << ", details \"" << p.customDetailsText << "\"";
    out << "}";
    return out.str();
}

inline std::string Describe(const std::vector<Problem>& problems)
{
    std::string text;
    for (const Problem& p : problems)
        text += "\n    " + Describe(p);
    return text.empty() ? " (none)" : text;
}

// The problems must be exactly the expected ones, in order.
inline void ExpectProblems(const std::vector<Problem>& problems, const std::vector<Expected>& expected,
                           const std::string& caseName)
{
    bool same = problems.size() == expected.size();
    for (size_t i = 0; same && i < problems.size(); ++i) {
        const Problem& p = problems[i];
        const Expected& e = expected[i];
        same = p.flags == e.flags && p.specialType == e.specialType && p.fieldName == e.fieldName &&
            p.customText == e.customText && p.submodule == e.submodule && p.customDetailsText == e.customDetailsText;
    }
    std::vector<Problem> wanted;
    for (const Expected& e : expected) {
        Problem p("chemicals", e.fieldName);
        p.flags = e.flags;
        p.specialType = e.specialType;
        p.customText = e.customText;
        p.submodule = e.submodule;
        p.customDetailsText = e.customDetailsText;
        wanted.push_back(p);
    }
    EXPECT_TRUE(same) << caseName << "\n  got:" << Describe(problems) << "\n  expected:" << Describe(wanted);
}

inline EpcraStorageLocation ValidStorageLocation()
{
    EpcraStorageLocation location;
    location.recordId = "SLVR2024000000000001";
    location.locationDescription = "Tank farm, north side";
    location.storageType = "Above ground tank";
    location.pressure = "Ambient pressure";
    location.temperature = "Ambient temperature";
    location.amount.amount = 900;
    location.amount.unit = "pounds";
    return location;
}

inline EpcraMixtureComponent ValidComponent(const std::string& name, const std::string& cas)
{
    EpcraMixtureComponent component;
    component.componentName = name;
    component.casNumber = cas;
    component.ehs = 0;
    return component;
}

// A pure liquid, not EHS, one hazard, consistent amounts and codes (03 is
// 500 to 999 pounds), one storage location: no rule finds anything in a
// state without extra chemical rules, such as TX.
inline EpcraChemical ValidChemical()
{
    EpcraChemical chemical;
    chemical.recordId = "CHVR2024000000000001";
    chemical.parentRecordId = "FAVR2024000000000001";
    chemical.chemName = "Sulfuric acid";
    chemical.casNumber = "7664-93-9";
    chemical.ehs = 0;
    chemical.pure = true;
    chemical.liquid = true;
    chemical.SetHazard(0, true);
    chemical.aveAmount = 500;
    chemical.aveAmountCode = "03";
    chemical.maxAmount = 900;
    chemical.maxAmountCode = "03";
    chemical.daysOnSite = 365;
    chemical.maxAmtLargestContainer = 100;
    chemical.storageLocations.push_back(ValidStorageLocation());
    return chemical;
}

// Problems of a chemical validated as one record is (children validated and
// sorted).
inline std::vector<Problem> ValidateChemical(EpcraChemical& chemical, const char* state, bool validateChildren = true,
                                             bool sortChildren = true)
{
    std::vector<Problem> problems;
    ChildRecordOrder order;
    chemical.Validate(nullptr, problems, order, state, validateChildren, sortChildren);
    return problems;
}

// Adds entries to the application's list of listed chemicals for one test
// and takes them out again afterwards.
class ScopedListedChemical {
public:
    ScopedListedChemical(const std::string& cas, const std::string& name, bool markedEhs)
        : _key(InvoraApplication::GetSimplifiedCasPlusChemicalName(cas, name))
    {
        gQVF._listOfListsChemicals[_key] = markedEhs;
        _reducedCas = InvoraApplication::GetSimplifiedStringForImportAutoCorrect(cas);
        if (markedEhs && !_reducedCas.empty())
            _addedCas = gQVF._listOfListsFlaggedCasNumbers.insert(_reducedCas).second;
    }
    ~ScopedListedChemical()
    {
        gQVF._listOfListsChemicals.erase(_key);
        if (_addedCas)
            gQVF._listOfListsFlaggedCasNumbers.erase(_reducedCas);
    }
    ScopedListedChemical(const ScopedListedChemical&) = delete;
    ScopedListedChemical& operator=(const ScopedListedChemical&) = delete;

private:
    std::string _key;
    std::string _reducedCas;
    bool _addedCas = false;
};

// An entry of the list of listed chemicals that a table row needs.
struct Listed {
    std::string cas;
    std::string name;
    bool markedEhs;
};

// Keeps the entries of one table row in the list while the row runs.
class ScopedListedChemicals {
public:
    explicit ScopedListedChemicals(const std::vector<Listed>& entries)
    {
        for (const Listed& entry : entries)
            _entries.push_back(std::make_unique<ScopedListedChemical>(entry.cas, entry.name, entry.markedEhs));
    }

private:
    std::vector<std::unique_ptr<ScopedListedChemical>> _entries;
};

}  // namespace chemical_rules_test
