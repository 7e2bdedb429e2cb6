// editing_save.cpp
//
// Saving edits on the generated database of 10,000 facilities, 100,000
// chemicals and 20,000 contacts: "SaveRecordEdits" of one facility field and
// of one chemical field beside the bare UPDATE + COMMIT of the same row, in
// turn (median and p99; goal within 1.5x each), and one
// value given to a field of all 100,000 chemicals beside a bare UPDATE of the
// same rows in the same run (goal within 3x).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "editing/SaveRecordEditsUpdateInfo.h"
#include "support/BenchTiming.h"
#include "support/DatabaseGenerator.h"
#include "util/GenericTreeElement.h"
#include "support/BenchReferenceData.h"
#include "support/BenchScale.h"

namespace {

// Saves timed per module, one per randomly chosen record.
const int kSaves = BenchCount(300, 5);

std::vector<std::string> ReadIds(sqlite3* db, const std::string& sql)
{
    std::vector<std::string> ids;
    SqliteStmtContainer stmt;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt.stmt, nullptr);
    // The loop checks stmt.stmt first, so a failed prepare gives an empty list.
    while (stmt.stmt && sqlite3_step(stmt.stmt) == SQLITE_ROW)
        ids.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.stmt, 0)));
    return ids;
}

// Figures summarising one series of timings, in milliseconds.
struct Figures {
    double median = 0;
    double p99 = 0;
    double max = 0;
};

// Takes the times by value, so sorting does not reorder the caller's series. For 300 times, the
// median is ms[150], p99 is ms[297] and max is ms[299]; for 5 times, median is ms[2] and p99 is
// ms[4].
Figures Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

// Times one save per record, each a new value, and beside each, in turn so
// that both meet the same disk, the bare way: the same one-row UPDATE in its
// own transaction; then the revalidation of the same record alone, to show
// where the time goes. Prints medians and p99.
void TimeSavesBesideBare(const char* what, const std::string& module, const std::string& table,
                         const std::string& field, const std::vector<std::string>& ids)
{
    std::vector<double> saves, update, revalidate;
    int failures = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        GenericTreeElement edits;
        // The edit names the selected record, then sets the field to "Edited value i", so each
        // save stores a value that differs from the one before.
        edits.ParseJsonStringToObject("{\"selectedRecord\": {\"recordId\": \"" + ids[i] + "\"}}");
        edits.SetObjectPropertyS(field, "Edited value " + std::to_string(i));
        std::vector<DatabaseRecord::ValidationProblem> problems;
        ChildRecordOrder order;
        std::vector<MenuValueCounts> counts;
        std::string lastModified;
        SaveRecordEditsUpdateInfo info;
        std::string status;
        saves.push_back(1000.0 * Seconds([&] {
                            status = gDB.SaveRecordEdits(nullptr, module, "", edits, problems, order, counts,
                                                         lastModified, info);
                        }));
        // A failed save adds 1 to failures, but the run goes on, and its time is still counted.
        failures += status != "ok";

        // The bare way prepares its statement inside the timing and writes "Bare value i", so this
        // row changes again between saves.
        update.push_back(1000.0 * Seconds([&] {
                             sqlite3_exec(gDB.db, "BEGIN", nullptr, nullptr, nullptr);
                             SqliteStmtContainer stmt;
                             const std::string sql = "UPDATE " + table + " SET " + field + " = ? WHERE recordId = ?";
                             sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt.stmt, nullptr);
                             const std::string value = "Bare value " + std::to_string(i);
                             sqlite3_bind_text(stmt.stmt, 1, value.c_str(), -1, SQLITE_TRANSIENT);
                             sqlite3_bind_text(stmt.stmt, 2, ids[i].c_str(), -1, SQLITE_TRANSIENT);
                             sqlite3_step(stmt.stmt);
                             sqlite3_exec(gDB.db, "COMMIT", nullptr, nullptr, nullptr);
                         }));
        std::vector<DatabaseRecord::ValidationProblem> scratchProblems;
        ChildRecordOrder scratchOrder;
        // The revalidation is timed separately and is not subtracted from the save time. The table
        // name is passed as the module name; both strings are the same here.
        revalidate.push_back(1000.0 * Seconds([&] {
                                 gDB.RevalidateModuleRecord(nullptr, table, ids[i], scratchProblems, scratchOrder,
                                                            true);
                             }));
    }
    const Figures save = Summarise(saves);
    const Figures bare = Summarise(update);
    const Figures alone = Summarise(revalidate);
    // The median ratio and the p99 ratio are each taken from their own figures.
    std::printf("SaveRecordEdits %-10s %zu saves: median %.2f ms, p99 %.2f ms, max %.2f ms, failures %d\n", what,
                saves.size(), save.median, save.p99, save.max, failures);
    std::printf("  bare %-10s one-row UPDATE + COMMIT: median %.2f ms, p99 %.2f ms; "
                "revalidation alone: median %.2f ms, p99 %.2f ms; save / bare ratio %.2fx, p99 %.2fx "
                "(goal <= 1.5x)\n",
                what, bare.median, bare.p99, alone.median, alone.p99, save.median / bare.median, save.p99 / bare.p99);
}

// Updates every chemical row, with no WHERE clause, in one transaction. The time includes the
// prepare.
double BareUpdate(sqlite3* db, const std::string& value)
{
    return Seconds([&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        SqliteStmtContainer stmt;
        sqlite3_prepare_v2(db, "UPDATE Chemicals SET chemName = ?", -1, &stmt.stmt, nullptr);
        sqlite3_bind_text(stmt.stmt, 1, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt.stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
}

}  // namespace

int main()
{
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    gZorvanApplication._dataFilePath = folder;
    // The reference data is loaded and the default settings applied before the database is
    // generated.
    LoadBenchReferenceData();
    gQVF.SetDefaultSettings();

    GeneratedDatabaseSize size;
    // Opened as the server opens its data file.
    std::string status = GenerateAndOpenDatabase(folder, size, DatabaseManager::ContactLinkIndexes);
    if (status != "ok") {
        std::fprintf(stderr, "generating the database failed: %s\n", status.c_str());
        return 1;
    }

    // A random sample of kSaves facility ids. The chemical sample below is drawn the same way.
    const std::vector<std::string> facilities =
        ReadIds(gDB.db, "SELECT recordId FROM Facilities ORDER BY random() LIMIT " + std::to_string(kSaves));
    TimeSavesBesideBare("facility", "facilities", "facilities", "facilityName", facilities);
    const std::vector<std::string> someChemicals =
        ReadIds(gDB.db, "SELECT recordId FROM Chemicals ORDER BY random() LIMIT " + std::to_string(kSaves));
    TimeSavesBesideBare("chemical", "chemicals", "chemicals", "chemName", someChemicals);

    const std::vector<std::string> all = ReadIds(gDB.db, "SELECT recordId FROM Chemicals");
    // All chemical ids, in a set, form the selection passed to SetFieldValueForRecords.
    const std::set<std::string> chemicals(all.begin(), all.end());
    // Large starting values, so the best of the three rounds is kept.
    double multi = 1e9, bare = 1e9;
    // Each round writes a new value ("Run 0", "Run 1", ...) through the layer, then "Bare 0",
    // "Bare 1", ... through the bare UPDATE, so every write changes every row.
    for (int run = 0; run < 3; ++run) {
        std::string corrected;
        multi = std::min(multi, Seconds([&] {
                             status = gDB.SetFieldValueForRecords(nullptr, "chemicals", "chemName", chemicals,
                                                                  "replace", "Run " + std::to_string(run), corrected);
                         }));
        if (status != "ok") {
            std::fprintf(stderr, "SetFieldValueForRecords failed: %s\n", status.c_str());
            return 1;
        }
        bare = std::min(bare, BareUpdate(gDB.db, "Bare " + std::to_string(run)));
    }
    std::printf("ApplyMultiEditValue over %zu chemicals: %.3f s; bare UPDATE of the same rows: %.3f s; ratio %.2fx\n",
                chemicals.size(), multi, bare, multi / bare);
    gDB.CloseDatabase(&gDB.db);
    // Removes the generated folder recursively once the database is closed.
    Poco::File(folder).remove(true);
    return 0;
}
