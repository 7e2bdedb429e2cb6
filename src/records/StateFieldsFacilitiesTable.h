// StateFieldsFacilitiesTable.h
//
// The facility state-field table: which states ask for extra facility facts,
// which columns they use in which order, with labels, pick lists and the
// required rules. Built on first use and read-only afterwards.
#pragma once

#include "records/StateFieldsTable.h"

const StateFieldsTable& FacilityStateFieldsTable();
