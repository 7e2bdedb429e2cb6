// ApplicationOperations.cpp
//
// The operations about the application itself: the version, the link lists,
// everything the front end loads at start ("GetSettings"), and the three
// setters of user preferences, which write only the settings record.
#include "ajax/AjaxOperations.h"

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "app/RemoteConfiguration.h"
#include "database/DatabaseManager.h"
#include "util/ApplicationServices.h"
#include "util/GenericTreeElement.h"

namespace {

// Builds the version object shared by "GetVersion" and "GetSettings": the build number and version
// suffix are always sent empty, the version comes from kProgramVersion, and the data folder is the
// application services' current path.
GenericTreeElement VersionObject()
{
    GenericTreeElement version(GENERIC_TREE_OBJECT);
    version.SetObjectPropertyS("buildNumber", "");
    version.SetObjectPropertyS("version", kProgramVersion);
    version.SetObjectPropertyS("versionSuffix", "");
    version.SetObjectPropertyS("dataFolder", GetApplicationServices().DataFolderPath());
    return version;
}

// Turns each (first, second) pair into an object {"id": first, "url": second}, keeping the
// vector's order; an empty list gives an empty array.
GenericTreeElement LinksArray(const std::vector<std::pair<std::string, std::string>>& links)
{
    GenericTreeElement array(GENERIC_TREE_ARRAY);
    for (const auto& link : links) {
        GenericTreeElement node(GENERIC_TREE_OBJECT);
        node.SetObjectPropertyS("id", link.first);
        node.SetObjectPropertyS("url", link.second);
        array.PushArrayElement(node);
    }
    return array;
}

// Consecutive index lines of one code are sent once: the menu lists codes.
GenericTreeElement NaicsCodesArray()
{
    GenericTreeElement array(GENERIC_TREE_ARRAY);
    // Only a code equal to the one just sent is skipped, so the first name of each run is kept:
    // entries (A, x), (A, y), (B, z) send A with name x, then B with name z, while a code that
    // comes back after another code is sent again.
    std::string lastCode;
    for (const auto& entry : gQVF._naicsCodes) {
        if (entry.first == lastCode)
            continue;
        lastCode = entry.first;
        GenericTreeElement node(GENERIC_TREE_OBJECT);
        node.SetObjectPropertyS("id", entry.first);
        node.SetObjectPropertyS("name", entry.second);
        array.PushArrayElement(node);
    }
    return array;
}

// Gives one property per state key of countyBoundaries, whose value is the string array
// GetCountiesForState fills for that state; the same names vector is reused for every state.
GenericTreeElement CountiesObject(bool displayNames)
{
    GenericTreeElement counties(GENERIC_TREE_OBJECT);
    std::vector<std::string> names;
    for (const auto& state : gQVF._countyInfo.countyBoundaries) {
        gQVF._countyInfo.GetCountiesForState(state.first, names, displayNames);
        GenericTreeElement list;
        list.SetFromStringArray(names);
        counties.SetObjectPropertyE(state.first, list);
    }
    return counties;
}

// The record is marked changed before SaveSettings runs; the user setting and the announcement
// flag both go through this pair in that order.
void SaveChangedSettings()
{
    gQVF._settingsRecord.Changed();
    gQVF.SaveSettings();
}

}  // namespace

// Ignores the request and always succeeds; the "urls" action carries the external and help link
// arrays.
bool HandleGetUrls(const std::string&, GenericTreeElement&, GenericTreeElement& actions)
{
    GenericTreeElement external = LinksArray(gQVF._urls);
    GenericTreeElement help = LinksArray(gQVF._helpUrls);
    AddAction(actions, "urls", "externalUrls", &external, "helpUrls", &help);
    return true;
}

bool HandleGetVersion(const std::string&, GenericTreeElement&, GenericTreeElement& actions)
{
    GenericTreeElement version = VersionObject();
    GenericTreeElement external = LinksArray(gQVF._urls);
    GenericTreeElement help = LinksArray(gQVF._helpUrls);
    // The config JSON is passed by pointer as it stands, next to the version and both link arrays.
    AddAction(actions, "version", "version", &version, "config", &gQVF._configJson, "externalUrls", &external,
              "helpUrls", &help);
    return true;
}

bool HandleGetSettings(const std::string&, GenericTreeElement&, GenericTreeElement& actions)
{
    GenericTreeElement version = VersionObject();
    GenericTreeElement savedSearches;
    gQVF.GetSavedSearchesAsJson(savedSearches);
    GenericTreeElement naicsCodes = NaicsCodesArray();
    // The same county map is built twice: false for the "fullNameCounties" property, true for
    // "displayNameCounties".
    GenericTreeElement fullNames = CountiesObject(false);
    GenericTreeElement displayNames = CountiesObject(true);

    // Counting failures are logged where they happen; the menus then show
    // what could be counted.
    std::vector<QualifiedField> fields;
    std::vector<MenuValueCounts> counts;
    // Here the database handle is nullptr, where the import integration passes gDB.db; the fields
    // vector is passed empty.
    gDB.ReadMenuValueCountsForFields(nullptr, fields, counts);
    GenericTreeElement customFields;
    gQVF.GetMenuValueCountsAsJson(customFields, counts);

    std::vector<ImportHistoryRecord> history;
    // Each history record is converted in the order it was read and pushed onto the array.
    gDB.ReadImportHistoryRecords(nullptr, history);
    GenericTreeElement historyArray(GENERIC_TREE_ARRAY);
    for (ImportHistoryRecord& record : history) {
        GenericTreeElement node;
        record.GetAsJson(node);
        historyArray.PushArrayElement(node);
    }
    // One "settings" action carries all nine properties the front end loads at start; the handler
    // returns true even when counting or history reading failed.
    AddAction(actions, "settings", "version", &version, "settings", &gQVF._settingsRecord.jsonTree, "savedSearches",
              &savedSearches, "config", &gQVF._configJson, "naicsCodes", &naicsCodes, "fullNameCounties", &fullNames,
              "displayNameCounties", &displayNames, "customFields", &customFields, "importHistoryRecords",
              &historyArray);
    return true;
}

bool HandleSetUserSetting(const std::string&, GenericTreeElement& request, GenericTreeElement&)
{
    // The key names a property of the settings tree's "userSettings" object, and the value is
    // stored there as a string before the record is saved.
    const std::string key = request.O("key").GetAsString(true);
    const std::string value = request.O("value").GetAsString(true);
    gQVF._settingsRecord.jsonTree.O("userSettings").SetObjectPropertyS(key, value);
    SaveChangedSettings();
    return true;
}

bool HandleDoNotShowAnnouncementAgain(const std::string&, GenericTreeElement&, GenericTreeElement&)
{
    // The version recorded is the config's "program-version", not kProgramVersion.
    const std::string version = gQVF._configJson.O("program-version").GetAsString(true);
    gQVF._settingsRecord.jsonTree.SetObjectPropertyS("doNotShowAnnouncementAgainForVersion", version);
    SaveChangedSettings();
    return true;
}

bool HandleChangeScreenZoomLevel(const std::string&, GenericTreeElement& request, GenericTreeElement&)
{
    // The zoom level is read as a double and handed to SetScreenZoomLevel, which does its own
    // storing; the handler always returns true.
    gQVF.SetScreenZoomLevel(request.O("screenZoomLevel").GetAsDouble());
    return true;
}
