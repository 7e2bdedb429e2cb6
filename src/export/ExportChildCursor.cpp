// ExportChildCursor.cpp
//
// Preparing and stepping the query of one child table of an export; a step
// result other than a row or the end fails the export.
#include "export/ExportChildCursor.h"

#include "database/SqliteHelpers.h"
#include "export/ExportBatchReader.h"

std::string ExportChildCursor::Prepare(sqlite3* db, const std::string& sql, const char* ownerColumn,
                                       const std::string& caller)
{
    _caller = caller;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &_statement.stmt, nullptr) != SQLITE_OK)
        return PrintError(caller + " unable to prepare statement '" + sql + "': " + SqliteErrorText(db));
    _ownerColumn = FindResultColumn(_statement.stmt, ownerColumn);
    _placeColumn = sqlite3_column_count(_statement.stmt) - 1;
    return "ok";
}

bool ExportChildCursor::NextRow(const std::string& what, std::string& failure)
{
    if (_onRow)
        return true;
    if (_ended)
        return false;
    const int step = sqlite3_step(_statement.stmt);
    if (step == SQLITE_ROW) {
        _onRow = true;
        return true;
    }
    _ended = true;
    if (step != SQLITE_DONE)
        failure = PrintError(_caller + " failed while reading " + what + ": " +
                             SqliteErrorText(sqlite3_db_handle(_statement.stmt)));
    return false;
}
