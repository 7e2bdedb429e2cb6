// StoredChemicalsSummary.h
//
// What the facility rules need of a facility's chemicals when the chemicals'
// own rules are not run again: their counts and their stored flags, read in
// one statement with the values a read of the facility would give them.
#pragma once

#include <cstdint>
#include <string>

#include <sqlite3.h>

#include "validation/FacilityValidationInfo.h"

class EpcraFacility;

struct StoredChemicalsSummary {
    FacilityChemicalInfo info;
    // The chemicals' stored flags (each 0, 4, 1024 or 1028) combined.
    uint32_t storedFlags = 0;
};

// Summarises the chemicals whose parentRecordId is facilityId (as the
// facility's read of its chemicals selects them), each with its first
// state-field row. "ok" or the message.
std::string SummarizeStoredChemicals(sqlite3* db, const std::string& facilityId, StoredChemicalsSummary& summary);

// Runs the facility rules on `facility` as it stands (its other children
// read, its chemicals not), with its chemicals entering as their summary, and
// stores its flags with the chemicals' stored flags combined in: the flags a
// run that validates each chemical gives, while those stored flags are
// current. "ok" or the message.
std::string StoreFacilityFlagsOverStoredChemicals(sqlite3* db, EpcraFacility& facility);
