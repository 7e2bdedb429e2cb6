// import_files.cpp
//
// Imports 10,000 facilities, 100,000 chemicals and 20,000 contacts, exported
// as the XML archive and as the CSV file set, into an empty data folder
// through the import operations' own handlers: staging and integration
// timed beside a bare INSERT of the same rows into the same schema in the
// same run (goal: within 3x for the archive, 2x for the CSV set), and the
// revalidation after it on its own.
// The handlers' log lines go to standard output; the figures are the lines
// starting with "xml:" and "csv:". An argument "xml" or "csv" runs only that
// kind (for a profile of one of them).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "ajax/AjaxOperations.h"
#include "app/InvoraApplication.h"
#include "app/ReferenceFiles.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "export/ExportFiles.h"
#include "support/BenchTiming.h"
#include "support/DatabaseGenerator.h"
#include "util/GenericTreeElement.h"

namespace {

const char* const kTables[] = {
    "Facilities", "StateFieldsFacilities", "FacilityIds",      "Attachments",      "Phones", "Contacts", "ContactLinks",
    "Chemicals",  "StateFieldsChemicals",  "StorageLocations", "MixtureComponents"};

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "import_files: %s\n", what.c_str());
        std::exit(1);
    }
}

// One column value as SQLite gave it, kept to be bound again.
struct Value {
    int type = SQLITE_NULL;
    long long integer = 0;
    double real = 0;
    std::string text;
};

struct TableRows {
    std::string table;
    int columns = 0;
    std::vector<std::vector<Value>> rows;
};

std::vector<TableRows> ReadAllRows(sqlite3* db)
{
    std::vector<TableRows> all;
    for (const char* table : kTables) {
        TableRows rows;
        rows.table = table;
        SqliteStmtContainer select;
        Check(sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &select.stmt, nullptr) ==
                  SQLITE_OK,
              sqlite3_errmsg(db));
        rows.columns = sqlite3_column_count(select.stmt);
        int result;
        while ((result = sqlite3_step(select.stmt)) == SQLITE_ROW) {
            std::vector<Value> row(static_cast<size_t>(rows.columns));
            for (int c = 0; c < rows.columns; ++c) {
                Value& value = row[static_cast<size_t>(c)];
                value.type = sqlite3_column_type(select.stmt, c);
                if (value.type == SQLITE_INTEGER)
                    value.integer = sqlite3_column_int64(select.stmt, c);
                else if (value.type == SQLITE_FLOAT)
                    value.real = sqlite3_column_double(select.stmt, c);
                else if (value.type != SQLITE_NULL)
                    value.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, c)),
                                      static_cast<size_t>(sqlite3_column_bytes(select.stmt, c)));
            }
            rows.rows.push_back(std::move(row));
        }
        Check(result == SQLITE_DONE, sqlite3_errmsg(db));
        all.push_back(std::move(rows));
    }
    return all;
}

// The floor for any importer: one prepared INSERT per table, every row
// bound and stepped, all in one transaction.
void BareInsert(sqlite3* db, const std::vector<TableRows>& all)
{
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
    for (const TableRows& rows : all) {
        std::string sql = "INSERT INTO " + rows.table + " VALUES (";
        for (int c = 0; c < rows.columns; ++c)
            sql += c ? ", ?" : "?";
        SqliteStmtContainer insert;
        Check(sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &insert.stmt, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
        for (const std::vector<Value>& row : rows.rows) {
            for (int c = 0; c < rows.columns; ++c) {
                const Value& value = row[static_cast<size_t>(c)];
                if (value.type == SQLITE_INTEGER)
                    sqlite3_bind_int64(insert.stmt, c + 1, value.integer);
                else if (value.type == SQLITE_FLOAT)
                    sqlite3_bind_double(insert.stmt, c + 1, value.real);
                else if (value.type == SQLITE_NULL)
                    sqlite3_bind_null(insert.stmt, c + 1);
                else
                    sqlite3_bind_text(insert.stmt, c + 1, value.text.data(), static_cast<int>(value.text.size()),
                                      SQLITE_STATIC);
            }
            Check(sqlite3_step(insert.stmt) == SQLITE_DONE, sqlite3_errmsg(db));
            sqlite3_reset(insert.stmt);
        }
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
}

long long CountRows(sqlite3* db, const std::string& table)
{
    SqliteStmtContainer count;
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &count.stmt, nullptr);
    return sqlite3_step(count.stmt) == SQLITE_ROW ? sqlite3_column_int64(count.stmt, 0) : -1;
}

// Runs one operation through the dispatcher's handler, as the server does.
GenericTreeElement RunOperation(const std::string& operation, const std::string& body)
{
    AjaxOperationHandler handler = FindAjaxOperationHandler(operation);
    Check(handler != nullptr, "no handler for " + operation);
    GenericTreeElement request;
    request.ParseJsonStringToObject(body);
    GenericTreeElement actions(GENERIC_TREE_ARRAY);
    handler(operation, request, actions);
    return actions;
}

GenericTreeElement ActionResult(const GenericTreeElement& actions, const std::string& name)
{
    for (int i = 0; i < actions.GetArraySize(); ++i)
        if (actions.GetArrayElement(i).O("action").GetAsString(false) == name)
            return actions.GetArrayElement(i);
    Check(false, "expected " + name + ", got " + actions.GetAsJson());
    return GenericTreeElement();
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string NewDataFolder()
{
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    return folder;
}

void OpenMainDatabase(const std::string& folder)
{
    gZorvanApplication._dataFilePath = folder;
    Poco::Path path(Poco::Path(folder).makeDirectory(), "data.db3");
    Check(gDB.OpenDatabase(path, &gDB.db, DatabaseManager::DisplayIndexes) == "ok", "open " + path.toString());
    // The archive of deleted records, which the server creates at start.
    SqliteDatabaseContainer archive;
    Poco::Path archivePath(Poco::Path(folder).makeDirectory(), "data_deleted.db3");
    Check(gDB.OpenDatabase(archivePath, &archive.db, DatabaseManager::NoIndexes) == "ok", "open the archive");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> types = {"xml", "csv"};
    if (argc > 1)
        types = {argv[1]};
    for (const std::string& type : types)
        Check(type == "xml" || type == "csv", "unknown kind " + type + " (xml or csv)");
    const std::string resources = std::string(INVORA_SOURCE_DIR) + "/resources/";
    ReadListOfListsFile(resources + "list_of_lists.txt", gQVF._listOfListsChemicals,
                        gQVF._listOfListsFlaggedCasNumbers);
    ReadNaicsFile(resources + "naics.txt", gQVF._naicsCodeSet, gQVF._naicsCodes);
    gQVF._countyInfo.ReadCountyBoundingRectsFromPath(resources + "county_boundaries.txt");

    // The source: generated, exported both ways, its rows kept for the bare insert.
    const std::string source = NewDataFolder();
    GeneratedDatabaseSize size;  // 10,000 / 100,000 / 20,000
    Check(GenerateAndOpenDatabase(source, size, DatabaseManager::DisplayIndexes) == "ok", "generate");
    gZorvanApplication._dataFilePath = source;
    gQVF.SetDefaultSettings();
    const std::string outFolder = NewDataFolder();
    for (const std::string& type : types) {
        ExportOptions options;
        options.filePath = outFolder + "/export-" + type + ".zip";
        options.fileType = type;
        options.exportModule = "facilities";
        options.selectionType = "all";
        options.includeAttachments = true;
        int missing = 0;
        const std::string status = gQVF.ExportFile("Export", options, &missing, nullptr);
        Check(status == "ok", type + " export: " + status);
    }
    std::map<std::string, long long> sourceCounts;
    for (const char* table : kTables)
        sourceCounts[table] = CountRows(gDB.db, table);
    gDB.CloseDatabase(&gDB.db);

    for (const std::string& type : types) {
        const std::string archive = outFolder + "/export-" + type + ".zip";
        const std::string target = NewDataFolder();
        OpenMainDatabase(target);
        gQVF.SetDefaultSettings();

        GenericTreeElement processed;
        const double stage =
            Seconds([&] { processed = RunOperation("ProcessImportFile", "{\"filePath\": " + Quoted(archive) + "}"); });
        GenericTreeElement result = ActionResult(processed, "processed-import-file").O("result");
        Check(result.O("valid").GetAsBoolean(), type + " file not valid: " + result.GetAsJson());
        const std::string stamp = result.O("importDateTimeStamp").GetAsString(true);
        const double integrate = Seconds([&] {
            ActionResult(RunOperation("IntegrateImportRecords",
                                      "{\"filePath\": " + Quoted(archive) +
                                          ", \"choice\": \"generate\", "
                                          "\"importDateTimeStamp\": " +
                                          Quoted(stamp) + "}"),
                         "integrated-import-records");
        });
        const double revalidate = Seconds([&] {
            ActionResult(RunOperation("RevalidateDatabaseAfterImport", "{}"), "revalidated-database-after-import");
        });

        // Every source row arrived; the import may add the empty state-field
        // rows that facilities and chemicals of some states always have.
        for (const char* table : kTables)
            Check(CountRows(gDB.db, table) >= sourceCounts[table],
                  type + ": " + table + " holds " + std::to_string(CountRows(gDB.db, table)) +
                      " rows after the import, the source " + std::to_string(sourceCounts[table]));

        // The bare way: the rows the import stored, read back untimed, then
        // inserted into a new file of the same schema.
        const std::vector<TableRows> rows = ReadAllRows(gDB.db);
        long long totalRows = 0;
        for (const TableRows& table : rows)
            totalRows += static_cast<long long>(table.rows.size());
        const std::string bareFolder = NewDataFolder();
        Poco::Path barePath(Poco::Path(bareFolder).makeDirectory(), "data.db3");
        SqliteDatabaseContainer bare;
        Check(gDB.OpenDatabase(barePath, &bare.db, DatabaseManager::DisplayIndexes) == "ok", "open bare");
        const double bareSeconds = Seconds([&] { BareInsert(bare.db, rows); });

        std::printf("%s: %lld rows; stage %.3f s + integrate %.3f s = %.3f s; bare INSERT %.3f s; "
                    "ratio %.2f (goal <= %d)\n",
                    type.c_str(), totalRows, stage, integrate, stage + integrate, bareSeconds,
                    (stage + integrate) / bareSeconds, type == "csv" ? 2 : 3);
        std::printf("%s: revalidation after the import %.3f s\n", type.c_str(), revalidate);
        gDB.CloseDatabase(&gDB.db);
        bare.Close();
        Poco::File(target).remove(true);
        Poco::File(bareFolder).remove(true);
    }
    Poco::File(source).remove(true);
    Poco::File(outFolder).remove(true);
    return 0;
}
