// read_operations.cpp
//
// On a generated database of 10,000 facilities, 100,000 chemicals and 20,000
// contacts: times the read-side operations the record view and the
// multi-edit dialog wait for ("GetRecordDetails" of a facility with 50
// chemicals, the multi-edit summary of 3 selected facilities and of every
// chemical, "GetSettings" with its 28 menu counts), each beside bare SQL
// reading the same rows in the same run; prints median and p99 and the ratio.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "ajax/AjaxOperations.h"
#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "support/BenchTiming.h"
#include "support/DatabaseGenerator.h"
#include "util/GenericTreeElement.h"

namespace {

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "read_operations: %s\n", what.c_str());
        std::exit(1);
    }
}

void Exec(const std::string& sql)
{
    char* message = nullptr;
    const int result = sqlite3_exec(gDB.db, sql.c_str(), nullptr, nullptr, &message);
    Check(result == SQLITE_OK, sql + ": " + (message ? message : ""));
}

std::string FirstText(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt, nullptr);
    std::string value;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return value;
}

// Keeps the bare reads' column texts from being optimised away.
volatile size_t gBareBytes = 0;

// Reads every row and column as text, as a bare reader would; returns the rows.
size_t BareRead(const std::string& sql, const std::vector<std::string>& parameters = {})
{
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "bare prepare " + sql);
    for (size_t i = 0; i < parameters.size(); ++i)
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), parameters[i].c_str(), -1, SQLITE_TRANSIENT);
    size_t rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            sqlite3_column_text(stmt, c);
            bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
        }
        ++rows;
    }
    gBareBytes += bytes;
    sqlite3_finalize(stmt);
    return rows;
}

struct Timings {
    double median = 0;
    double p99 = 0;
};

Timings MedianAndP99(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    const size_t p99 = std::min(seconds.size() - 1, static_cast<size_t>(seconds.size() * 0.99));
    return {seconds[seconds.size() / 2] * 1000, seconds[p99] * 1000};
}

// Times our way and the bare way in turns, `runs` times each, so that a
// change in the machine's load during the run falls on both alike; prints
// both and the ratio of the medians.
void Report(const char* what, int runs, const std::function<void()>& ours, const std::function<void()>& bare,
            const char* goal)
{
    std::vector<double> oursSeconds;
    std::vector<double> bareSeconds;
    for (int i = 0; i < runs; ++i) {
        oursSeconds.push_back(Seconds(ours));
        bareSeconds.push_back(Seconds(bare));
    }
    const Timings o = MedianAndP99(oursSeconds);
    const Timings b = MedianAndP99(bareSeconds);
    std::printf("%-40s median %8.2f ms p99 %8.2f ms | bare median %8.2f ms p99 %8.2f ms | ratio %.2f %s\n", what,
                o.median, o.p99, b.median, b.p99, o.median / b.median, goal);
}

// Gives the facility 50 chemicals, with their storage locations, copied from
// other facilities under new identifiers.
void GiveFiftyChemicals(const std::string& facilityId)
{
    const int missing =
        50 - std::stoi(FirstText("SELECT count(*) FROM Chemicals WHERE parentRecordId = '" + facilityId + "'"));
    Exec("CREATE TEMP TABLE copied AS SELECT * FROM Chemicals WHERE parentRecordId <> '" + facilityId + "' LIMIT " +
         std::to_string(missing));
    Exec("CREATE TEMP TABLE copiedLocations AS SELECT * FROM StorageLocations WHERE parentRecordId IN "
         "(SELECT recordId FROM copied)");
    Exec("UPDATE copiedLocations SET recordId = recordId || 'X', parentRecordId = parentRecordId || 'X'");
    Exec("UPDATE copied SET recordId = recordId || 'X', parentRecordId = '" + facilityId + "'");
    Exec("INSERT INTO Chemicals SELECT * FROM copied");
    Exec("INSERT INTO StorageLocations SELECT * FROM copiedLocations");
    Exec("DROP TABLE copied");
    Exec("DROP TABLE copiedLocations");
    Cache::ClearCachesRelatedToModule("");
}

}  // namespace

int main()
{
    const std::string folder = Poco::TemporaryFile::tempName();
    GeneratedDatabaseSize size;  // 10,000 / 100,000 / 20,000
    Check(GenerateAndOpenDatabase(folder, size, DatabaseManager::ContactLinkIndexes) == "ok", "generate and open");
    gZorvanApplication._dataFilePath = folder;
    gQVF.SetDefaultSettings();

    const std::string facilityId = FirstText("SELECT recordId FROM Facilities ORDER BY rowid LIMIT 1");
    GiveFiftyChemicals(facilityId);

    // Record details of the facility. Its required rows are made by the
    // first call; the timed calls find them.
    GenericTreeElement request;
    request.ParseJsonStringToObject(
        "{\"module\": \"facilities\", \"validationProblemIndex\": -1, \"selectedRecord\": {\"recordId\": \"" +
        facilityId +
        "\"}, \"relation\": \"\", \"parentModuleToSetFoundSet\": \"\", "
        "\"parentRecordIdToSetFoundSet\": \"\", \"forceViewStackPush\": false}");
    auto details = [&] {
        GenericTreeElement actions(GENERIC_TREE_ARRAY);
        gQVF.HanldeAjaxRequestGetRecordDetails(request, actions);
        // The reply's text is made only for the message of a failure.
        if (actions.GetArraySize() != 1 ||
            actions.GetArrayElement(0).O("action").GetAsString(false) != "record-details")
            Check(false, "record details: " + actions.GetAsJson());
    };
    details();
    const std::vector<std::string> id = {facilityId};
    auto bareDetails = [&] {
        BareRead("SELECT rowid, * FROM Facilities WHERE recordId = ?", id);
        BareRead("SELECT rowid, * FROM Phones WHERE parentRecordId = ?", id);
        BareRead("SELECT rowid, * FROM StateFieldsFacilities WHERE parentRecordId = ?", id);
        BareRead("SELECT rowid, * FROM ContactLinks WHERE facilityRecordId = ?", id);
        BareRead("SELECT rowid, * FROM Contacts WHERE recordId IN (SELECT contactRecordId FROM ContactLinks "
                 "WHERE facilityRecordId = ?)",
                 id);
        BareRead("SELECT rowid, * FROM Phones WHERE parentRecordId IN (SELECT contactRecordId FROM ContactLinks "
                 "WHERE facilityRecordId = ?)",
                 id);
        BareRead("SELECT rowid, * FROM Chemicals WHERE parentRecordId = ?", id);
        for (const char* child : {"StorageLocations", "MixtureComponents", "StateFieldsChemicals"})
            BareRead(std::string("SELECT rowid, * FROM ") + child +
                         " WHERE parentRecordId IN (SELECT recordId FROM Chemicals WHERE parentRecordId = ?)",
                     id);
        BareRead("SELECT rowid, * FROM FacilityIds WHERE parentRecordId = ?", id);
        BareRead("SELECT rowid, * FROM Attachments WHERE parentRecordId = ?", id);
    };
    Report("GetRecordDetails, facility of 50 chemicals", 50, details, bareDetails, "(goal < 3 ms)");
    if (std::getenv("READ_OPERATIONS_DETAILS_ONLY"))
        return 0;

    // Multi-edit summary of three selected facilities.
    gQVF._listedFacilities.clear();
    std::vector<std::string> three;
    for (int i = 0; i < 3; ++i) {
        three.push_back(FirstText("SELECT recordId FROM Facilities ORDER BY rowid LIMIT 1 OFFSET " +
                                  std::to_string(100 + i * 1000)));
        gQVF._listedFacilities.emplace_back(three.back(), true);
    }
    auto summary = [&](const char* body) {
        GenericTreeElement summaryRequest;
        summaryRequest.ParseJsonStringToObject(body);
        GenericTreeElement actions(GENERIC_TREE_ARRAY);
        HandleGetMultiEditRecordsSummary("GetMultiEditRecordsSummary", summaryRequest, actions);
        if (actions.GetArraySize() != 1 ||
            actions.GetArrayElement(0).O("action").GetAsString(false) != "multi-edit-records-summary")
            Check(false, "summary: " + actions.GetAsJson());
    };
    Report(
        "multi-edit summary, 3 facilities", 50, [&] { summary("{\"module\": \"facilities\"}"); },
        [&] {
            BareRead("SELECT rowid, * FROM Facilities WHERE recordId IN (?, ?, ?)", three);
            BareRead("SELECT parentRecordId, phoneNumber FROM Phones WHERE parentRecordId IN (?, ?, ?)", three);
            BareRead("SELECT rowid, * FROM StateFieldsFacilities WHERE parentRecordId IN (?, ?, ?)", three);
        },
        "(goal < 10 ms)");
    Report(
        "multi-edit summary, all chemicals", 5,
        [&] { summary("{\"module\": \"chemicals\", \"exportSelectionType\": \"all\"}"); },
        [&] {
            BareRead("SELECT recordId FROM Chemicals");
            BareRead("SELECT rowid, * FROM Chemicals");
        },
        "");

    // "GetSettings": the 28 menu counts and the import history.
    std::vector<QualifiedField> menuFields;
    DatabaseManager::AddModuleMenuFields("", menuFields);
    auto settings = [&] {
        GenericTreeElement none;
        GenericTreeElement actions(GENERIC_TREE_ARRAY);
        HandleGetSettings("GetSettings", none, actions);
        Check(actions.GetArraySize() == 1, "settings");
    };
    Report(
        "GetSettings (28 menu counts)", 20, settings,
        [&] {
            for (const QualifiedField& field : menuFields)
                BareRead("SELECT " + field.field + " FROM " + field.module);
            BareRead("SELECT * FROM ImportHistory");
        },
        "(goal <= 1.2)");

    gDB.CloseDatabase(&gDB.db);
    Poco::File(folder).remove(true);
    return 0;
}
