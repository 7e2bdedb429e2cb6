// StatementCache.cpp
//
// Prepares each SQL text once per connection and lends the statement out for
// one use at a time; imports insert about a million rows through the records'
// insert statement, so re-preparing per row would dominate their time.
#include "database/StatementCache.h"

#include "database/ConnectionState.h"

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

CachedStatement::CachedStatement(sqlite3* db, const std::string& sql)
{
    if (!db)
        return;
    auto& slot = StatementsOf(db)._statements[sql];
    if (!slot)
        slot = std::make_shared<StatementCache::Entry>();
    if (slot->inUse) {
        _prepareResult = sqlite3_prepare_v2(db, sql.c_str(), -1, &_private.stmt, nullptr);
        return;
    }
    if (!slot->statement.stmt) {
        _prepareResult = sqlite3_prepare_v2(db, sql.c_str(), -1, &slot->statement.stmt, nullptr);
        if (_prepareResult != SQLITE_OK) {
            slot->statement.Finalize();
            return;
        }
    }
    _prepareResult = SQLITE_OK;
    slot->inUse = true;
    _entry = slot;
}

CachedStatement::~CachedStatement()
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
