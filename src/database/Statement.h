// Statement.h
//
// The one statement type, and the row loop every reader goes through. A
// Statement is lent from its connection's cache for one use, or held by its
// owner across uses; either way it binds, steps and reads columns the same
// way, a step result other than ROW or DONE is a failure, and every message
// begins with the name of the caller it runs for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "database/SqlValue.h"
#include "database/SqliteContainers.h"
#include "database/StatementRow.h"

// Steps `stmt` until its rows end, handing each row to onRow(const
// StatementRow&), through which it reads the row's columns. onRow may return
// nothing (go on), a bool (false stops early, which is no failure) or a
// status text ("ok" goes on; anything else stops and is returned). "ok", the
// callback's failure, or stepFailure(): the caller's whole message for a step
// that failed, made right after it so that SQLite's error text is the step's.
// The statement is left where the loop stopped; its owner resets it.
template <class OnRow, class StepFailure>
std::string StepRowsReporting(sqlite3_stmt* stmt, OnRow&& onRow, StepFailure&& stepFailure)
{
    using Result = std::invoke_result_t<OnRow&, const StatementRow&>;
    const StatementRow row(stmt);
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        if constexpr (std::is_same_v<Result, bool>) {
            if (!onRow(row))
                return "ok";
        } else if constexpr (std::is_convertible_v<Result, std::string>) {
            std::string status = onRow(row);
            if (status != "ok")
                return status;
        } else {
            onRow(row);
        }
    }
    if (step == SQLITE_DONE)
        return "ok";
    return stepFailure();
}

// The row callback of statements stepped only for their effect (INSERT,
// UPDATE, DELETE): with it the loop answers "ok" only at SQLITE_DONE.
inline void IgnoreRow(const StatementRow&) {}

// Prepared statements of one connection, each prepared once per SQL text and
// lent to one Statement at a time.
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
    friend class Statement;
    // Shared with the Statement that has it lent out: a statement dropped
    // from the cache while in use (its schema detached, its connection
    // closed) is finalised only when that use ends, never under it.
    struct Entry {
        SqliteStmtContainer statement;
        bool inUse = false;
    };
    std::map<std::string, std::shared_ptr<Entry>> _statements;
};

// The statement cache of the connection (ConnectionState).
StatementCache& StatementsOf(sqlite3* db);

// A prepared statement, in one of two lives:
// - cached: constructed with its SQL, it is the connection's statement for
//   that text, prepared at its first use on the connection and lent for this
//   one use; it is reset and its bindings cleared when the Statement goes,
//   however the use ends. A statement run over and over (a record's insert,
//   a list's read) is prepared once per connection so.
// - held: default-constructed, then prepared by Hold for its owner alone and
//   finalised with it. A reader that steps one query across batches holds
//   it, as does a statement run once (a table made or dropped, a connection
//   just opened) or whose SQL varies with the request (a search), which
//   would only fill the cache.
// Its columns are read through Row(), the view the row loops hand their
// callbacks. The first failure (prepare, bind or step) is logged when it
// happens, with the caller's name and the SQL, and kept: later binds and
// steps do nothing, and Status() answers it. Used by one thread at a time.
class Statement {
public:
    // Nothing prepared yet: Hold prepares. Until then Status() says so.
    Statement() = default;
    // One use of the connection's cached statement for sql. When that one is
    // lent out already (a read nested in another read of the same SQL), a
    // statement is prepared for this use alone.
    Statement(sqlite3* db, const std::string& sql, std::string caller);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares sql as this owner's own statement, in place of any it had;
    // "ok" or the message.
    std::string Hold(sqlite3* db, const std::string& sql, std::string caller);

    bool IsPrepared() const { return Handle() != nullptr; }
    // Prepared, and nothing has failed since.
    bool Succeeded() const { return !_failed; }
    // "ok", or the logged message of the first failure.
    const std::string& Status() const;

    // Binds a value to the placeholder `parameter`, counted from 1; SQLite
    // keeps a copy of a text or blob. False when the bind failed, or
    // something failed before.
    bool BindText(int parameter, std::string_view text);
    bool BindInt64(int parameter, long long value);
    bool BindDouble(int parameter, double value);
    bool BindNull(int parameter);
    bool BindBlob(int parameter, const void* data, size_t size);
    bool BindValue(int parameter, const SqlValue& value);
    // The values to the placeholders first, first + 1, ...
    bool BindTexts(const std::vector<std::string>& texts, int first = 1);
    bool BindValues(const std::vector<SqlValue>& values, int first = 1);

    // Steps to the next row: true when there is one to read; false at the
    // end of the rows or on a failure, which Succeeded() tells apart. The
    // statement stays where it stopped, for the next step.
    bool Step();
    // Hands each row left to onRow(const StatementRow&) as StepRowsReporting
    // does; "ok", the callback's failure, or the message of a failed step.
    // The statement stays where it stopped: a reader can go on from there.
    // Past the last row SQLite starts the rows again at the next step, so a
    // reader notes their end itself.
    template <class OnRow>
    std::string EachRow(OnRow&& onRow);
    // Runs the statement for its effect, stepping past any rows to the end,
    // then resets it for the next binds; "ok" or the message.
    std::string Run();
    // Back before the first row; the bindings stay until bound again.
    void Reset();

    // The row the statement stands on, after a Step; its result columns
    // (Count, Index) as soon as it is prepared.
    StatementRow Row() const { return StatementRow(Handle()); }

    // The handle, for the records' ExtractFromDatabaseStatement and their
    // column binders, which are given it; the Statement stays its owner.
    SqliteStmtContainer& Container() { return _entry ? _entry->statement : _own; }
    sqlite3_stmt* Handle() const { return _entry ? _entry->statement.stmt : _own.stmt; }

private:
    // Prepares sql into `into`; false (the failure kept) when SQLite refused.
    bool Prepare(const std::string& sql, SqliteStmtContainer& into);
    // Gives a lent statement back to the cache, reset and its bindings cleared.
    void GiveBack();
    // Keeps and logs "<caller> <what> '<sql>': <SQLite's message>", the SQL
    // quoted as QuotedStatementStart quotes it, unless a failure was kept
    // already; returns the kept one.
    const std::string& Fail(const char* what, const std::string& sql);
    const std::string& StepFailed();
    bool Bound(int result);

    std::shared_ptr<StatementCache::Entry> _entry;  // cached: the lent entry
    SqliteStmtContainer _own;                       // held, or cached while the entry was lent out
    sqlite3* _db = nullptr;
    std::string _caller;
    bool _failed = true;
    std::string _status;  // the first failure's message; empty before one
};

template <class OnRow>
std::string Statement::EachRow(OnRow&& onRow)
{
    if (_failed)
        return Status();
    return StepRowsReporting(Handle(), std::forward<OnRow>(onRow), [this]() { return StepFailed(); });
}
