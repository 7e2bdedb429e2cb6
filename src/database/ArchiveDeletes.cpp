// ArchiveDeletes.cpp
//
// Deleting rows of one table into the archive database: mark each row with
// the moment of its deletion, copy it into the attached "deleted" database,
// then delete it from the main one. The three statements use the same
// condition with the same bound values, so they touch the same rows; they
// run in one transaction (the caller's, or one of their own).
#include <Poco/String.h>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "util/Log.h"

namespace {

// Runs one of the three statements. Their failures keep the wording that the
// deleting operations have always passed on, DoDatabaseExec's, naming the step.
std::string RunDeleteStep(sqlite3* c, const std::string& sql, const std::vector<std::string>& parameters,
                          const char* step)
{
    return ExecuteBound(c, sql, parameters,
                        std::string("DoDatabaseExec() while attempting to do DeleteRecords() ") + step + ",");
}

}  // namespace

std::string DatabaseManager::DeleteRecordsCondition(sqlite3* connection, const std::string& table,
                                                    const std::string& condition, const std::string& dateTime,
                                                    const std::vector<std::string>& parameters)
{
    sqlite3* c = Connection(connection);
    Cache::ClearCachesRelatedToModule("");
    const std::string tableName = RegisteredTableName(table);
    if (tableName.empty())
        return "DeleteRecords() unknown table " + table;
    const bool settings = Poco::icompare(tableName, "settings") == 0;

    DatabaseTransactionObject transaction(c, "DeleteRecords()");
    if (transaction.result != "ok")
        return "DeleteRecords() could not begin transaction: " + transaction.result;
    if (!settings) {
        // A NULL stamp would swallow the mark (NULL || text is NULL), so it
        // counts as the empty text here.
        std::vector<std::string> markParameters{dateTime};
        markParameters.insert(markParameters.end(), parameters.begin(), parameters.end());
        std::string status =
            RunDeleteStep(c,
                          "UPDATE main." + tableName +
                              " SET importDateTime = IFNULL(importDateTime, '') || ' deleted ' || ? WHERE " + condition,
                          markParameters, "set deleted date/time");
        if (status != "ok")
            return status;
        status = RunDeleteStep(
            c, "INSERT INTO deleted." + tableName + " SELECT * from main." + tableName + " WHERE " + condition,
            parameters, "back up");
        if (status != "ok")
            return status;
    }
    std::string status =
        RunDeleteStep(c, "DELETE FROM main." + tableName + " WHERE " + condition, parameters, "delete");
    if (status != "ok")
        return status;
    return transaction.Commit();
}

std::string DatabaseManager::DeleteRecords(sqlite3* connection, const std::string& table, const std::string& field,
                                           const std::string& value, const std::string& field2,
                                           const std::string& value2, const std::string& dateTime)
{
    if (!RegisteredTableHasColumn(table, field) || (!field2.empty() && !RegisteredTableHasColumn(table, field2)))
        return "DeleteRecords() unknown field " + field + " " + field2 + " of table " + table;
    std::string condition = field + " = ?";
    std::vector<std::string> parameters{value};
    if (!field2.empty()) {
        condition += " AND " + field2 + " = ?";
        parameters.push_back(value2);
    }
    return DeleteRecordsCondition(connection, table, condition, dateTime, parameters);
}

std::string DatabaseManager::DeleteRecords(sqlite3* connection, const std::string& table, const std::string& field,
                                           const std::set<std::string>& values, const std::string& dateTime)
{
    if (!RegisteredTableHasColumn(table, field))
        return "DeleteRecords() unknown field " + field + " of table " + table;
    sqlite3* c = Connection(connection);
    DatabaseTransactionObject transaction(c, "DeleteRecords()");
    if (transaction.result != "ok")
        return "DeleteRecords() could not begin transaction: " + transaction.result;
    for (const auto& chunk : ChunksOf(values)) {
        std::string status =
            DeleteRecordsCondition(c, table, field + " IN " + PlaceholderList(chunk.size()), dateTime, chunk);
        if (status != "ok")
            return status;
    }
    if (values.empty()) {
        std::string status = DeleteRecordsCondition(c, table, field + " IN (  )", dateTime, {});
        if (status != "ok")
            return status;
    }
    return transaction.Commit();
}
