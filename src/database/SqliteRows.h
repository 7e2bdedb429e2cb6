// SqliteRows.h
//
// The one loop that steps a statement through its rows. Every reader in the
// program goes through it, so a step result other than ROW or DONE (a busy
// file, I/O error, corruption) is always a failure and never passes for the
// end of the rows with part of the data read.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "database/SqliteHelpers.h"
#include "database/StatementCache.h"
#include "util/Log.h"

// Steps `stmt` until its rows end, handing each row to onRow(stmt). onRow may
// return nothing (go on), a bool (false stops early, which is no failure) or a
// status text ("ok" goes on; anything else stops and is returned). "ok", the
// callback's failure, or stepFailure(): the caller's whole message for a step
// that failed, made right after it so that SQLite's error text is the step's.
// The statement is left where the loop stopped; the caller's owner resets it.
template <class OnRow, class StepFailure>
std::string StepRowsReporting(sqlite3_stmt* stmt, OnRow&& onRow, StepFailure&& stepFailure)
{
    using Result = std::invoke_result_t<OnRow&, sqlite3_stmt*>;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        if constexpr (std::is_same_v<Result, bool>) {
            if (!onRow(stmt))
                return "ok";
        } else if constexpr (std::is_convertible_v<Result, std::string>) {
            std::string status = onRow(stmt);
            if (status != "ok")
                return status;
        } else {
            onRow(stmt);
        }
    }
    if (step == SQLITE_DONE)
        return "ok";
    return stepFailure();
}

// StepRowsReporting with the common message: caller + " failed while stepping
// through '" + sql + "': " + SQLite's message.
template <class OnRow>
std::string StepRows(sqlite3_stmt* stmt, const std::string& caller, OnRow&& onRow)
{
    return StepRowsReporting(stmt, std::forward<OnRow>(onRow), [&]() {
        const char* sql = sqlite3_sql(stmt);
        return PrintError(caller + " failed while stepping through '" + (sql ? sql : "") +
                          "': " + SqliteErrorText(sqlite3_db_handle(stmt)));
    });
}

// The row callback of statements stepped only for their effect (INSERT,
// UPDATE, DELETE): with it the loop answers "ok" only at SQLITE_DONE.
inline void IgnoreRow(sqlite3_stmt*) {}

namespace sqlite_rows_detail {
inline int BindAll(sqlite3_stmt* stmt, const std::vector<std::string>& texts)
{
    return BindTextParameters(stmt, texts);
}
inline int BindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& values) { return BindSqlValues(stmt, values); }

template <class Values, class OnRow>
std::string ReadBoundRows(sqlite3* db, const std::string& sql, const Values& values, const std::string& caller,
                          OnRow&& onRow)
{
    CachedStatement statement(db, sql);
    if (!statement.Ok())
        return PrintError(caller + " unable to prepare statement '" + sql + "': " + SqliteErrorText(db));
    if (BindAll(statement.Statement(), values) != SQLITE_OK)
        return PrintError(caller + " unable to bind the values of '" + sql + "': " + SqliteErrorText(db));
    return StepRows(statement.Statement(), caller, std::forward<OnRow>(onRow));
}
}  // namespace sqlite_rows_detail

// Prepares `sql` once per connection (StatementCache), binds the texts to
// its placeholders in order, and steps its rows through StepRows. The
// messages begin with `caller`, the class and function on whose behalf it
// reads. The statement is reset and its bindings cleared on every return.
template <class OnRow>
std::string ReadRows(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts,
                     const std::string& caller, OnRow&& onRow)
{
    return sqlite_rows_detail::ReadBoundRows(db, sql, texts, caller, std::forward<OnRow>(onRow));
}

// Runs a statement that returns no rows of interest (INSERT, UPDATE, DELETE)
// with its values bound; "ok" only when it ran to SQLITE_DONE. changes, when
// given, receives the number of rows the statement changed.
std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& values,
                         const std::string& caller, int* changes = nullptr);
std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts,
                         const std::string& caller, int* changes = nullptr);
