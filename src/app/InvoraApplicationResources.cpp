// InvoraApplicationResources.cpp
//
// The configuration and the reference data of the application object. An
// updated reference file in the data folder is read only while the
// configuration's digest vouches for it; otherwise the bundle's copy is read.
#include "app/InvoraApplication.h"

#include "app/MapStyle.h"
#include "app/ReferenceFiles.h"
#include "app/RemoteConfiguration.h"
#include "app/ResourceUpdates.h"
#include "app/ZorvanApplication.h"

#include "util/DataFolderPaths.h"
#include "util/ReferenceKeys.h"

#include <Poco/Exception.h>
#include <Poco/File.h>

namespace {

// Any Poco exception while checking counts as the file being absent.
bool FileExists(const std::string& path)
{
    try {
        return Poco::File(path).exists();
    } catch (const Poco::Exception&) {
        return false;
    }
}

}  // namespace

std::string InvoraApplication::ReadResourceFiles(bool refresh)
{
    const std::string dataFolder = gZorvanApplication._dataFilePath;
    const GenericTreeElement& settings = _settingsRecord.jsonTree;
    // Gives an empty text when the settings are not an object or lack the key.
    auto settingText = [&](const char* key) {
        return settings.GetType() == GENERIC_TREE_OBJECT && settings.HasObjectProperty(key)
            ? settings.O(key).GetAsString(true)
            : std::string();
    };

    // The configuration is rebuilt from nothing on every call. With refresh it is fetched first,
    // then the defaults are set and the stored configuration is read, in that order.
    _configJson = GenericTreeElement(GENERIC_TREE_OBJECT);
    if (refresh)
        FetchConfiguration(dataFolder, settingText("installationGuid"));
    SetDefaultConfiguration(_configJson);
    ReadStoredConfiguration(dataFolder, _configJson);

    // Cleared before ApplyResourceUpdates refills it. GetReferenceFilePath consults this set, so
    // the reference files read below follow what was just verified.
    _verifiedResourceFiles.clear();
    ApplyResourceUpdates(_configJson, dataFolder, refresh, _verifiedResourceFiles);
    // The announcement is emptied unless this is a refresh and AnnouncementStays keeps it.
    if (!refresh || !AnnouncementStays(_configJson, settingText("doNotShowAnnouncementAgainForVersion")))
        EmptyAnnouncement(_configJson);
    _configJson.SetObjectPropertyI("programYear", kProgramYear);
    _configJson.ClearObjectProperty("resources");

    ReadListOfListsFile(GetReferenceFilePath("list_of_lists.txt"), _listOfListsChemicals,
                        _listOfListsFlaggedCasNumbers);
    ReadUrls();
    ReadNaicsCodes();

    // A county failure stops here, before the map styles; the map style status is ignored.
    const std::string status = _countyInfo.ReadCountyBoundingRects();
    if (status != "ok")
        return status;
    DownloadOrReadMapStyles();
    return "ok";
}

std::string InvoraApplication::GetReferenceFilePath(const std::string& name)
{
    // The data-folder copy is used only when its name was verified and the file exists. Otherwise
    // the bundle's resource path is returned.
    if (_verifiedResourceFiles.count(name)) {
        const std::string updated = DataFolderFilePath(gZorvanApplication._dataFilePath, name);
        if (FileExists(updated))
            return updated;
    }
    return gZorvanApplication.GetResourcesFilePath(name);
}

std::string InvoraApplication::GetSimplifiedCasPlusChemicalName(const std::string& cas, const std::string& name)
{
    return ::GetSimplifiedCasPlusChemicalName(cas, name);
}

void InvoraApplication::ReadUrls()
{
    ReadUrlsHelper("urls.txt", _urls);
    ReadUrlsHelper("helpUrls.txt", _helpUrls);
}

void InvoraApplication::ReadUrlsHelper(const std::string& fileName,
                                       std::vector<std::pair<std::string, std::string>>& out)
{
    // An already-filled list is never read again, so a later call does not pick up an updated
    // file. ReadNaicsCodes below behaves the same way.
    if (!out.empty())
        return;
    ReadUrlsFile(GetReferenceFilePath(fileName), out);
}

void InvoraApplication::ReadNaicsCodes()
{
    if (!_naicsCodeSet.empty())
        return;
    ReadNaicsFile(GetReferenceFilePath("naics.txt"), _naicsCodeSet, _naicsCodes);
}

std::string InvoraApplication::DownloadOrReadMapStyles()
{
    return DownloadOrReadMapStyle(_configJson, gZorvanApplication._dataFilePath);
}
