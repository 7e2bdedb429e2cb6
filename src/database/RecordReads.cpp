// RecordReads.cpp
//
// The settings rows (the application's settings and the saved searches) and
// the custom column reads behind the record view's linked-record lists.
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/EpcraContact.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

// Appends Settings rows to `rows` after whatever the caller left there: every row when type is
// empty, the rows of that type when only id is empty, else those with both the type and the id.
std::string DatabaseManager::ReadSettingsRecords(sqlite3* connection, const std::string& type, const std::string& id,
                                                 std::vector<DatabaseSettingsRecord>& rows)
{
    sqlite3* c = Connection(connection);
    std::string sql = "SELECT rowid, * FROM Settings";
    // The WHERE clause and the binds below test the same conditions, so the placeholders always
    // match what is bound; an empty type ignores id altogether.
    if (!type.empty())
        sql += id.empty() ? " WHERE type = ?" : " WHERE type = ? AND id = ?";
    Statement select(c, sql, "ReadSettingsRecords()");
    // Bound up to a NUL byte, as they always were.
    if (!type.empty())
        select.BindText(1, type.c_str());
    if (!type.empty() && !id.empty())
        select.BindText(2, id.c_str());
    // A row that fails to extract gives back the logged error text instead of "ok"; rows extracted
    // before it stay in `rows`.
    auto readRow = [&](const StatementRow&) -> std::string {
        DatabaseSettingsRecord record;
        if (record.ExtractFromDatabaseStatement(c, select.Container()) != "ok")
            return PrintError("ReadSettingsRecords() unable to extract columns for " + QuotedStatementStart(sql));
        rows.push_back(std::move(record));
        return "ok";
    };
    return select.EachRow(readRow);
}

// Runs the caller's SQL with each parameter bound as text and appends to `out` one array per
// result row, holding one element per entry of `columns`; the i-th name chooses how the i-th
// result column is rendered.
std::string DatabaseManager::ReadRecordsCustom(sqlite3* connection, const std::string& sql,
                                               std::vector<std::string>& columns, GenericTreeElement& out,
                                               const std::vector<std::string>& parameters)
{
    sqlite3* c = Connection(connection);
    Statement select(c, sql, "ReadRecordsCustom()");
    select.BindTexts(parameters);
    auto readRow = [&](const StatementRow& stored) {
        GenericTreeElement row(GENERIC_TREE_ARRAY);
        for (size_t i = 0; i < columns.size(); ++i) {
            const int column = static_cast<int>(i);
            GenericTreeElement value;
            // Names match by substring and rowid is tested first, so a name holding both "rowid"
            // and "contactTypes" is read as an integer, and written in decimal as a string.
            if (columns[i].find("rowid") != std::string::npos) {
                value.SetString(std::to_string(stored.Int64(column)), true);
            } else if (columns[i].find("contactTypes") != std::string::npos) {
                std::vector<std::string> types;
                EpcraContact::GetContactTypes(stored.Text(column), types);
                // A stored value that GetContactTypes splits into {"A","B"} becomes the cell "A,
                // B"; none at all gives an empty cell.
                value.SetString(StringJoin(types, ", ", 0, static_cast<int>(types.size())), true);
            } else {
                value.SetString(stored.Text(column), true);
            }
            row.PushArrayElement(std::move(value));
        }
        out.PushArrayElement(std::move(row));
    };
    return select.EachRow(readRow);
}
