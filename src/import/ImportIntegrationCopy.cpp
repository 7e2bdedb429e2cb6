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

// Prepares one statement of the integration; "ok" or the message.
std::string Prepare(const std::string& sql, SqliteStmtContainer& statement, const char* caller)
{
    if (sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &statement.stmt, nullptr) == SQLITE_OK)
        return "ok";
    return PrintError(std::string(caller) + " unable to prepare statement " + sql + ", " + SqliteErrorText(gDB.db));
}

// Steps a statement that returns no rows; "ok" or the message.
std::string StepToEnd(SqliteStmtContainer& statement, const char* caller)
{
    return StepRowsReporting(statement.stmt, IgnoreRow, [&]() {
        const char* sql = sqlite3_sql(statement.stmt);
        return PrintError(std::string(caller) + " failed running " + (sql ? sql : "") + ", " + SqliteErrorText(gDB.db));
    });
}

std::string Run(const std::string& sql, const char* caller)
{
    SqliteStmtContainer statement;
    const std::string status = Prepare(sql, statement, caller);
    return status == "ok" ? StepToEnd(statement, caller) : status;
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

std::string StagedIdFilter::Fill(const std::set<std::string>& ids)
{
    const char* caller = "StagedIdFilter::Fill()";
    std::string status = Run("CREATE TEMP TABLE " + _name + " ( id TEXT PRIMARY KEY ) WITHOUT ROWID", caller);
    if (status != "ok")
        return status;
    _created = true;
    SqliteStmtContainer insert;
    status = Prepare("INSERT INTO temp." + _name + " ( id ) VALUES ( ? )", insert, caller);
    for (auto id = ids.begin(); status == "ok" && id != ids.end(); ++id) {
        sqlite3_reset(insert.stmt);
        if (sqlite3_bind_text(insert.stmt, 1, id->data(), static_cast<int>(id->size()), SQLITE_STATIC) != SQLITE_OK)
            return PrintError(std::string(caller) + " unable to bind an identifier, " + SqliteErrorText(gDB.db));
        status = StepToEnd(insert, caller);
    }
    return status;
}

std::string StagedIdFilter::Holds(const std::string& column) const
{
    // Identifiers are matched exactly, as the sets they come from match them.
    return column + " COLLATE BINARY IN ( SELECT id FROM temp." + _name + " )";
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
    SqliteStmtContainer insert;
    std::string status = Prepare(sql, insert, caller);
    if (status != "ok")
        return status;
    if (sqlite3_bind_text(insert.stmt, 1, importStamp.data(), static_cast<int>(importStamp.size()), SQLITE_STATIC) !=
        SQLITE_OK)
        return PrintError(std::string(caller) + " unable to bind the import stamp, " + SqliteErrorText(gDB.db));
    status = StepRowsReporting(insert.stmt, IgnoreRow, [&]() {
        return PrintError(std::string(caller) + " unable to add record to database: " + SqliteErrorText(gDB.db));
    });
    Cache::InvalidateRecordCount(name);
    return status;
}

std::string DeferredIndexes::DropOfEmptyTables()
{
    const char* caller = "DeferredIndexes::DropOfEmptyTables()";
    for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses()) {
        const std::string table = prototype->GetTableName();
        bool empty = true;
        SqliteStmtContainer probe;
        std::string status = Prepare("SELECT 1 FROM main." + table + " LIMIT 1", probe, caller);
        if (status == "ok")
            status = StepRowsReporting(
                probe.stmt,
                [&](sqlite3_stmt*) {
                    empty = false;
                    return false;
                },
                [&]() { return PrintError(std::string(caller) + " unable to read " + table); });
        if (status != "ok")
            return status;
        if (!empty)
            continue;
        std::vector<std::pair<std::string, std::string>> indexes;  // name, CREATE statement
        SqliteStmtContainer list;
        status = Prepare("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
                         "sql IS NOT NULL",
                         list, caller);
        if (status != "ok")
            return status;
        sqlite3_bind_text(list.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        status = StepRowsReporting(
            list.stmt,
            [&](sqlite3_stmt* row) { indexes.emplace_back(SqliteColumnText(row, 0), SqliteColumnText(row, 1)); },
            [&]() { return PrintError(std::string(caller) + " unable to list the indexes of " + table); });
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
