// records_insert_read.cpp
//
// Inserts 100,000 chemicals with two storage locations each through the
// record classes (AddToDatabase), reads them back per facility and per
// chemical (ReadManyFromDatabase), and does the same work with a bare
// prepared-statement loop in the same run (each facility's read in one read
// transaction on both sides); checks both gave the same rows and prints rows
// per second and the ratio (goal: within 1.5x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "database/Transactions.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraChemical.h"
#include "util/GenericTreeElement.h"
#include "support/BenchTiming.h"
#include "support/BenchScale.h"

namespace {

// Total chemicals; the facility count is this divided by kChemicalsPerFacility.
const int kChemicals = BenchCount(100000, 200);
// Consecutive chemical indices share a facility: 0..99 go to the first, 100..199 to the second.
constexpr int kChemicalsPerFacility = 100;
constexpr int kLocationsPerChemical = 2;
// Reads per side in each round; only the fastest is kept.
constexpr int kReadPasses = 3;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "records_insert_read: %s\n", what.c_str());
        std::exit(1);
    }
}

// Groups chemicals by integer division, so FacilityId(250) ends in "F2". The read loops pass f *
// kChemicalsPerFacility to get the id of the f-th facility.
std::string FacilityId(int i)
{
    return "FAVR2024F" + std::to_string(i / kChemicalsPerFacility);
}

// Values vary with i so the NULL paths are used. aveAmount is empty when i % 7 == 0, daysOnSite
// when i % 4 == 0, and every first storage location has no amount.
std::vector<EpcraChemical> MakeChemicals()
{
    std::vector<EpcraChemical> chemicals(kChemicals);
    for (int i = 0; i < kChemicals; ++i) {
        EpcraChemical& c = chemicals[i];
        c.parentRecordId = FacilityId(i);
        c.recordId = "CHVR2024C" + std::to_string(i);
        c.importDateTime = "2024-02-03 10:11:12.123";
        c.chemName = "Chemical " + std::to_string(i);
        c.casNumber = std::to_string(1000 + i % 9000) + "-93-9";
        c.ehs = static_cast<int8_t>(i % 3 - 1);
        c.pure = i % 2;
        c.liquid = i % 5 == 0;
        // Exactly one hazard is set per chemical, chosen by i modulo the hazard count.
        c.SetHazard(i % kHazardCount, true);
        c.aveAmount = i % 7 ? i * 0.5 : EMPTY_NUMERIC_VALUE;
        c.aveAmountCode = "04";
        c.maxAmount = i * 1.5;
        c.maxAmountCode = "05";
        c.daysOnSite = i % 4 ? 365 : EMPTY_NUMERIC_VALUE;
        c.maxAmtLargestContainer = 55.25;
        c.lastModified = "2024-03-04 05:06:07.890";
        for (int k = 0; k < kLocationsPerChemical; ++k) {
            EpcraStorageLocation location;
            location.parentRecordId = c.recordId;
            location.recordId = "SLVR2024S" + std::to_string(i) + "_" + std::to_string(k);
            location.locationDescription = "Tank " + std::to_string(k);
            location.storageType = "Above ground tank";
            location.pressure = "Ambient pressure";
            location.temperature = "Ambient temperature";
            location.amount.unit = "gallons";
            location.amount.amount = k ? 10.5 * i : EMPTY_NUMERIC_VALUE;
            location.lastModified = c.lastModified;
            c.storageLocations.push_back(location);
        }
    }
    return chemicals;
}

// ---- the bare way: one prepared statement per table, bound and stepped ----

void BindText(sqlite3_stmt* s, int& p, const std::string& v)
{
    // Binds at position p and advances it, so callers bind in column order without counting.
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the step.
    sqlite3_bind_text(s, p++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}
void BindInt(sqlite3_stmt* s, int& p, int v, int empty)
{
    // A value equal to the caller's `empty` sentinel is stored as NULL, which Int() turns back
    // into the same sentinel on reading.
    v == empty ? sqlite3_bind_null(s, p++) : sqlite3_bind_int(s, p++, v);
}
void BindDouble(sqlite3_stmt* s, int& p, double v)
{
    // EMPTY_NUMERIC_VALUE becomes NULL, and Double() reads NULL back as EMPTY_NUMERIC_VALUE.
    v == EMPTY_NUMERIC_VALUE ? sqlite3_bind_null(s, p++) : sqlite3_bind_double(s, p++, v);
}

// Placeholders(3) gives "?, ?, ?". A count of 0 or less still gives a single "?".
std::string Placeholders(int count)
{
    std::string list = "?";
    for (int i = 1; i < count; ++i)
        list += ", ?";
    return list;
}

// Each statement is prepared once and reset after every row. All rows go in one transaction, as in
// InsertThroughRecords, so both sides pay the same commit cost. Bind order must follow the tables'
// column order, which takes 46 columns for Chemicals and 10 for StorageLocations.
void BareInsert(sqlite3* db, std::vector<EpcraChemical>& chemicals)
{
    SqliteStmtContainer chem, loc;
    sqlite3_prepare_v2(db, ("INSERT INTO Chemicals VALUES ( " + Placeholders(46) + " )").c_str(), -1, &chem.stmt,
                       nullptr);
    sqlite3_prepare_v2(db, ("INSERT INTO StorageLocations VALUES ( " + Placeholders(10) + " )").c_str(), -1, &loc.stmt,
                       nullptr);
    DatabaseTransactionObject transaction(db, "BareInsert()");
    for (EpcraChemical& c : chemicals) {
        sqlite3_stmt* s = chem.stmt;
        int p = 1;
        BindText(s, p, c.importDateTime);
        // The second column is bound as 0; BareRead reads it back into validationFlags.
        sqlite3_bind_int(s, p++, 0);
        BindText(s, p, c.parentRecordId);
        BindText(s, p, c.recordId);
        BindText(s, p, c.chemName);
        BindText(s, p, c.casNumber);
        BindInt(s, p, c.ehs, BOOLEAN_NO_VALUE);
        // Each property and each hazard takes one integer column holding 0 or 1.
        for (bool EpcraChemical::*property : kChemicalPropertyMembers)
            sqlite3_bind_int(s, p++, c.*property ? 1 : 0);
        for (bool hazard : c.hazards)
            sqlite3_bind_int(s, p++, hazard ? 1 : 0);
        BindDouble(s, p, c.aveAmount);
        BindText(s, p, c.aveAmountCode);
        BindDouble(s, p, c.maxAmount);
        BindText(s, p, c.maxAmountCode);
        BindDouble(s, p, c.maxAmtLargestContainer);
        BindInt(s, p, c.daysOnSite, EMPTY_NUMERIC_VALUE);
        BindText(s, p, c.lastModified);
        Check(sqlite3_step(s) == SQLITE_DONE, "bare chemical insert");
        sqlite3_reset(s);
        // The new rowid is kept on the in-memory record after the step succeeds.
        c.rowid = sqlite3_last_insert_rowid(db);
        for (EpcraStorageLocation& l : c.storageLocations) {
            s = loc.stmt;
            p = 1;
            for (const std::string* text : {&l.importDateTime, &l.parentRecordId, &l.recordId, &l.locationDescription,
                                            &l.storageType, &l.pressure, &l.temperature, &l.amount.unit})
                BindText(s, p, *text);
            BindDouble(s, p, l.amount.amount);
            BindText(s, p, l.lastModified);
            Check(sqlite3_step(s) == SQLITE_DONE, "bare storage location insert");
            sqlite3_reset(s);
            l.rowid = sqlite3_last_insert_rowid(db);
        }
    }
    // A commit that does not return "ok" ends the run through Check.
    Check(transaction.Commit() == "ok", "bare commit");
}

// A NULL column gives an empty string. The byte count sets the length, so the text is not scanned
// for its end.
std::string Text(sqlite3_stmt* s, int column)
{
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, column)) : "";
}
double Double(sqlite3_stmt* s, int column)
{
    return sqlite3_column_type(s, column) == SQLITE_NULL ? EMPTY_NUMERIC_VALUE : sqlite3_column_double(s, column);
}
int Int(sqlite3_stmt* s, int column, int empty)
{
    return sqlite3_column_type(s, column) == SQLITE_NULL ? empty : sqlite3_column_int(s, column);
}

// Reads one transaction per facility: its chemicals first, then the locations of each chemical
// with a second statement. "SELECT rowid, *" puts rowid in column 0, so every table column sits
// one index later than in BareInsert's bind order.
std::vector<EpcraChemical> BareRead(sqlite3* db, int facilities)
{
    SqliteStmtContainer chem, loc;
    sqlite3_prepare_v2(db, "SELECT rowid, * FROM Chemicals WHERE parentRecordId = ?", -1, &chem.stmt, nullptr);
    sqlite3_prepare_v2(db, "SELECT rowid, * FROM StorageLocations WHERE parentRecordId = ?", -1, &loc.stmt, nullptr);
    std::vector<EpcraChemical> read;
    // Reserving room for every chemical keeps reallocation out of the timed read, as
    // ReadThroughRecords also does.
    read.reserve(kChemicals);
    for (int f = 0; f < facilities; ++f) {
        DatabaseTransactionObject transaction(db, "BareRead()");
        const std::string facility = FacilityId(f * kChemicalsPerFacility);
        sqlite3_bind_text(chem.stmt, 1, facility.data(), static_cast<int>(facility.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(chem.stmt) == SQLITE_ROW) {
            sqlite3_stmt* s = chem.stmt;
            EpcraChemical c;
            int k = 0;
            c.rowid = sqlite3_column_int64(s, k++);
            c.importDateTime = Text(s, k++);
            // A NULL flag column reads as 0.
            c.validationFlags = Int(s, k++, 0);
            c.parentRecordId = Text(s, k++);
            c.recordId = Text(s, k++);
            c.chemName = Text(s, k++);
            c.casNumber = Text(s, k++);
            c.ehs = static_cast<int8_t>(Int(s, k++, BOOLEAN_NO_VALUE));
            for (bool EpcraChemical::*property : kChemicalPropertyMembers)
                c.*property = Int(s, k++, 0) == 1;
            for (bool& hazard : c.hazards)
                hazard = Int(s, k++, 0) == 1;
            c.aveAmount = Double(s, k++);
            c.aveAmountCode = Text(s, k++);
            c.maxAmount = Double(s, k++);
            c.maxAmountCode = Text(s, k++);
            c.maxAmtLargestContainer = Double(s, k++);
            c.daysOnSite = Int(s, k++, EMPTY_NUMERIC_VALUE);
            c.lastModified = Text(s, k++);
            // Rebinding replaces the previous chemical's id; this is valid because the location
            // statement was reset after its last use.
            sqlite3_bind_text(loc.stmt, 1, c.recordId.data(), static_cast<int>(c.recordId.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(loc.stmt) == SQLITE_ROW) {
                EpcraStorageLocation l;
                sqlite3_stmt* t = loc.stmt;
                l.rowid = sqlite3_column_int64(t, 0);
                l.importDateTime = Text(t, 1);
                l.parentRecordId = Text(t, 2);
                l.recordId = Text(t, 3);
                l.locationDescription = Text(t, 4);
                l.storageType = Text(t, 5);
                l.pressure = Text(t, 6);
                l.temperature = Text(t, 7);
                l.amount.unit = Text(t, 8);
                l.amount.amount = Double(t, 9);
                l.lastModified = Text(t, 10);
                c.storageLocations.push_back(std::move(l));
            }
            // The reset lets the location statement be stepped again for the next chemical.
            sqlite3_reset(loc.stmt);
            read.push_back(std::move(c));
        }
        // The reset lets the next facility's id be bound and stepped.
        sqlite3_reset(chem.stmt);
        Check(transaction.Commit() == "ok", "bare read commit");
    }
    return read;
}

// ---- through the record classes ---------------------------------------------

void InsertThroughRecords(sqlite3* db, std::vector<EpcraChemical>& chemicals)
{
    // One transaction around all rows, the same as the bare side, so the gap measures only the
    // per-row work.
    DatabaseTransactionObject transaction(db, "InsertThroughRecords()");
    for (EpcraChemical& c : chemicals) {
        Check(c.AddToDatabase(db) == "ok", "chemical AddToDatabase");
        for (EpcraStorageLocation& l : c.storageLocations)
            Check(l.AddToDatabase(db) == "ok", "storage location AddToDatabase");
    }
    Check(transaction.Commit() == "ok", "records commit");
}

// Each prototype's keyField1/keyValue1 pair chooses the rows ReadManyFromDatabase returns. The
// holder's records are cast back to their concrete types and moved out, and the locations are
// moved into their chemical before the chemical is kept.
std::vector<EpcraChemical> ReadThroughRecords(sqlite3* db, int facilities)
{
    std::vector<EpcraChemical> read;
    read.reserve(kChemicals);
    EpcraChemical chemicalPrototype;
    chemicalPrototype.keyField1 = "parentRecordId";
    EpcraStorageLocation locationPrototype;
    locationPrototype.keyField1 = "parentRecordId";
    for (int f = 0; f < facilities; ++f) {
        DatabaseTransactionObject transaction(db, "ReadThroughRecords()");
        // The same facility ids in the same order as BareRead, so the two result vectors line up
        // index by index.
        chemicalPrototype.keyValue1 = FacilityId(f * kChemicalsPerFacility);
        DatabaseRecordsHolder chemicals;
        Check(chemicalPrototype.ReadManyFromDatabase(db, chemicals) == "ok", "chemical read");
        for (auto& record : chemicals.records) {
            EpcraChemical& c = static_cast<EpcraChemical&>(*record);
            locationPrototype.keyValue1 = c.recordId;
            DatabaseRecordsHolder locations;
            Check(locationPrototype.ReadManyFromDatabase(db, locations) == "ok", "location read");
            for (auto& location : locations.records)
                c.storageLocations.push_back(std::move(static_cast<EpcraStorageLocation&>(*location)));
            read.push_back(std::move(c));
        }
        Check(transaction.Commit() == "ok", "records read commit");
    }
    return read;
}

// ---- checks -------------------------------------------------------------------

// Rows of `table` in the attached "bare" database that differ from main's, both ways.
long long DifferingRows(sqlite3* db, const std::string& table)
{
    // Counts rows in each direction of the EXCEPT and adds them. One row that differs in one value
    // counts 2, one for each side. rowid is included, so rows with the same values under different
    // rowids also count.
    const std::string sql = "SELECT (SELECT count(*) FROM (SELECT rowid, * FROM main." + table +
        " EXCEPT SELECT rowid, * FROM bare." + table + ")) + (SELECT count(*) FROM (SELECT rowid, * FROM bare." +
        table + " EXCEPT SELECT rowid, * FROM main." + table + "))";
    SqliteStmtContainer stmt;
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt.stmt, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
    Check(sqlite3_step(stmt.stmt) == SQLITE_ROW, "compare step");
    return sqlite3_column_int64(stmt.stmt, 0);
}

// No step or prepare result is checked here; the count is taken as given.
long long RowCount(sqlite3* db, const std::string& table)
{
    SqliteStmtContainer stmt;
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &stmt.stmt, nullptr);
    sqlite3_step(stmt.stmt);
    return sqlite3_column_int64(stmt.stmt, 0);
}

// Compares pairs by index, so both vectors must be in the same order. Each pair must have equal
// JSON, equal rowids and equal rowids in its storage locations.
bool SameRecords(std::vector<EpcraChemical>& a, std::vector<EpcraChemical>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        GenericTreeElement x, y;
        a[i].GetAsJson(x);
        b[i].GetAsJson(y);
        if (x.GetAsJson() != y.GetAsJson() || a[i].rowid != b[i].rowid)
            return false;
        for (size_t k = 0; k < a[i].storageLocations.size(); ++k)
            if (a[i].storageLocations[k].rowid != b[i].storageLocations[k].rowid)
                return false;
    }
    return true;
}

// Rows over seconds gives rows per second. For example, 300,000 rows in 2 s through the records
// and 1.6 s bare give 150,000 and 187,500 rows/s and a ratio of 1.25.
void Report(const char* what, double rows, double ours, double bare)
{
    std::printf("%-8s %9.0f rows/s through the records, %9.0f rows/s bare, ratio %.2f (goal <= 1.5)\n", what,
                rows / ours, rows / bare, ours / bare);
}

// One round: fresh files, both inserts and both reads, times into the best so far.
struct Times {
    // Starts high so the first std::min in RunRound always replaces it.
    double oursInsert = 1e9, bareInsert = 1e9, oursRead = 1e9, bareRead = 1e9;
};

// Each round uses new files named after the round number, so no round inserts into an earlier
// round's tables.
void RunRound(const Poco::Path& base, int round, const std::vector<EpcraChemical>& chemicals, Times& best, bool check)
{
    sqlite3* ours = nullptr;
    sqlite3* bare = nullptr;
    Poco::Path oursPath(base, "records" + std::to_string(round) + ".db3");
    Poco::Path barePath(base, "bare" + std::to_string(round) + ".db3");
    Check(gDB.OpenDatabase(oursPath, &ours, DatabaseManager::RecordIdIndexes) == "ok", "open records db");
    Check(gDB.OpenDatabase(barePath, &bare, DatabaseManager::RecordIdIndexes) == "ok", "open bare db");
    // Each side gets its own copy, since the inserts write rowids into the records they are given.
    std::vector<EpcraChemical> forRecords = chemicals;
    std::vector<EpcraChemical> forBare = chemicals;
    // For example, 100,000 chemicals give 1,000 facilities.
    const int facilities = kChemicals / kChemicalsPerFacility;

    // Alternate which goes first so that neither always meets a warm cache.
    const bool bareFirst = round % 2 == 0;
    // std::min keeps the fastest time across all rounds.
    auto bareInsert = [&] { best.bareInsert = std::min(best.bareInsert, Seconds([&] { BareInsert(bare, forBare); })); };
    auto oursInsert = [&] {
        best.oursInsert = std::min(best.oursInsert, Seconds([&] { InsertThroughRecords(ours, forRecords); }));
    };
    // The comma operator runs the two inserts in the chosen order.
    bareFirst ? (bareInsert(), oursInsert()) : (oursInsert(), bareInsert());
    // Each side reads kReadPasses times, taking turns to go first. The last
    // result is released before the clock starts, so that no read pays for
    // freeing the one before it.
    std::vector<EpcraChemical> bareRead, oursRead;
    auto readBare = [&] {
        // Swapping in an empty vector frees the last result outside the timed lambda.
        bareRead = std::vector<EpcraChemical>();
        best.bareRead = std::min(best.bareRead, Seconds([&] { bareRead = BareRead(bare, facilities); }));
    };
    auto readOurs = [&] {
        oursRead = std::vector<EpcraChemical>();
        best.oursRead = std::min(best.oursRead, Seconds([&] { oursRead = ReadThroughRecords(ours, facilities); }));
    };
    for (int pass = 0; pass < kReadPasses; ++pass)
        bareFirst == (pass % 2 == 0) ? (readBare(), readOurs()) : (readOurs(), readBare());

    // The bare handle is closed before its file is attached to the other connection.
    gDB.CloseDatabase(&bare);
    // main sets `check` only for the last round.
    if (check) {
        const std::string attach = "ATTACH DATABASE '" + barePath.toString() + "' AS bare";
        Check(sqlite3_exec(ours, attach.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, "attach");
        // These expect 100,000 chemicals and 200,000 storage locations at full size.
        Check(RowCount(ours, "Chemicals") == kChemicals, "chemical count");
        Check(RowCount(ours, "StorageLocations") == kChemicals * kLocationsPerChemical, "location count");
        Check(DifferingRows(ours, "Chemicals") == 0, "the two Chemicals tables differ");
        Check(DifferingRows(ours, "StorageLocations") == 0, "the two StorageLocations tables differ");
        Check(SameRecords(oursRead, bareRead), "the two reads differ");
        // Compares the read against the in-memory records used for that side's insert.
        Check(SameRecords(oursRead, forRecords), "the records read differ from those written");
    }
    gDB.CloseDatabase(&ours);
}

}  // namespace

int main()
{
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    // makeDirectory makes Path(base, name) point inside the folder instead of replacing its last
    // part.
    const Poco::Path base = Poco::Path(folder).makeDirectory();
    const std::vector<EpcraChemical> chemicals = MakeChemicals();
    // One chemical plus two locations per chemical, for example 300,000 rows at full size.
    const double rows = kChemicals * (1 + kLocationsPerChemical);
    const int kRounds = BenchCount(3, 1);

    Times best;
    for (int round = 0; round < kRounds; ++round)
        RunRound(base, round, chemicals, best, round == kRounds - 1);

    std::printf("%d chemicals with %d storage locations each (%.0f rows), same rows both ways; "
                "best of %d rounds\n",
                kChemicals, kLocationsPerChemical, rows, kRounds);
    Report("insert", rows, best.oursInsert, best.bareInsert);
    Report("read", rows, best.oursRead, best.bareRead);
    // Removes the folder along with every round's database files.
    Poco::File(folder).remove(true);
    return 0;
}
