// ChemicalRulesSupport.cpp
//
// Lookups in the list of listed chemicals that the application reads at
// start-up, and the wording and state-list helpers shared by the chemical,
// mixture-component and chemical state-field rules.
#include "validation/ChemicalRules.h"

#include "app/InvoraApplication.h"
#include "util/TextHelpers.h"

bool IsListedEhsCasNumber(const std::string& casNumber)
{
    const std::string reduced = InvoraApplication::GetSimplifiedStringForImportAutoCorrect(casNumber);
    if (reduced.empty())
        return false;
    return gQVF._listOfListsFlaggedCasNumbers.count(reduced) > 0;
}

bool FindListedChemical(const std::string& casNumber, const std::string& name, bool* markedEhs)
{
    const std::string key = InvoraApplication::GetSimplifiedCasPlusChemicalName(casNumber, name);
    const auto found = gQVF._listOfListsChemicals.find(key);
    if (found == gQVF._listOfListsChemicals.end())
        return false;
    *markedEhs = found->second;
    return true;
}

bool IsOrganorhodiumName(const std::string& name)
{
    return StringContainsString(name, "Organorhodium Complex", false);
}

void ApplyMixtureWording(std::string& text)
{
    ReplaceInString(&text, "Amount", "Amount (Total Mixture)", -1, true);
}

bool StateIsOneOf(const std::string& state, std::initializer_list<const char*> states)
{
    for (const char* code : states) {
        if (state == code)
            return true;
    }
    return false;
}
