// EpcraChemicalHazards.cpp
//
// Translations between hazard category names (current and older wording),
// hazard column names and the chemical's hazard flags, used by editing,
// search, import and export. Indexes outside 0 to 22 never reach the flags.
#include "records/EpcraChemical.h"

#include "util/TextHelpers.h"

namespace {

bool IsHazardIndex(int index)
{
    return index >= 0 && index < kHazardCount;
}

}  // namespace

bool EpcraChemical::AreAnyHazardsSet() const
{
    for (bool hazard : hazards)
        if (hazard)
            return true;
    return false;
}

bool EpcraChemical::GetHazard(int index) const
{
    return IsHazardIndex(index) && hazards[index];
}

void EpcraChemical::SetHazard(int index, bool value)
{
    if (IsHazardIndex(index))
        hazards[index] = value;
}

// The older wording of two categories is rewritten to the current one; the
// others differ only in letter case, which the comparison ignores.
int EpcraChemical::GetHazardIndex(const char* name)
{
    if (!name)
        return -1;
    std::string current = name;
    if (strstrnocase(name, "toxicity(single"))
        current = CopyReplaceInString(current, "toxicity(single", "toxicity (single", 1, false);
    else if (strstrnocase(name, "liquid, solid or gas"))
        current = CopyReplaceInString(current, "liquid, solid or gas", "liquid, solid, or gas", 1, false);
    return GetIndexOfStringInVector(HazardCategories, current.c_str(), false);
}

std::string EpcraChemical::GetHazardCategory(int index)
{
    return IsHazardIndex(index) ? HazardCategories[index] : "";
}

std::string EpcraChemical::GetHazardFieldName(int index)
{
    return IsHazardIndex(index) ? HazardFieldNames[index] : "";
}

int EpcraChemical::GetHazardFieldNameIndex(const char* name)
{
    return name ? GetIndexOfStringInVector(HazardFieldNames, name, false) : -1;
}

bool EpcraChemical::IsBooleanFieldStatic(const std::string& name)
{
    return GetIndexOfStringInVector(ChemicalPropertyTags, name.c_str(), false) != -1 ||
        GetHazardIndex(name.c_str()) != -1 || GetIndexOfStringInVector(HazardFieldNames, name.c_str(), false) != -1;
}
