// ImportIntegrationRekey.cpp
//
// Bulk re-identification of staged rows (identifier conflicts, "generate",
// contact merging): read a table's keys once, then update the changed rows by
// rowid through one cached, bound statement.
#include "import/ImportIntegrationRekey.h"

#include <cstdint>
#include <vector>

#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "util/Log.h"
#include "util/RecordIdentifiers.h"

namespace {

struct RowChange {
    int64_t rowid;
    std::string key;
    std::string recordId;
};

// Only our own record tables, in the connection's main schema or the
// attached staging database, and one of their columns reach the SQL text.
bool IsKnownTableColumn(const std::string& table, const std::string& column)
{
    const size_t dot = table.find('.');
    if (dot != std::string::npos && table.substr(0, dot) != "import")
        return false;
    const std::string bare = dot == std::string::npos ? table : table.substr(dot + 1);
    return RegisteredTableHasColumn(bare, column);
}

std::string BareTable(const std::string& table)
{
    const size_t dot = table.find('.');
    return dot == std::string::npos ? table : table.substr(dot + 1);
}

}  // namespace

std::string RekeyStagedRows(sqlite3* db, const StagedRekey& change, const RecordIdMap& keyMap, int reportingYear,
                            RecordIdMap* newIds, const std::string& caller)
{
    if (keyMap.empty())
        return "ok";
    const bool keyIsRecordId = change.keyColumn == "recordId";
    if (!IsKnownTableColumn(change.table, change.keyColumn) ||
        (change.newRecordIds && !IsKnownTableColumn(change.table, "recordId")))
        return PrintError(caller + " unable to read from database " + change.table + ", unknown table or column " +
                          change.keyColumn);
    const std::string prefix = GetQuentaIdPrefixForModule(BareTable(change.table));
    if (change.newRecordIds && prefix.empty())
        return PrintError(caller + " no record identifier prefix for " + change.table);

    const bool readRecordId = change.newRecordIds && !keyIsRecordId;
    const std::string select =
        "SELECT rowid, " + change.keyColumn + (readRecordId ? ", recordId" : "") + " FROM " + change.table;
    std::vector<RowChange> changes;
    std::string status = ReadRows(db, select, {}, caller, [&](const StatementRow& row) {
        auto found = keyMap.find(row.Text(1));
        if (found == keyMap.end())
            return;
        RowChange rowChange{row.Int64(0), found->second, ""};
        if (readRecordId) {
            rowChange.recordId = GenerateQuentaId(prefix, reportingYear);
            if (newIds)
                (*newIds)[row.Text(2)] = rowChange.recordId;
        }
        changes.push_back(std::move(rowChange));
    });
    if (status != "ok" || changes.empty())
        return status;

    // The rows are read whole first: the read is over before they change.
    // One statement serves every row that changes, bound and run for each.
    const std::string update = "UPDATE " + change.table + " SET " + change.keyColumn + " = ?" +
        (readRecordId ? ", recordId = ?" : "") + " WHERE rowid = ?";
    Statement statement(db, update, caller);
    status = statement.Status();
    for (auto rowChange = changes.begin(); status == "ok" && rowChange != changes.end(); ++rowChange) {
        statement.BindText(1, rowChange->key);
        if (readRecordId)
            statement.BindText(2, rowChange->recordId);
        statement.BindInt64(readRecordId ? 3 : 2, rowChange->rowid);
        status = statement.Run();
    }
    return status;
}
