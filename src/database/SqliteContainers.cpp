// SqliteContainers.cpp
//
// Closing an owned connection: its cached statements go first, so the close
// cannot fail for statements still open.
#include "database/SqliteContainers.h"

#include "database/StatementCache.h"

void SqliteDatabaseContainer::Close()
{
    if (!db)
        return;
    TheStatementCache().FinalizeConnection(db);
    sqlite3_close(db);
    db = nullptr;
}
