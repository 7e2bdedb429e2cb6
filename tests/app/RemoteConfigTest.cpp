// RemoteConfigTest.cpp
//
// The configuration document: its defaults, fetching it into "config.json"
// (from the control file or a configuration server on loopback), reading the
// stored copy over the defaults, the announcement rule, and the checks on
// the updated reference files it names.
#include "app/RemoteConfiguration.h"
#include "app/ResourceUpdates.h"
#include "util/GenericTreeElement.h"

#include "LocalHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Each call builds a fresh object and fills it with the defaults. The service URLs depend on the
// environment at the moment of the call, so a ScopedEnvironment must be in place before Defaults()
// runs for its value to show.
GenericTreeElement Defaults()
{
    GenericTreeElement config(GENERIC_TREE_OBJECT);
    SetDefaultConfiguration(config);
    return config;
}

// A JSON object whose program-version differs from the default 2024.0.0. The cases below expect it
// to be stored byte for byte, newline included, whenever it is accepted.
const char kConfigText[] =
    "{\n  \"program-version\": \"2025.0.0\",\n  \"street-style-url\": \"http://127.0.0.1:9/s.json\"\n}\n";

}  // namespace

TEST(RemoteConfiguration, DefaultsWithoutServiceHosts)
{
    const GenericTreeElement config = Defaults();
    // With no map service variable set, the defaults carry version 2024.0.0, a blank announcement,
    // empty update and substitution arrays, a cutoff of 80, and an empty string for each of the
    // four service URLs.
    EXPECT_EQ(config.O("program-version").GetAsString(false), "2024.0.0");
    EXPECT_EQ(config.O("program-announcement").GetAsJson(),
              "{ \"do-not-show-again\": false, \"html\": \"\", \"title\": \"\" }");
    EXPECT_EQ(config.O("resources-updates").GetAsJson(), "[ ]");
    EXPECT_EQ(config.O("street-style-json-substitution").GetAsJson(), "[ ]");
    EXPECT_EQ(config.O("address-score-warning-cutoff").GetAsInteger(), 80);
    for (const char* key : {"street-style-url", "geocode-url", "street-tiles-url", "satellite-tiles-url"})
        EXPECT_EQ(config.O(key).GetAsString(false), "") << key;

    // The variable holds only for this scope. The style URL is the base followed by a fixed path,
    // and the expected text has a single slash after the host even though the base already ends in
    // one.
    ScopedEnvironment map("INVORA_MAP_SERVICE_URL", "https://maps.example/");
    const GenericTreeElement hosted = Defaults();
    EXPECT_EQ(
        hosted.O("street-style-url").GetAsString(false),
        "https://maps.example/sharing/rest/content/items/de26a3cf4cc9451298ea173c4b324736/resources/styles/root.json");
}

TEST(RemoteConfiguration, InstallationTokenAndUserAgent)
{
    // The token is the version, then "m", then the guid, cut to 32 characters. "2024.0.0m" takes
    // 9, so 23 characters of this guid survive ("0123456789abcdef" plus "0123456"). The guid "abc"
    // is short enough to be kept whole, giving 12 characters.
    const std::string guid = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(GetInstallationToken(guid), "2024.0.0m0123456789abcdef0123456");
    EXPECT_EQ(GetInstallationToken(guid).size(), 32u);
    EXPECT_EQ(GetInstallationToken("abc"), "2024.0.0mabc");
    // The user agent has three parts: name/version, uuid/token (the same token as above), and
    // platform.
    const std::vector<std::string> expected = {"Invora/2024.0.0", "uuid/2024.0.0m0123456789abcdef0123456",
                                               "platform/darwin"};
    EXPECT_EQ(GetConfigurationUserAgentParts(guid), expected);
}

TEST(RemoteConfiguration, ControlFileIsCopiedOnlyWhenItIsAJsonObject)
{
    // Each case gives the control file's text, the stored copy before the call (nullptr means no
    // file), and the stored copy expected afterwards (nullptr means config.json must not exist).
    const struct {
        const char* fake;
        const char* storedBefore;
        const char* storedAfter;
    } cases[] = {
        {kConfigText, nullptr, kConfigText}, {kConfigText, "{\"old\":1}", kConfigText},
        {"", "{\"old\":1}", "{\"old\":1}"},  {"<html>error</html>", "{\"old\":1}", "{\"old\":1}"},
        {"[1,2]", nullptr, nullptr},
    };
    // A fresh folder for each case, so no case sees another's config.json.
    for (const auto& c : cases) {
        TempFolder folder;
        // An empty string still creates the control file, so the "" case checks an empty download
        // rather than a missing one.
        folder.Write("fake_config_json_download.json", c.fake);
        if (c.storedBefore)
            folder.Write("config.json", c.storedBefore);
        // The guid plays no part when the control file is used. A JSON object replaces the stored
        // copy. Empty text, HTML or an array leaves the old copy, or no copy, as it was.
        FetchConfiguration(folder.path, "guid");
        if (c.storedAfter)
            EXPECT_EQ(TempFolder::Read(folder.Path("config.json")), c.storedAfter) << c.fake;
        else
            EXPECT_FALSE(TempFolder::Exists(folder.Path("config.json"))) << c.fake;
    }
}

TEST(RemoteConfiguration, ServerReplyIsStoredOnlyWhenItIsAJsonObject)
{
    LocalHttpServer server;
    // Points the fetch at the loopback server. Url("") is its base with no path.
    ScopedEnvironment host("INVORA_CONFIG_SERVER_URL", server.Url("").c_str());
    const char* path = "/api/invora/2024/config.json";
    // The status matters as well as the body: a 503 carrying a valid object must not be stored.
    const struct {
        int status;
        const char* body;
        bool stored;
    } cases[] = {
        {200, kConfigText, true},
        {200, "<html>maintenance</html>", false},
        {503, "{\"program-version\":\"9.0.0\"}", false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // A previous copy exists in every case, so a rejected reply is seen to leave it untouched
        // rather than delete it.
        folder.Write("config.json", "{\"old\":1}");
        server.Answer(path, c.status, c.body);
        FetchConfiguration(folder.path, "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(TempFolder::Read(folder.Path("config.json")), c.stored ? c.body : "{\"old\":1}") << c.body;
    }
    // Requests() records what the server received. The first request must use the fixed path and a
    // user agent made of the parts from GetConfigurationUserAgentParts joined by spaces.
    const auto seen = server.Requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].path, path);
    EXPECT_EQ(seen[0].userAgent, "Invora/2024.0.0 uuid/2024.0.0m0123456789abcdef0123456 platform/darwin");
}

// With neither a control file nor the server variable set in this scope, the fetch has no source
// and must not create config.json.
TEST(RemoteConfiguration, NoServerHostWritesNothing)
{
    TempFolder folder;
    FetchConfiguration(folder.path, "guid");
    EXPECT_FALSE(TempFolder::Exists(folder.Path("config.json")));
}

TEST(RemoteConfiguration, StoredCopyOverTheDefaults)
{
    // Versions and cutoffs are compared as JSON text, so the version keeps its quotes. The stored
    // copy is laid over the defaults key by key. Text that is not JSON, an array, or an empty file
    // leaves every default in place.
    const struct {
        const char* stored;
        const char* version;
        const char* cutoff;
    } cases[] = {
        {"{\"program-version\":\"2025.1.0\"}", "\"2025.1.0\"", "80"},  // missing keys keep defaults
        {"{\"address-score-warning-cutoff\":60}", "\"2024.0.0\"", "60"},
        {"not json at all", "\"2024.0.0\"", "80"},
        {"[\"an\",\"array\"]", "\"2024.0.0\"", "80"},
        {"", "\"2024.0.0\"", "80"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Write("config.json", c.stored);
        GenericTreeElement config = Defaults();
        ReadStoredConfiguration(folder.path, config);
        EXPECT_EQ(config.O("program-version").GetAsJson(), c.version) << c.stored;
        EXPECT_EQ(config.O("address-score-warning-cutoff").GetAsJson(), c.cutoff) << c.stored;
        // Reading the stored copy never removes a default key, even when the copy names only one
        // key or is unreadable.
        EXPECT_TRUE(config.HasObjectProperty("street-style-url")) << c.stored;
    }
}

TEST(RemoteConfiguration, AnnouncementRule)
{
    // The announcement stays only when the configuration's version differs from 2024.0.0 in the
    // newer direction and has not been dismissed for that exact version. An equal or older version
    // drops it. A missing version keeps it as sent.
    const struct {
        const char* version;
        const char* dismissed;
        bool stays;
    } cases[] = {
        {"2025.0.0", "", true}, {"2025.0.0", "2025.0.0", false}, {"2024.0.0", "", false}, {"2023.9.9", "", false},
        {nullptr, "", true},  // no "program-version": shown as sent
    };
    for (const auto& c : cases) {
        // A new object for each case, so a version set by one case cannot leak into the next.
        GenericTreeElement config(GENERIC_TREE_OBJECT);
        if (c.version)
            config.SetObjectPropertyS("program-version", c.version);
        EXPECT_EQ(AnnouncementStays(config, c.dismissed), c.stays) << (c.version ? c.version : "none");
    }
    GenericTreeElement config(GENERIC_TREE_OBJECT);
    // The object's extra member "x" shows that emptying touches only title and html.
    config.ParseJsonStringToObject("{\"program-announcement\":{\"title\":\"T\",\"html\":\"H\",\"x\":1}}");
    EmptyAnnouncement(config);
    // EmptyAnnouncement blanks html and title, keeps other members, and adds no do-not-show-again
    // flag.
    EXPECT_EQ(config.O("program-announcement").GetAsJson(), "{ \"html\": \"\", \"title\": \"\", \"x\": 1 }");
}

TEST(ResourceUpdates, OnlyVerifiedBareReferenceFilesAreWritten)
{
    LocalHttpServer server;
    const std::string good = "111110 Soybean Farming\n";
    // The only digest that can verify; the server answers both paths from the start.
    const std::string goodMd5 = ComputeMd5Hex(good);
    server.Answer("/naics.txt", 200, good);
    server.Answer("/urls.txt", 200, "URL_ID_X\nhttps://x.example/\n");

    // Each entry names a target file, an expected MD5, and the served path. It is written only
    // when the name is a bare reference file name and the fetched body's digest matches.
    const struct {
        const char* file;
        std::string md5;
        const char* urlPath;
        bool written;
    } cases[] = {
        {"naics.txt", goodMd5, "/naics.txt", true},
        {"urls.txt", goodMd5, "/urls.txt", false},  // digest of another body
        {"naics.txt", goodMd5.substr(0, 31) + "X", "/naics.txt", false},
        {"../naics.txt", goodMd5, "/naics.txt", false},
        {"sub/naics.txt", goodMd5, "/naics.txt", false},
        {"/tmp/naics.txt", goodMd5, "/naics.txt", false},
        {"config.json", goodMd5, "/naics.txt", false},  // not a reference file
        {"helpUrls.txt", "", "/naics.txt", false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        GenericTreeElement entry(GENERIC_TREE_OBJECT);
        entry.SetObjectPropertyS("file", c.file);
        entry.SetObjectPropertyS("md5", c.md5);
        entry.SetObjectPropertyS("url", server.Url(c.urlPath));
        GenericTreeElement resources(GENERIC_TREE_ARRAY);
        resources.PushArrayElement(entry);
        GenericTreeElement config(GENERIC_TREE_OBJECT);
        // The update list is read from the "resources" key of the configuration passed in.
        config.SetObjectPropertyE("resources", resources);

        // ApplyResourceUpdates adds each file name it accepts to this set.
        std::set<std::string> verified;
        ApplyResourceUpdates(config, folder.path, true, verified);
        const std::string target = folder.Path(c.file);
        // Names starting with '/' or '.' count as not written without looking at the disk, because
        // joining them onto the folder points outside it.
        const bool written = c.file[0] != '/' && c.file[0] != '.' && TempFolder::Exists(target);
        EXPECT_EQ(written, c.written) << c.file << " " << c.md5;
        // A file is in the verified set exactly when it was written, so refused entries leave no
        // trace there either.
        EXPECT_EQ(verified.count(c.file) == 1, c.written) << c.file;
        if (c.written) {
            EXPECT_EQ(TempFolder::Read(target), good);
        }
        // The "sub/naics.txt" case must not create the subfolder.
        EXPECT_FALSE(TempFolder::Exists(folder.Path("sub"))) << c.file;
    }
    // /tmp/naics.txt may exist for other reasons, so this fails only if it holds the served body.
    EXPECT_FALSE(TempFolder::Exists("/tmp/naics.txt") && TempFolder::Read("/tmp/naics.txt") == good);
}

TEST(ResourceUpdates, MatchingCopyIsNotFetchedAgain)
{
    LocalHttpServer server;
    const std::string good = "111110 Soybean Farming\n";
    server.Answer("/naics.txt", 200, good);
    TempFolder folder;
    // The copy on disk already matches the digest.
    folder.Write("naics.txt", good);
    GenericTreeElement config(GENERIC_TREE_OBJECT);
    // The second entry has no md5 or url.
    config.ParseJsonStringToObject("{\"resources\":[{\"file\":\"naics.txt\",\"md5\":\"" + ComputeMd5Hex(good) +
                                   "\",\"url\":\"" + server.Url("/naics.txt") + "\"},{\"file\":\"urls.txt\"}]}");
    std::set<std::string> verified;
    ApplyResourceUpdates(config, folder.path, true, verified);
    // No request was made, and only the matching file counts as verified; the incomplete entry is
    // skipped silently.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(verified, (std::set<std::string>{"naics.txt"}));
}
