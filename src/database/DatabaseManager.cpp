// DatabaseManager.cpp
//
// The main connection held by gDB, opening and closing database files, and
// the small statements every other database operation builds on.
#include "database/DatabaseManager.h"

#include <Poco/File.h>

#include "database/ConnectionState.h"
#include "database/OperationLockCheck.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "util/DataFolderPaths.h"
#include "util/Log.h"

DatabaseManager gDB;

namespace {

// Read once as a connection opens, so held rather than left in the
// connection's cache.
bool HasNoTables(sqlite3* connection)
{
    Statement query;
    if (query.Hold(connection, "SELECT count(*) FROM sqlite_master WHERE type='table'", "OpenDatabase()") != "ok" ||
        !query.Step())
        return false;
    return query.Row().Int(0) == 0;
}

}  // namespace

DatabaseManager::~DatabaseManager()
{
    // The per-connection registry is a function-level static made after gDB,
    // so it is gone by now and has finalised its statements; close_v2 copes
    // either way.
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
}

std::string DatabaseManager::OpenDatabase(Poco::Path& path, sqlite3** connection, IndexingOption option)
{
    const std::string fileName = path.getFileName();
    const std::string pathText = path.toString();
    const bool archive = fileName == kArchiveDatabaseFileName;
    const bool staging = fileName == kStagingDatabaseFileName;
    Poco::File file(pathText);
    try {
        if (archive && file.exists() && file.getSize() == 0)
            file.remove();
    } catch (...) {
    }
    bool exists = false;
    try {
        exists = file.exists();
    } catch (...) {
        exists = false;
    }
    if (archive && exists && file.getSize() == 0)
        return "could not delete zero-length database " + pathText;

    if (OpenConnection(pathText, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, connection) != SQLITE_OK) {
        if (*connection)
            sqlite3_close(*connection);
        *connection = nullptr;
        return "could not open database " + pathText;
    }
    ForgetConnection(*connection);
    WatchOperationLock(*connection);
    // Without them only the copying of a facility's chemicals, or the menu
    // counts, fail, and say so.
    for (auto registerFunction : {RegisterNewRecordIdFunction, RegisterMenuCountFunction}) {
        const std::string functionStatus = registerFunction(*connection);
        if (functionStatus != "ok")
            PrintError("OpenDatabase() " + pathText + ": " + functionStatus);
    }
    // A file that exists but holds no table at all (made empty by another
    // program, or zero bytes long) gets the schema as a new one would. A file
    // whose tables could not be made is no database to work on: the failure
    // (it quotes the statement, and so names the table) is passed on.
    if (!exists || HasNoTables(*connection)) {
        std::string status = CreateTables(*connection, option);
        if (status != "ok") {
            CloseDatabase(connection);
            return "could not create the tables of database " + pathText + ": " + status;
        }
    }

    // The lookups of a facility's contacts and a contact's facilities go
    // through these indexes; a file made before them gets them now. Without
    // them the file still works, only slower, so a failure is logged only.
    if (option == ContactLinkIndexes) {
        std::string status = EnsureContactLinkIndexes(*connection);
        if (status != "ok")
            PrintError("OpenDatabase() " + pathText + ": " + status);
    }

    if (!archive && !staging && !TableExists(*connection, "ImportHistory")) {
        DatabaseTransactionObject transaction(*connection, "CreateImportHistoryTable()");
        if (transaction.result == "ok" && CreateImportHistoryTable(*connection) == "ok")
            transaction.Commit();
    }
    return "ok";
}

std::string DatabaseManager::CloseDatabase(sqlite3** connection)
{
    if (!connection || !*connection)
        return "ok";
    std::string status = CloseConnection(*connection);
    *connection = nullptr;
    return status;
}

bool DatabaseManager::TableExists(sqlite3* connection, const std::string& table)
{
    // Asked once as a connection opens, so held rather than cached.
    Statement query;
    query.Hold(Connection(connection), "SELECT name FROM sqlite_master WHERE type='table' AND name=?", "TableExists()");
    query.BindText(1, table.c_str());
    return query.Step();
}

std::string DatabaseManager::DoDatabaseExec(const std::string& sql, const std::string& description, sqlite3* connection)
{
    sqlite3* c = Connection(connection);
    char* error = nullptr;
    if (sqlite3_exec(c, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
        return "ok";
    std::string text = error ? error : "?";
    sqlite3_free(error);
    return "DoDatabaseExec() while attempting to do " +
        (description.empty() ? QuotedStatementStart(sql) : description) +
        ", the following SQLite error was encountered: " + text;
}

std::string DatabaseManager::GetTableLength(sqlite3* connection, const std::string& table, int* length)
{
    sqlite3* c = Connection(connection);
    if (RegisteredTableName(table).empty() && table != "ImportHistory")
        return PrintError("GetTableLength() unable to prepare statement for table " + table +
                          ", not a table of this database");
    int count = 0;
    const std::string status =
        ReadRows(c, "SELECT rowid FROM " + table, {}, "GetTableLength()", [&](const StatementRow&) { ++count; });
    if (status == "ok")
        *length = count;
    return status;
}
