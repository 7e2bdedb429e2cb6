// EpcraChemicalTables.h
//
// The fixed names of a chemical's property and hazard columns: the property
// tags, the hazard category names (current and older wording) and the hazard
// column names. The three hazard tables share one index, 0 to 22.
#pragma once

#include <string>
#include <vector>

constexpr int kHazardCount = 23;

// "ehs" and the nine yes/no properties, in column order.
extern const std::vector<std::string> ChemicalPropertyTags;
// Display names of the hazard categories; also the JSON keys of the flags.
extern const std::vector<std::string> HazardCategories;
// The same categories as the XML submission file spells them.
extern const std::vector<std::string> OldHazardCategories;
// The hazard column names of the table "Chemicals".
extern const std::vector<std::string> HazardFieldNames;
