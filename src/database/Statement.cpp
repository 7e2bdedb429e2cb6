// Statement.cpp
//
// Preparing, lending and giving back statements, and their binds, steps and
// messages. Imports insert about a million rows through the records' insert
// statement, so re-preparing per row would dominate their time: a statement
// run again and again comes from its connection's cache.
#include "database/Statement.h"

#include "database/ConnectionState.h"
#include "database/SqliteHelpers.h"
#include "util/Log.h"

StatementCache& StatementsOf(sqlite3* db)
{
    return StateOf(db).statements;
}

void StatementCache::FinalizeSchema(const std::string& alias)
{
    const std::string qualifier = alias + ".";
    for (auto it = _statements.begin(); it != _statements.end();) {
        if (it->first.find(qualifier) != std::string::npos)
            it = _statements.erase(it);
        else
            ++it;
    }
}

Statement::Statement(sqlite3* db, const std::string& sql, std::string caller) : _db(db), _caller(std::move(caller))
{
    if (!db) {
        Fail("unable to prepare statement", sql);
        return;
    }
    auto& slot = StatementsOf(db)._statements[sql];
    if (!slot)
        slot = std::make_shared<StatementCache::Entry>();
    if (slot->inUse) {
        Prepare(sql, _own);
        return;
    }
    if (!slot->statement.stmt && !Prepare(sql, slot->statement))
        return;
    slot->inUse = true;
    _entry = slot;
    _failed = false;
}

Statement::~Statement()
{
    GiveBack();
}

void Statement::GiveBack()
{
    if (!_entry)
        return;
    sqlite3_reset(_entry->statement.stmt);
    sqlite3_clear_bindings(_entry->statement.stmt);
    _entry->inUse = false;
    // When the cache dropped the entry meanwhile, this was its last owner and
    // the statement is finalised here.
    _entry.reset();
}

std::string Statement::Hold(sqlite3* db, const std::string& sql, std::string caller)
{
    GiveBack();
    _own.Finalize();
    _db = db;
    _caller = std::move(caller);
    _failed = true;
    _status.clear();
    if (!db)
        return Fail("unable to prepare statement", sql);
    Prepare(sql, _own);
    return Status();
}

bool Statement::Prepare(const std::string& sql, SqliteStmtContainer& into)
{
    if (sqlite3_prepare_v2(_db, sql.c_str(), static_cast<int>(sql.size() + 1), &into.stmt, nullptr) != SQLITE_OK) {
        // A statement that failed to prepare is handed back null, but an
        // empty owner is surer.
        into.Finalize();
        Fail("unable to prepare statement", sql);
        return false;
    }
    _failed = false;
    return true;
}

const std::string& Statement::Status() const
{
    // Constants rather than texts of each statement: a record's insert makes
    // a Statement per row.
    static const std::string ok = "ok";
    static const std::string unprepared = "Statement used before anything was prepared";
    if (!_failed)
        return ok;
    return _status.empty() ? unprepared : _status;
}

const std::string& Statement::Fail(const char* what, const std::string& sql)
{
    _failed = true;
    if (_status.empty())
        _status = PrintError(_caller + " " + what + " '" + QuotedStatementStart(sql) + "': " + SqliteErrorText(_db));
    return _status;
}

const std::string& Statement::StepFailed()
{
    const char* sql = sqlite3_sql(Handle());
    return Fail("failed while stepping through", sql ? sql : "");
}

bool Statement::Bound(int result)
{
    if (result == SQLITE_OK)
        return true;
    const char* sql = sqlite3_sql(Handle());
    Fail("unable to bind the values of", sql ? sql : "");
    return false;
}

bool Statement::BindText(int parameter, std::string_view text)
{
    return !_failed &&
        Bound(sqlite3_bind_text(Handle(), parameter, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
}

bool Statement::BindInt64(int parameter, long long value)
{
    return !_failed && Bound(sqlite3_bind_int64(Handle(), parameter, value));
}

bool Statement::BindDouble(int parameter, double value)
{
    return !_failed && Bound(sqlite3_bind_double(Handle(), parameter, value));
}

bool Statement::BindNull(int parameter)
{
    return !_failed && Bound(sqlite3_bind_null(Handle(), parameter));
}

bool Statement::BindBlob(int parameter, const void* data, size_t size)
{
    return !_failed &&
        Bound(sqlite3_bind_blob64(Handle(), parameter, data, static_cast<sqlite3_uint64>(size), SQLITE_TRANSIENT));
}

bool Statement::BindValue(int parameter, const SqlValue& value)
{
    return !_failed && Bound(BindSqlValue(Handle(), parameter, value));
}

bool Statement::BindTexts(const std::vector<std::string>& texts, int first)
{
    return !_failed && Bound(BindTextParameters(Handle(), texts, first));
}

bool Statement::BindValues(const std::vector<SqlValue>& values, int first)
{
    return !_failed && Bound(BindSqlValues(Handle(), values, first));
}

bool Statement::Step()
{
    if (_failed)
        return false;
    const int step = sqlite3_step(Handle());
    if (step == SQLITE_ROW)
        return true;
    if (step != SQLITE_DONE)
        StepFailed();
    return false;
}

std::string Statement::Run()
{
    const std::string status = EachRow(IgnoreRow);
    Reset();
    return status;
}

void Statement::Reset()
{
    if (Handle())
        sqlite3_reset(Handle());
}
