// RemoteConfiguration.cpp
//
// Defaults, fetching, storing and reading of the configuration document.
// The URLs of the outside services come from ServiceUrls; when a service has
// no host its URLs are empty and the user interface leaves it out.
#include "app/RemoteConfiguration.h"

#include "app/DataFolderFiles.h"
#include "app/Downloads.h"
#include "app/ServiceUrls.h"
#include "util/AtomicOutputFile.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/NumberText.h"

#include <Poco/File.h>
#include <Poco/JSON/Parser.h>

namespace {

// The stored configuration in the data folder: ReadStoredConfiguration reads it over the defaults,
// and FetchConfiguration replaces it.
const char kConfigFileName[] = "config.json";
const char kFakeConfigFileName[] = "fake_config_json_download.json";

// A Poco exception while checking the path counts as a missing file, so the caller just skips its
// step.
bool Exists(const std::string& path)
{
    try {
        return Poco::File(path).exists();
    } catch (const Poco::Exception&) {
        return false;
    }
}

// base + path, or empty when the service has no host.
std::string ServiceUrl(const std::string& base, const std::string& path)
{
    // Returning the empty base keeps a service without a host empty in every URL built from it:
    // base "" with any path gives "".
    return base.empty() ? base : base + path;
}

std::string Attribution(const std::string& lead, const std::string& target, const std::string& text)
{
    // An empty target gives no attribution at all, rather than a link with an empty href.
    if (target.empty())
        return std::string();
    // For example, lead "Tiles &copy;", target "B" and text "World Imagery" give: Tiles &copy; <a
    // href="B" target="_blank">World Imagery</a>.
    return lead + " <a href=\"" + target + "\" target=\"_blank\">" + text + "</a>";
}

}  // namespace

// Must run before ReadStoredConfiguration, which overwrites only the keys the stored copy has, so
// every key set here stays as a fallback.
void SetDefaultConfiguration(GenericTreeElement& config)
{
    const std::string map = GetMapServiceBaseUrl();
    const std::string geocode = GetGeocodeServiceBaseUrl();

    // Both versions start as this program's own, so AnnouncementStays compares the program's
    // version with itself unless a stored copy brings another "program-version".
    config.SetObjectPropertyS("program-version", kProgramVersion);
    // The announcement starts empty and not dismissed; a stored copy's "program-announcement"
    // replaces this whole object.
    GenericTreeElement announcement(GENERIC_TREE_OBJECT);
    announcement.SetObjectPropertyS("title", "");
    announcement.SetObjectPropertyS("html", "");
    announcement.SetObjectPropertyB("do-not-show-again", false);
    config.SetObjectPropertyE("program-announcement", announcement);
    config.SetObjectPropertyS("resources-version", kProgramVersion);
    config.SetObjectPropertyE("resources-updates", GenericTreeElement(GENERIC_TREE_ARRAY));
    // Empty when INVORA_GEOCODE_SERVICE_URL is unset, because ServiceUrl keeps an empty base
    // empty.
    config.SetObjectPropertyS("geocode-url",
                              ServiceUrl(geocode,
                                         "/arcgis/rest/services/World/GeocodeServer/findAddressCandidates"
                                         "?f=json&singleLine=ADDRESS_LOCATION&outFields=Match_addr,Addr_type"));
    config.SetObjectPropertyS("geocode-attribution",
                              Attribution("Address search courtesy of", geocode, "the geocoding service"));
    config.SetObjectPropertyS(
        "street-tiles-url",
        ServiceUrl(map, "/arcgis/rest/services/World_Basemap_v2/VectorTileServer/tile/{z}/{y}/{x}.pbf"));
    config.SetObjectPropertyS(
        "street-style-url",
        ServiceUrl(map, "/sharing/rest/content/items/de26a3cf4cc9451298ea173c4b324736/resources/styles/root.json"));
    config.SetObjectPropertyE("street-style-json-substitution", GenericTreeElement(GENERIC_TREE_ARRAY));
    // The link target is itself built through ServiceUrl, so with no map host both the target and
    // the attribution come out empty.
    config.SetObjectPropertyS("street-tiles-attribution",
                              Attribution("Tiles &copy;",
                                          ServiceUrl(map, "/ArcGIS/rest/services/World_Street_Map/MapServer"),
                                          "World Street Map"));
    config.SetObjectPropertyS("satellite-tiles-url",
                              ServiceUrl(map, "/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}"));
    config.SetObjectPropertyS(
        "satellite-tiles-attribution",
        Attribution("Tiles &copy;", ServiceUrl(map, "/ArcGIS/rest/services/World_Imagery/MapServer"), "World Imagery"));
    config.SetObjectPropertyI("address-score-warning-cutoff", 80);
}

// Example: the prefix "2024.0.0m" has 9 characters, which leaves room for 23; a 36-character GUID
// is cut to its first 23 characters, giving 32 in all. A shorter GUID is kept whole, because
// substr clamps the count.
std::string GetInstallationToken(const std::string& installationGuid)
{
    const std::string prefix = std::string(kProgramVersion) + "m";
    // The guard keeps the unsigned subtraction from wrapping when the prefix reaches 32
    // characters; in that case no GUID characters are added.
    const size_t room = prefix.size() < 32 ? 32 - prefix.size() : 0;
    return prefix + installationGuid.substr(0, room);
}

std::vector<std::string> GetConfigurationUserAgentParts(const std::string& installationGuid)
{
    return {std::string("Invora/") + kProgramVersion, "uuid/" + GetInstallationToken(installationGuid),
            "platform/darwin"};
}

// A parse exception gives false, and so does valid JSON that is not an object, such as an array or
// a number.
bool IsJsonObjectText(const std::string& text)
{
    try {
        Poco::JSON::Parser parser;
        // parse returns a Poco::Dynamic::Var, which holds an Object::Ptr only when the top-level
        // value is an object.
        return parser.parse(text).type() == typeid(Poco::JSON::Object::Ptr);
    } catch (...) {
        return false;
    }
}

void FetchConfiguration(const std::string& dataFolder, const std::string& installationGuid)
{
    const std::string configPath = DataFolderFilePath(dataFolder, kConfigFileName);
    const std::string fakePath = DataFolderFilePath(dataFolder, kFakeConfigFileName);
    // Once the control file exists the server is never asked, even when the file is unreadable or
    // empty; in that case nothing is written.
    if (Exists(fakePath)) {
        std::string text;
        if (!ReadWholeFile(fakePath, text) || text.empty())
            return;
        if (!IsJsonObjectText(text)) {
            PrintError("FetchConfiguration() " + fakePath + " is not a JSON object; " + configPath +
                       " is left as it was");
            return;
        }
        // A status other than "ok" is logged and not retried.
        std::string status = WriteWholeFile(configPath, text);
        if (status != "ok")
            PrintError("FetchConfiguration() " + status);
        return;
    }

    const std::string url = GetConfigurationUrl();
    // An empty URL means INVORA_CONFIG_SERVER_URL is unset; this is logged like a failed download,
    // and the stored copy stays as it was.
    if (url.empty()) {
        PrintMessage("Unable to receive configuration file.", kPrintTimePrefix);
        return;
    }
    std::vector<std::string> parts = GetConfigurationUserAgentParts(installationGuid);
    DataHolder holder;
    if (holder.DownloadFile(url, true, -1, &parts) != "ok") {
        PrintMessage("Unable to receive configuration file.", kPrintTimePrefix);
        return;
    }
    const std::string body = holder.GetAsString();
    // The whole reply is logged before it is checked, so a refused reply can still be seen in the
    // log.
    PrintMessage("Received configuration file from url " + url + ": " + body, kPrintTimePrefix);
    // Checking before the write keeps a reply that is not an object from replacing a good stored
    // copy.
    if (!IsJsonObjectText(body)) {
        PrintError("FetchConfiguration() the reply is not a JSON object; " + configPath + " is left as it was");
        return;
    }
    std::string status = WriteWholeFile(configPath, body);
    if (status != "ok")
        PrintError("FetchConfiguration() " + status);
}

void ReadStoredConfiguration(const std::string& dataFolder, GenericTreeElement& config)
{
    const std::string configPath = DataFolderFilePath(dataFolder, kConfigFileName);
    // A missing, unopenable or empty file leaves config holding only the defaults.
    if (!Exists(configPath))
        return;
    ChunkedFile file(configPath.c_str(), 4096);
    if (!file.IsOpen())
        return;
    const std::string text = file.ReadEntireFileAsString();
    if (text.empty())
        return;
    GenericTreeElement stored;
    stored.ParseJsonStringToObject(text);
    // Whatever the parse leaves behind, only a top-level object is merged.
    if (stored.GetType() != GENERIC_TREE_OBJECT) {
        PrintError("ReadStoredConfiguration() " + configPath + " is not a JSON object; using the defaults");
        return;
    }
    std::vector<std::string> keys;
    stored.GetAllObjectProperties(keys);
    // The merge is top-level only: a stored nested object such as "program-announcement" replaces
    // the default whole, including any key the stored copy leaves out.
    for (const std::string& key : keys)
        config.SetObjectPropertyE(key, stored.O(key));
}

bool AnnouncementStays(const GenericTreeElement& config, const std::string& dismissedVersion)
{
    // With no "program-version" at all, the announcement stays.
    if (!config.HasObjectProperty("program-version"))
        return true;
    const std::string version = config.O("program-version").GetAsString(true);
    // Once dismissedVersion equals the stored version, this is false whatever VersionIsGreater
    // gives.
    return VersionIsGreater(version, kProgramVersion) && dismissedVersion != version;
}

void EmptyAnnouncement(GenericTreeElement& config)
{
    if (!config.HasObjectProperty("program-announcement"))
        return;
    GenericTreeElement& announcement = config.O("program-announcement");
    // A missing announcement, or one that is not an object, is left as it is; "do-not-show-again"
    // is never touched here.
    if (announcement.GetType() != GENERIC_TREE_OBJECT)
        return;
    announcement.SetObjectPropertyS("title", "");
    announcement.SetObjectPropertyS("html", "");
}
