// SqliteContainers.cpp
//
// Closing an owned connection through CloseConnection, which drops the
// connection's statements and cache first.
#include "database/SqliteContainers.h"

#include "database/ConnectionState.h"
#include "util/Log.h"

void SqliteDatabaseContainer::Close()
{
    if (!db)
        return;
    std::string status = CloseConnection(db);
    if (status != "ok")
        PrintError("SqliteDatabaseContainer::Close() " + status);
    db = nullptr;
}
