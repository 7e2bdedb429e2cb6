// ExportRecordRows.h
//
// Reads every row of a "SELECT rowid, * FROM <table>" statement into a record
// of its class and hands it on: for the exports that hold whole tables in
// memory (phones, contacts, chemicals of a report or a map), and for the
// passes of an export that a cancel stops.
#pragma once

#include <string>

#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "util/ApplicationServices.h"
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

// The same for a statement prepared for this one read (it may name a
// temporary table), stopping quietly before the next row once the user
// has canceled.
template <class Record, class OnRecord>
std::string ReadExportRecordsUntilCanceled(const std::string& sql, const std::string& caller, const std::string& what,
                                           OnRecord&& onRecord)
{
    SqliteStmtContainer statement;
    if (sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &statement.stmt, nullptr) != SQLITE_OK)
        return PrintError(caller + " unable to prepare statement '" + sql + "': " + SqliteErrorText(gDB.db));
    std::string failure = "ok";
    const std::string status = StepRows(statement.stmt, caller, [&](sqlite3_stmt*) {
        if (GetApplicationServices().IsOperationCanceled())
            return false;
        Record record;
        const std::string extracted = record.ExtractFromDatabaseStatement(gDB.db, statement);
        failure = extracted != "ok"
            ? PrintError(caller + " failed in ExtractFromDatabaseStatement() of " + what + ": " + extracted)
            : onRecord(record);
        return failure == "ok";
    });
    return status != "ok" ? status : failure;
}
