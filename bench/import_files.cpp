// import_files.cpp
//
// Imports 10,000 facilities, 100,000 chemicals and 20,000 contacts, exported
// as the XML archive and as the CSV file set, into an empty data folder
// through the import operations' own handlers: staging and integration
// timed beside a bare INSERT of the same rows into the same schema in the
// same run (goal: within 3x for the archive, 2x for the CSV set), and the
// revalidation after it on its own. The CSV set is imported three times: as
// exported (plain ASCII), with accented words in its text as UTF-8, and the
// same words as a Windows spreadsheet saves them, so that the reading of
// files all UTF-8 and all 8-bit is timed too.
// The handlers' log lines go to standard output; the figures are the lines
// starting with "xml:", "csv:", "csv-utf8:" and "csv-1252:". One argument,
// "xml" or "csv", imports only that reader's files (for profiling one reader).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "export/ExportFiles.h"
#include "export/ExportOutcome.h"
#include "support/BenchTiming.h"
#include "support/BenchReferenceData.h"
#include "support/DatabaseGenerator.h"
#include "support/InProcessOperations.h"
#include "util/GenericTreeElement.h"
#include "util/TextEncodings.h"
#include "util/TextHelpers.h"
#include "util/ZipArchives.h"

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

// Words of the generated text and the accented words put in their place: one
// in every storage location, facility and contact row, so that the files of
// those kinds hold text beyond ASCII throughout.
const struct {
    const char* plain;
    const char* accented;  // UTF-8
} kAccentedWords[] = {
    {"Building", "B\xC3\xA2timent"},                  // Bâtiment
    {"Industrial Way", "Rue de l'Ing\xC3\xA9nieur"},  // Rue de l'Ingénieur
    {"Main Street", "Rue Saint-Honor\xC3\xA9"},       // Rue Saint-Honoré
    {"Plant", "Usine G\xC3\xA9n\xC3\xA9rale"},        // Usine Générale
};

// The exported CSV set with the accented words, as UTF-8 or as the
// Windows-1252 bytes of a Windows spreadsheet, packed into a new archive.
void WriteAccentedCsvSet(const std::string& exported, bool windows1252, const std::string& archive)
{
    const std::string folder = NewTemporaryFolder();
    Check(UnzipZipArchiveToDirectory(exported.c_str(), folder.c_str()) == "ok", "unzip " + exported);
    for (Poco::DirectoryIterator entry(folder), end; entry != end; ++entry) {
        if (Poco::Path(entry->path()).getExtension() != "csv")
            continue;
        std::ifstream in(entry->path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        for (const auto& word : kAccentedWords)
            ReplaceInString(&text, word.plain, word.accented);
        std::string bytes;
        if (windows1252)
            Check(ConvertUtf8ToWindows1252(text, &bytes) == 0, "Windows-1252 of " + entry->path());
        std::ofstream out(entry->path(), std::ios::binary | std::ios::trunc);
        out << (windows1252 ? bytes : text);
        Check(out.good(), "write " + entry->path());
    }
    Check(ZipDirectoryToZipArchive(folder.c_str(), archive.c_str()) == "ok", "zip " + archive);
    Poco::File(folder).remove(true);
}

// The texts that the accented words reach, sorted, to tell that the 8-bit
// set was read back as the same text as the UTF-8 one.
std::vector<std::string> AccentedTexts(sqlite3* db)
{
    std::vector<std::string> texts;
    for (const char* sql : {"SELECT locationDescription FROM StorageLocations ORDER BY 1",
                            "SELECT facilityName || streetAddressStreet FROM Facilities ORDER BY 1",
                            "SELECT mailingAddressStreet FROM Contacts ORDER BY 1"}) {
        SqliteStmtContainer select;
        Check(sqlite3_prepare_v2(db, sql, -1, &select.stmt, nullptr) == SQLITE_OK, sqlite3_errmsg(db));
        while (sqlite3_step(select.stmt) == SQLITE_ROW)
            texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0)));
    }
    return texts;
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
    const std::string only = argc > 1 ? argv[1] : "";
    Check(only.empty() || only == "xml" || only == "csv", "the one argument is \"xml\" or \"csv\"");
    LoadBenchReferenceData();

    // The source: generated, exported both ways, its rows kept for the bare insert.
    const std::string source = NewTemporaryFolder();
    GeneratedDatabaseSize size;  // 10,000 / 100,000 / 20,000
    Check(GenerateAndOpenDatabase(source, size, DatabaseManager::DisplayIndexes) == "ok", "generate");
    gZorvanApplication._dataFilePath = source;
    gQVF.SetDefaultSettings();
    const std::string outFolder = NewTemporaryFolder();
    for (const char* type : {"xml", "csv"}) {
        ExportOptions options;
        options.filePath = outFolder + "/export-" + type + ".zip";
        options.fileType = type;
        options.exportModule = "facilities";
        options.selectionType = "all";
        options.includeAttachments = true;
        ExportOutcome outcome;
        const std::string status = gQVF.ExportFile("Export", options, outcome);
        Check(status == "ok", std::string(type) + " export: " + status);
    }
    std::map<std::string, long long> sourceCounts;
    for (const char* table : kTables)
        sourceCounts[table] = CountRows(gDB.db, table);
    gDB.CloseDatabase(&gDB.db);
    WriteAccentedCsvSet(outFolder + "/export-csv.zip", false, outFolder + "/export-csv-utf8.zip");
    WriteAccentedCsvSet(outFolder + "/export-csv.zip", true, outFolder + "/export-csv-1252.zip");

    // Each set: the label of its figures and its archive, and its reader.
    const struct {
        const char* name;
        const char* type;
    } sets[] = {{"xml", "xml"}, {"csv", "csv"}, {"csv-utf8", "csv"}, {"csv-1252", "csv"}};
    std::vector<std::string> utf8Texts;
    for (const auto& set : sets) {
        const std::string type = set.type;
        if (!only.empty() && only != type)
            continue;
        const std::string archive = outFolder + "/export-" + set.name + ".zip";
        const std::string target = NewTemporaryFolder();
        OpenMainDatabase(target);
        gQVF.SetDefaultSettings();

        std::string stamp;
        const double stage = Seconds([&] { stamp = StageImportFile(archive); });
        const double integrate = Seconds([&] { IntegrateImportFile(archive, "generate", stamp); });
        const double revalidate = Seconds([&] {
            ActionResult(RunOperation("RevalidateDatabaseAfterImport", "{}"), "revalidated-database-after-import");
        });

        // Every source row arrived; the import may add the empty state-field
        // rows that facilities and chemicals of some states always have.
        for (const char* table : kTables)
            Check(CountRows(gDB.db, table) >= sourceCounts[table],
                  std::string(set.name) + ": " + table + " holds " + std::to_string(CountRows(gDB.db, table)) +
                      " rows after the import, the source " + std::to_string(sourceCounts[table]));
        if (std::string(set.name) == "csv-utf8")
            utf8Texts = AccentedTexts(gDB.db);
        if (std::string(set.name) == "csv-1252")
            Check(AccentedTexts(gDB.db) == utf8Texts, "the Windows-1252 set does not read as the UTF-8 set");

        // The bare way: the rows the import stored, read back untimed, then
        // inserted into a new file of the same schema.
        const std::vector<TableRows> rows = ReadAllRows(gDB.db);
        long long totalRows = 0;
        for (const TableRows& table : rows)
            totalRows += static_cast<long long>(table.rows.size());
        const std::string bareFolder = NewTemporaryFolder();
        Poco::Path barePath(Poco::Path(bareFolder).makeDirectory(), "data.db3");
        SqliteDatabaseContainer bare;
        Check(gDB.OpenDatabase(barePath, &bare.db, DatabaseManager::DisplayIndexes) == "ok", "open bare");
        const double bareSeconds = Seconds([&] { BareInsert(bare.db, rows); });

        std::printf("%s: %lld rows; stage %.3f s + integrate %.3f s = %.3f s; bare INSERT %.3f s; "
                    "ratio %.2f (goal <= %d)\n",
                    set.name, totalRows, stage, integrate, stage + integrate, bareSeconds,
                    (stage + integrate) / bareSeconds, type == "csv" ? 2 : 3);
        std::printf("%s: revalidation after the import %.3f s\n", set.name, revalidate);
        gDB.CloseDatabase(&gDB.db);
        bare.Close();
        Poco::File(target).remove(true);
        Poco::File(bareFolder).remove(true);
    }
    Poco::File(source).remove(true);
    Poco::File(outFolder).remove(true);
    return 0;
}
