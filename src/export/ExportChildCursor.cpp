// ExportChildCursor.cpp
//
// Preparing and stepping the query of one child table of an export; a step
// result other than a row or the end fails the export.
#include "export/ExportChildCursor.h"

std::string ExportChildCursor::Prepare(sqlite3* db, const std::string& sql, const char* ownerColumn,
                                       const std::string& caller)
{
    const std::string status = _statement.Hold(db, sql, caller);
    if (status != "ok")
        return status;
    _ownerColumn = _statement.Row().Index(ownerColumn);
    _placeColumn = _statement.Row().Count() - 1;
    return "ok";
}

bool ExportChildCursor::NextRow()
{
    if (_onRow)
        return true;
    if (_ended)
        return false;
    _onRow = _statement.Step();
    _ended = !_onRow;
    return _onRow;
}
