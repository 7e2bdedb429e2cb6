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

std::string DatabaseManager::ReadSettingsRecords(sqlite3* connection, const std::string& type, const std::string& id,
                                                 std::vector<DatabaseSettingsRecord>& rows)
{
    sqlite3* c = Connection(connection);
    std::string sql = "SELECT rowid, * FROM Settings";
    if (!type.empty())
        sql += id.empty() ? " WHERE type = ?" : " WHERE type = ? AND id = ?";
    CachedStatement select(c, sql);
    if (!select.Ok())
        return PrintError("ReadSettingsRecords() unable to prepare statement " + sql + ", " + SqliteErrorText(c));
    if (!type.empty())
        sqlite3_bind_text(select.Statement(), 1, type.c_str(), -1, SQLITE_TRANSIENT);
    if (!type.empty() && !id.empty())
        sqlite3_bind_text(select.Statement(), 2, id.c_str(), -1, SQLITE_TRANSIENT);
    auto readRow = [&](sqlite3_stmt*) -> std::string {
        DatabaseSettingsRecord record;
        if (record.ExtractFromDatabaseStatement(c, select.Container()) != "ok")
            return PrintError("ReadSettingsRecords() unable to extract columns for " + sql);
        rows.push_back(std::move(record));
        return "ok";
    };
    return StepRowsReporting(select.Statement(), readRow, [&]() {
        return PrintError("ReadSettingsRecords() unable to read the rows of " + sql + ", " + SqliteErrorText(c));
    });
}

std::string DatabaseManager::ReadRecordsCustom(sqlite3* connection, const std::string& sql,
                                               std::vector<std::string>& columns, GenericTreeElement& out,
                                               const std::vector<std::string>& parameters)
{
    sqlite3* c = Connection(connection);
    CachedStatement select(c, sql);
    if (!select.Ok())
        return PrintError("ReadRecordsCustom() unable to prepare statement " + sql + ", " + SqliteErrorText(c));
    if (BindTextParameters(select.Statement(), parameters) != SQLITE_OK)
        return PrintError("ReadRecordsCustom() unable to bind the values of " + sql + ", " + SqliteErrorText(c));
    auto readRow = [&](sqlite3_stmt*) {
        GenericTreeElement row(GENERIC_TREE_ARRAY);
        for (size_t i = 0; i < columns.size(); ++i) {
            const int column = static_cast<int>(i);
            GenericTreeElement value;
            if (columns[i].find("rowid") != std::string::npos) {
                value.SetString(std::to_string(sqlite3_column_int64(select.Statement(), column)), true);
            } else if (columns[i].find("contactTypes") != std::string::npos) {
                std::vector<std::string> types;
                EpcraContact::GetContactTypes(SqliteColumnText(select.Statement(), column), types);
                value.SetString(StringJoin(types, ", ", 0, static_cast<int>(types.size())), true);
            } else {
                value.SetString(SqliteColumnText(select.Statement(), column), true);
            }
            row.PushArrayElement(value);
        }
        out.PushArrayElement(row);
    };
    return StepRowsReporting(select.Statement(), readRow, [&]() {
        return PrintError("ReadRecordsCustom() unable to read the rows of " + sql + ", " + SqliteErrorText(c));
    });
}
