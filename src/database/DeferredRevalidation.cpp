// DeferredRevalidation.cpp
//
// The note that the whole database needs revalidating, for changes too large
// to revalidate record by record: a flag in the application's settings,
// saved at once so that it survives a restart.
#include "database/DatabaseManager.h"
#include "util/ApplicationState.h"

void DatabaseManager::MarkDatabaseNeedsRevalidation()
{
    GetApplicationState().NoteDatabaseNeedsRevalidation();
}
