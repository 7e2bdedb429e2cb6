// database_lists.cpp
//
// On a generated database of 10,000 facilities, 100,000 chemicals and 20,000
// contacts: reads every list page of facilities and of chemicals through
// ReadRecordsForListView, and fills the relationship cache, each beside the
// same rows read with a bare SELECT in the same run; checks both saw the same
// rows and prints the times and the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "records/ListedRecord.h"
#include "support/DatabaseGenerator.h"
#include "util/GenericTreeElement.h"
#include "support/BenchTiming.h"

namespace {

// Rows per list page. Both readers step through the identifier list in this stride, so 10,000
// facilities take 100 pages and 100,000 chemicals take 1,000, and the last page is shorter
// whenever the count is not a multiple of 100.
constexpr int kPageSize = 100;

// Stops the whole benchmark with exit status 1 at the first failed expectation, after naming it on
// stderr, so no timing is printed for a run whose reads went wrong.
void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "database_lists: %s\n", what.c_str());
        std::exit(1);
    }
}

// Reads every recordId of the table in ascending order into the list both page readers walk.
std::vector<ListedRecord> AllIds(const char* table)
{
    std::vector<ListedRecord> list;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(gDB.db, (std::string("SELECT recordId FROM ") + table + " ORDER BY recordId").c_str(), -1, &stmt,
                       nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        list.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), list.size() % 7 == 0);
    sqlite3_finalize(stmt);
    return list;
}

// Every page through the database layer; returns the rows read.
size_t PagesThroughLayer(const std::string& module, const std::vector<std::string>& columns, const std::string& query,
                         const std::vector<ListedRecord>& list)
{
    size_t rows = 0;
    for (size_t start = 0; start < list.size(); start += kPageSize) {
        // Fresh copies of the query and column names are made for each page, so every call starts
        // from the same text whatever the layer does with them.
        std::string sql = query;
        std::vector<std::string> names = columns;
        GenericTreeElement page(GENERIC_TREE_ARRAY);
        Check(gDB.ReadRecordsForListView(nullptr, sql, list, module, names, static_cast<int>(start), kPageSize, page) ==
                  "ok",
              "list page");
        // The rows a page contributes are the elements of the array the layer filled.
        rows += static_cast<size_t>(page.GetArraySize());
    }
    return rows;
}

// The same pages with the identifiers written into the SQL and the columns
// read as text, as a bare reader would.
size_t PagesBare(const std::string& query, size_t columns, const std::vector<ListedRecord>& list)
{
    size_t rows = 0;
    for (size_t start = 0; start < list.size(); start += kPageSize) {
        std::string ids;
        // Builds the quoted identifier list for one page. For example, identifiers A, B and C give
        // 'A','B','C'.
        for (size_t i = start; i < list.size() && i < start + kPageSize; ++i)
            ids += (ids.empty() ? "'" : ",'") + list[i].recordId + "'";
        std::string sql = query;
        // 13 is the length of "RECORD_ID_SET". The placeholder becomes "( 'A','B','C' )", so the
        // WHERE clause reads "recordId in ( 'A','B','C' )".
        sql.replace(sql.find("RECORD_ID_SET"), 13, "( " + ids + " )");
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "bare prepare");
        std::vector<std::string> values;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Uses <= rather than < because each query selects one column more than its name list,
            // validationFlags. Facilities read 8 columns for 7 names, and chemicals read 7 for 6.
            for (size_t c = 0; c <= columns; ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, static_cast<int>(c));
                // A NULL column is kept as an empty string, so every row stores the same number of
                // values.
                values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    return rows;
}

void Report(const char* what, size_t rows, double ours, double bare)
{
    // A ratio above 1 means the database layer took longer than the bare read.
    std::printf("%-28s %8zu rows: %.3f s, bare %.3f s, ratio %.2f\n", what, rows, ours, bare, ours / bare);
}

}  // namespace

int main()
{
    // A fresh name in the temporary directory. The folder and everything in it are removed at the
    // end.
    const std::string folder = Poco::TemporaryFile::tempName();
    GeneratedDatabaseSize size;  // 10,000 / 100,000 / 20,000
    const double generate =
        Seconds([&] { Check(GenerateDatabaseInFolder(folder, size) == "ok", "generate the database"); });
    std::printf("generated %d facilities, %d chemicals, %d contacts in %.1f s\n", size.facilities, size.chemicals,
                size.contacts, generate);
    // makeDirectory makes the folder path a directory, so data.db3 is placed inside it rather than
    // beside it.
    Poco::Path path(Poco::Path(folder).makeDirectory(), "data.db3");
    Check(gDB.OpenDatabase(path, &gDB.db, DatabaseManager::DisplayIndexes) == "ok", "open");

    const std::vector<std::string> facilityColumns = {
        "recordId",           "facilityName",        "streetAddressCity", "county", "streetAddressStreet",
        "streetAddressState", "streetAddressZipcode"};
    const std::string facilityQuery =
        "SELECT recordId, facilityName, streetAddressCity, county, streetAddressStreet, "
        "streetAddressState, streetAddressZipcode, validationFlags FROM facilities WHERE recordId "
        "in RECORD_ID_SET ORDER BY facilityName";
    const std::vector<std::string> chemicalColumns = {"chemicals.recordId", "chemicals.chemName", "chemicals.casNumber",
                                                      "chemicals.ehs",      "facilityName",       "streetAddressState"};
    const std::string chemicalQuery =
        "SELECT chemicals.recordId, chemicals.chemName, chemicals.casNumber, chemicals.ehs, "
        "facilityName, streetAddressState, chemicals.validationFlags FROM chemicals, facilities ON "
        "facilities.recordId = chemicals.parentRecordId WHERE chemicals.recordId in RECORD_ID_SET "
        "ORDER BY chemicals.chemName";

    // Runs the same steps for both modules; each tuple holds the module name, its column names and
    // its query with the placeholder.
    for (const auto& [module, columns, query] :
         {std::make_tuple(std::string("facilities"), facilityColumns, facilityQuery),
          std::make_tuple(std::string("chemicals"), chemicalColumns, chemicalQuery)}) {
        const std::vector<ListedRecord> list = AllIds(module.c_str());
        size_t ourRows = 0, bareRows = 0;
        // Each pass reads the bare pages first and then the layer's pages, so both read the same
        // identifier list in the same run.
        const double bare = Seconds([&] { bareRows = PagesBare(query, columns.size(), list); });
        const double ours = Seconds([&] { ourRows = PagesThroughLayer(module, columns, query, list); });
        // Both readers must see exactly one row per identifier. A chemical only counts if the join
        // finds its parent facility.
        Check(ourRows == bareRows && ourRows == list.size(), "list pages saw different rows");
        Report((module + " list, all pages").c_str(), ourRows, ours, bare);
    }

    // Cache fill: the three relationship maps against a bare read of the same columns.
    size_t bareRows = 0;
    // Four plain queries read the columns the three maps are built from. bareRows adds up the rows
    // of all four, and that total is what the report prints.
    const double bare = Seconds([&] {
        for (const char* sql : {"SELECT recordId, streetAddressState FROM Facilities", "SELECT recordId FROM contacts",
                                "SELECT contactRecordId, facilityRecordId FROM contactLinks",
                                "SELECT parentRecordId, recordId FROM chemicals"}) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(gDB.db, sql, -1, &stmt, nullptr);
            std::vector<std::string> values;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
                ++bareRows;
            }
            sqlite3_finalize(stmt);
        }
    });
    Cache::ClearCachesRelatedToModule("");
    // The three fills run in this order inside one timing, and each must return "ok".
    const double ours = Seconds([&] {
        Check(Cache::FillFacilityStates(nullptr) == "ok", "facility states");
        Check(Cache::FillContactsToFacilitiesCache(nullptr) == "ok", "contact links");
        Check(Cache::FillChemicalsToFacilitiesCache(nullptr) == "ok", "chemicals");
    });
    // A spot check that the filled cache gives a parent facility for the first chemical in
    // recordId order.
    Check(Cache::GetParentFacilityIdForChemical(nullptr, AllIds("chemicals")[0].recordId) != "", "cache answers");
    Report("cache fill (3 maps)", bareRows, ours, bare);

    gDB.CloseDatabase(&gDB.db);
    // remove(true) deletes the folder recursively, with the database file in it.
    Poco::File(folder).remove(true);
    return 0;
}
