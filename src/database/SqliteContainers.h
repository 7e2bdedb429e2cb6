// SqliteContainers.h
//
// Owners of the two SQLite handles, a prepared statement and a connection,
// and a holder of a connection's own mutex. Each releases what it holds in
// its destructor and cannot be copied, so every early return finalises,
// closes or unlocks what it took.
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

// Holds the mutex that serializes the calls on a connection (none for a
// connection opened without one, or for no connection). It is recursive: calls on the connection
// made meanwhile by the holder take it again at no cost, and other threads'
// calls wait until the holder lets it go.
class SqliteConnectionLock {
public:
    explicit SqliteConnectionLock(sqlite3* db) : _mutex(db ? sqlite3_db_mutex(db) : nullptr)
    {
        if (_mutex)
            sqlite3_mutex_enter(_mutex);
    }
    ~SqliteConnectionLock()
    {
        if (_mutex)
            sqlite3_mutex_leave(_mutex);
    }
    SqliteConnectionLock(const SqliteConnectionLock&) = delete;
    SqliteConnectionLock& operator=(const SqliteConnectionLock&) = delete;

private:
    sqlite3_mutex* _mutex;
};
