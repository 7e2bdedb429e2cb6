// StoredRowReader.cpp
//
// The query that reads a table's rows for the whole-database revalidation
// (every column in stored order, with NULL for those the pass does not read)
// and the connection it runs on.
#include "validation/StoredRowReader.h"

#include <algorithm>


namespace {

std::string ColumnOrNull(const std::string& column, const std::vector<std::string>& unread)
{
    return std::find(unread.begin(), unread.end(), column) == unread.end() ? column : "NULL";
}

// A read-only connection to the file of `db`'s main database, when reading
// there gives the rows `db` would read: outside a transaction of `db` (which
// a connection of its own would not see) and for a database kept in a file.
// Its calls are not serialized: only the reader's thread uses it.
bool OpenOwnReadConnection(sqlite3* db, SqliteDatabaseContainer& own)
{
    if (!sqlite3_get_autocommit(db))
        return false;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    if (sqlite3_open_v2(file, &own.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK)
        return true;
    // A connection is handed back even when opening fails; only the
    // caller's connection is used then.
    sqlite3_close_v2(own.db);
    own.db = nullptr;
    return false;
}

}  // namespace

std::string StoredRowQuery(const DatabaseRecord& prototype, const std::vector<std::string>& unread)
{
    std::string query = "SELECT rowid, " + ColumnOrNull("importDateTime", unread);
    for (const std::string& field : prototype.GetFieldNames())
        query += ", " + ColumnOrNull(DatabaseRecord::ColumnNameOfField(field), unread);
    return query + " FROM " + prototype.GetTableName();
}

StoredRowStatement::StoredRowStatement(sqlite3* db, const std::string& query) : _db(db)
{
    if (OpenOwnReadConnection(db, _own) &&
        sqlite3_prepare_v2(_own.db, query.c_str(), -1, &_ownStatement.stmt, nullptr) == SQLITE_OK)
        return;
    // The caller's connection says why a query that it cannot prepare
    // either is refused.
    _ownStatement.Finalize();
    _own.Close();
    _cached = std::make_unique<CachedStatement>(db, query);
    if (!_cached->Ok())
        _status =
            PrintError("RevalidateDatabase() unable to prepare statement '" + query + "': " + sqlite3_errmsg(db));
}

long long RowCountOfTable(sqlite3* db, const std::string& table)
{
    CachedStatement count(db, "SELECT count(*) FROM " + table);
    long long rows = 0;
    if (count.Ok())
        StepRows(count.Statement(), "RowCountOfTable()", [&](sqlite3_stmt* row) { rows = sqlite3_column_int64(row, 0); });
    return rows;
}
