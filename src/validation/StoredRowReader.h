// StoredRowReader.h
//
// Reads every row of one table ("SELECT rowid, * FROM table") into a fresh
// record of its class and hands it on. A row that cannot be read, or a step
// that fails before the last row, is a failure rather than the end of the rows.
#pragma once

#include <string>

#include <sqlite3.h>

#include "database/SqliteContainers.h"
#include "database/SqliteRows.h"
#include "util/Log.h"

template <class Record, class OnRecord>
std::string ForEachStoredRecord(sqlite3* db, const std::string& table, const std::string& kind, OnRecord onRecord)
{
    const std::string query = "SELECT rowid, * FROM " + table;
    CachedStatement stmt(db, query);
    if (!stmt.Ok())
        return PrintError("RevalidateDatabase() unable to prepare statement '" + query + "': " + sqlite3_errmsg(db));
    return StepRows(stmt.Statement(), "RevalidateDatabase()", [&](sqlite3_stmt*) -> std::string {
        Record record;
        const std::string status = record.ExtractFromDatabaseStatement(db, stmt.Container());
        if (status != "ok")
            return PrintError("RevalidateDatabase() failed in ExtractFromDatabaseStatement() of " + kind + ": " +
                              status);
        onRecord(record);
        return "ok";
    });
}
