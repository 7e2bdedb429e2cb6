// StateFieldsChemicalsTable.h
//
// The chemical state-field table: which states ask for extra facts about each
// chemical, which columns they use in which order, with labels, pick lists
// and the required rules. Built on first use and read-only afterwards.
#pragma once

#include "records/StateFieldsTable.h"

const StateFieldsTable& ChemicalStateFieldsTable();
