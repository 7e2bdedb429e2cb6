// SqliteRows.cpp
//
// Statements run for their effect alone, through a cached Statement like
// the readers.
#include "database/SqliteRows.h"

namespace {

// Runs the statement to SQLITE_DONE, and only when that succeeds reads sqlite3_changes, the row
// count of the connection's latest completed write, so a failed run leaves *changes untouched.
std::string RunCounted(Statement& statement, sqlite3* db, int* changes)
{
    const std::string status = statement.Run();
    if (status == "ok" && changes)
        *changes = sqlite3_changes(db);
    return status;
}

}  // namespace

std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& values,
                         const std::string& caller, int* changes)
{
    Statement statement(db, sql, caller);
    // A failed bind is kept by the Statement, so the Run that follows returns that message without
    // stepping.
    statement.BindValues(values);
    return RunCounted(statement, db, changes);
}

std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts,
                         const std::string& caller, int* changes)
{
    Statement statement(db, sql, caller);
    statement.BindTexts(texts);
    return RunCounted(statement, db, changes);
}
