// RequiredChildRecords.h
//
// The child rows every facility must carry: its "Dun & Bradstreet" and
// "NAICS" identifier records and a "24-hour" phone. Record editing adds them
// for one facility of the user's database, the import for every staged one.
#pragma once

#include <string>

#include <sqlite3.h>

// Bits of the required identifier types a facility already has.
constexpr int kHasDunAndBradstreetId = 1;
constexpr int kHasNaicsId = 2;
constexpr int kHasAllRequiredIds = kHasDunAndBradstreetId | kHasNaicsId;

// The bit of a required identifier type (ASCII case ignored, otherwise exact),
// 0 for any other type.
int RequiredFacilityIdTypeBit(const std::string& type);

// Writes an empty identifier record of the reporting year for each required
// type whose bit is clear in presentTypes, "Dun & Bradstreet" first. "ok" or
// the logged "AddToDatabase() failed in " + caller + ": " message.
std::string AddMissingRequiredFacilityIds(sqlite3* db, const std::string& facilityId, int presentTypes, int year,
                                          const std::string& caller);
// Writes the facility's empty "24-hour" phone, stamped today; "ok" or the
// logged message as above.
std::string AddRequiredFacilityPhone(sqlite3* db, const std::string& facilityId, int year,
                                     const std::string& caller);
