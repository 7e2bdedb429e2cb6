// MarkInvalidRecords.cpp
//
// Rewrites the validationFlags column of a whole table from the ids in error
// and with warnings. The ids go through a temporary table filled by a bound
// INSERT; the reset of unmarked rows and the marking run in one transaction,
// so a failure never leaves a table reset to "valid" without its marks.
#include <cstdio>

#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "util/ChunkedFile.h"
#include "util/Log.h"
#include "validation/StoredRowReader.h"

namespace {

constexpr int kErrorFlags = 1024;
constexpr int kWarningFlags = 4;

// recordId compares without case, so the marks do too: an id in error and
// its other-case twin with a warning both end up 1028, as a row matched by
// both lists would.
const char kCreateMarks[] = "CREATE TEMP TABLE IF NOT EXISTS revalidationMarks "
                            "( id TEXT COLLATE NOCASE PRIMARY KEY, flags INTEGER NOT NULL ) WITHOUT ROWID";
const char kClearMarks[] = "DELETE FROM temp.revalidationMarks";
const char kInsertMark[] = "INSERT INTO temp.revalidationMarks ( id, flags ) VALUES ( ?, ? ) "
                           "ON CONFLICT ( id ) DO UPDATE SET flags = flags | excluded.flags";

const char kCaller[] = "DatabaseManager::MarkInvalidRecords()";

std::string InsertMarks(sqlite3* db, const std::set<std::string>& ids, int flags)
{
    Statement insert(db, kInsertMark, kCaller);
    std::string status = insert.Status();
    for (auto id = ids.begin(); status == "ok" && id != ids.end(); ++id) {
        insert.BindText(1, *id);
        insert.BindInt64(2, flags);
        status = insert.Run();
    }
    return status;
}

// The statement that gives the marked rows their flags. A few marks are
// looked up one by one through the recordId index; many are joined with one
// scan of the table, which then costs less than a look-up per mark.
std::string SetMarksStatement(sqlite3* db, const std::string& table, size_t marks)
{
    constexpr size_t kRowsScannedPerMark = 8;
    if (marks * kRowsScannedPerMark < RowsOfTableAtMost(db, table))
        return "UPDATE " + table +
            " SET validationFlags = ( SELECT marks.flags FROM temp.revalidationMarks AS marks WHERE marks.id = " +
            table + ".recordId ) WHERE recordId IN ( SELECT id FROM temp.revalidationMarks )";
    return "UPDATE " + table + " SET validationFlags = marks.flags FROM temp.revalidationMarks AS marks WHERE " + table +
        ".recordId = marks.id";
}

// "ok" or why the lines could not be written (a full disk must not leave a
// cut-off summary behind a successful pass).
std::string WriteSummaryLines(TextFileObject& summaryFile, const std::string& table, const std::set<std::string>& ids,
                              const char* icon)
{
    if (!summaryFile.file)
        return "ok";
    std::string lines;
    for (const std::string& id : ids)
        lines += table + "," + id + "," + icon + "\n";
    return summaryFile.WriteEntireFile(lines);
}

}  // namespace

std::string DatabaseManager::MarkInvalidRecords(sqlite3* connection, const std::string& table,
                                                const std::set<std::string>& errorIds,
                                                const std::set<std::string>& warningIds, bool writeSummary,
                                                TextFileObject& summaryFile)
{
    sqlite3* db = Connection(connection);
    DatabaseTransactionObject transaction(db, "MarkInvalidRecords()");
    if (transaction.result != "ok")
        return PrintError("DatabaseManager::MarkInvalidRecords() unable to begin transaction, " + transaction.result);

    for (const char* sql : {kCreateMarks, kClearMarks}) {
        const std::string status = Statement(db, sql, kCaller).Run();
        if (status != "ok")
            return status;
    }
    std::string status = InsertMarks(db, errorIds, kErrorFlags);
    if (status == "ok")
        status = InsertMarks(db, warningIds, kWarningFlags);
    if (status != "ok")
        return status;

    // Marked rows are written once, with their final flags, rather than
    // reset first; unmarked rows that already hold 0 are left alone.
    const std::string reset = "UPDATE " + table +
        " SET validationFlags = 0 WHERE validationFlags IS NOT 0 AND "
        "( recordId IS NULL OR recordId NOT IN ( SELECT id FROM temp.revalidationMarks ) )";
    status = Statement(db, reset, kCaller).Run();
    if (status != "ok")
        return status;
    if (!errorIds.empty() || !warningIds.empty()) {
        // The marking's failure keeps the wording it has always had.
        status = Statement(db, SetMarksStatement(db, table, errorIds.size() + warningIds.size()),
                           std::string(kCaller) + " unable to execute command SET validationFlags...,")
                     .Run();
        if (status != "ok")
            return status;
    }
    // Emptied at once, so the ids do not stay in memory until the next pass.
    status = Statement(db, kClearMarks, kCaller).Run();
    if (status != "ok")
        return status;
    status = transaction.Commit();
    if (status != "ok")
        return PrintError("DatabaseManager::MarkInvalidRecords() unable to commit, " + status);
    // The summary lists only marks that were stored.
    if (writeSummary) {
        status = WriteSummaryLines(summaryFile, table, errorIds, "ERROR");
        if (status == "ok")
            status = WriteSummaryLines(summaryFile, table, warningIds, "WARNING");
        if (status != "ok")
            return PrintError("DatabaseManager::MarkInvalidRecords() unable to write the summary file, " + status);
    }
    return "ok";
}
