// ExportCsvTwins.cpp
//
// Which twin writes the shared child rows of a CSV file set.
#include "export/ExportCsvTwins.h"

#include "database/SqliteRows.h"

bool ExportCsvTwins::WritesChildrenOf(const std::string& table, const std::string& id, bool twinned)
{
    return !twinned || _written[table].insert(id).second;
}

std::string ExportCsvTwins::HasTwin(const std::string& table, const std::string& id, bool& twinned)
{
    twinned = false;
    bool any = false;
    const std::string status = TableHasTwins(_db, table, _tablesWithTwins, any);
    if (status != "ok" || !any)
        return status;
    // The id column compares without regard to case: its index counts the
    // record with its twins.
    return ReadRows(_db, "SELECT COUNT(*) FROM " + table + " WHERE recordId = ?", {id}, "ExportFile()",
                    [&twinned](const StatementRow& row) { twinned = row.Int64(0) > 1; });
}

std::string TableHasTwins(sqlite3* db, const std::string& table, std::map<std::string, bool>& known, bool& any)
{
    const auto found = known.find(table);
    if (found != known.end()) {
        any = found->second;
        return "ok";
    }
    any = false;
    // Grouped as the id column compares, along its index.
    const std::string status =
        ReadRows(db, "SELECT EXISTS (SELECT 1 FROM " + table + " GROUP BY recordId HAVING COUNT(*) > 1)", {},
                 "ExportFile()", [&any](const StatementRow& row) { any = row.Int64(0) != 0; });
    if (status == "ok")
        known[table] = any;
    return status;
}
