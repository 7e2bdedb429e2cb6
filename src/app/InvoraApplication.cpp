// InvoraApplication.cpp
//
// Construction of the application object and its small members: the
// settings document's defaults and storage, the reporting year, the NEC
// states and the deferred revalidation.
#include "app/InvoraApplication.h"

#include "app/ApplicationSettings.h"
#include "app/HttpServer.h"
#include "app/InvoraApplicationState.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "util/DomainChecks.h"
#include "util/Log.h"
#include "util/ReferenceKeys.h"

ProductApplication* gProductApplication = nullptr;

InvoraApplication gQVF;

void ProductApplication::ShutDown() {}

InvoraApplication::InvoraApplication()
{
    gProductApplication = this;
    // The lower layers read the reporting year, the reference data and the
    // found sets through these from the moment the application object exists.
    RegisterInvoraApplicationState();
}

void InvoraApplication::SetDefaultSettings()
{
    _settingsRecord.type = "settings";
    SetDefaultSettingsTree(_settingsRecord.jsonTree);
}

void InvoraApplication::SaveSettings()
{
    _settingsRecord.keyField1 = "type";
    _settingsRecord.keyValue1 = "settings";
    const std::string status = _settingsRecord.UpdateOrAddToDatabase(nullptr);
    if (status != "ok")
        PrintError("could not save settings, " + status);
}

int InvoraApplication::GetDataReportingYear()
{
    const GenericTreeElement& settings = _settingsRecord.jsonTree;
    if (settings.GetType() != GENERIC_TREE_OBJECT || !settings.HasObjectProperty("dataReportingYear"))
        return 2024;
    return static_cast<int>(settings.O("dataReportingYear").GetAsInteger());
}

bool InvoraApplication::IsNecState(const std::string& state)
{
    return ::IsNecState(state);
}

std::string InvoraApplication::RevalidateDatabaseIfRequired()
{
    if (!_settingsRecord.jsonTree.O("databaseNeedsRevalidation").GetAsBoolean())
        return "ok";
    gHttpServer.SetModalProgressMessage("Validation", "Checking the database ...");
    // A failed pass leaves flags that cannot be trusted: the mark stays set
    // and stored, so the next operation that asks tries again.
    const std::string status = gDB.RevalidateDatabase(nullptr, gZorvanApplication._dataFilePath, false, nullptr);
    if (status != "ok")
        return status;  // logged where it arose
    _settingsRecord.jsonTree.SetObjectPropertyB("databaseNeedsRevalidation", false);
    _settingsRecord.Changed();
    SaveSettings();
    return "ok";
}

std::string InvoraApplication::GetSimplifiedStringForImportAutoCorrect(const std::string& text)
{
    return ::GetSimplifiedStringForImportAutoCorrect(text);
}
