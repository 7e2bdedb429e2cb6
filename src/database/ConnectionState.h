// ConnectionState.h
//
// What the program keeps for each open connection: its prepared statements
// and its relationship and record-count cache. It is made at the first use of
// a connection and dropped when the connection is closed through
// CloseConnection, so that nothing of one connection answers for another
// (the import's staging database is a second one beside the main database).
#pragma once

#include <functional>
#include <string>

#include <sqlite3.h>

#include "database/Cache.h"
#include "database/StatementCache.h"

struct ConnectionState {
    StatementCache statements;
    Cache::Maps cache;
};

// The connection's state, made empty at its first use; `db` must be open.
ConnectionState& StateOf(sqlite3* db);

// Runs `visit` on the state of every connection that has one (for clears
// that must reach every connection to the changed files).
void ForEachConnectionState(const std::function<void(ConnectionState&)>& visit);

// Drops the connection's state (its statements are finalised, or, when lent
// out, as soon as their use ends) and closes it with sqlite3_close_v2, which
// frees the connection once its last statement is finalised instead of
// failing while one is still in use. "ok" or the message.
std::string CloseConnection(sqlite3* db);
