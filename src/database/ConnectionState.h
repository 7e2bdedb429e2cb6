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
#include "database/Statement.h"

struct ConnectionState {
    StatementCache statements;
    Cache::Maps cache;
};

// The connection's state, made empty at its first use; `db` must be open.
ConnectionState& StateOf(sqlite3* db);

// Runs `visit` on the state of every connection that has one (for clears
// that must reach every connection to the changed files). The registry is
// locked meanwhile: `visit` must not look a connection up.
void ForEachConnectionState(const std::function<void(ConnectionState&)>& visit);

// Drops whatever state is kept under the handle. OpenDatabase calls it for
// each new connection: state left at the same address by a connection closed
// behind the registry's back must not answer for the new one. (Such state
// holds no live statement: SQLite does not free a connection that still has
// one, so its address cannot be handed out again.)
void ForgetConnection(sqlite3* db);

// Drops the connection's state (its statements are finalised, or, when lent
// out, as soon as their use ends) and closes it with sqlite3_close_v2, which
// frees the connection once its last statement is finalised instead of
// failing while one is still in use. "ok" or the message.
std::string CloseConnection(sqlite3* db);
