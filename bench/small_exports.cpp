// small_exports.cpp
//
// What an export costs when it has little to do, on a generated database of
// 10,000 facilities, 100,000 chemicals and 20,000 contacts with the
// facilities spread over fifty states. One facility exported alone as XML,
// CSV, PDF and KML, each beside "GetRecordDetails" of the same facility,
// which reads the same rows (goal: within four times that and 10 ms); then
// the XML export grouped by state, fifty archives, beside the export of the
// same facilities in one archive (goal: within 1.5 times), which must have
// written one archive per state. Each pair is timed in turns, as the machine
// is shared, and the medians are compared.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "export/ExportFiles.h"
#include "export/ExportOutcome.h"
#include "support/BenchReferenceData.h"
#include "support/BenchScale.h"
#include "support/BenchTiming.h"
#include "support/DatabaseGenerator.h"
#include "util/GenericTreeElement.h"

namespace {

const char* const kFiftyStates[] = {"AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL",
                                    "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT",
                                    "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI",
                                    "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "small_exports: %s\n", what.c_str());
        std::exit(1);
    }
}

// The first column of the query's first row, as text.
std::string FirstText(const std::string& sql)
{
    std::string value;
    bool first = true;
    Check(ReadRows(gDB.db, sql, {}, "small_exports",
                   [&](const StatementRow& row) {
                       if (first)
                           value = row.Text(0);
                       first = false;
                   }) == "ok",
          sql);
    return value;
}

double Median(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Times ours and bare in turns, runs times each; the medians in seconds.
std::pair<double, double> TimeInTurns(int runs, const std::function<void()>& ours, const std::function<void()>& bare)
{
    std::vector<double> oursSeconds;
    std::vector<double> bareSeconds;
    for (int i = 0; i < runs; ++i) {
        oursSeconds.push_back(Seconds(ours));
        bareSeconds.push_back(Seconds(bare));
    }
    return {Median(oursSeconds), Median(bareSeconds)};
}

ExportOptions Options(const std::string& path, const std::string& type)
{
    ExportOptions options;
    options.filePath = path;
    options.fileType = type;
    options.exportModule = "facilities";
    options.selectionType = "all";
    options.includeAttachments = true;
    options.kmlIncludeChemicals = true;
    return options;
}

// The export the operation would run for the request; outcome says which
// files it put in place.
std::string Export(const ExportOptions& options, ExportOutcome& outcome)
{
    if (options.fileType == "kml")
        return gQVF.ExportKmlFile(options, outcome);
    if (!options.groupByField.empty())
        return gQVF.ExportFilesGroupedByValue("Export", options, outcome);
    return gQVF.ExportFile("Export", options, outcome);
}

}  // namespace

int main()
{
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    gZorvanApplication._dataFilePath = folder;
    gQVF.SetDefaultSettings();
    LoadBenchReferenceData();
    gQVF.SetDefaultSettings();

    GeneratedDatabaseSize size;  // 10,000 / 100,000 / 20,000
    Check(GenerateAndOpenDatabase(folder, size, DatabaseManager::ContactLinkIndexes) == "ok", "generate and open");
    // A company that reports in every state.
    for (size_t i = 0; i < std::size(kFiftyStates); ++i)
        Check(ExecuteBound(gDB.db, "UPDATE Facilities SET streetAddressState = ? WHERE rowid % 50 = ?",
                           {SqlValue::Text(kFiftyStates[i]), SqlValue::Integer(static_cast<long long>(i))},
                           "small_exports") == "ok",
              std::string("moving facilities to ") + kFiftyStates[i]);
    Cache::ClearCachesRelatedToModule("");
    const std::string output = Poco::TemporaryFile::tempName();
    Poco::File(output).createDirectories();

    const std::string facilityId = FirstText("SELECT recordId FROM Facilities ORDER BY rowid LIMIT 1");
    GenericTreeElement request;
    request.ParseJsonStringToObject(
        "{\"module\": \"facilities\", \"validationProblemIndex\": -1, \"selectedRecord\": {\"recordId\": \"" +
        facilityId +
        "\"}, \"relation\": \"\", \"parentModuleToSetFoundSet\": \"\", "
        "\"parentRecordIdToSetFoundSet\": \"\", \"forceViewStackPush\": false}");
    auto details = [&] {
        GenericTreeElement actions(GENERIC_TREE_ARRAY);
        gQVF.HanldeAjaxRequestGetRecordDetails(request, actions);
        Check(actions.GetArraySize() == 1 &&
                  actions.GetArrayElement(0).O("action").GetAsString(false) == "record-details",
              "record details: " + actions.GetAsJson());
    };
    // Its required rows are made by the first call; the timed calls find them.
    details();

    const int runs = BenchCount(15, 2);
    for (const char* type : {"xml", "csv", "pdf", "kml"}) {
        const std::string extension = type == std::string("xml") || type == std::string("csv") ? ".zip" : "";
        ExportOptions options = Options(output + "/one." + type + extension, type);
        options.selectionType = "detail";
        options.detailRecordId = facilityId;
        auto exportOne = [&] {
            ExportOutcome outcome;
            const std::string status = Export(options, outcome);
            Check(status == "ok" && outcome.PlacedFiles().size() == 1,
                  std::string(type) + " export of one facility: " + status);
        };
        const auto [ours, bare] = TimeInTurns(runs, exportOne, details);
        const double limit = 4 * bare + 0.010;
        std::printf("RESULT one facility %s: %.1f ms, GetRecordDetails %.1f ms, ratio %.2f; goal <= %.1f ms "
                    "(4 x details + 10 ms): %s\n",
                    type, ours * 1000, bare * 1000, ours / bare, limit * 1000, ours <= limit ? "met" : "NOT met");
    }

    // The grouped export and the one archive of the same facilities.
    ExportOptions grouped = Options(output + "/grouped/Export.zip", "xml");
    grouped.groupByModule = "facilities";
    grouped.groupByField = "streetAddressState";
    ExportOptions whole = Options(output + "/whole.zip", "xml");
    Poco::File(output + "/grouped").createDirectories();
    size_t files = 0;
    auto exportGrouped = [&] {
        ExportOutcome outcome;
        const std::string status = Export(grouped, outcome);
        Check(status == "ok", "grouped export: " + status);
        files = outcome.PlacedFiles().size();
    };
    auto exportWhole = [&] {
        ExportOutcome outcome;
        const std::string status = Export(whole, outcome);
        Check(status == "ok" && outcome.PlacedFiles().size() == 1, "export in one archive: " + status);
    };
    const auto [ours, bare] = TimeInTurns(BenchCount(3, 1), exportGrouped, exportWhole);
    const std::string states = FirstText("SELECT COUNT(DISTINCT streetAddressState) FROM Facilities");
    Check(std::to_string(files) == states,
          "grouped export wrote " + std::to_string(files) + " archives for " + states + " states");
    std::printf("RESULT xml grouped by state: %zu archives %.3f s, one archive %.3f s, ratio %.2f (goal <= 1.5)\n",
                files, ours, bare, ours / bare);

    gDB.CloseDatabase(&gDB.db);
    Poco::File(folder).remove(true);
    Poco::File(output).remove(true);
    return 0;
}
