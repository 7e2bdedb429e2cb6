// ApplicationOperationsTest.cpp
//
// The start-up replies ("GetVersion", "GetUrls", "GetSettings") with their
// exact keys, and the setters of user preferences, which write only the
// settings row; a malformed setter request changes nothing in data.db3.
#include <gtest/gtest.h>

#include "ReadOperationsFixture.h"
#include "app/ResourceUpdates.h"

namespace {

using readops::ReadOperationsServer;

// Returns the member names of an object node. The expected lists below are written alphabetically,
// so each exact comparison also requires the names to come back in that order.
std::vector<std::string> Keys(const GenericTreeElement& node)
{
    std::vector<std::string> keys;
    node.GetAllObjectProperties(keys);
    return keys;
}

TEST_F(ReadOperationsServer, StartUpRepliesCarryExactlyTheirKeys)
{
    // The "action" member of the reply's version action counts among the five expected keys.
    GenericTreeElement version = Only(Ajax("GetVersion"), "version");
    EXPECT_EQ(Keys(version), (std::vector<std::string>{"action", "config", "externalUrls", "helpUrls", "version"}));
    const GenericTreeElement& versionObject = version.O("version");
    EXPECT_EQ(Keys(versionObject), (std::vector<std::string>{"buildNumber", "dataFolder", "version", "versionSuffix"}));
    EXPECT_EQ(versionObject.O("version").GetAsString(false), "2024.0.0");
    EXPECT_EQ(versionObject.O("buildNumber").GetAsString(false), "");
    EXPECT_EQ(versionObject.O("versionSuffix").GetAsString(false), "");
    // Only the folder name is pinned, through a substring search, so the check does not depend on
    // where the data folder's parent lies.
    EXPECT_NE(versionObject.O("dataFolder").GetAsString(false).find("Invora 2024 Data"), std::string::npos);
    EXPECT_EQ(version.O("config").GetType(), GENERIC_TREE_OBJECT);

    GenericTreeElement urls = Only(Ajax("GetUrls"), "urls");
    EXPECT_EQ(Keys(urls), (std::vector<std::string>{"action", "externalUrls", "helpUrls"}));
    // The shipped link files list no links yet: empty arrays, never absent.
    EXPECT_EQ(urls.O("externalUrls").GetType(), GENERIC_TREE_ARRAY);
    EXPECT_EQ(urls.O("helpUrls").GetType(), GENERIC_TREE_ARRAY);
    // The link arrays are compared as serialised JSON, so GetUrls and GetVersion must give
    // identical contents, not just the same type.
    EXPECT_EQ(urls.O("externalUrls").GetAsJson(), version.O("externalUrls").GetAsJson());
    EXPECT_EQ(urls.O("helpUrls").GetAsJson(), version.O("helpUrls").GetAsJson());

    GenericTreeElement settings = Only(Ajax("GetSettings"), "settings");
    // The settings reply carries ten keys, again in alphabetical order.
    EXPECT_EQ(Keys(settings),
              (std::vector<std::string>{"action", "config", "customFields", "displayNameCounties", "fullNameCounties",
                                        "importHistoryRecords", "naicsCodes", "savedSearches", "settings", "version"}));
    // The nested version block must match GetVersion's version object exactly in its JSON form, so
    // the two replies cannot drift apart.
    EXPECT_EQ(settings.O("version").GetAsJson(), versionObject.GetAsJson());
    EXPECT_EQ(Keys(settings.O("settings")),
              (std::vector<std::string>{"dataReportingYear", "databaseNeedsRevalidation",
                                        "doNotShowAnnouncementAgainForVersion", "headingSortFields", "installationGuid",
                                        "pageSizes", "screenZoomLevel", "userSettings"}));
    // A freshly seeded database holds no saved searches and no import history.
    EXPECT_EQ(settings.O("savedSearches").GetArraySize(), 0);
    EXPECT_EQ(settings.O("importHistoryRecords").GetArraySize(), 0);
    // The size alone does not show that the member is an array; the type check pins that for the
    // empty history list.
    EXPECT_EQ(settings.O("importHistoryRecords").GetType(), GENERIC_TREE_ARRAY);
    // Every menu field of every module is counted.
    const GenericTreeElement& customFields = settings.O("customFields");
    // 28 menu fields across the modules; the first is the facilities' state menu, whose counts, IA
    // once and TX twice, come from the three seeded facilities.
    ASSERT_EQ(customFields.GetArraySize(), 28);
    EXPECT_EQ(customFields.GetArrayElement(0).GetAsJson(),
              readback::Json("{\"fieldName\":\"streetAddressState\",\"module\":\"facilities\",\"state\":\"\",\"values\":"
                            "[{\"count\":1,\"value\":\"IA\"},{\"count\":2,\"value\":\"TX\"}]}"));
    // NAICS codes: consecutive index lines of one code give one entry.
    const GenericTreeElement& naics = settings.O("naicsCodes");
    ASSERT_GT(naics.GetArraySize(), 100);
    EXPECT_EQ(Keys(naics.GetArrayElement(0)), (std::vector<std::string>{"id", "name"}));
    // Adjacent entries must differ in code; a code may still reappear later, once a different code
    // has broken its run, as the NAICS index test below shows.
    for (int i = 1; i < naics.GetArraySize(); ++i)
        ASSERT_NE(naics.GetArrayElement(i).O("id").GetAsString(false),
                  naics.GetArrayElement(i - 1).O("id").GetAsString(false))
            << i;
    // Counties by state, full names and display names under the same keys.
    const GenericTreeElement& full = settings.O("fullNameCounties");
    const GenericTreeElement& display = settings.O("displayNameCounties");
    // Both county maps must be keyed by the same state abbreviations.
    EXPECT_EQ(Keys(full), Keys(display));
    ASSERT_TRUE(full.HasObjectProperty("TX"));
    std::vector<std::string> texas;
    full.O("TX").GetAsStringArray(texas);
    // Full county names for a state come back sorted.
    EXPECT_TRUE(std::is_sorted(texas.begin(), texas.end()));
    EXPECT_NE(std::find(texas.begin(), texas.end(), "Travis County"), texas.end());
    std::vector<std::string> texasShown;
    display.O("TX").GetAsStringArray(texasShown);
    // The display list holds the short form: "Travis" where the full list has "Travis County".
    EXPECT_NE(std::find(texasShown.begin(), texasShown.end(), "Travis"), texasShown.end());
}

TEST_F(ReadOperationsServer, SettersStoreTheirValueAsTextAndSave)
{
    const struct {
        const char* body;
        const char* stored;
    } cases[] = {
        {"{\"key\": \"hiAdminFieldsDisplay\", \"value\": \"shown\"}", "shown"},
        {"{\"key\": \"count\", \"value\": 3}", "3"},
        {"{\"key\": \"nothing\", \"value\": null}", "null"},
        {"{\"key\": \"quote\", \"value\": \"it's\"}", "it's"},
    };
    // Every setter call answers only "none". The cases send a string, a number, a null and a text
    // with an apostrophe; the number 3 is stored as "3" and the null as "null".
    for (const auto& c : cases)
        EXPECT_EQ(ActionNames(Ajax("SetUserSetting", c.body)), std::vector<std::string>{"none"}) << c.body;
    GenericTreeElement stored;
    // Reads the raw settings row straight from the database, so the check covers what was saved,
    // not only what GetSettings reports.
    stored.ParseJsonStringToObject(Query("SELECT json FROM Settings WHERE type = 'settings'"));
    GenericTreeElement shown = Only(Ajax("GetSettings"), "settings").O("settings");
    for (const auto& c : cases) {
        GenericTreeElement request;
        request.ParseJsonStringToObject(c.body);
        const std::string key = request.O("key").GetAsString(false);
        EXPECT_EQ(stored.O("userSettings").O(key).GetAsString(false), c.stored) << c.body;
        EXPECT_EQ(shown.O("userSettings").O(key).GetAsString(false), c.stored) << c.body;
        // Even the number and the null are stored as JSON strings.
        EXPECT_EQ(stored.O("userSettings").O(key).GetType(), GENERIC_TREE_STRING) << c.body;
    }

    // The tail answers a setter's "returnObjectToClient" by itself.
    GenericTreeElement actions =
        Ajax("ChangeScreenZoomLevel", "{\"screenZoomLevel\": 0.75, \"returnObjectToClient\": {\"a\": 1}}");
    // The zoom change produces no action of its own, so the echo is the only action in the reply.
    EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"return-object-to-client"});
    stored.ParseJsonStringToObject(Query("SELECT json FROM Settings WHERE type = 'settings'"));
    // Unlike user settings, the zoom level is stored as a number.
    EXPECT_EQ(stored.O("screenZoomLevel").GetAsDouble(), 0.75);
    // The same level again saves nothing.
    const std::string before = readback::FileBytes(dataFile);
    // The repeat sends the level as the string "0.75"; it still counts as the same level, so it is
    // read as a number before the comparison.
    EXPECT_EQ(ActionNames(Ajax("ChangeScreenZoomLevel", "{\"screenZoomLevel\": \"0.75\"}")),
              std::vector<std::string>{"none"});
    // The whole file is compared byte for byte, so even a rewrite with equal content would fail.
    EXPECT_TRUE(readback::FileBytes(dataFile) == before) << "data.db3 changed";

    // The announcement is silenced for the running program version: the stored value must equal
    // "program-version" from GetVersion's config.
    EXPECT_EQ(ActionNames(Ajax("DoNotShowAnnouncementAgain")), std::vector<std::string>{"none"});
    stored.ParseJsonStringToObject(Query("SELECT json FROM Settings WHERE type = 'settings'"));
    GenericTreeElement version = Only(Ajax("GetVersion"), "version");
    EXPECT_EQ(stored.O("doNotShowAnnouncementAgainForVersion").GetAsString(true),
              version.O("config").O("program-version").GetAsString(true));
}

TEST_F(ReadOperationsServer, MalformedSetterRequestsChangeNothing)
{
    // The snapshot is taken after a settings read, so only the malformed requests below are
    // measured.
    Ajax("GetSettings");
    const std::string before = readback::FileBytes(dataFile);
    // The requests lack the value, lack the key, and lack the zoom level; the first also carries a
    // "returnObjectToClient".
    const char* const requests[][2] = {
        {"SetUserSetting", "{\"key\": \"k\", \"returnObjectToClient\": {\"a\": 1}}"},
        {"SetUserSetting", "{\"value\": \"v\"}"},
        {"ChangeScreenZoomLevel", "{ }"},
    };
    for (const auto& request : requests) {
        GenericTreeElement error = Only(Ajax(request[0], request[1]), "show-error");
        // The message is a fixed text followed by the operation's name.
        EXPECT_EQ(error.O("message").GetAsString(false),
                  std::string("Invora encountered an error when processing the operation ") + request[0]);
        EXPECT_TRUE(error.O("isInternalError").GetAsBoolean());
        // A failed handler's error does not echo the client's object, even when the request
        // carried one.
        EXPECT_FALSE(error.HasObjectProperty("returnObjectToClient"));
    }
    EXPECT_TRUE(readback::FileBytes(dataFile) == before) << "data.db3 changed";
}

// The NAICS index of the data folder, vouched for by the configuration: one
// code on several lines, and again after another code.
class NaicsIndexServer : public ReadOperationsServer {
protected:
    // The files are written after the folder is prepared and before the server starts. The index
    // puts code 111111 in a run of two lines, then 222222, then 111111 again, so one code forms
    // two separate runs.
    void SetUp() override
    {
        PrepareDataFolder();
        const std::string naics = "111111 First of one\n111111 Second of one\n222222 Only of two\n"
                                  "111111 Third of one\n";
        server.WriteFile(dataFolder + "/naics.txt", naics);
        // The checksum is computed from the same text that was written, so it always matches the
        // file; the configuration lists naics.txt as a resource of program version 2024.0.0.
        server.WriteFile(dataFolder + "/fake_config_json_download.json",
                         "{\"program-version\":\"2024.0.0\",\"resources\":[{\"file\":\"naics.txt\",\"md5\":\"" +
                             ComputeMd5Hex(naics) + "\",\"url\":\"http://127.0.0.1:9/naics.txt\"}]}");
        StartServer();
    }
};

// The settings list a code once for each run of its lines, with the first
// line's description; the index descriptions of a code are all of its
// lines, in file order.
TEST_F(NaicsIndexServer, CodesAreListedOncePerRunAndDescribedByEveryLine)
{
    const GenericTreeElement settings = Only(Ajax("GetSettings"), "settings");
    // Three entries from four lines: the first 111111 run of two lines collapses to its first
    // line, and the later 111111 line starts a new run.
    EXPECT_EQ(settings.O("naicsCodes").GetAsJson(),
              readback::Json("[{\"id\": \"111111\", \"name\": \"First of one\"}, "
                             "{\"id\": \"222222\", \"name\": \"Only of two\"}, "
                             "{\"id\": \"111111\", \"name\": \"Third of one\"}]"));
    // 111110, which the default index describes, gets no descriptions here because this folder's
    // index does not contain it.
    const struct {
        const char* code;
        std::vector<std::string> descriptions;
    } cases[] = {
        {"111111", {"First of one", "Second of one", "Third of one"}},
        {"222222", {"Only of two"}},
        {"111110", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> descriptions;
        // The request body is built by concatenation, which works because the codes contain no
        // quotes.
        Only(Ajax("GetNaicsIndexEntryDescriptions", std::string("{\"code\": \"") + c.code + "\"}"),
             "naics-index-entry-descriptions")
            .O("descriptions")
            .GetAsStringArray(descriptions);
        EXPECT_EQ(descriptions, c.descriptions) << c.code;
    }
}

}  // namespace
