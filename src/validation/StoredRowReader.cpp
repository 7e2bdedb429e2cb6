// StoredRowReader.cpp
//
// The query that reads a table's rows for the whole-database revalidation:
// every column in stored order, with NULL for those the pass does not read.
#include "validation/StoredRowReader.h"

#include <algorithm>

namespace {

std::string ColumnOrNull(const std::string& column, const std::vector<std::string>& unread)
{
    return std::find(unread.begin(), unread.end(), column) == unread.end() ? column : "NULL";
}

}  // namespace

std::string StoredRowQuery(const DatabaseRecord& prototype, const std::vector<std::string>& unread)
{
    std::string query = "SELECT rowid, " + ColumnOrNull("importDateTime", unread);
    for (const std::string& field : prototype.GetFieldNames())
        query += ", " + ColumnOrNull(DatabaseRecord::ColumnNameOfField(field), unread);
    return query + " FROM " + prototype.GetTableName();
}
