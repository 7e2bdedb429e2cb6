// ExportCsvTwins.cpp
//
// Which twin writes the shared child rows of a CSV file set, and how much of
// a table is read to learn which records have twins.
#include "export/ExportCsvTwins.h"

#include "database/SqliteRows.h"
#include "export/ExportQuery.h"

namespace {

const char kTwinsCaller[] = "ExportFile()";

}  // namespace

std::string ExportTwinTables::MustAsk(sqlite3* db, const std::string& table, size_t count, bool& ask)
{
    Known& known = _tables[table];
    known.asked += count;
    if (!known.wholeRead && known.asked > kMostRecordsReadByTheirIds) {
        bool any = false;
        // Grouped as the id column compares, along its index.
        const std::string status =
            ReadRows(db, "SELECT EXISTS (SELECT 1 FROM " + table + " GROUP BY recordId HAVING COUNT(*) > 1)", {},
                     kTwinsCaller, [&any](const StatementRow& row) { any = row.Int64(0) != 0; });
        if (status != "ok")
            return status;
        known.wholeRead = true;
        known.anyTwins = any;
    }
    ask = known.anyTwins;
    return "ok";
}

bool ExportCsvTwins::WritesChildrenOf(const std::string& table, const std::string& id, bool twinned)
{
    return !twinned || _written[table].insert(id).second;
}

std::string ExportCsvTwins::HasTwin(const std::string& table, const std::string& id, bool& twinned)
{
    twinned = false;
    bool ask = false;
    const std::string status = _tables.MustAsk(_db, table, 1, ask);
    if (status != "ok" || !ask)
        return status;
    return ReadRows(_db, "SELECT " + IdHasTwinCondition(table, "?"), {id}, kTwinsCaller,
                    [&twinned](const StatementRow& row) { twinned = row.Int64(0) != 0; });
}

std::string IdHasTwinCondition(const std::string& table, const std::string& idExpression)
{
    return "(SELECT COUNT(*) FROM " + table + " twin WHERE twin.recordId = " + idExpression + ") > 1";
}
