// Cache.cpp
//
// The record-count and relationship cache, one set of maps per connection.
// Counts are keyed by the lower-cased table name, since SQLite's table names
// ignore case. A map pair that is empty is "not filled": a database whose
// contacts have no links reads the links again at every question, which is
// cheap for such a table.
#include "database/Cache.h"

#include <Poco/String.h>

#include "database/ConnectionState.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "records/DatabaseRecord.h"
#include "util/ApplicationServices.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// One row of a relationship table as the pair of its two texts; false for a
// row where either is NULL, which links nothing.
bool ReadIdPair(const StatementRow& row, std::string& first, std::string& second)
{
    if (row.IsNull(0) || row.IsNull(1))
        return false;
    first = row.Text(0);
    second = row.Text(1);
    return true;
}

}  // namespace

// The connection goes through gDB.Connection first, and its ConnectionState holds the maps, so
// each connection keeps its own cache.
Cache::Maps& Cache::MapsOf(sqlite3* connection)
{
    return StateOf(gDB.Connection(connection)).cache;
}

// The pointer points into the cached map, so it is valid only until the next clear or fill of that
// map.
template <class Ids>
const Ids* Cache::Find(const RecordIdMapOf<Ids>& sets, const std::string& id)
{
    auto found = sets.find(id);
    return found == sets.end() ? nullptr : &found->second;
}

// -1 stands for "not known". On a miss the table length is read and then cached. *count is left
// alone when that read fails.
std::string Cache::GetRecordCount(sqlite3* connection, const std::string& table, int* count)
{
    const int cached = GetCachedRecordCount(table, connection);
    if (cached != -1) {
        *count = cached;
        return "ok";
    }
    int length = 0;
    std::string status = gDB.GetTableLength(connection, table, &length);
    if (status != "ok")
        return status;
    SetCachedRecordCount(table, length, connection);
    *count = length;
    return "ok";
}

// Entries are set to -1 rather than erased, which GetCachedRecordCount treats the same as absent.
// An empty table name invalidates every count, on every connection.
void Cache::InvalidateRecordCount(const std::string& table)
{
    const std::string key = Poco::toLower(table);
    ForEachConnectionState([&](ConnectionState& state) {
        auto& counts = state.cache.recordCounts;
        if (key.empty()) {
            for (auto& entry : counts)
                entry.second = -1;
            return;
        }
        auto found = counts.find(key);
        if (found != counts.end())
            found->second = -1;
    });
}

int Cache::GetCachedRecordCount(const std::string& table, sqlite3* connection)
{
    auto& counts = MapsOf(connection).recordCounts;
    auto found = counts.find(Poco::toLower(table));
    return found == counts.end() ? -1 : found->second;
}

void Cache::SetCachedRecordCount(const std::string& table, int count, sqlite3* connection)
{
    MapsOf(connection).recordCounts[Poco::toLower(table)] = count;
}

// Module names other than these four do nothing. "contacts" keeps the chemical maps, and
// "chemicals" keeps the state and contact-link maps. The facilities count is invalidated in all
// four cases, contacts unless "chemicals", chemicals unless "contacts".
void Cache::ClearCachesRelatedToModule(const std::string& module)
{
    const bool all = module.empty();
    const bool facilities = module == "facilities";
    const bool contacts = module == "contacts";
    const bool chemicals = module == "chemicals";
    if (!all && !facilities && !contacts && !chemicals)
        return;
    ForEachConnectionState([&](ConnectionState& state) {
        Maps& maps = state.cache;
        if (all || facilities || contacts) {
            maps.facilityStates.clear();
            maps.contactsToFacilities.clear();
            maps.facilitiesToContacts.clear();
        }
        if (all || facilities || chemicals) {
            maps.chemicalsToFacilities.clear();
            maps.facilitiesToChemicals.clear();
        }
    });
    InvalidateRecordCount("facilities");
    if (!chemicals)
        InvalidateRecordCount("contacts");
    if (!contacts)
        InvalidateRecordCount("chemicals");
}

std::string Cache::FillFacilityStates(sqlite3* connection)
{
    sqlite3* c = gDB.Connection(connection);
    auto& states = MapsOf(c).facilityStates;
    // States are upper-cased. Rows with an empty id or state are left out, so such a facility
    // reads as "". If no facility has a state, the map stays empty and is read again at every
    // question.
    states.clear();
    const std::string sql = "SELECT recordId, streetAddressState FROM Facilities";
    Statement select(c, sql, "FillFacilityStates()");
    bool canceled = false;
    std::string status = select.EachRow([&](const StatementRow& row) {
        // A cancelled fill keeps nothing: a part-filled map would pass for
        // a full one and hide the facilities not yet read.
        if (GetApplicationServices().IsOperationCanceled()) {
            canceled = true;
            return false;
        }
        const std::string id = row.Text(0);
        const std::string state = Poco::toUpper(row.Text(1));
        if (!id.empty() && !state.empty())
            states[id] = state;
        return true;
    });
    if (canceled || status != "ok")
        states.clear();
    return status;
}

std::string Cache::FillContactsToFacilitiesCache(sqlite3* connection)
{
    sqlite3* c = gDB.Connection(connection);
    Maps& maps = MapsOf(c);
    PrintMessage("FillContactsToFacilitiesCache() starting read of contact links", kPrintStartStopwatch);
    // allContacts is refilled before the links are read, and the status of that read is not
    // checked.
    maps.allContacts.clear();
    gDB.ReadTextFieldToStringSet(c, "contacts", "recordId", maps.allContacts, nullptr, EMPTY_NUMERIC_VALUE);
    const std::string sql = "SELECT contactRecordId, facilityRecordId FROM contactLinks";
    Statement select(c, sql, "FillContactsToFacilitiesCache()");
    // A statement that fails to prepare returns before the link maps are cleared, so the previous
    // link maps stay as they were.
    if (!select.Succeeded())
        return select.Status();
    maps.contactsToFacilities.clear();
    maps.facilitiesToContacts.clear();
    std::string status = select.EachRow([&](const StatementRow& row) {
        std::string contact, facility;
        if (!ReadIdPair(row, contact, facility))
            return;
        // Both directions come from the same row, so each map mirrors the other.
        maps.contactsToFacilities[contact].Add(facility);
        maps.facilitiesToContacts[facility].Add(contact);
    });
    if (status != "ok") {
        maps.contactsToFacilities.clear();
        maps.facilitiesToContacts.clear();
        return status;
    }
    PrintMessage("FillContactsToFacilitiesCache() finished read of contact links", kPrintStopwatchSuffix);
    return "ok";
}

std::string Cache::FillChemicalsToFacilitiesCache(sqlite3* connection)
{
    sqlite3* c = gDB.Connection(connection);
    Maps& maps = MapsOf(c);
    PrintMessage("FillChemicalsToFacilitiesCache() starting read of chemicals", kPrintStartStopwatch);
    const std::string sql = "SELECT parentRecordId, recordId FROM chemicals";
    Statement select(c, sql, "FillChemicalsToFacilitiesCache()");
    if (!select.Succeeded())
        return select.Status();
    maps.chemicalsToFacilities.clear();
    maps.facilitiesToChemicals.clear();
    std::string status = select.EachRow([&](const StatementRow& row) {
        std::string parent, chemical;
        if (!ReadIdPair(row, parent, chemical))
            return;
        // Each chemical has one parent; if a chemical id appeared on two rows, the last one read
        // would win.
        maps.chemicalsToFacilities[chemical] = parent;
        maps.facilitiesToChemicals[parent].insert(chemical);
    });
    if (status != "ok") {
        maps.chemicalsToFacilities.clear();
        maps.facilitiesToChemicals.clear();
        return status;
    }
    PrintMessage("Search::FillChemicalsToFacilitiesCache() finished read of chemicals", kPrintStopwatchSuffix);
    return "ok";
}

// Chemicals are filled first. The contacts are filled only if that succeeded, and the first
// failure is returned.
std::string Cache::FillLinkMapsIfEmpty(sqlite3* connection)
{
    sqlite3* c = gDB.Connection(connection);
    const Maps& maps = MapsOf(c);
    std::string status = "ok";
    if (maps.facilitiesToChemicals.empty())
        status = FillChemicalsToFacilitiesCache(c);
    if (status == "ok" && maps.facilitiesToContacts.empty())
        status = FillContactsToFacilitiesCache(c);
    return status;
}

// The state code whose rules a contact of the facility answers to: the
// facility's state as the facility rules read it, trimmed and in capitals, so
// that a contact validated alone and within its facility is judged alike.
std::string Cache::ContactRulesStateOf(sqlite3* connection, const std::string& facilityId)
{
    return CopyAndTrimString(GetFacilityState(connection, facilityId));
}

// "" means an unknown facility, a facility without a state, or a failed fill; callers can't tell
// these apart.
std::string Cache::GetFacilityState(sqlite3* connection, const std::string& facilityId)
{
    auto& states = MapsOf(connection).facilityStates;
    if (states.empty() && FillFacilityStates(connection) != "ok")
        return "";
    auto found = states.find(facilityId);
    return found == states.end() ? "" : found->second;
}

void Cache::GetContactStates(sqlite3* connection, const std::string& contactId, std::set<std::string>& states)
{
    // A contact without links, or a failed fill, adds nothing to states.
    if (const LinkedIds* facilities = GetFacilitiesForContact(connection, contactId))
        GetFacilityStates(connection, *facilities, states);
}

void Cache::GetFacilityStates(sqlite3* connection, const LinkedIds& facilities, std::set<std::string>& states)
{
    for (const std::string& facility : facilities) {
        const std::string state = ContactRulesStateOf(connection, facility);
        if (!state.empty())
            states.insert(state);
    }
}

void Cache::GroupFacilitiesByState(sqlite3* connection, const LinkedIds& facilities,
                                   std::map<std::string, std::vector<std::string>>& byState)
{
    for (const std::string& facility : facilities) {
        std::string state = ContactRulesStateOf(connection, facility);
        // Facilities without a state are left out of byState altogether.
        if (!state.empty())
            byState[std::move(state)].push_back(facility);
    }
}

const LinkedIds* Cache::GetFacilitiesForContact(sqlite3* connection, const std::string& contactId)
{
    Maps& maps = MapsOf(connection);
    // nullptr stands both for a failed fill and for a contact with no links.
    if (maps.contactsToFacilities.empty() && FillContactsToFacilitiesCache(connection) != "ok")
        return nullptr;
    return Find(maps.contactsToFacilities, contactId);
}

const LinkedIds* Cache::GetContactsForFacility(sqlite3* connection, const std::string& facilityId)
{
    Maps& maps = MapsOf(connection);
    if (maps.facilitiesToContacts.empty() && FillContactsToFacilitiesCache(connection) != "ok")
        return nullptr;
    return Find(maps.facilitiesToContacts, facilityId);
}

int Cache::GetNumOrphanContacts(sqlite3* connection)
{
    std::set<std::string> orphans;
    GetOrphanContacts(connection, orphans);
    return static_cast<int>(orphans.size());
}

// Orphans are contacts in allContacts with no entry among the links. With contacts {A, B, C} and
// links only for A, B and C are added. With no links at all, every contact is an orphan, and the
// links are read again at each call.
void Cache::GetOrphanContacts(sqlite3* connection, std::set<std::string>& contacts)
{
    Maps& maps = MapsOf(connection);
    if (maps.contactsToFacilities.empty() && FillContactsToFacilitiesCache(connection) != "ok")
        return;
    for (const std::string& contact : maps.allContacts)
        if (!maps.contactsToFacilities.count(contact))
            contacts.insert(contact);
}

const std::set<std::string>* Cache::GetChemicalsForFacility(sqlite3* connection, const std::string& facilityId)
{
    Maps& maps = MapsOf(connection);
    if (maps.facilitiesToChemicals.empty() && FillChemicalsToFacilitiesCache(connection) != "ok")
        return nullptr;
    return Find(maps.facilitiesToChemicals, facilityId);
}

// "" for an unknown chemical or a failed fill.
std::string Cache::GetParentFacilityIdForChemical(sqlite3* connection, const std::string& chemicalId)
{
    Maps& maps = MapsOf(connection);
    if (maps.chemicalsToFacilities.empty() && FillChemicalsToFacilitiesCache(connection) != "ok")
        return "";
    auto found = maps.chemicalsToFacilities.find(chemicalId);
    return found == maps.chemicalsToFacilities.end() ? "" : found->second;
}
