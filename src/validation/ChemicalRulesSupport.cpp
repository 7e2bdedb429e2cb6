// ChemicalRulesSupport.cpp
//
// Lookups in the list of listed chemicals that the application reads at
// start-up, and the wording and state-list helpers shared by the chemical,
// mixture-component and chemical state-field rules.
#include "validation/ChemicalRules.h"

#include "util/ApplicationState.h"
#include "util/ReferenceKeys.h"
#include "util/TextHelpers.h"

bool IsListedEhsCasNumber(const std::string& casNumber)
{
    const std::string reduced = GetSimplifiedStringForImportAutoCorrect(casNumber);
    if (reduced.empty())
        return false;
    return GetApplicationState().FlaggedCasNumbers().count(reduced) > 0;
}

bool FindListedChemical(const std::string& casNumber, const std::string& name, bool* markedEhs)
{
    const std::string key = GetSimplifiedCasPlusChemicalName(casNumber, name);
    const std::map<std::string, bool>& listed = GetApplicationState().ListedChemicals();
    const auto found = listed.find(key);
    if (found == listed.end())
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

bool FacilityNotesAreGiven(const std::string& notes)
{
    return !CopyAndTrimString(notes).empty();
}

bool StateIsOneOf(const std::string& state, std::initializer_list<const char*> states)
{
    for (const char* code : states) {
        if (state == code)
            return true;
    }
    return false;
}
