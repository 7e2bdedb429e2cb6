// EpcraChemicalTables.cpp
//
// The property and hazard tables, built once before main and never changed.
// The older wording differs only in commas, capitals and one space, so every
// older name maps back to its current index (see EpcraChemical::GetHazardIndex).
#include "records/EpcraChemicalTables.h"

// Ten entries, ehs first, then the nine yes/no properties. Their positions follow the columns, so
// the entries must stay in that order.
const std::vector<std::string> ChemicalPropertyTags = {
    "ehs", "pure", "mixture", "solid", "liquid", "gas", "sameAsLastYear",
    "belowReportingThresholds", "confidentialStorageLocs", "tradeSecret",
};

// Twenty-three entries, one per index below kHazardCount: 0 to 11 are physical hazards, 12 to 21
// health hazards, and 22 the unclassified one. The PDF writer relies on these positions and
// hazards[i] means the category at i, so inserting or reordering entries shifts every flag.
const std::vector<std::string> HazardCategories = {
    "Explosive",
    "Flammable (gases, aerosols, liquids, or solids)",
    "Oxidizer (liquid, solid, or gas)",
    "Self-reactive",
    "Pyrophoric (liquid or solid)",
    "Pyrophoric gas",
    "Self-heating",
    "Organic peroxide",
    "Corrosive to metal",
    "Gas under pressure (compressed gas)",
    "In contact with water emits flammable gas",
    "Combustible dust",
    "Acute toxicity (any route of exposure)",
    "Skin corrosion or irritation",
    "Serious eye damage or eye irritation",
    "Respiratory or skin sensitization",
    "Germ cell mutagenicity",
    "Carcinogenicity",
    "Reproductive toxicity",
    "Specific target organ toxicity (single or repeated exposure)",
    "Aspiration hazard",
    "Simple asphyxiant",
    "Hazard not otherwise classified",
};

// Entry i must name the same category as HazardCategories[i], with only the spelling different,
// e.g. Pyrophoric Gas against Pyrophoric gas, or no space before the parenthesis at index 19. The
// XML writer indexes this table using the length of HazardCategories, so both must keep 23
// entries.
const std::vector<std::string> OldHazardCategories = {
    "Explosive",
    "Flammable (gases, aerosols, liquids, or solids)",
    "Oxidizer (liquid, solid or gas)",
    "Self-reactive",
    "Pyrophoric (liquid or solid)",
    "Pyrophoric Gas",
    "Self-heating",
    "Organic peroxide",
    "Corrosive to metal",
    "Gas under pressure (compressed gas)",
    "In contact with water emits flammable gas",
    "Combustible Dust",
    "Acute toxicity (any route of exposure)",
    "Skin corrosion or irritation",
    "Serious eye damage or eye irritation",
    "Respiratory or skin sensitization",
    "Germ cell mutagenicity",
    "Carcinogenicity",
    "Reproductive toxicity",
    "Specific target organ toxicity(single or repeated exposure)",
    "Aspiration hazard",
    "Simple Asphyxiant",
    "Hazard Not Otherwise Classified",
};

// The database column of each hazard, indexed 0 to 22 in the same order as the two name tables.
const std::vector<std::string> HazardFieldNames = {
    "hazardExplosive",
    "hazardFlammable",
    "hazardOxidizer",
    "hazardSelfReactive",
    "hazardPyrophoricLiquidSolid",
    "hazardPyrophoricGas",
    "hazardSelfHeating",
    "hazardOrganicPeroxide",
    "hazardCorrosiveToMetal",
    "hazardGasUnderPressure",
    "hazardContactWithWaterEmitsFlammableGas",
    "hazardCombustibleDust",
    "hazardAcuteToxicity",
    "hazardSkinCorrosionOrIrritation",
    "hazardSeriousEyeDamageOrIrritation",
    "hazardRespiratoryOrSkinSensitization",
    "hazardGermCellMutagenicity",
    "hazardCarcinogenicity",
    "hazardReproductiveToxicity",
    "hazardSpecificTargetOrganToxicity",
    "hazardAspiration",
    "hazardSimpleAsphyxiant",
    "hazardNotOtherwiseClassified",
};
