// chemical_records.cpp
//
// Inserts 100,000 chemicals, each with one storage location, and reads them
// back (the chemicals of the facility, then each chemical's storage
// locations) through the record classes, and does the same work with bare
// prepared-statement loops in the same run; checks both databases hold the
// same rows and prints rows per second and the ratio (goal <= 1.5).
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraChemical.h"
#include "records/EpcraStorageLocation.h"

namespace {

// Each of the two tables gets this many rows, so every phase handles 2 * kRows rows in all
// (200,000 at the default).
constexpr int kRows = 100000;

// One column value tagged with its SQLite storage class. Only the member that matches type is
// filled and the others keep their defaults, so comparing all four members in Dump still compares
// like with like.
struct Value {
    int type = SQLITE_NULL;
    long long integer = 0;
    double real = 0;
    std::string text;
};
using Row = std::vector<Value>;

// Wall time of one run of work on the steady clock, in seconds.
double Seconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Copies the columns of the current result row, from index first to the last, into a Row, so the
// statement must already have stepped to SQLITE_ROW. Any type other than integer, float or null is
// read through sqlite3_column_text into text.
Row ReadRow(sqlite3_stmt* stmt, int first)
{
    Row row;
    for (int i = first; i < sqlite3_column_count(stmt); ++i) {
        Value v;
        v.type = sqlite3_column_type(stmt, i);
        if (v.type == SQLITE_INTEGER)
            v.integer = sqlite3_column_int64(stmt, i);
        else if (v.type == SQLITE_FLOAT)
            v.real = sqlite3_column_double(stmt, i);
        else if (v.type != SQLITE_NULL)
            v.text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        row.push_back(std::move(v));
    }
    return row;
}

// Binds row[i] to parameter i + 1, because SQLite parameters count from 1. SQLITE_TRANSIENT makes
// SQLite copy each string, so the row may change or go away after binding.
void Bind(sqlite3_stmt* stmt, const Row& row)
{
    for (size_t i = 0; i < row.size(); ++i) {
        const int p = static_cast<int>(i + 1);
        const Value& v = row[i];
        if (v.type == SQLITE_INTEGER)
            sqlite3_bind_int64(stmt, p, v.integer);
        else if (v.type == SQLITE_FLOAT)
            sqlite3_bind_double(stmt, p, v.real);
        else if (v.type == SQLITE_NULL)
            sqlite3_bind_null(stmt, p);
        else
            sqlite3_bind_text(stmt, p, v.text.c_str(), -1, SQLITE_TRANSIENT);
    }
}

std::vector<std::string> Columns(sqlite3* db, const std::string& table)
{
    std::vector<std::string> names;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    return names;
}

// Overwrites the value at every position whose name matches column. names must come from Columns
// of the same table as the row. A name that matches nothing leaves the row unchanged, so a
// misspelt column quietly keeps the template value.
void Set(Row& row, const std::vector<std::string>& names, const std::string& column, Value value)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == column)
            row[i] = std::move(value);
}

// Helpers that build a tagged Value of each storage class for Set.
Value Text(const std::string& s) { Value v; v.type = SQLITE_TEXT; v.text = s; return v; }
Value Real(double d) { Value v; v.type = SQLITE_FLOAT; v.real = d; return v; }
Value Integer(long long i) { Value v; v.type = SQLITE_INTEGER; v.integer = i; return v; }

// The row a default record of the class writes, as the template of the bare rows.
Row DefaultRow(sqlite3* db, DatabaseRecord& record, const std::string& table)
{
    // The record is written through its own class, so the template carries whatever defaults the
    // class writes. The DELETE then empties the whole table, not only this row, so the timed
    // inserts start from an empty table.
    record.AddToDatabase(db);
    sqlite3_stmt* stmt = nullptr;
    // Relies on AddToDatabase having filled record.rowid with the row it wrote.
    sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " WHERE rowid = " + std::to_string(record.rowid)).c_str(), -1, &stmt, nullptr);
    sqlite3_step(stmt);
    Row row = ReadRow(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_exec(db, ("DELETE FROM " + table).c_str(), nullptr, nullptr, nullptr);
    return row;
}

// Serialises every row in rowid order as type:integer:real:text| per value. Equal dumps therefore
// mean the same rows, in the same rowid order, with the same storage classes.
std::string Dump(sqlite3* db, const std::string& table)
{
    std::string text;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " ORDER BY rowid").c_str(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (const Value& v : ReadRow(stmt, 0))
            text += std::to_string(v.type) + ":" + std::to_string(v.integer) + ":" +
                    std::to_string(v.real) + ":" + v.text + "|";
    sqlite3_finalize(stmt);
    return text;
}

// Fixed-length ids. For example Id("CH", 5) gives "CHVR20241000005", and the 1000000 offset keeps
// the number at seven digits for every i below 9,000,000.
std::string Id(const char* prefix, int i) { return std::string(prefix) + "VR2024" + std::to_string(1000000 + i); }

}  // namespace

int main()
{
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    auto pathOf = [&](const char* name) { return Poco::Path(Poco::Path(folder).makeDirectory(), name); };
    sqlite3* ours = nullptr;
    sqlite3* bare = nullptr;
    Poco::Path oursPath = pathOf("ours.db3"), barePath = pathOf("bare.db3");
    // Both files are opened the same way with the same index option, so the bare database has the
    // schema the record classes write.
    gDB.OpenDatabase(oursPath, &ours, DatabaseManager::RecordIdIndexes);
    gDB.OpenDatabase(barePath, &bare, DatabaseManager::RecordIdIndexes);
    gDB.db = ours;

    // The same values both ways.
    std::vector<EpcraChemical> chemicals(kRows);
    std::vector<EpcraStorageLocation> locations(kRows);
    EpcraChemical defaultChemical;
    EpcraStorageLocation defaultLocation;
    // Placeholder ids for the default records only. DefaultRow deletes those rows, and Set
    // overwrites both columns in every real row.
    defaultChemical.recordId = defaultLocation.recordId = "x";
    defaultChemical.parentRecordId = defaultLocation.parentRecordId = "x";
    // Both templates come from the bare database, which DefaultRow leaves empty again; ours is not
    // touched until the timed insert.
    Row chemicalTemplate = DefaultRow(bare, defaultChemical, "Chemicals");
    Row locationTemplate = DefaultRow(bare, defaultLocation, "StorageLocations");
    const auto chemicalColumns = Columns(bare, "Chemicals");
    const auto locationColumns = Columns(bare, "StorageLocations");
    // Every bare row starts as a copy of the class's default row and only the columns set below
    // change. The other columns therefore hold what the class writes by default, which is what
    // lets the dumps match.
    std::vector<Row> chemicalRows(kRows, chemicalTemplate), locationRows(kRows, locationTemplate);
    // For example, at i = 1000 the chemical name is "Chemical 3" (1000 % 997), maxAmount is 2000.5
    // and the location description is "Tank 0" (1000 % 50).
    for (int i = 0; i < kRows; ++i) {
        EpcraChemical& c = chemicals[i];
        c.parentRecordId = "FAVR2024000000000001";
        c.recordId = Id("CH", i);
        c.chemName = "Chemical " + std::to_string(i % 997);
        c.casNumber = "7664-41-7";
        c.maxAmount = 1000.5 + i;
        c.maxAmountCode = "04";
        c.daysOnSite = 365;
        c.lastModified = "2024-03-04 05:06:07.089";
        Set(chemicalRows[i], chemicalColumns, "parentRecordId", Text(c.parentRecordId));
        Set(chemicalRows[i], chemicalColumns, "recordId", Text(c.recordId));
        Set(chemicalRows[i], chemicalColumns, "chemName", Text(c.chemName));
        Set(chemicalRows[i], chemicalColumns, "casNumber", Text(c.casNumber));
        Set(chemicalRows[i], chemicalColumns, "maxAmount", Real(c.maxAmount));
        Set(chemicalRows[i], chemicalColumns, "maxAmountCode", Text(c.maxAmountCode));
        Set(chemicalRows[i], chemicalColumns, "daysOnSite", Integer(c.daysOnSite));
        Set(chemicalRows[i], chemicalColumns, "lastModified", Text(c.lastModified));
        EpcraStorageLocation& l = locations[i];
        // Each location's parent is its chemical's recordId, so each chemical has exactly one
        // child. The read phase walks this link.
        l.parentRecordId = c.recordId;
        l.recordId = Id("SL", i);
        l.locationDescription = "Tank " + std::to_string(i % 50);
        l.storageType = "Above ground tank";
        l.amount.unit = "pounds";
        l.amount.amount = 250.25;
        Set(locationRows[i], locationColumns, "parentRecordId", Text(l.parentRecordId));
        Set(locationRows[i], locationColumns, "recordId", Text(l.recordId));
        Set(locationRows[i], locationColumns, "locationDescription", Text(l.locationDescription));
        Set(locationRows[i], locationColumns, "storageType", Text(l.storageType));
        Set(locationRows[i], locationColumns, "amountUnits", Text(l.amount.unit));
        Set(locationRows[i], locationColumns, "amount", Real(l.amount.amount));
    }

    // Counts every call that does not return "ok", across both the insert and the read phases.
    int failures = 0;
    const double oursInsert = Seconds([&] {
        // A single transaction around all the inserts, matching the bare loop's BEGIN/COMMIT, so
        // both sides pay for one commit.
        DatabaseTransactionObject transaction(ours, "bench");
        for (int i = 0; i < kRows; ++i)
            failures += (chemicals[i].AddToDatabase(ours) != "ok") + (locations[i].AddToDatabase(ours) != "ok");
        transaction.Commit();
    });
    const double bareInsert = Seconds([&] {
        sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
        // Builds a positional insert with one placeholder per template column, for example "insert
        // into T values ( ?, ?, ? )" for three columns. It relies on rows[0] having every table
        // column in declared order.
        auto insert = [&](const std::vector<Row>& rows, const std::string& table, sqlite3_stmt** stmt) {
            std::string sql = "insert into " + table + " values ( ?";
            for (size_t i = 1; i < rows[0].size(); ++i) sql += ", ?";
            sqlite3_prepare_v2(bare, (sql + " )").c_str(), -1, stmt, nullptr);
        };
        sqlite3_stmt* chemicalInsert = nullptr;
        sqlite3_stmt* locationInsert = nullptr;
        insert(chemicalRows, "Chemicals", &chemicalInsert);
        insert(locationRows, "StorageLocations", &locationInsert);
        // Each prepared statement is reused: bind, step, then reset so it can run again. Each Bind
        // rewrites every parameter, so nothing carries over from the previous row.
        for (int i = 0; i < kRows; ++i) {
            Bind(chemicalInsert, chemicalRows[i]);
            sqlite3_step(chemicalInsert);
            sqlite3_reset(chemicalInsert);
            Bind(locationInsert, locationRows[i]);
            sqlite3_step(locationInsert);
            sqlite3_reset(locationInsert);
        }
        sqlite3_finalize(chemicalInsert);
        sqlite3_finalize(locationInsert);
        sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
    });
    // Compared after both inserts and before the reads, which only select.
    const bool sameChemicals = Dump(ours, "Chemicals") == Dump(bare, "Chemicals");
    const bool sameLocations = Dump(ours, "StorageLocations") == Dump(bare, "StorageLocations");

    // Each chemical counts 1 plus its locations, so both counts should come to 2 * kRows.
    size_t oursRead = 0, bareRead = 0;
    const double oursReadTime = Seconds([&] {
        EpcraChemical prototype;
        // Selects the chemicals of the facility by matching parentRecordId, the same filter the
        // bare read uses.
        prototype.keyField1 = "parentRecordId";
        prototype.keyValue1 = "FAVR2024000000000001";
        DatabaseRecordsHolder read;
        failures += prototype.ReadManyFromDatabase(ours, read) != "ok";
        for (auto& record : read.records) {
            EpcraStorageLocation location;
            location.keyField1 = "parentRecordId";
            location.keyValue1 = record->GetRecordId();
            DatabaseRecordsHolder children;
            failures += location.ReadManyFromDatabase(ours, children) != "ok";
            oursRead += 1 + children.records.size();
        }
    });
    const double bareReadTime = Seconds([&] {
        sqlite3_stmt* chemicalSelect = nullptr;
        sqlite3_stmt* locationSelect = nullptr;
        // rowid is put first, so the table's own columns start at index 1 of each row.
        sqlite3_prepare_v2(bare, "SELECT rowid, * FROM Chemicals WHERE parentRecordId = ?", -1, &chemicalSelect, nullptr);
        sqlite3_prepare_v2(bare, "SELECT rowid, * FROM StorageLocations WHERE parentRecordId = ?", -1, &locationSelect, nullptr);
        sqlite3_bind_text(chemicalSelect, 1, "FAVR2024000000000001", -1, SQLITE_TRANSIENT);
        std::vector<Row> rows;
        while (sqlite3_step(chemicalSelect) == SQLITE_ROW)
            rows.push_back(ReadRow(chemicalSelect, 0));
        for (const Row& row : rows) {
            // The key for the child lookup is taken by position, index 4, with index 0 being
            // rowid, so it depends on the Chemicals column order. If that value is not the
            // chemical's recordId, the lookups find no children, bareRead falls short of oursRead
            // and the final check fails.
            sqlite3_bind_text(locationSelect, 1, row[4].text.c_str(), -1, SQLITE_TRANSIENT);
            std::vector<Row> children;
            while (sqlite3_step(locationSelect) == SQLITE_ROW)
                children.push_back(ReadRow(locationSelect, 0));
            // Resets the statement so the next bind starts a fresh scan.
            sqlite3_reset(locationSelect);
            bareRead += 1 + children.size();
        }
        sqlite3_finalize(chemicalSelect);
        sqlite3_finalize(locationSelect);
    });

    // Rates use 2 * kRows rows for the inserts and the counted rows for the reads. A ratio above 1
    // means the record classes took longer than the bare loops.
    const double rows = 2.0 * kRows;
    std::printf("insert: records %.0f rows/s, bare %.0f rows/s, ratio %.2f (goal <= 1.5)\n",
                rows / oursInsert, rows / bareInsert, oursInsert / bareInsert);
    std::printf("read:   records %.0f rows/s, bare %.0f rows/s, ratio %.2f (goal <= 1.5)\n",
                oursRead / oursReadTime, bareRead / bareReadTime, oursReadTime / bareReadTime);
    std::printf("same rows: chemicals %s, storage locations %s; rows read %zu vs %zu; failures %d\n",
                sameChemicals ? "yes" : "NO", sameLocations ? "yes" : "NO", oursRead, bareRead, failures);
    // gDB.db is cleared before either handle is closed, so it never points at a closed database.
    gDB.db = nullptr;
    gDB.CloseDatabase(&ours);
    gDB.CloseDatabase(&bare);
    Poco::File(folder).remove(true);
    // Exits 0 only if both tables match, no call failed and both reads counted the same rows.
    return sameChemicals && sameLocations && failures == 0 && oursRead == bareRead ? 0 : 1;
}
