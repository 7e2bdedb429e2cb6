// EpcraChemicalTables.h
//
// The fixed names of a chemical's property and hazard columns: the property
// tags, the hazard category names (current and older wording) and the hazard
// column names. The three hazard tables share one index, 0 to 22. And the
// join of the chemicals with their facility.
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

// The chemicals, each joined with the one facility it is listed and exported
// with: its parent id may name several without regard to case (facilities
// whose ids differ only in case), and then names the one stored last, whose
// state the facility-state cache gives as well.
constexpr char kChemicalsWithTheirFacility[] =
    "Chemicals JOIN Facilities ON Chemicals.parentRecordId = Facilities.recordId AND NOT EXISTS "
    "(SELECT 1 FROM Facilities later WHERE later.recordId = Chemicals.parentRecordId AND later.rowid > "
    "Facilities.rowid)";
