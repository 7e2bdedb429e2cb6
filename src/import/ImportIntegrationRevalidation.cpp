// ImportIntegrationRevalidation.cpp
//
// The revalidation that follows an import and the settings mark it clears:
// integration stores "databaseNeedsRevalidation" with its records (they
// carry validation flags 0), and only a revalidation that succeeded clears
// it, so a failed one is retried at the next opportunity.
#include "app/InvoraApplication.h"

#include "database/DatabaseManager.h"
#include "import/ImportIntegrationSteps.h"
#include "util/ApplicationServices.h"
#include "util/Log.h"

bool DatabaseNeedsRevalidationFlag()
{
    const GenericTreeElement& settings = gQVF._settingsRecord.jsonTree;
    return settings.GetType() == GENERIC_TREE_OBJECT && settings.HasObjectProperty("databaseNeedsRevalidation") &&
        settings.O("databaseNeedsRevalidation").GetAsBoolean();
}

void SetDatabaseNeedsRevalidationFlag(bool value)
{
    gQVF._settingsRecord.jsonTree.SetObjectPropertyB("databaseNeedsRevalidation", value);
    gQVF._settingsRecord.Changed();
}

std::string SaveDatabaseNeedsRevalidationFlag(bool value)
{
    SetDatabaseNeedsRevalidationFlag(value);
    if (value)
        gQVF._deferredRevalidationFailed = false;
    gQVF._settingsRecord.keyField1 = "type";
    gQVF._settingsRecord.keyValue1 = "settings";
    const std::string status = gQVF._settingsRecord.UpdateOrAddToDatabase(nullptr);
    if (status != "ok")
        return PrintError("SaveDatabaseNeedsRevalidationFlag() could not save settings, " + status);
    return "ok";
}

std::string InvoraApplication::RevalidateDatabaseAfterImport()
{
    ShowImportProgress("Checking the database ...");
    const std::string status = gDB.RevalidateDatabase(nullptr, GetApplicationServices().DataFolderPath(), false, nullptr);
    if (status != "ok") {
        // Flags that cannot be trusted: the mark stays (stored) for a retry.
        if (!DatabaseNeedsRevalidationFlag())
            SaveDatabaseNeedsRevalidationFlag(true);
        return status;
    }
    if (!DatabaseNeedsRevalidationFlag())
        return "ok";
    return SaveDatabaseNeedsRevalidationFlag(false);
}
