// SqliteRows.cpp
//
// Statements run for their effect alone, through the same prepared-statement
// cache and step check as the readers.
#include "database/SqliteRows.h"

namespace {

template <class Values>
std::string RunBoundStatement(sqlite3* db, const std::string& sql, const Values& values, const std::string& caller,
                               int* changes)
{
    std::string status = sqlite_rows_detail::ReadBoundRows(db, sql, values, caller, IgnoreRow);
    if (status == "ok" && changes)
        *changes = sqlite3_changes(db);
    return status;
}

}  // namespace

std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& values,
                         const std::string& caller, int* changes)
{
    return RunBoundStatement(db, sql, values, caller, changes);
}

std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts,
                         const std::string& caller, int* changes)
{
    return RunBoundStatement(db, sql, texts, caller, changes);
}
