// DatabaseManager.cpp
//
// The main connection held by gDB, opening and closing database files, and
// the small statements every other database operation builds on.
#include "database/DatabaseManager.h"

#include <Poco/File.h>

#include "database/StatementCache.h"
#include "util/Log.h"

DatabaseManager gDB;

namespace {

std::string ErrorText(sqlite3* connection)
{
    const char* text = connection ? sqlite3_errmsg(connection) : nullptr;
    return text ? text : "?";
}

}  // namespace

DatabaseManager::~DatabaseManager()
{
    // The statement cache is a function-level static made after gDB, so it is
    // gone by now and has finalised its statements; close_v2 copes either way.
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

std::string DatabaseManager::OpenDatabase(Poco::Path& path, sqlite3** connection,
                                          IndexingOption option)
{
    const std::string fileName = path.getFileName();
    const std::string pathText = path.toString();
    Poco::File file(pathText);
    if (fileName == "data_deleted.db3" && file.exists() && file.getSize() == 0) {
        try {
            file.remove();
        } catch (...) {
            return "could not delete zero-length database " + pathText;
        }
    }
    const bool isNew = !file.exists();
    if (sqlite3_open_v2(pathText.c_str(), connection,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        if (*connection)
            sqlite3_close(*connection);
        *connection = nullptr;
        return "could not open database " + pathText;
    }
    if (isNew)
        CreateTables(*connection, option);
    return "ok";
}

std::string DatabaseManager::CloseDatabase(sqlite3** connection)
{
    if (!connection || !*connection)
        return "ok";
    TheStatementCache().FinalizeConnection(*connection);
    sqlite3_close(*connection);
    *connection = nullptr;
    return "ok";
}

bool DatabaseManager::TableExists(sqlite3* connection, const std::string& table)
{
    sqlite3* c = Connection(connection);
    SqliteStmtContainer query;
    if (sqlite3_prepare_v2(c, "SELECT name FROM sqlite_master WHERE type='table' AND name=?",
                           -1, &query.stmt, nullptr) != SQLITE_OK) {
        PrintError("TableExists() unable to prepare statement when checking if table exists: " +
                   table + ", " + ErrorText(c));
        return false;
    }
    sqlite3_bind_text(query.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(query.stmt) == SQLITE_ROW;
}

std::string DatabaseManager::DoDatabaseExec(const std::string& sql, const std::string& description,
                                            sqlite3* connection)
{
    sqlite3* c = Connection(connection);
    char* error = nullptr;
    if (sqlite3_exec(c, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return "ok";
    std::string text = error ? error : "?";
    sqlite3_free(error);
    return "DoDatabaseExec() while attempting to do " + (description.empty() ? sql : description) +
           ", the following SQLite error was encountered: " + text;
}

std::string DatabaseManager::GetTableLength(sqlite3* connection, const std::string& table,
                                            int* length)
{
    sqlite3* c = Connection(connection);
    SqliteStmtContainer query;
    if (sqlite3_prepare_v2(c, ("SELECT rowid FROM " + table).c_str(), -1, &query.stmt,
                           nullptr) != SQLITE_OK)
        return PrintError("GetTableLength() unable to prepare statement for table " + table +
                          ", " + ErrorText(c));
    int count = 0;
    int step;
    while ((step = sqlite3_step(query.stmt)) == SQLITE_ROW)
        ++count;
    if (step != SQLITE_DONE)
        return PrintError("GetTableLength() unable to count the rows of table " + table + ", " +
                          ErrorText(c));
    *length = count;
    return "ok";
}
