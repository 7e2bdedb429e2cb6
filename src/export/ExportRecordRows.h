// ExportRecordRows.h
//
// Reads every row of a "SELECT rowid, * FROM <table>" statement into a record
// of its class and hands it on, for the exports that hold whole tables in
// memory (phones, contacts, chemicals of a report or a map).
#pragma once

#include <string>

#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "util/Log.h"

// onRecord(Record&) returns "ok" to go on or a failure to stop with. Messages
// begin with `caller`; a row that cannot be read names `what`.
template <class Record, class OnRecord>
std::string ReadExportRecords(const std::string& sql, const std::string& caller, const std::string& what,
                              OnRecord&& onRecord)
{
    CachedStatement statement(gDB.db, sql);
    if (!statement.Ok())
        return PrintError(caller + " unable to prepare statement '" + sql + "': " + SqliteErrorText(gDB.db));
    return StepRows(statement.Statement(), caller, [&](sqlite3_stmt*) -> std::string {
        Record record;
        std::string status = record.ExtractFromDatabaseStatement(gDB.db, statement.Container());
        if (status != "ok")
            return PrintError(caller + " failed in ExtractFromDatabaseStatement() of " + what + ": " + status);
        return onRecord(record);
    });
}
