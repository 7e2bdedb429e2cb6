// SqliteRows.h
//
// The short forms of a Statement that most reads and writes need: read the
// rows of a cached statement with its values bound, or run one for its
// effect. Through them every reader and writer in the program treats a step
// result other than ROW or DONE as a failure, never as the end of the rows
// with part of the data read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "database/SqliteHelpers.h"
#include "database/Statement.h"
#include "util/Log.h"

// Prepares `sql` once per connection (a cached Statement), binds the texts
// to its placeholders in order, and hands its rows to onRow(const
// StatementRow&) as Statement::EachRow does. The messages begin with
// `caller`, the class and function on whose behalf it reads. The statement
// is reset and its bindings cleared on every return.
template <class OnRow>
std::string ReadRows(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts,
                     const std::string& caller, OnRow&& onRow)
{
    Statement statement(db, sql, caller);
    statement.BindTexts(texts);
    return statement.EachRow(std::forward<OnRow>(onRow));
}

// Runs a cached statement that returns no rows of interest (INSERT, UPDATE,
// DELETE, ATTACH) with its values bound; "ok" only when it ran to
// SQLITE_DONE, else the message, which begins with `caller`. changes, when
// given, receives the number of rows the statement changed.
std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& values,
                         const std::string& caller, int* changes = nullptr);
std::string ExecuteBound(sqlite3* db, const std::string& sql, const std::vector<std::string>& texts,
                         const std::string& caller, int* changes = nullptr);
