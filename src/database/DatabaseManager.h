// DatabaseManager.h
//
// The access layer over the SQLite record database. Its one instance, gDB,
// holds the main connection ("data.db3") for the whole run; a null
// connection argument of its members stands for that connection.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <Poco/Path.h>
#include <sqlite3.h>

#include "database/SqliteContainers.h"

class GenericTreeElement;
class DatabaseSettingsRecord;

class DatabaseManager {
public:
    enum IndexingOption : int {
        NoIndexes = 0,
        RecordIdIndexes = 1,
        DisplayIndexes = 2,
        ContactLinkIndexes = 3,
    };

    DatabaseManager() = default;
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    // The given connection, or the main one when it is null.
    sqlite3* Connection(sqlite3* connection) const { return connection ? connection : db; }

    // Opens (creating when missing) the file; a new file gets the tables and
    // the indexes the option asks for.
    std::string OpenDatabase(Poco::Path& path, sqlite3** connection, IndexingOption option);
    // Finalises the connection's cached statements, closes it, nulls the handle.
    std::string CloseDatabase(sqlite3** connection);
    bool TableExists(sqlite3* connection, const std::string& table);
    std::string DoDatabaseExec(const std::string& sql, const std::string& description,
                               sqlite3* connection);
    std::string GetTableLength(sqlite3* connection, const std::string& table, int* length);

    // One table per registered record class, in registry order; returns "ok"
    // or the first failure (the remaining statements still run).
    std::string CreateTables(sqlite3* connection, IndexingOption option);

    std::string ReadSettingsRecords(sqlite3* connection, const std::string& type,
                                    const std::string& id,
                                    std::vector<DatabaseSettingsRecord>& rows);
    // Appends one array of texts per row to `out`, one per column; values
    // that come from outside are passed as `parameters` and bound to the
    // statement's "?" placeholders in order.
    std::string ReadRecordsCustom(sqlite3* connection, const std::string& sql,
                                  std::vector<std::string>& columns, GenericTreeElement& out,
                                  const std::vector<std::string>& parameters = {});

    // Transaction statements run by DatabaseTransactionObject.
    std::string BeginTransaction(const std::string& databaseName, sqlite3* connection,
                                 const std::string& name);
    std::string CommitTransaction(const std::string& databaseName, sqlite3* connection,
                                  const std::string& name);
    std::string RollbackTransaction(const std::string& databaseName, sqlite3* connection,
                                    const std::string& name);
    // Attached databases on the main connection.
    std::string AttachDatabase(const std::string& path, const std::string& alias);
    std::string DetachDatabase(const std::string& alias);

    sqlite3* db = nullptr;
    bool inTransaction = false;
    std::set<std::string> attachedDatabases;
};

extern DatabaseManager gDB;
