// ExportChildCursor.h
//
// One query over a child table whose rows come grouped by owner in the
// order the owners are read, the owner's place in that order as the last
// column (the contacts pass: each exported contact's phones, by the
// contact's rowid). It stays open while the owners are read: each owner
// takes the rows up to its place, and the row it stopped on waits for the
// next owner, so the table is read once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database/Statement.h"
#include "util/ApplicationServices.h"
#include "util/Log.h"

class ExportChildCursor {
public:
    // Prepares sql; ownerColumn names the result column holding the owner's
    // id. "ok" or the message, which begins with caller.
    std::string Prepare(sqlite3* db, const std::string& sql, const char* ownerColumn, const std::string& caller);
    bool IsPrepared() const { return _statement.IsPrepared(); }
    // The rows handed on (or passed over) so far.
    int64_t RowsRead() const { return _rowsRead; }

    // Hands each row whose owner's place is at most lastPlace to
    // onRow(statement, ownerId as a std::string_view), which answers "ok" or a failure that ends
    // the reading. A cancel stops quietly. "ok" or the message.
    template <class OnRow>
    std::string ReadUpTo(int64_t lastPlace, OnRow&& onRow);

private:
    // Steps to the next row unless one waits; false at the end or on failure.
    bool NextRow();

    // Held across the owners, so that the rows are stepped once.
    Statement _statement;
    int _ownerColumn = -1;
    int _placeColumn = -1;
    int64_t _rowsRead = 0;
    bool _onRow = false;
    bool _ended = false;
};

template <class OnRow>
std::string ExportChildCursor::ReadUpTo(int64_t lastPlace, OnRow&& onRow)
{
    while (!GetApplicationServices().IsOperationCanceled() && NextRow()) {
        const StatementRow row = _statement.Row();
        if (row.Int64(_placeColumn) > lastPlace)
            break;
        _onRow = false;
        ++_rowsRead;
        const std::string status = onRow(_statement.Container(), row.View(_ownerColumn));
        if (status != "ok")
            return status;
    }
    return _statement.Status();
}
