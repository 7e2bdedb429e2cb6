// OperationLockCheck.cpp
//
// The lock check rides on SQLite's statement trace, which fires once at the
// start of every statement (sqlite3_exec's too), so no reader or writer has
// to remember to call it.
#include "database/OperationLockCheck.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "util/Log.h"

namespace {

std::atomic<OperationLockHeldCheck> gHoldsLock{nullptr};
// Set on a helper thread while it works under a lease of the lock.
thread_local bool tLeasedLock = false;

int OnStatementStart(unsigned type, void*, void* statement, void*)
{
    const OperationLockHeldCheck holdsLock = gHoldsLock.load();
    if (type != SQLITE_TRACE_STMT || !holdsLock)
        return 0;
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    if (sqlite3_db_handle(stmt) != gDB.db || tLeasedLock || holdsLock())
        return 0;
    const char* sql = sqlite3_sql(stmt);
    PrintError("Database work on the main connection outside the operation lock: " +
               (sql ? QuotedStatementStart(sql) : std::string("?")));
    std::abort();
}

}  // namespace

void SetOperationLockCheck(OperationLockHeldCheck holdsLock)
{
    gHoldsLock = holdsLock;
    if (gDB.db)
        WatchOperationLock(gDB.db);
}

void WatchOperationLock(sqlite3* connection)
{
    if (!connection)
        return;
    if (gHoldsLock.load())
        sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, OnStatementStart, nullptr);
    else
        sqlite3_trace_v2(connection, 0, nullptr, nullptr);
}

OperationLockLease OperationLockLease::OfThisThread()
{
    const OperationLockHeldCheck holdsLock = gHoldsLock.load();
    return OperationLockLease(tLeasedLock || (holdsLock && holdsLock()));
}

OperationLockLease::Scope::Scope(const OperationLockLease& lease) : _previous(tLeasedLock)
{
    tLeasedLock = tLeasedLock || lease._held;
}

OperationLockLease::Scope::~Scope()
{
    tLeasedLock = _previous;
}
