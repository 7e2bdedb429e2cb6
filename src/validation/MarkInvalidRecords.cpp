// MarkInvalidRecords.cpp
//
// Rewrites the validationFlags column of a whole table with at most three
// statements (reset, errors, warnings). They run in one transaction, so a
// failure never leaves a table reset to "valid" without its marks.
#include <cstdio>

#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "util/ChunkedFile.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// 'a','b''c' — quotes inside an identifier doubled, so it stays a literal.
std::string QuotedIdList(const std::set<std::string>& ids)
{
    std::string list;
    StringSetJoin2(ids, ",", &list, "'");
    return list;
}

void WriteSummaryLines(TextFileObject& summaryFile, const std::string& table,
                       const std::set<std::string>& ids, const char* icon)
{
    if (!summaryFile.file)
        return;
    for (const std::string& id : ids)
        std::fprintf(summaryFile.file, "%s,%s,%s\n", table.c_str(), id.c_str(), icon);
}

}  // namespace

std::string DatabaseManager::MarkInvalidRecords(sqlite3* db, const std::string& table,
                                                const std::set<std::string>& errorIds,
                                                const std::set<std::string>& warningIds,
                                                bool writeSummary, TextFileObject& summaryFile)
{
    DatabaseTransactionObject transaction(db, "MarkInvalidRecords()");
    if (transaction.result != "ok")
        return PrintError("DatabaseManager::MarkInvalidRecords() unable to begin transaction, " +
                          transaction.result);

    // Rows that already hold 0 are left alone: rewriting every row of a large
    // table would cost more than the rest of the marking.
    const std::string reset =
        "UPDATE " + table + " SET validationFlags = " + "0" + " WHERE validationFlags IS NOT 0";
    std::string result = DoDatabaseExec(reset, "MarkInvalidRecords()", db);
    if (result != "ok")
        return PrintError("DatabaseManager::MarkInvalidRecords() unable to execute command, " +
                          reset + result);
    if (!errorIds.empty()) {
        result = DoDatabaseExec("UPDATE " + table + " SET validationFlags = " + "1024" +
                                    " WHERE recordId IN ( " + QuotedIdList(errorIds) + " )",
                                "MarkInvalidRecords()", db);
        if (result != "ok")
            return PrintError("DatabaseManager::MarkInvalidRecords() unable to execute command "
                              "SET validationFlags..., " + result);
    }
    if (!warningIds.empty()) {
        result = DoDatabaseExec("UPDATE " + table + " SET validationFlags = ( validationFlags | " +
                                    "4" + " ) WHERE recordId IN ( " + QuotedIdList(warningIds) +
                                    " )",
                                "MarkInvalidRecords()", db);
        if (result != "ok")
            return PrintError("DatabaseManager::MarkInvalidRecords() unable to execute command "
                              "SET validationFlags..., " + result);
    }
    result = transaction.Commit();
    if (result != "ok")
        return PrintError("DatabaseManager::MarkInvalidRecords() unable to commit, " + result);
    // The summary lists only marks that were stored.
    if (writeSummary) {
        WriteSummaryLines(summaryFile, table, errorIds, "ERROR");
        WriteSummaryLines(summaryFile, table, warningIds, "WARNING");
    }
    return "ok";
}
