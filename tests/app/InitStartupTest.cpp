// InitStartupTest.cpp
//
// The application object's start-up seen from outside: the database files
// and the Settings row a first start writes, what a restart keeps or adds,
// a data folder that cannot be written and the other steps that stop the
// start-up with their message, and the configuration paths (control
// file, offline with and without a stored copy, a stored copy that is not
// JSON, resource updates served from loopback).
#include "app/ResourceUpdates.h"
#include "support/RunningServer.h"

#include "LocalHttpServer.h"

#include <Poco/File.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Rows of a query on a database file, each row's columns joined by "|".
std::vector<std::string> Query(const std::string& path, const std::string& sql)
{
    // The rows stay empty on any failure, so callers compare against an empty vector rather than
    // crashing.
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // The database is opened read-write without the create flag, so a missing file fails here
    // instead of leaving an empty database behind. ADD_FAILURE records the failure, and the test
    // goes on.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must still be
        // closed.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path;
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    // UPDATE and INSERT statements go through the same path: their first sqlite3_step runs them
    // and returns SQLITE_DONE, so the loop ends with no rows. That is why the tests use Query for
    // writes too.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                // A NULL column shows as the text "NULL", while an empty string adds nothing
                // between the bars. The Settings row with type "settings", an empty id and its
                // JSON therefore reads "settings||{...}".
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
    }
    // Finalising runs on the failure path too, where stmt is still null; sqlite3_finalize does
    // nothing for a null statement.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Starts the server and waits until its start-up has finished: an operation
// is answered only after it.
void StartAndWaitForInit(ServerProcess& server)
{
    server.SetNextSerial(1);
    ASSERT_TRUE(server.Start()) << server.Console();
    // The reply is ignored: only its arrival matters, as a sign that start-up is over.
    server.Ajax("FindOnPageClear");
}

std::string SettingsJson(ServerProcess& server)
{
    // Exactly one settings row is expected. Any other count comes back as text such as "rows: 0",
    // so a comparison fails with a readable value instead of indexing an empty vector.
    auto rows = Query(server.SharedDataFolder() + "/data.db3", "SELECT json FROM Settings WHERE type = 'settings'");
    return rows.size() == 1 ? rows[0] : "rows: " + std::to_string(rows.size());
}

// The stored JSON must match this exact key order, spacing and set of defaults. Only
// installationGuid varies, as 32 lower-case hex digits. The braces are escaped because this is a
// regular expression.
const char kDefaultSettingsPattern[] =
    "\\{ \"dataReportingYear\": 2024, \"databaseNeedsRevalidation\": false, "
    "\"doNotShowAnnouncementAgainForVersion\": \"\", "
    "\"headingSortFields\": \\{ \"chemicals\": \\{ \"direction\": \"\", \"field\": \"\" \\}, "
    "\"contacts\": \\{ \"direction\": \"\", \"field\": \"\" \\}, "
    "\"facilities\": \\{ \"direction\": \"\", \"field\": \"\" \\} \\}, "
    "\"installationGuid\": \"[0-9a-f]{32}\", "
    "\"pageSizes\": \\{ \"chemicals\": 50, \"contacts\": 50, \"facilities\": 50 \\}, "
    "\"screenZoomLevel\": 0.5, "
    "\"userSettings\": \\{ \"alAdminFieldsDisplay\": \"hidden\", \"hiAdminFieldsDisplay\": \"hidden\" \\} \\}";

}  // namespace

TEST(ApplicationStartup, FirstStartWritesDatabasesAndDefaultSettings)
{
    ServerProcess server;
    StartAndWaitForInit(server);
    const std::string folder = server.SharedDataFolder();
    // The main database should hold 13 tables and the archive 12, and the archive is created
    // without any index.
    EXPECT_EQ(Query(folder + "/data.db3", "SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
              std::vector<std::string>{"13"});
    EXPECT_EQ(Query(folder + "/data_deleted.db3", "SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
              std::vector<std::string>{"12"});
    EXPECT_EQ(Query(folder + "/data_deleted.db3", "SELECT count(*) FROM sqlite_master WHERE type = 'index'"),
              std::vector<std::string>{"0"});

    const auto rows = Query(folder + "/data.db3", "SELECT type, id, json FROM Settings");
    ASSERT_EQ(rows.size(), 1u);
    // The "settings||" prefix comes from Query joining type, an empty id and json with bars.
    EXPECT_TRUE(std::regex_match(rows[0], std::regex(std::string("settings\\|\\|") + kDefaultSettingsPattern)))
        << rows[0];
    const std::string log = server.Console() + server.CapturedLog();
    // No configuration is offered on this start, so the failure to receive one is logged and no
    // config.json is written.
    EXPECT_TRUE(Contains(log, "Unable to receive configuration file.")) << log;
    EXPECT_FALSE(Poco::File(folder + "/config.json").exists());

    // A restart with every key present writes nothing.
    const std::string before = SettingsJson(server);
    // The rowid is compared too, so a restart that deleted and reinserted identical JSON would
    // still fail the test.
    const auto rowidBefore = Query(folder + "/data.db3", "SELECT rowid FROM Settings");
    EXPECT_EQ(server.Stop(), 0);
    StartAndWaitForInit(server);
    EXPECT_EQ(SettingsJson(server), before);
    EXPECT_EQ(Query(folder + "/data.db3", "SELECT rowid FROM Settings"), rowidBefore);
}

TEST(ApplicationStartup, MissingKeyIsAddedAndStoredValuesKept)
{
    ServerProcess server;
    StartAndWaitForInit(server);
    EXPECT_EQ(server.Stop(), 0);
    const std::string db = server.SharedDataFolder() + "/data.db3";
    // The database is edited while the server is stopped. A present key keeps its stored value,
    // even where it is partial (pageSizes holds only facilities), and olderKey is a top-level key
    // that no default has.
    Query(db,
          "UPDATE Settings SET json = '{\"dataReportingYear\":2023,\"pageSizes\":{\"facilities\":20},"
          "\"olderKey\":1,\"userSettings\":{\"mine\":\"kept\"}}' WHERE type = 'settings'");
    // This saved search has a module but no name; the next one has both.
    Query(db, "INSERT INTO Settings (type, id, json) VALUES ('saved-search', '', '{\"module\":\"facilities\"}')");
    Query(db,
          "INSERT INTO Settings (type, id, json) VALUES ('saved-search', '', "
          "'{\"name\":\"Big\",\"module\":\"facilities\",\"searchType\":\"subset\"}')");

    StartAndWaitForInit(server);
    const std::string json = SettingsJson(server);
    EXPECT_TRUE(Contains(json, "\"dataReportingYear\": 2023")) << json;
    // The exact match shows that a stored nested object is kept whole: the chemicals and contacts
    // defaults are not merged into pageSizes.
    EXPECT_TRUE(Contains(json, "\"pageSizes\": { \"facilities\": 20 }")) << json;
    EXPECT_TRUE(Contains(json, "\"userSettings\": { \"mine\": \"kept\" }")) << json;
    EXPECT_TRUE(std::regex_search(json, std::regex("\"installationGuid\": \"[0-9a-f]{32}\""))) << json;
    EXPECT_TRUE(Contains(json, "\"screenZoomLevel\": 0.5")) << json;
    // The top-level key that no default knows is dropped when the settings are stored again.
    EXPECT_FALSE(Contains(json, "olderKey")) << json;
    // A saved search without its name is skipped, not a reason to stop; the
    // named one is offered.
    const std::string log = server.Console() + server.CapturedLog();
    EXPECT_TRUE(Contains(log, "skipped a saved search that lacks its name or module")) << log;
    // GetSettings lists only the named saved search; the skipped one never reaches the user
    // interface.
    GenericTreeElement settings = FindAction(server.Ajax("GetSettings"), "settings");
    GenericTreeElement& saved = settings.O("savedSearches");
    ASSERT_EQ(saved.GetArraySize(), 1) << settings.GetAsJson();
    EXPECT_EQ(saved.GetArrayElement(0).O("name").GetAsString(false), "Big");
}

// A generator seeded with the clock in seconds gave two installations first
// started in the same second the same GUID.
TEST(ApplicationStartup, InstallationsStartedInTheSameSecondGetDifferentGuids)
{
    ServerProcess first;
    ServerProcess second;
    // Both data folders are prepared before the wait, so the two launches follow each other
    // without delay.
    first.PrepareSharedDataFolder();
    second.PrepareSharedDataFolder();
    // Both launches at the start of one wall-clock second.
    const auto now = std::chrono::system_clock::now();
    // ceil rounds up to the next whole second, and sleeping until then starts both launches at the
    // beginning of one second.
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now));
    first.Launch(ServerProcess::ReleaseBinary());
    second.Launch(ServerProcess::ReleaseBinary());
    // Both processes are launched before either is waited on, so their start-ups overlap.
    for (ServerProcess* server : {&first, &second}) {
        ASSERT_TRUE(server->WaitUntilAnswering()) << server->Console();
        server->SetNextSerial(1);
        server->Ajax("FindOnPageClear");
    }
    const std::regex guid("\"installationGuid\": \"([0-9a-f]{32})\"");
    std::smatch firstGuid, secondGuid;
    const std::string firstJson = SettingsJson(first);
    const std::string secondJson = SettingsJson(second);
    ASSERT_TRUE(std::regex_search(firstJson, firstGuid, guid)) << firstJson;
    ASSERT_TRUE(std::regex_search(secondJson, secondGuid, guid)) << secondJson;
    EXPECT_NE(firstGuid[1].str(), secondGuid[1].str());
}

TEST(ApplicationStartup, UnwritableDataFolderStopsWithTheAlert)
{
    ServerProcess server;
    server.PrepareSharedDataFolder();
    // Even root cannot create a file where a folder of that name stands.
    Poco::File(server.SharedDataFolder() + "/check_writable.txt").createDirectories();
    server.Launch(ServerProcess::ReleaseBinary());
    // A refused start-up still exits with status 0; the refusal shows only in the console message.
    EXPECT_EQ(server.WaitForExit(20000), 0);
    const std::string console = server.Console();
    EXPECT_TRUE(Contains(console, "Invora 2024 Cannot Start")) << console;
    EXPECT_TRUE(
        Contains(console,
                 "The program is unable to start because of an error: Unable to start because you do not appear to "
                 "have write permission to the data folder: " +
                     server.SharedDataFolder() + "\n\nThe application path is: "))
        << console;
    // No main database is created, so the write check runs before any database is opened.
    EXPECT_FALSE(Poco::File(server.SharedDataFolder() + "/data.db3").exists());
}

// A step of the start-up that fails stops it with that step's own message,
// and the process ends normally; nothing after the step runs.
TEST(ApplicationStartup, EachFailingStepStopsStartUpWithItsMessage)
{
    // Each case breaks one thing. A folder stands where a database file belongs, text takes the
    // main database's place, or the county points resource is made unreadable.
    const struct {
        const char* what;
        const char* folderInPlaceOf;  // below the data folder; nullptr for none
        const char* garbageMainDatabase;
        bool unreadableCountyPoints;
        const char* message;  // the step's message; "<data>" stands for the data folder
    } cases[] = {
        {"main database cannot be opened", "data.db3", nullptr, false, "could not open database <data>/data.db3"},
        {"archive cannot be opened", "data_deleted.db3", nullptr, false,
         "could not open database <data>/data_deleted.db3"},
        {"settings cannot be read", nullptr, "not a database, only text standing in its place", false,
         "ReadSettingsRecords() unable to prepare statement 'SELECT rowid, * FROM Settings': file is not a "
         "database"},
        {"county points cannot be read", nullptr, nullptr, true, "could not read county_points.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServerProcess server;
        server.PrepareSharedDataFolder();
        const std::string folder = server.SharedDataFolder();
        std::string binary = ServerProcess::ReleaseBinary();
        if (c.folderInPlaceOf)
            Poco::File(folder + "/" + c.folderInPlaceOf).createDirectories();
        if (c.garbageMainDatabase)
            server.WriteFile(folder + "/data.db3", c.garbageMainDatabase);
        if (c.unreadableCountyPoints) {
            // The bundle is copied before its county_points.bin is replaced by a folder of that
            // name, so the shared release binary's resources stay intact. The copy's path is
            // launched instead.
            binary = server.CopyBundle(binary);
            const std::string points = server.SharedRoot() + "/bundle/Contents/Resources/resources/county_points.bin";
            Poco::File(points).remove();
            Poco::File(points).createDirectories();
        }
        std::string message = c.message;
        // Only the first "<data>" is replaced. For example, "could not open database
        // <data>/data.db3" becomes the data folder's path followed by "/data.db3".
        if (const size_t data = message.find("<data>"); data != std::string::npos)
            message.replace(data, 6, folder);
        server.Launch(binary);
        EXPECT_EQ(server.WaitForExit(20000), 0);
        const std::string console = server.Console();
        // The common prefix is checked apart from each step's own message, since the message
        // follows it.
        EXPECT_TRUE(Contains(console, "Invora 2024 Cannot Start: The program is unable to start because of an error: "))
            << console;
        EXPECT_TRUE(Contains(console, message)) << console;
    }
}

// The server takes this file as the downloaded configuration. config.json must end up with the
// same bytes, including the mixed "\r\n" and "\n" line endings and the odd spacing, so nothing
// parses and rewrites it on the way.
TEST(ApplicationStartup, ControlFileIsStoredByteForByte)
{
    ServerProcess server;
    server.PrepareSharedDataFolder();
    const std::string fake = "{\r\n  \"program-version\" : \"2025.0.0\",\n  \"x\": [1, 2]\n}\n";
    server.WriteFile(server.SharedDataFolder() + "/fake_config_json_download.json", fake);
    StartAndWaitForInit(server);
    EXPECT_EQ(server.ReadFile(server.SharedDataFolder() + "/config.json"), fake);
}

TEST(ApplicationStartup, OfflineStartWithStoredConfiguration)
{
    // The three stored copies are valid JSON, a text that is not JSON, and an empty file. In each
    // case the start completes, the stored copy is left unchanged, and the failed receive is
    // logged.
    const char* stored[] = {"{\"program-version\":\"2024.0.0\"}", "<html>not json</html>", ""};
    for (const char* text : stored) {
        ServerProcess server;
        server.PrepareSharedDataFolder();
        server.WriteFile(server.SharedDataFolder() + "/config.json", text);
        StartAndWaitForInit(server);
        EXPECT_TRUE(server.IsRunning()) << text;
        EXPECT_EQ(server.ReadFile(server.SharedDataFolder() + "/config.json"), text);
        const std::string log = server.Console() + server.CapturedLog();
        EXPECT_TRUE(Contains(log, "Unable to receive configuration file.")) << log;
        EXPECT_EQ(server.Stop(), 0) << text;
    }
}

// Only a listed resource whose content matches its digest and whose name is a plain file name is
// stored. naics.txt and helpUrls.txt qualify. The digest listed for urls.txt is not its content's
// digest, and "../escaped.txt" and "sub/naics.txt" carry path parts even though their digests
// match.
TEST(ApplicationStartup, ResourceUpdatesFromTheConfiguration)
{
    LocalHttpServer files;
    const std::string naics = "111110 Soybean Farming\n999999 Made-up Industry\n";
    files.Answer("/naics.txt", 200, naics);
    files.Answer("/urls.txt", 200, "URL_ID_X\nhttps://x.example/\n");
    const std::string helpUrls = "HELP_URL_ID_X\nhttps://help.example/\n";
    files.Answer("/helpUrls.txt", 200, helpUrls);
    // The street style is fetched from the configured URL, the substitution pair replaces
    // "old.example" with "new.example" in its text, and the result is stored under its own file
    // name in the data folder.
    files.Answer("/style.json", 200, "{\"sprite\":\"old.example/sprite\"}");

    ServerProcess server;
    server.PrepareSharedDataFolder();
    const std::string folder = server.SharedDataFolder();
    const std::string config = "{\"street-style-url\":\"" + files.Url("/style.json") +
        "\","
        "\"street-style-json-substitution\":[\"old.example\",\"new.example\"],"
        "\"resources\":["
        "{\"file\":\"naics.txt\",\"md5\":\"" +
        ComputeMd5Hex(naics) + "\",\"url\":\"" + files.Url("/naics.txt") +
        "\"},"
        "{\"file\":\"urls.txt\",\"md5\":\"00000000000000000000000000000000\",\"url\":\"" +
        files.Url("/urls.txt") +
        "\"},"
        "{\"file\":\"helpUrls.txt\",\"md5\":\"" +
        ComputeMd5Hex(helpUrls) + "\",\"url\":\"" + files.Url("/helpUrls.txt") +
        "\"},"
        "{\"file\":\"../escaped.txt\",\"md5\":\"" +
        ComputeMd5Hex(naics) + "\",\"url\":\"" + files.Url("/naics.txt") +
        "\"},"
        "{\"file\":\"sub/naics.txt\",\"md5\":\"" +
        ComputeMd5Hex(naics) + "\",\"url\":\"" + files.Url("/naics.txt") + "\"}]}";
    server.WriteFile(folder + "/fake_config_json_download.json", config);
    StartAndWaitForInit(server);

    EXPECT_EQ(server.ReadFile(folder + "/naics.txt"), naics);
    EXPECT_FALSE(Poco::File(folder + "/urls.txt").exists()) << "stored despite a wrong digest";
    EXPECT_FALSE(Poco::File(server.SharedRoot() + "/escaped.txt").exists());
    EXPECT_FALSE(Poco::File(folder + "/sub").exists());
    EXPECT_EQ(server.ReadFile(folder + "/base-map-esri-streets.json"), "{\"sprite\":\"new.example/sprite\"}");
    // The links the user interface is given come from the verified copy.
    const std::string links = FindAction(server.Ajax("GetUrls"), "urls").O("helpUrls").GetAsJson();
    EXPECT_NE(links.find("https://help.example/"), std::string::npos) << links;

    // The second start finds the verified copy and fetches it no more.
    const size_t naicsRequests = files.Requests().size();
    EXPECT_EQ(server.Stop(), 0);
    StartAndWaitForInit(server);
    size_t fetchedAgain = 0;
    const auto seen = files.Requests();
    for (size_t i = naicsRequests; i < seen.size(); ++i)
        fetchedAgain += seen[i].path == "/naics.txt";
    EXPECT_EQ(fetchedAgain, 0u);
}

TEST(ApplicationStartup, OperationsSentDuringStartupWaitForIt)
{
    ServerProcess server;
    server.PrepareSharedDataFolder();
    server.Launch(ServerProcess::ReleaseBinary());
    ASSERT_TRUE(server.WaitUntilAnswering()) << server.Console();
    // Sent as soon as the port answers, usually while the start-up still runs.
    server.Ajax("FindOnPageClear");
    const std::string log = server.Console() + server.CapturedLog();
    // The first "downloading " line is logged by a start-up step. If the operation's begin line
    // came before it, the operation would have run during start-up.
    const size_t startupEnd = log.find("downloading ");
    const size_t operation = log.find("begin processing ajax request: ajax/FindOnPageClear/1");
    ASSERT_NE(startupEnd, std::string::npos) << log;
    ASSERT_NE(operation, std::string::npos) << log;
    EXPECT_LT(startupEnd, operation) << log;
}
