// StatementCache.h
//
// Prepared statements of one connection. A statement is prepared once per
// SQL text, then lent out for one use through CachedStatement, which resets it
// and clears its bindings however the use ends.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "database/SqliteContainers.h"

class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Finalises the statements whose SQL names the attached schema
    // ("import." / "deleted."), before that schema is detached.
    void FinalizeSchema(const std::string& alias);
    void FinalizeAll() { _statements.clear(); }
    size_t Size() const { return _statements.size(); }

private:
    friend class CachedStatement;
    // Shared with the CachedStatement that has it lent out: a statement
    // dropped from the cache while in use (its schema detached, its
    // connection closed) is finalised only when that use ends, never under it.
    struct Entry {
        SqliteStmtContainer statement;
        bool inUse = false;
    };
    std::map<std::string, std::shared_ptr<Entry>> _statements;
};

// The statement cache of the connection (ConnectionState).
StatementCache& StatementsOf(sqlite3* db);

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
    std::shared_ptr<StatementCache::Entry> _entry;
    SqliteStmtContainer _private;
    int _prepareResult = SQLITE_ERROR;
};
