// duplicate_facility.cpp
//
// Copies of a facility with 2,000 chemicals (two storage locations each,
// contact links and identifiers) made by InvoraApplication::DuplicateFacility,
// beside the same rows copied with bare INSERT ... SELECT statements in one
// transaction in the same run; prints the best time of each and the ratio
// (goal: within 2x; our copy also stores the validation flags of the new
// facility, and the last copy's flags are checked against a full
// revalidation of it).
#include <algorithm>
#include <cstdio>
#include <string>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraContactLink.h"
#include "records/EpcraFacility.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraStorageLocation.h"
#include "support/BenchTiming.h"
#include "support/BenchScale.h"

namespace {

// Chemicals seeded under the source facility. With two storage locations each, 2,000 chemicals
// give 4,000 location rows.
const int kChemicals = BenchCount(2000, 20);
constexpr int kLocationsPerChemical = 2;
constexpr int kContacts = 5;
// Number of timed rounds. Each round makes one bare copy and one copy through DuplicateFacility,
// and the best time of each is kept.
const int kRuns = BenchCount(3, 1);

// Any status other than "ok" prints the step and the status, then ends the process with exit
// status 1.
void Check(const std::string& status, const std::string& what)
{
    if (status != "ok") {
        std::fprintf(stderr, "duplicate_facility: %s: %s\n", what.c_str(), status.c_str());
        std::exit(1);
    }
}

// Seeds the source facility inside one transaction that is committed at the end: one facility,
// three identifiers, five contacts with a link each, the chemicals, and their storage locations.
void Seed(const std::string& facilityId)
{
    DatabaseTransactionObject transaction(gDB.db, "seed");
    EpcraFacility facility;
    facility.recordId = facilityId;
    facility.facilityName = "Plant A";
    facility.streetAddress.state = "TX";
    Check(facility.AddToDatabase(gDB.db), "facility");
    for (const char* type : {"Dun & Bradstreet", "NAICS", "State ID"}) {
        EpcraFacilityId identifier;
        // Identifier ids are the facility id followed by the type text, so the three rows differ
        // within the facility.
        identifier.recordId = facilityId + type;
        identifier.parentRecordId = facilityId;
        identifier.type = type;
        identifier.id = "123";
        Check(identifier.AddToDatabase(gDB.db), "identifier");
    }
    // Neither copy duplicates the contacts themselves, only their links to the facility.
    for (int i = 0; i < kContacts; ++i) {
        EpcraContact contact;
        contact.recordId = "CTVR2024" + std::to_string(i);
        contact.lastName = "Lee";
        Check(contact.AddToDatabase(gDB.db), "contact");
        EpcraContactLink link;
        link.linkId = "CKVR2024" + std::to_string(i);
        link.contactRecordId = contact.recordId;
        link.facilityRecordId = facilityId;
        Check(link.AddToDatabase(gDB.db), "link");
    }
    for (int i = 0; i < kChemicals; ++i) {
        EpcraChemical chemical;
        chemical.recordId = "CVVR2024C" + std::to_string(i);
        chemical.parentRecordId = facilityId;
        chemical.chemName = "Chemical " + std::to_string(i);
        chemical.casNumber = "7732-18-5";
        chemical.maxAmount = 1000;
        chemical.maxAmountCode = "04";
        Check(chemical.AddToDatabase(gDB.db), "chemical");
        for (int j = 0; j < kLocationsPerChemical; ++j) {
            EpcraStorageLocation location;
            // Location ids are the chemical id followed by L0 or L1.
            location.recordId = chemical.recordId + "L" + std::to_string(j);
            location.parentRecordId = chemical.recordId;
            location.locationDescription = "Tank farm";
            Check(location.AddToDatabase(gDB.db), "location");
        }
    }
    Check(transaction.Commit(), "commit");
}

// The table's columns with recordId (and the parent column) rewritten, for
// an INSERT ... SELECT copy of its rows.
std::string SelectList(const std::string& table, const std::string& idColumn, const std::string& parentColumn,
                       const std::string& parentValue, const std::string& suffix)
{
    std::string list;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(gDB.db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        std::string value = column;
        if (column == idColumn)
            value = column + " || '" + suffix + "'";
        else if (column == parentColumn)
            value = parentValue;
        // Joins the column expressions with commas, with no comma before the first.
        list += (list.empty() ? "" : ", ") + value;
    }
    sqlite3_finalize(stmt);
    return list;
}

void BareCopy(const std::string& source, const std::string& suffix)
{
    // The new facility id as a quoted SQL literal; source X with suffix -bare0 gives 'X-bare0'.
    const std::string newId = "'" + source + suffix + "'";
    // One script run by sqlite3_exec inside BEGIN and COMMIT. Storage locations get parentRecordId
    // || suffix as their parent, which matches the suffixed chemical ids. For example, chemical C1
    // becomes C1-bare0, and its location C1L0 becomes C1L0-bare0 with parent C1-bare0.
    const std::string sql = "BEGIN;"
                            "INSERT INTO Facilities SELECT " +
        SelectList("Facilities", "recordId", "", "", suffix) + " FROM Facilities WHERE recordId = '" + source +
        "';"
        "INSERT INTO FacilityIds SELECT " +
        SelectList("FacilityIds", "recordId", "parentRecordId", newId, suffix) +
        " FROM FacilityIds WHERE parentRecordId = '" + source +
        "';"
        "INSERT INTO ContactLinks SELECT " +
        SelectList("ContactLinks", "linkId", "facilityRecordId", newId, suffix) +
        " FROM ContactLinks WHERE facilityRecordId = '" + source +
        "';"
        "INSERT INTO Chemicals SELECT " +
        SelectList("Chemicals", "recordId", "parentRecordId", newId, suffix) +
        " FROM Chemicals WHERE parentRecordId = '" + source +
        "';"
        "INSERT INTO StorageLocations SELECT " +
        SelectList("StorageLocations", "recordId", "parentRecordId", "parentRecordId || '" + suffix + "'", suffix) +
        " FROM StorageLocations WHERE parentRecordId IN (SELECT recordId FROM Chemicals WHERE parentRecordId = '" +
        source +
        "');"
        "COMMIT;";
    char* error = nullptr;
    // A failed script prints SQLite's message, or nothing if none was given, and ends the
    // benchmark.
    if (sqlite3_exec(gDB.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "duplicate_facility: bare copy: %s\n", error ? error : "");
        std::exit(1);
    }
}

long long Count(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt, nullptr);
    // Returns -1 when the query yields no row, which never matches an expected count.
    const long long n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return n;
}

std::string Text(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt, nullptr);
    std::string text;
    // Returns an empty string when there is no row or the first column is NULL, as group_concat
    // gives over no rows.
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return text;
}

// A full revalidation of the facility and its chemicals, as a record edit
// makes it.
void Revalidate(const std::string& facilityId)
{
    // The revalidation runs in its own transaction, which must commit with "ok".
    DatabaseTransactionObject transaction(gDB.db, "bench revalidation");
    std::vector<DatabaseRecord::ValidationProblem> problems;
    ChildRecordOrder childOrder;
    Check(gDB.RevalidateModuleRecord(gDB.db, "facilities", facilityId, problems, childOrder, true),
          "RevalidateModuleRecord");
    Check(transaction.Commit(), "commit");
}

}  // namespace

int main()
{
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    gZorvanApplication._dataFilePath = folder + "/";
    Poco::Path path(Poco::Path(folder).makeDirectory(), "data.db3");
    Check(gDB.OpenDatabase(path, &gDB.db, DatabaseManager::ContactLinkIndexes), "open");
    // Fixed source id. Bare copies add "-bare" plus the round number, so no two rounds make the
    // same ids.
    const std::string source = "FAVR2024SOURCE";
    Seed(source);

    // The source's flags are current, as in any database the server keeps.
    Revalidate(source);

    // Large starting values, so the first measured time of each way becomes the best.
    double ours = 1e30;
    double bare = 1e30;
    std::string lastId;
    for (int run = 0; run < kRuns; ++run) {
        // In each round the bare copy runs before DuplicateFacility.
        bare = std::min(bare, Seconds([&] { BareCopy(source, "-bare" + std::to_string(run)); }));
        std::string newId;
        // DuplicateFacility writes the new facility's id into newId, which the checks below use.
        ours = std::min(ours, Seconds([&] {
                            Check(gQVF.DuplicateFacility(source, newId, std::to_string(run + 1)), "DuplicateFacility");
                        }));
        // Only the layer's copy is checked: it must have 2,000 chemicals and 4,000 locations
        // reached through its own chemicals.
        if (Count("SELECT count(*) FROM Chemicals WHERE parentRecordId = '" + newId + "'") != kChemicals ||
            Count("SELECT count(*) FROM StorageLocations s JOIN Chemicals c ON s.parentRecordId = c.recordId "
                  "WHERE c.parentRecordId = '" +
                  newId + "'") != kChemicals * kLocationsPerChemical) {
            std::fprintf(stderr, "duplicate_facility: the copy lacks rows\n");
            return 1;
        }
        // The last copy's id is kept for the flag comparison after the loop.
        lastId = newId;
    }
    // Every flag of the last copy as a full revalidation of it gives them.
    const std::string flagsOfCopy = "SELECT group_concat(validationFlags, ',') FROM (SELECT validationFlags FROM "
                                    "Facilities WHERE recordId = '" +
        lastId + "' UNION ALL SELECT validationFlags FROM Chemicals WHERE parentRecordId = '" + lastId + "')";
    // The copy's stored flags are read before Revalidate rewrites them. The same query is run
    // afterwards, and equal text means the copy already held what a full revalidation gives.
    const std::string copied = Text(flagsOfCopy);
    Revalidate(lastId);
    if (Text(flagsOfCopy) != copied) {
        std::fprintf(stderr, "duplicate_facility: the copy's flags differ from a full revalidation\n");
        return 1;
    }
    // 1 facility, 3 identifiers, 5 contact links, 2,000 chemicals and 4,000 locations make 6,009
    // rows at full size.
    const long long rows = 1 + 3 + kContacts + kChemicals + kChemicals * kLocationsPerChemical;
    std::printf("duplicate a facility of %d chemicals (%lld rows), best of %d:\n", kChemicals, rows, kRuns);
    std::printf("  DuplicateFacility:   %8.1f ms\n", ours * 1000);
    std::printf("  bare INSERT..SELECT: %8.1f ms\n", bare * 1000);
    // A ratio above 1 means DuplicateFacility was slower than the bare copy.
    std::printf("  ratio: %.2fx (goal: within 2x)\n", ours / bare);
    gDB.CloseDatabase(&gDB.db);
    Poco::File(folder).remove(true);
    return 0;
}
