// Cache.h
//
// Answers from memory the questions the database layer asks again and
// again: row counts, facility states, contact-facility links and the
// chemicals of each facility. Each connection has maps of its own
// (ConnectionState), so a fill from one database never answers for another.
// Each map pair is filled with one query the first time it is asked after a
// clear; code that changes rows clears it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "database/LinkedIds.h"
#include "util/TextCompare.h"

class Cache {
public:
    // The row count of the table, counted when missing or stale.
    static std::string GetRecordCount(sqlite3* connection, const std::string& table, int* count);
    // Marks the table's cached row count stale (-1), the name compared
    // ignoring ASCII case; an empty name marks every table. Every
    // connection's count goes stale: the changed file may be open (or
    // attached) on more than one.
    static void InvalidateRecordCount(const std::string& table);
    // The connection's (null = gDB's) cached count, -1 when stale or never counted.
    static int GetCachedRecordCount(const std::string& table, sqlite3* connection = nullptr);
    static void SetCachedRecordCount(const std::string& table, int count, sqlite3* connection = nullptr);

    // "facilities", "contacts", "chemicals" or "" (everything); others clear
    // nothing. Clears the maps of every connection, as InvalidateRecordCount.
    static void ClearCachesRelatedToModule(const std::string& module);

    static std::string GetFacilityState(sqlite3* connection, const std::string& facilityId);
    // The state codes whose rules a contact answers to: those of its
    // facilities as the facility rules read them, trimmed and in capitals
    // (those that have one), added to the set.
    static void GetContactStates(sqlite3* connection, const std::string& contactId, std::set<std::string>& states);
    // The same for the facilities given.
    static void GetFacilityStates(sqlite3* connection, const LinkedIds& facilities, std::set<std::string>& states);
    // The facilities given, grouped by their state code as GetContactStates
    // gives it, each group in the order of the id columns; a facility
    // without one is left out. One look-up per facility, however many
    // states the facilities are in.
    static void GroupFacilitiesByState(sqlite3* connection, const LinkedIds& facilities,
                                       std::map<std::string, std::vector<std::string>>& byState);
    // The facilities linked to the contact, or null; valid until the next clear.
    static const LinkedIds* GetFacilitiesForContact(sqlite3* connection, const std::string& contactId);
    static const LinkedIds* GetContactsForFacility(sqlite3* connection, const std::string& facilityId);
    static int GetNumOrphanContacts(sqlite3* connection);
    static void GetOrphanContacts(sqlite3* connection, std::set<std::string>& contacts);
    // The facility's chemicals by their own ids, or null.
    static const std::set<std::string>* GetChemicalsForFacility(sqlite3* connection, const std::string& facilityId);
    static std::string GetParentFacilityIdForChemical(sqlite3* connection, const std::string& chemicalId);

    static std::string FillFacilityStates(sqlite3* connection);
    static std::string FillContactsToFacilitiesCache(sqlite3* connection);
    static std::string FillChemicalsToFacilitiesCache(sqlite3* connection);
    // Fills the chemical and contact link maps that are still empty, as the
    // lookups above do on first use, but answers a fill's failure, which the
    // lookups cannot tell from a record without links.
    static std::string FillLinkMapsIfEmpty(sqlite3* connection);

    // The maps one connection's answers come from; held by its ConnectionState.
    struct Maps {
        std::map<std::string, int> recordCounts;  // keyed by lower-cased table name
        RecordIdLookupMap<std::string> facilityStates;
        std::set<std::string> allContacts;  // each contact's own id, exactly
        RecordIdMapOf<LinkedIds> contactsToFacilities;
        RecordIdMapOf<LinkedIds> facilitiesToContacts;
        RecordIdMap chemicalsToFacilities;
        // A chemical is listed by its own id, exactly: two chemicals whose
        // ids differ only in case are two chemicals of the facility.
        RecordIdMapOf<std::set<std::string>> facilitiesToChemicals;
    };

private:
    static std::string ContactRulesStateOf(sqlite3* connection, const std::string& facilityId);
    static Maps& MapsOf(sqlite3* connection);
    template <class Ids>
    static const Ids* Find(const RecordIdMapOf<Ids>& sets, const std::string& id);
};
