// ExportRecordRows.h
//
// Reads every row of a "SELECT rowid, * FROM <table>" statement into a record
// of its class and hands it on: for the exports that hold whole tables in
// memory (phones, contacts, chemicals of a report or a map), and for the
// passes of an export that a cancel stops.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
    Statement statement(gDB.db, sql, caller);
    return statement.EachRow([&](const StatementRow&) -> std::string {
        Record record;
        std::string status = record.ExtractFromDatabaseStatement(gDB.db, statement.Container());
        if (status != "ok")
            return PrintError(caller + " failed in ExtractFromDatabaseStatement() of " + what + ": " + status);
        return onRecord(record);
    });
}

// The same for a statement held for this one read (it may name a temporary
// table, or its text vary with a selection), with texts bound to its
// placeholders, stopping quietly before the next row once the user has
// canceled.
template <class Record, class OnRecord>
std::string ReadExportRecordsUntilCanceled(const std::string& sql, const std::vector<std::string>& texts,
                                           const std::string& caller, const std::string& what, OnRecord&& onRecord)
{
    Statement statement;
    statement.Hold(gDB.db, sql, caller);
    statement.BindTexts(texts);
    std::string failure = "ok";
    const std::string status = statement.EachRow([&](const StatementRow&) {
        if (GetApplicationServices().IsOperationCanceled())
            return false;
        Record record;
        const std::string extracted = record.ExtractFromDatabaseStatement(gDB.db, statement.Container());
        failure = extracted != "ok"
            ? PrintError(caller + " failed in ExtractFromDatabaseStatement() of " + what + ": " + extracted)
            : onRecord(record);
        return failure == "ok";
    });
    return status != "ok" ? status : failure;
}

template <class Record, class OnRecord>
std::string ReadExportRecordsUntilCanceled(const std::string& sql, const std::string& caller, const std::string& what,
                                           OnRecord&& onRecord)
{
    return ReadExportRecordsUntilCanceled<Record>(sql, {}, caller, what, std::forward<OnRecord>(onRecord));
}

// Hands each row of sql, with texts bound, to onRow as ReadRows does, on a
// statement held for this one read: its text varies with a selection, and
// would only fill the connection's cache.
template <class OnRow>
std::string ReadSelectedRows(const std::string& sql, const std::vector<std::string>& texts, const std::string& caller,
                             OnRow&& onRow)
{
    Statement statement;
    statement.Hold(gDB.db, sql, caller);
    statement.BindTexts(texts);
    return statement.EachRow(std::forward<OnRow>(onRow));
}
