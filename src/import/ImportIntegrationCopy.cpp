// ImportIntegrationCopy.cpp
//
// Bulk copies of an integration: a staged table copied into the user's
// table by one INSERT ... SELECT with the import stamp bound and the
// validation flags written as 0, identifier filters held in temporary tables,
// and the indexes of tables that were empty built once after their rows.
#include <vector>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "import/ImportIntegrationSteps.h"
#include "records/DatabaseRecord.h"
#include "records/DatabaseRecordHolder.h"
#include "util/Log.h"
#include "util/RecordIdentifiers.h"

namespace {

// The integration's statements are held for their one use rather than
// cached: each is run once per integration (a table made or dropped, an
// index, one table's copy), and most name a temporary table or the staged
// schema.
std::string Run(const std::string& sql, const char* caller)
{
    Statement statement;
    statement.Hold(gDB.db, sql, caller);
    return statement.Run();
}

// An SQL name in double quotes, any quote inside doubled.
std::string QuotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

StagedIdFilter::StagedIdFilter(std::string name) : _name(std::move(name)) {}

StagedIdFilter::~StagedIdFilter()
{
    if (_created)
        Run("DROP TABLE IF EXISTS temp." + _name, "StagedIdFilter::~StagedIdFilter()");
}

std::string ReadRecordIdSet(const std::string& table, RecordIdSet& ids)
{
    std::set<std::string> read;
    const std::string status = gDB.ReadTextFieldToStringSet(gDB.db, table, "recordId", read, nullptr, EMPTY_NUMERIC_VALUE);
    ids = RecordIdSet(read.begin(), read.end());
    return status;
}

std::string StagedIdFilter::Fill(const RecordIdSet& ids)
{
    const char* caller = "StagedIdFilter::Fill()";
    std::string status =
        Run("CREATE TEMP TABLE " + _name + " ( id TEXT COLLATE NOCASE PRIMARY KEY ) WITHOUT ROWID", caller);
    if (status != "ok")
        return status;
    _created = true;
    Statement insert;
    status = insert.Hold(gDB.db, "INSERT INTO temp." + _name + " ( id ) VALUES ( ? )", caller);
    for (auto id = ids.begin(); status == "ok" && id != ids.end(); ++id) {
        insert.BindText(1, *id);
        status = insert.Run();
    }
    return status;
}

std::string StagedIdFilter::Holds(const std::string& column) const
{
    // The staged id columns compare without regard to case, as the sets
    // the identifiers come from do.
    return column + " IN ( SELECT id FROM temp." + _name + " )";
}

std::string InsertStagedRows(const std::string& table, const std::string& importStamp, const std::string& condition,
                             const std::string& progressMessage)
{
    const char* caller = "IntegrateImportRecords()";
    ShowImportProgress(progressMessage.empty() ? "Integrating " + GetQuentaDisplayNameForModule(table) + " ..."
                                               : progressMessage);
    DatabaseRecord* prototype = DatabaseRecordHolder::GetModuleGenerator(table);
    if (!prototype)
        return PrintError(std::string(caller) + " unable to copy " + table + ", unknown table");
    // The columns in table order: the stamp, then the class's fields, each
    // as a record read and written again would store it: a validated
    // record's first field, its validation flags, starts at 0, and a number
    // column's empty value is stored as NULL.
    std::string columns = "importDateTime";
    std::string values = "?";
    bool flags = prototype->IsValidatedRecord();
    const std::string empty = std::to_string(EMPTY_NUMERIC_VALUE);
    for (const std::string& entry : prototype->GetFieldNames()) {
        const std::string column = DatabaseRecord::ColumnNameOfField(entry);
        columns += ", " + column;
        if (flags)
            values += ", 0";
        else if (entry == column + " NUM")
            values += ", NULLIF( " + column + ", " + empty + " )";
        else
            values += ", " + column;
        flags = false;
    }
    const std::string name = prototype->GetTableName();
    // Rows keep the staged order, as the rows of a record-by-record copy did.
    const std::string sql = "INSERT INTO main." + name + " ( " + columns + " ) SELECT " + values + " FROM import." +
        name + (condition.empty() ? "" : " WHERE " + condition) + " ORDER BY rowid";
    Statement insert;
    if (insert.Hold(gDB.db, sql, caller) != "ok")
        return insert.Status();
    insert.BindText(1, importStamp);
    const std::string status = insert.Run();
    Cache::InvalidateRecordCount(name);
    return status;
}

std::string DeferredIndexes::DropOfEmptyTables()
{
    const char* caller = "DeferredIndexes::DropOfEmptyTables()";
    for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses()) {
        const std::string table = prototype->GetTableName();
        Statement probe;
        probe.Hold(gDB.db, "SELECT 1 FROM main." + table + " LIMIT 1", caller);
        const bool empty = !probe.Step();
        if (!probe.Succeeded())
            return probe.Status();
        if (!empty)
            continue;
        std::vector<std::pair<std::string, std::string>> indexes;  // name, CREATE statement
        Statement list;
        list.Hold(gDB.db,
                  "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL",
                  caller);
        list.BindText(1, table);
        std::string status =
            list.EachRow([&](const StatementRow& row) { indexes.emplace_back(row.Text(0), row.Text(1)); });
        if (status != "ok")
            return status;
        for (const auto& [index, create] : indexes) {
            status = Run("DROP INDEX main." + QuotedName(index), caller);
            if (status != "ok")
                return status;
            _createStatements.push_back(create);
        }
    }
    return "ok";
}

std::string DeferredIndexes::Recreate()
{
    for (const std::string& create : _createStatements) {
        const std::string status = Run(create, "DeferredIndexes::Recreate()");
        if (status != "ok")
            return status;
    }
    _createStatements.clear();
    return "ok";
}
