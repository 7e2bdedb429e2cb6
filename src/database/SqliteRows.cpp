// SqliteRows.cpp
//
// Statements run for their effect alone, through the same prepared-statement
// cache and step check as the readers.
#include "database/SqliteRows.h"

std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts,
                         const std::string& caller)
{
    return ReadRows(db, sql, texts, caller, IgnoreRow);
}
