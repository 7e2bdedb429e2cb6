// StatementCache.h
//
// Per-connection prepared statements. A statement is prepared once per
// connection and SQL text, then lent out for one use through CachedStatement,
// which resets it and clears its bindings however the use ends.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "database/SqliteContainers.h"

class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { FinalizeAll(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Finalises every statement prepared on the connection (before it closes).
    void FinalizeConnection(sqlite3* db);
    // Finalises the statements of the connection whose SQL names the attached
    // schema ("import." / "deleted."), before that schema is detached.
    void FinalizeSchema(sqlite3* db, const std::string& alias);
    void FinalizeAll();
    size_t Size() const { return _statements.size(); }

private:
    friend class CachedStatement;
    struct Entry {
        SqliteStmtContainer statement;
        bool inUse = false;
    };
    std::map<std::pair<sqlite3*, std::string>, std::unique_ptr<Entry>> _statements;
};

// The process's statement cache; statements of any connection live here
// until that connection is closed through SqliteDatabaseContainer or
// DatabaseManager::CloseDatabase.
StatementCache& TheStatementCache();

// One use of a cached statement. When the cached statement is already lent
// out (a read nested in another read of the same SQL), a private statement is
// prepared for this use instead.
class CachedStatement {
public:
    CachedStatement(sqlite3* db, const std::string& sql);
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    // SQLITE_OK when the statement is ready to bind and step.
    int PrepareResult() const { return _prepareResult; }
    bool Ok() const { return _prepareResult == SQLITE_OK; }
    SqliteStmtContainer& Container() { return _entry ? _entry->statement : _private; }
    sqlite3_stmt* Statement() { return Container().stmt; }

private:
    StatementCache::Entry* _entry = nullptr;
    SqliteStmtContainer _private;
    int _prepareResult = SQLITE_ERROR;
};
