// AssociatedRecords.cpp
//
// Records related through contact links, modification stamps of a set of
// records, the one facility of a database, duplicate facility identifiers and
// the states behind a list. Identifiers are always bound, in runs of at most
// kMaxBoundIdentifiers.
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacilityId.h"
#include "records/ListedRecord.h"
#include "util/Log.h"

std::string DatabaseManager::GetAssociatedRecordIds(sqlite3* connection, const std::set<std::string>& linkIds,
                                                    std::set<std::string>& facilityIds,
                                                    std::set<std::string>& contactIds)
{
    // Each chunk becomes one SELECT whose IN list has one placeholder per identifier in that
    // chunk, bound in order by BindTexts.
    for (const auto& chunk : ChunksOf(linkIds)) {
        const std::string sql = "SELECT rowId, * from contactLinks WHERE linkId IN " + PlaceholderList(chunk.size());
        Statement select(connection, sql, "DatabaseManager::GetAssociatedRecordIds()");
        select.BindTexts(chunk);
        std::string status = select.EachRow([&](const StatementRow&) -> std::string {
            EpcraContactLink link;
            // Container() exposes the statement's current row, so the extraction has to happen
            // inside the row callback, before EachRow steps on to the next row.
            std::string extracted = link.ExtractFromDatabaseStatement(connection, select.Container());
            if (extracted != "ok")
                return PrintError("DatabaseManager::GetAssociatedRecordIds() failed in "
                                  "ExtractFromDatabaseStatement() of contactLink: " +
                                  extracted);
            // The output sets are only added to, never cleared, and they drop duplicates: two
            // links to the same facility add it once. On a failure, whatever earlier rows added
            // stays in them.
            facilityIds.insert(link.facilityRecordId);
            contactIds.insert(link.contactRecordId);
            return "ok";
        });
        if (status != "ok")
            return status;
    }
    return "ok";
}

// The table is checked against the registered tables and for a lastModified column before any
// statement runs, so an unknown table fails without touching the database.
std::string DatabaseManager::SetLastModifiedDate(const std::string& table, const std::set<std::string>& recordIds,
                                                 const std::string& date)
{
    const std::string tableName = RegisteredTableName(table);
    const std::string update = "UPDATE " + table + " SET lastModified = ?";
    if (tableName.empty() || !RegisteredTableHasColumn(table, "lastModified"))
        return PrintError("SetLastModifiedDate() unable to execute statement " + QuotedStatementStart(update) +
                          ", unknown table " + table);
    for (const auto& chunk : ChunksOf(recordIds)) {
        // The date comes first because its placeholder precedes the IN list: a chunk {a, b} binds
        // {date, a, b}. Chunks already run stay updated if a later one fails.
        std::vector<std::string> parameters{date};
        parameters.insert(parameters.end(), chunk.begin(), chunk.end());
        std::string status = ExecuteBound(db, update + " WHERE recordId IN " + PlaceholderList(chunk.size()),
                                          parameters, "SetLastModifiedDate()");
        if (status != "ok")
            return status;
    }
    return "ok";
}

std::string DatabaseManager::GetIdForTheOneFacilityInDatabase(sqlite3* connection)
{
    const std::string sql = "SELECT recordId FROM Facilities";
    Statement select(connection, sql, "DatabaseManager::GetIdForTheOneFacilityInDatabase()");
    // More than one facility answers empty, as none does.
    std::string id;
    int rows = 0;
    // EachRow goes on while the callback returns true. The first row sets id to its text. A second
    // row resets id to "" and returns false, which stops the scan. No rows, or a failed statement,
    // also give "".
    std::string status = select.EachRow([&](const StatementRow& row) {
        id = ++rows > 1 ? "" : row.Text(0);
        return rows < 2;
    });
    return status == "ok" ? id : "";
}

bool DatabaseManager::EpcrFacilityIdExistsInOtherRecord(sqlite3* connection, const std::string& state,
                                                        EpcraFacilityId& facilityId)
{
    (void)state;  // duplicates are looked for whatever the state
    // Joining to Facilities counts only identifiers whose parent facility still exists. The last
    // condition excludes the identifier's own record, so it never matches itself.
    const std::string sql = "SELECT FacilityIds.id FROM Facilities, FacilityIds ON Facilities.recordId = "
                            "FacilityIds.parentRecordId WHERE FacilityIds.type = ? AND FacilityIds.id = ? AND "
                            "FacilityIds.recordId != ?";
    Statement select(connection, sql, "DatabaseManager::FacilityIdExistsInOtherRecord()");
    select.BindTexts({facilityId.type, facilityId.id, facilityId.recordId});
    // A failure was logged; the identifier then counts as no duplicate.
    return select.Step();
}

std::string DatabaseManager::GetStatesForModuleRecords(sqlite3* connection, const std::string& module,
                                                       const std::vector<ListedRecord>& list, bool onlySelected,
                                                       std::set<std::string>& states)
{
    for (const ListedRecord& listed : list) {
        if (onlySelected && !listed.recordIsSelected)
            continue;
        // A chemical's state is its parent facility's, found through the cache. Any other module's
        // record id is used as the facility id itself.
        const std::string facilityId = module == "chemicals"
            ? Cache::GetParentFacilityIdForChemical(connection, listed.recordId)
            : listed.recordId;
        const std::string state = Cache::GetFacilityState(connection, facilityId);
        // A record whose facility has no state, or no known facility, adds "EE" instead of
        // nothing. The function only adds to states and always answers "ok".
        states.insert(state.empty() ? "EE" : state);
    }
    return "ok";
}
