// revalidation.cpp
//
// Whole-database revalidation of 10,000 facilities, 100,000 chemicals with
// storage locations and mixture components and 20,000 contacts, beside a
// bare read of every row and column of the same tables in the same run.
// Prints both times, the ratio (goal: within 2x) and the peak memory.
// The records are valid by default; --invalid makes nearly all of them
// fail, --facilities N generates N facilities with ten chemicals and two
// contacts each, --details writes the diagnostic of a small database instead.
// At the default size every table's flags are checked against the
// fingerprints an earlier, record-by-record form of the pass stored.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "support/BenchReferenceData.h"
#include "support/DatabaseGenerator.h"
#include "support/BenchTiming.h"

namespace {

const char* const kTables[] = {"phones",           "contacts",          "chemicals",
                               "storageLocations", "mixtureComponents", "stateFieldsChemicals",
                               "facilityIds",      "attachments",       "stateFieldsFacilities",
                               "facilities",       "contactLinks"};

long PeakMemoryKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Keeps the compiler from dropping the column reads.
volatile size_t gBytesSeen = 0;

// Every column of every row as text, as a reader that keeps nothing would.
long long BareReadOfAllRows(sqlite3* db)
{
    long long rows = 0;
    size_t bytes = 0;
    for (const char* table : kTables) {
        SqliteStmtContainer stmt;
        const std::string sql = std::string("SELECT rowid, * FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt.stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "cannot read %s: %s\n", table, sqlite3_errmsg(db));
            std::exit(1);
        }
        const int columns = sqlite3_column_count(stmt.stmt);
        while (sqlite3_step(stmt.stmt) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < columns; ++i)
                if (const unsigned char* text = sqlite3_column_text(stmt.stmt, i))
                    bytes += text[0] != 0;
        }
    }
    gBytesSeen = bytes;
    return rows;
}

long long CountRows(sqlite3* db, const std::string& sql)
{
    SqliteStmtContainer stmt;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt.stmt, nullptr);
    return stmt.stmt && sqlite3_step(stmt.stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt.stmt, 0) : -1;
}

// FNV-1a over "recordId:flags" of every row in id order: equal before and
// after a change to the pass means every stored flag is the same.
unsigned long long FlagsFingerprint(sqlite3* db, const std::string& table)
{
    SqliteStmtContainer stmt;
    const std::string sql = "SELECT recordId || ':' || validationFlags FROM " + table +
        " ORDER BY recordId COLLATE BINARY, validationFlags";
    unsigned long long hash = 1469598103934665603ull;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt.stmt, nullptr) != SQLITE_OK)
        return 0;
    while (sqlite3_step(stmt.stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt.stmt, 0);
        for (; text && *text; ++text)
            hash = (hash ^ *text) * 1099511628211ull;
        hash = (hash ^ '\n') * 1099511628211ull;
    }
    return hash;
}

// The flags fingerprints of facilities, chemicals and contacts at the
// default size, from the pass that read every chemical twice and built every
// record whole: any change to the pass must store exactly the same flags.
struct KnownFingerprints {
    bool invalid;
    unsigned long long facilities;
    unsigned long long chemicals;
    unsigned long long contacts;
};
const KnownFingerprints kKnownFingerprints[] = {
    {false, 0xda8ede671b9b8419ull, 0x06f95a738a72af54ull, 0xe246ca96b7ff95a1ull},
    {true, 0x6984f9b6060b267bull, 0x11ad003fcfaed837ull, 0x5f2e8986d1189935ull},
};

// Whether the flags differ from the stored ones; only the default size has them.
bool FlagsDifferFromKnown(sqlite3* db, const GeneratedDatabaseSize& size)
{
    const GeneratedDatabaseSize defaults;
    if (size.facilities != 10000 || defaults.facilities != 10000 || size.chemicals != defaults.chemicals ||
        size.contacts != defaults.contacts)
        return false;
    for (const KnownFingerprints& known : kKnownFingerprints) {
        if (known.invalid != size.invalid)
            continue;
        const bool same = FlagsFingerprint(db, "facilities") == known.facilities &&
            FlagsFingerprint(db, "chemicals") == known.chemicals &&
            FlagsFingerprint(db, "contacts") == known.contacts;
        std::printf("flags equal to the stored ones: %s\n", same ? "yes" : "NO");
        return !same;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // The name comes from the process id: a folder that a killed run with the
    // same id left behind is passed over.
    std::string folder = Poco::TemporaryFile::tempName();
    while (Poco::File(folder).exists())
        folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    gZorvanApplication._dataFilePath = folder;

    LoadBenchReferenceData();
    GeneratedDatabaseSize size;
    bool details = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--details") {
            details = true;
        } else if (option == "--invalid") {
            size.invalid = true;
        } else if (option == "--facilities" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            size.facilities = std::atoi(argv[++i]);
            size.chemicals = size.facilities * 10;
            size.contacts = size.facilities * 2;
        } else {
            std::fprintf(stderr, "usage: %s [--details] [--invalid] [--facilities N]\n", argv[0]);
            return 2;
        }
    }
    if (details) {
        size.facilities = 50;
        size.chemicals = 500;
        size.contacts = 100;
    }
    std::string status;
    const double generate = Seconds([&] { status = GenerateDatabaseInFolder(folder, size); });
    if (status != "ok") {
        std::fprintf(stderr, "generating the database failed: %s\n", status.c_str());
        return 1;
    }
    Poco::Path path(Poco::Path(folder).makeDirectory(), "data.db3");
    status = gDB.OpenDatabase(path, &gDB.db, DatabaseManager::RecordIdIndexes);
    if (status != "ok") {
        std::fprintf(stderr, "opening the database failed: %s\n", status.c_str());
        return 1;
    }
    if (details) {
        status = gDB.ValidateDatabaseDetailedDiagnostic(nullptr, "all");
        std::printf("details: %s, %s/validation_issues_details.txt\n", status.c_str(), folder.c_str());
        return 0;
    }
    const long memoryBefore = PeakMemoryKilobytes();
    long long rows = 0;
    // The machine is shared: the best of three runs of each, interleaved,
    // after one bare read that warms the page cache for both.
    BareReadOfAllRows(gDB.db);
    double bare = 1e30;
    double ours = 1e30;
    for (int run = 0; run < 3; ++run) {
        bare = std::min(bare, Seconds([&] { rows = BareReadOfAllRows(gDB.db); }));
        ours = std::min(ours, Seconds([&] { status = gDB.RevalidateDatabase(nullptr, folder, false, nullptr); }));
        if (status != "ok") {
            std::fprintf(stderr, "revalidation failed: %s\n", status.c_str());
            return 1;
        }
    }
    const long memoryAfter = PeakMemoryKilobytes();
    // Every validated row holds one of the four stored values.
    for (const char* table : {"facilities", "chemicals", "contacts"}) {
        const std::string where = " WHERE validationFlags NOT IN (0, 4, 1024, 1028)";
        if (CountRows(gDB.db, std::string("SELECT count(*) FROM ") + table + where) != 0) {
            std::fprintf(stderr, "%s holds flags other than 0, 4, 1024, 1028\n", table);
            return 1;
        }
        std::printf("%s: %lld rows, %lld in error, %lld with warnings, flags fingerprint %016llx\n", table,
                    CountRows(gDB.db, std::string("SELECT count(*) FROM ") + table),
                    CountRows(gDB.db, std::string("SELECT count(*) FROM ") + table + " WHERE validationFlags & 1024"),
                    CountRows(gDB.db, std::string("SELECT count(*) FROM ") + table + " WHERE validationFlags & 4"),
                    FlagsFingerprint(gDB.db, table));
    }
    if (FlagsDifferFromKnown(gDB.db, size)) {
        std::fprintf(stderr, "the stored flags differ from those of the record-by-record pass\n");
        return 1;
    }
    std::printf("data set: %s\n", size.invalid ? "error-heavy (--invalid)" : "valid");
    std::printf("generated %d facilities, %d chemicals, %d contacts in %.2f s\n", size.facilities, size.chemicals,
                size.contacts, generate);
    std::printf("bare read of %lld rows (best of 3): %.3f s\n", rows, bare);
    std::printf("whole-database revalidation (best of 3): %.3f s, ratio %.2f (goal <= 2)\n", ours, ours / bare);
    std::printf("peak memory: %ld KiB after opening, %ld KiB after revalidation\n", memoryBefore, memoryAfter);
    gDB.CloseDatabase(&gDB.db);
    Poco::File(folder).remove(true);
    return 0;
}
