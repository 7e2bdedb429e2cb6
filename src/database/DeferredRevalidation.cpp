// DeferredRevalidation.cpp
//
// The note that the whole database needs revalidating, for changes too large
// to revalidate record by record: a flag in the application's settings,
// saved at once so that it survives a restart.
#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"

void DatabaseManager::MarkDatabaseNeedsRevalidation()
{
    gQVF._settingsRecord.jsonTree.SetObjectPropertyB("databaseNeedsRevalidation", true);
    // A new request for revalidation lets list pages try again after a failed pass.
    gQVF._deferredRevalidationFailed = false;
    gQVF._settingsRecord.Changed();
    gQVF.SaveSettings();
}
