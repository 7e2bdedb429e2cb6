// SqliteHelpers.h
//
// Small pieces every database operation shares: opening a connection,
// SQLite's error text, the start of a statement a failure message quotes,
// lists of placeholders and the bound on their length, and the check that a
// table or column name is one of ours before it is written into SQL text.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "database/SqlValue.h"
#include "database/SqliteContainers.h"

// sqlite3_errmsg of the connection, "?" when there is none.
std::string SqliteErrorText(sqlite3* connection);

// The most bytes of a statement that a failure message quotes. A search's
// statement grows with its criteria (78 KB at a thousand of them), and a
// message quoting it whole would fill the user's error box and the log; the
// start names the statement well enough.
constexpr size_t kMostQuotedStatementBytes = 240;

// The statement as a failure message quotes it: whole up to
// kMostQuotedStatementBytes, else its start, cut there (before a UTF-8
// character the cut would split) and followed by " ..." to show the cut.
std::string QuotedStatementStart(const std::string& sql);

// The most values one statement may bind on any connection the program
// opens: SQLite's own default. Builds differ (Debian's allows 250,000), so
// OpenConnection sets every connection to it, and a statement that binds too
// many fails on every build, not only on some.
constexpr int kMostBoundParameters = 32766;

// The deepest expression one statement may hold on any connection the
// program opens: SQLite's own default, which Debian's build keeps. Each
// criterion of a search deepens its WHERE clause, so the most criteria a
// search may combine is worked out from it (Search::kMostCriteria);
// OpenConnection sets every connection to it, so that the bound holds
// against the same limit on every build.
constexpr int kMostExpressionDepth = 1000;

// Opens the file as sqlite3_open_v2 does with the default VFS, and limits the
// connection to kMostBoundParameters bound values and expressions
// kMostExpressionDepth deep. A connection is handed back even when opening
// fails, for the caller to close.
int OpenConnection(const std::string& file, int flags, sqlite3** connection);

// "( ?,?,? )" with n placeholders; "(  )" for none, which matches no row.
std::string PlaceholderList(size_t n);

// The most identifiers bound in one list. A statement whose list of
// identifiers grows with the user's data binds it in runs of this many
// (ChunksOf), or reads its table whole and tests every row; the few other
// values such a statement binds fit beside a run.
constexpr size_t kMaxBoundIdentifiers = 500;
static_assert(kMaxBoundIdentifiers * 2 < kMostBoundParameters, "a run of identifiers must leave room for other values");

// The values split into runs of at most kMaxBoundIdentifiers, in their
// order (a set's order for a set), none left out or repeated.
std::vector<std::vector<std::string>> ChunksOf(const std::set<std::string>& values);
std::vector<std::vector<std::string>> ChunksOf(const std::vector<std::string>& values);

// The table name of the registered record class whose table is `table`
// ignoring ASCII case ("facilities" gives "Facilities"); empty when none is.
std::string RegisteredTableName(const std::string& table);

// Whether the registered table has the column (importDateTime, rowid and
// validationFlags included), compared exactly.
bool RegisteredTableHasColumn(const std::string& table, const std::string& column);

// Gives the connection the SQL function NewRecordId(prefix, year), a fresh
// GenerateQuentaId for every call, so that one INSERT ... SELECT can give each
// row it copies an identifier of its own. Done once when the connection
// opens: defining a function again expires every prepared statement of the
// connection. "ok" or the message.
std::string RegisterNewRecordIdFunction(sqlite3* connection);

// Opens `own` as a read-only connection to the file of `db`'s main database,
// when reading there gives the rows `db` would read: outside a transaction
// of `db` (which a connection of its own would not see) and for a database
// kept in a file. Its calls are not serialized: one thread at a time uses
// it. It reads in a transaction of its own, so that all its reads share one
// snapshot and one lock of the file; cacheKiB sizes its page cache. False
// when it cannot be opened (`own` is then closed).
bool OpenOwnReadConnection(sqlite3* db, SqliteDatabaseContainer& own, int cacheKiB);
