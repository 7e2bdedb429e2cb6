// InvoraApplication.cpp
//
// Construction of the application object and its small members: the
// settings document's defaults and storage, the reporting year, the NEC
// states and the deferred revalidation.
#include "app/InvoraApplication.h"

#include "app/ApplicationSettings.h"
#include "app/HttpServer.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "util/Log.h"

#include <cctype>

ProductApplication* gProductApplication = nullptr;

InvoraApplication gQVF;

void ProductApplication::ShutDown() {}

InvoraApplication::InvoraApplication()
{
    gProductApplication = this;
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
    static const char* const kNecStates[] = {"AK", "CT", "MA", "ME", "NH", "RI", "VT", "GA"};
    for (const char* nec : kNecStates)
        if (state == nec)
            return true;
    return false;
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
    std::string simplified;
    simplified.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 0x80 || !std::isalnum(c))
            continue;
        simplified += static_cast<char>(std::tolower(c));
    }
    return simplified;
}
