// ExportCsvTwins.cpp
//
// Which twin writes the shared child rows of a CSV file set.
#include "export/ExportCsvTwins.h"

#include "database/SqliteRows.h"

bool ExportCsvTwins::WritesChildrenOf(const std::string& table, const std::string& id, bool twinned)
{
    return !twinned || _written[table].insert(id).second;
}

std::string ExportCsvTwins::HasTwin(sqlite3* db, const std::string& table, const std::string& id, bool& twinned)
{
    twinned = false;
    // The id column compares without regard to case: its index counts the
    // record with its twins.
    return ReadRows(db, "SELECT COUNT(*) FROM " + table + " WHERE recordId = ?", {id}, "ExportFile()",
                    [&twinned](sqlite3_stmt* stmt) { twinned = sqlite3_column_int64(stmt, 0) > 1; });
}
