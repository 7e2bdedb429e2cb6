// SqliteContainers.h
//
// Owners of the two SQLite handles: a prepared statement and a connection.
// Each releases its handle in its destructor and cannot be copied, so every
// early return finalises or closes what it opened.
#pragma once

#include <sqlite3.h>

class SqliteStmtContainer {
public:
    SqliteStmtContainer() = default;
    ~SqliteStmtContainer() { Finalize(); }
    SqliteStmtContainer(const SqliteStmtContainer&) = delete;
    SqliteStmtContainer& operator=(const SqliteStmtContainer&) = delete;

    void Finalize()
    {
        if (stmt)
            sqlite3_finalize(stmt);
        stmt = nullptr;
    }

    sqlite3_stmt* stmt = nullptr;
};

class SqliteDatabaseContainer {
public:
    SqliteDatabaseContainer() = default;
    ~SqliteDatabaseContainer() { Close(); }
    SqliteDatabaseContainer(const SqliteDatabaseContainer&) = delete;
    SqliteDatabaseContainer& operator=(const SqliteDatabaseContainer&) = delete;

    // Closes through CloseConnection: the connection's cached statements and
    // cache go with it; a failure is logged.
    void Close();

    sqlite3* db = nullptr;
};
