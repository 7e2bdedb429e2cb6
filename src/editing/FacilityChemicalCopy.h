// FacilityChemicalCopy.h
//
// Copying every chemical of a facility, with its state-field row, storage
// locations and mixture components, to another facility in a few
// INSERT ... SELECT statements, value for value, without reading the rows
// as records.
#pragma once

#include <string>

#include <sqlite3.h>

// Copies the chemicals of sourceFacilityId, in the order the facility reads
// them, under newFacilityId, inside the caller's transaction. Each copy gets a
// new identifier made with `year`, lastModified `today` and an empty
// importDateTime, and keeps the source's stored validation flags: its values
// are the source's, and so is the state its rules are run for. Only the first
// state-field row of a chemical is copied, as only that one is read. Storage
// locations and mixture components get new identifiers, `today` and an empty
// importDateTime; state-field rows keep theirs. "ok" or the message.
std::string CopyFacilityChemicals(sqlite3* db, const std::string& sourceFacilityId, const std::string& newFacilityId,
                                  int year, const std::string& today);
