// search_lists.cpp
//
// On a generated database of 10,000 facilities, 100,000 chemicals and 20,000
// contacts: a text search over chemicals, a facilities search with an amount
// condition in another unit, and a chemicals list page sorted by CAS number,
// each run through the search beside the same work done with bare SQL in the
// same run. Prints median and p99 of both and the ratio of the medians.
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
#include "database/DatabaseManager.h"
#include "search/Search.h"
#include "support/BenchScale.h"
#include "support/BenchTiming.h"
#include "support/DatabaseGenerator.h"
#include "util/GenericTreeElement.h"

namespace {

// Any failed step prints what failed and ends the run with exit status 1, so no later measurement
// is reported.
void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "search_lists: %s\n", what.c_str());
        std::exit(1);
    }
}

struct Timing {
    double median;
    double p99;
};

// Runs the work `runs` times, sorts the durations and picks the median and the p99. The p99 index
// is floor(size × 0.99), capped at the last element. With 15 runs, 14.85 gives index 14, the
// slowest run, and the median is index 7. With 200 runs, the p99 is index 198, the second slowest,
// and the median is index 100.
Timing Time(int runs, const std::function<void()>& work)
{
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i)
        seconds.push_back(Seconds(work));
    std::sort(seconds.begin(), seconds.end());
    const size_t p99 = std::min(seconds.size() - 1, static_cast<size_t>(seconds.size() * 0.99));
    return {seconds[seconds.size() / 2], seconds[p99]};
}

// The first column of every row, as a bare reader collects it.
size_t BareIds(const std::string& sql)
{
    // The ids are copied into strings so that the bare side pays for collecting them, as the
    // search does for its list.
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "bare prepare " + sql);
    std::vector<std::string> ids;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return ids.size();
}

// The count is read from the list the search leaves in gQVF for its module, so each run replaces
// the previous run's list.
size_t RunSearch(Search& search)
{
    Check(search.DoSearchSql() == "ok", "search");
    return gQVF.GetListedRecords(search.module).size();
}

// Times are printed in milliseconds. The ratio compares medians only.
void Report(const char* what, size_t ourRows, size_t bareRows, Timing ours, Timing bare)
{
    std::printf(
        "%-34s rows %6zu / bare %6zu: median %7.2f ms (p99 %7.2f), bare median %7.2f ms (p99 %7.2f), ratio %.2f\n",
        what, ourRows, bareRows, ours.median * 1e3, ours.p99 * 1e3, bare.median * 1e3, bare.p99 * 1e3,
        ours.median / bare.median);
}

// The number defaults to 0 for criteria that carry only text. The operator code is passed through
// as given.
Search::SearchField Criterion(const char* module, const char* field, int op, const char* text, double number = 0)
{
    Search::SearchField criterion;
    criterion.module = module;
    criterion.field = field;
    criterion.operatorCode = op;
    criterion.textValue = text;
    criterion.numberValue = number;
    return criterion;
}

}  // namespace

int main()
{
    const std::string folder = Poco::TemporaryFile::tempName();
    GeneratedDatabaseSize size;  // 10,000 / 100,000 / 20,000
    // The search functions are registered on gDB.db, so the database must be open before
    // InitializeSearch.
    Check(GenerateAndOpenDatabase(folder, size, DatabaseManager::DisplayIndexes) == "ok", "generate and open");
    // The default settings give the list sort order that the bare queries' ORDER BY clauses
    // repeat.
    gQVF.SetDefaultSettings();
    Check(Search::InitializeSearch(gDB.db) == "ok", "register the search functions");

    const int searchRuns = 15;
    {
        Search search;
        search.module = "chemicals";
        // The bare query below matches the same rows in the same order, so the two row counts in
        // the report should agree.
        search.searchFields.push_back(Criterion("chemicals", "chemName", 206, "acid"));
        size_t ours = 0;
        const Timing ourTime = Time(searchRuns, [&] { ours = RunSearch(search); });
        size_t bare = 0;
        const Timing bareTime = Time(searchRuns, [&] {
            bare = BareIds("SELECT chemicals.recordId, ( SELECT facilityName FROM facilities WHERE "
                           "chemicals.parentRecordId = facilities.recordId ) as facilityName FROM chemicals WHERE "
                           "lower(chemicals.chemName) LIKE '%acid%' ORDER BY facilityName, chemicals.chemName, "
                           "chemicals.ehs DESC, chemicals.casNumber");
        });
        Report("chemicals: name contains \"acid\"", ours, bare, ourTime, bareTime);
    }
    {
        Search search;
        search.module = "facilities";
        // The bare query converts every unit to pounds with CASE. A unit outside the four listed
        // yields NULL, so that row never matches.
        search.searchFields.push_back(Criterion("storageLocations", "amount", 102, "pounds", 4000));
        size_t ours = 0;
        const Timing ourTime = Time(searchRuns, [&] { ours = RunSearch(search); });
        size_t bare = 0;
        const Timing bareTime = Time(searchRuns, [&] {
            bare = BareIds(
                "SELECT recordId FROM facilities WHERE recordId IN ( SELECT parentRecordId FROM chemicals WHERE "
                "recordId IN ( SELECT parentRecordId FROM storageLocations WHERE ( CASE amountUnits "
                "WHEN 'pounds' THEN amount WHEN 'kilograms' THEN amount * 2.20462262185 WHEN 'tons' THEN amount * "
                "2000 WHEN 'metric tons' THEN amount * 2204.62262185 END ) > 4000 ) ) ORDER BY facilityName, "
                "streetAddressCity, county, streetAddressStreet, streetAddressState, streetAddressZipcode");
        });
        Report("facilities: amount > 4000 pounds", ours, bare, ourTime, bareTime);
    }
    {
        Search search;
        search.module = "chemicals";
        // The sort setting must be written before RunSearch, because the found set is ordered when
        // the search runs. The bare page query repeats this order with the same tie-breakers.
        GenericTreeElement& heading = gQVF._settingsRecord.jsonTree.O("headingSortFields").O("chemicals");
        heading.SetObjectPropertyS("field", "chemicals.casNumber");
        heading.SetObjectPropertyS("direction", "descending");
        const size_t all = RunSearch(search);
        // The page size and the listed records are read after the search, so they describe this
        // sorted found set.
        const int pageSize = gQVF.GetModulePageSize("chemicals");
        const std::vector<ListedRecord>& list = gQVF.GetListedRecords("chemicals");
        int rows = 0;
        // A page deep in the list (the first in a smoke run's short list).
        const int pageIndex = BenchCount(700, 0);
        const Timing ourTime = Time(200, [&] {
            // GetListPage takes the page by reference. The check requires it to come back
            // unchanged, so both sides time the same page.
            int page = pageIndex;
            GenericTreeElement out(GENERIC_TREE_ARRAY);
            Check(search.GetListPage(nullptr, page, "", out) == "ok" && page == pageIndex, "list page");
            rows = out.GetArraySize();
        });
        size_t bareRows = 0;
        const Timing bareTime = Time(200, [&] {
            std::string ids;
            // The page's ids are taken from the listed found set, stopping at its end. For
            // example, page 700 with a page size of 100 takes entries 70,000 to 70,099. Building
            // the id list is part of the timed bare work.
            for (int i = pageIndex * pageSize; i < (pageIndex + 1) * pageSize && i < static_cast<int>(list.size()); ++i)
                ids += (ids.empty() ? "'" : ",'") + list[i].recordId + "'";
            const std::string sql =
                "SELECT chemicals.recordId, chemicals.chemName, chemicals.casNumber, chemicals.ehs, facilityName, "
                "streetAddressState, chemicals.validationFlags FROM chemicals, facilities ON facilities.recordId = "
                "chemicals.parentRecordId WHERE chemicals.recordId in ( " +
                ids + " ) ORDER BY chemicals.casNumber DESC, facilityName, chemicals.chemName, chemicals.ehs DESC";
            sqlite3_stmt* stmt = nullptr;
            Check(sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK, "bare page");
            std::vector<std::string> values;
            bareRows = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // The seven columns are those of the select list. Each value is copied, with NULL
                // stored as an empty string, as a page builder would keep it.
                for (int c = 0; c < 7; ++c) {
                    const unsigned char* text = sqlite3_column_text(stmt, c);
                    values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
                }
                ++bareRows;
            }
            sqlite3_finalize(stmt);
        });
        std::printf("chemicals found set of %zu, page size %d\n", all, pageSize);
        // The page's own row count is compared with the bare count, which is at most one page.
        Report(("chemicals list page " + std::to_string(pageIndex) + " by CAS").c_str(), static_cast<size_t>(rows), bareRows, ourTime, bareTime);
    }

    // The generated database is closed before its folder is removed.
    gDB.CloseDatabase(&gDB.db);
    Poco::File(folder).remove(true);
    return 0;
}
