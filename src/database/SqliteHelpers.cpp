// SqliteHelpers.cpp
//
// Shared helpers of the database operations: opening a connection, error
// texts and the statements they quote, bound parameters and the allow-list
// of table and column names taken from the registered record classes.
#include "database/SqliteHelpers.h"

#include "records/DatabaseRecord.h"
#include "records/DatabaseRecordHolder.h"
#include "util/RecordIdentifiers.h"
#include "util/TextHelpers.h"

std::string SqliteErrorText(sqlite3* connection)
{
    const char* text = connection ? sqlite3_errmsg(connection) : nullptr;
    // "?" stands in when there is no connection or no message.
    return text ? text : "?";
}

std::string QuotedStatementStart(const std::string& sql)
{
    // A statement up to kMostQuotedStatementBytes comes back whole; a longer one is cut by
    // Utf8Prefix to that many bytes and gets " ..." appended.
    if (sql.size() <= kMostQuotedStatementBytes)
        return sql;
    return Utf8Prefix(sql, kMostQuotedStatementBytes) + " ...";
}

int OpenConnection(const std::string& file, int flags, sqlite3** connection)
{
    const int opened = sqlite3_open_v2(file.c_str(), connection, flags, nullptr);
    // The limits are set only on success; on failure sqlite3_open_v2 may still hand back a handle
    // in *connection, which the caller has to close.
    if (opened == SQLITE_OK) {
        sqlite3_limit(*connection, SQLITE_LIMIT_VARIABLE_NUMBER, kMostBoundParameters);
        sqlite3_limit(*connection, SQLITE_LIMIT_EXPR_DEPTH, kMostExpressionDepth);
    }
    return opened;
}

// n = 3 gives "( ?,?,? )"; n = 0 gives "(  )".
std::string PlaceholderList(size_t n)
{
    std::string list = "( ";
    for (size_t i = 0; i < n; ++i)
        list += i ? ",?" : "?";
    return list + " )";
}

namespace {

template <class Values>
std::vector<std::vector<std::string>> RunsOfBoundIdentifiers(const Values& values)
{
    std::vector<std::vector<std::string>> chunks;
    for (const std::string& value : values) {
        // A new chunk starts when there is none or the last one holds kMaxBoundIdentifiers, so
        // every chunk is full but the last; empty input gives no chunks.
        if (chunks.empty() || chunks.back().size() >= kMaxBoundIdentifiers)
            chunks.emplace_back();
        chunks.back().push_back(value);
    }
    return chunks;
}

}  // namespace

// A set's values come in its sorted order; a vector's keep their own order, duplicates included.
std::vector<std::vector<std::string>> ChunksOf(const std::set<std::string>& values)
{
    return RunsOfBoundIdentifiers(values);
}

std::vector<std::vector<std::string>> ChunksOf(const std::vector<std::string>& values)
{
    return RunsOfBoundIdentifiers(values);
}

std::string RegisteredTableName(const std::string& table)
{
    DatabaseRecord* prototype = DatabaseRecordHolder::GetModuleGenerator(table);
    // Empty for a name that is not registered; otherwise the prototype's own spelling, which is
    // what goes into SQL.
    return prototype ? prototype->GetTableName() : "";
}

bool RegisteredTableHasColumn(const std::string& table, const std::string& column)
{
    DatabaseRecord* prototype = DatabaseRecordHolder::GetModuleGenerator(table);
    if (!prototype)
        return false;
    // These columns are not in any field list: CreateTableStatement puts importDateTime first, and
    // rowid is SQLite's own. Names compare exactly, case included.
    if (column == "importDateTime" || column == "rowid")
        return true;
    for (const std::string& entry : prototype->GetFieldNames())
        if (DatabaseRecord::ColumnNameOfField(entry) == column)
            return true;
    return false;
}

namespace {

void NewRecordIdFunction(sqlite3_context* context, int /*argumentCount*/, sqlite3_value** arguments)
{
    // Registration fixes the count at two, so both arguments exist; a NULL prefix is read as an
    // empty text.
    const unsigned char* prefix = sqlite3_value_text(arguments[0]);
    const int year = sqlite3_value_int(arguments[1]);
    try {
        const std::string id = GenerateQuentaId(prefix ? reinterpret_cast<const char*>(prefix) : "", year);
        sqlite3_result_text(context, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    } catch (const std::exception&) {
        // Nothing may escape into SQLite: the statement fails instead.
        sqlite3_result_error_nomem(context);
    }
}

}  // namespace

std::string RegisterNewRecordIdFunction(sqlite3* connection)
{
    // The function is defined on this connection only, so each connection whose SQL calls
    // NewRecordId needs this call.
    if (sqlite3_create_function_v2(connection, "NewRecordId", 2, SQLITE_UTF8, nullptr, NewRecordIdFunction, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        return "RegisterNewRecordIdFunction() could not define NewRecordId: " + SqliteErrorText(connection);
    return "ok";
}

bool OpenOwnReadConnection(sqlite3* db, SqliteDatabaseContainer& own, int cacheKiB)
{
    // Refused while db is inside a transaction, and for a database without a file name, as an
    // in-memory one has.
    if (!sqlite3_get_autocommit(db))
        return false;
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    // A negative cache_size is a size in KiB; BEGIN leaves the new connection in a transaction,
    // which the caller must end.
    const std::string begin = "PRAGMA cache_size = -" + std::to_string(cacheKiB) + "; BEGIN";
    if (OpenConnection(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, &own.db) == SQLITE_OK &&
        sqlite3_exec(own.db, begin.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    // A connection is handed back even when opening fails.
    sqlite3_close_v2(own.db);
    // Reset after closing so that the container's own Close does not close the handle a second
    // time.
    own.db = nullptr;
    return false;
}
