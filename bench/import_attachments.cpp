// import_attachments.cpp
//
// Imports facilities that carry attachment files. 10,000 facilities (one
// chemical each, 100 contacts), each with one attachment record and a file
// for every second one, are exported as the XML archive with attachments,
// then imported into an empty data folder through the import operations' own
// handlers, staging and integration timed. The archive is imported twice: as
// exported, and with its facility folders ("SitePlansTemp/<id>") spelled in
// small letters while the records name the ids in capitals, as an archive
// packed on a system that ignores case may come. Both records whose file did
// not come and folders in another case make the reader seek a name without
// regard to case, which must not list the folder once per record. Beside
// each import, in the same run, the bare way: the same archive unpacked and
// its files copied into the attachment store. The import also reads and
// writes every record, which the bare way does not, hence a goal of 10x; a
// folder listed once per record puts it several times past that, and the
// archive in small letters past 1.5x the one as exported. The figures are
// the lines starting with "exact:", "lower:" and "lower vs exact:". Option:
// --facilities N runs that size instead (40,000 shows a cost that grows with
// the product of records and folders plainly).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "export/ExportOptions.h"
#include "export/ExportOutcome.h"
#include "support/BenchReferenceData.h"
#include "support/BenchScale.h"
#include "support/BenchTiming.h"
#include "support/DatabaseGenerator.h"
#include "support/InProcessOperations.h"
#include "util/DataFolderPaths.h"
#include "util/GenericTreeElement.h"
#include "util/TextCompare.h"
#include "util/ZipArchives.h"

namespace fs = std::filesystem;

namespace {

// The archive's folder of attachment files, one folder per facility in it.
constexpr char kAttachmentFolder[] = "SitePlansTemp";
// The bytes of each attachment file: a small scanned site plan.
constexpr size_t kFileBytes = 4096;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "import_attachments: %s\n", what.c_str());
        std::exit(1);
    }
}

// Each attachment row of the open database: its facility and file name.
struct AttachmentRow {
    std::string facility;
    std::string fileName;
};

std::vector<AttachmentRow> ReadAttachmentRows()
{
    std::vector<AttachmentRow> rows;
    SqliteStmtContainer select;
    Check(sqlite3_prepare_v2(gDB.db, "SELECT parentRecordId, fileName FROM Attachments ORDER BY rowid", -1,
                             &select.stmt, nullptr) == SQLITE_OK,
          sqlite3_errmsg(gDB.db));
    while (sqlite3_step(select.stmt) == SQLITE_ROW)
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 1))});
    return rows;
}

// The regular files anywhere below folder.
long long CountFilesBelow(const std::string& folder)
{
    long long files = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            ++files;
    Check(!error, "listing " + folder + ": " + error.message());
    return files;
}

// The generated database with one attachment record a facility, the files
// of every second record in its attachment store, and its XML archive as
// exported and with the facility folders in small letters.
struct Source {
    int facilities = 0;
    long long files = 0;  // attachment files in each archive
    std::string folder;
    std::string exactArchive;
    std::string lowerArchive;
};

void WriteAttachmentFiles(const std::string& dataFolder, Source& source)
{
    const std::vector<AttachmentRow> rows = ReadAttachmentRows();
    Check(static_cast<int>(rows.size()) == source.facilities, "the generator wrote one attachment row a facility");
    for (size_t i = 0; i < rows.size(); i += 2) {
        fs::create_directories(FacilityAttachmentsFolderPath(dataFolder, rows[i].facility));
        const std::string path = AttachmentFilePath(dataFolder, rows[i].facility, rows[i].fileName);
        std::ofstream out(path, std::ios::binary);
        const std::string line = "site plan of " + rows[i].facility + "\n";
        for (size_t written = 0; written < kFileBytes; written += line.size())
            out << line;
        Check(out.good(), "write " + path);
        ++source.files;
    }
}

// The exported archive again, its facility folders renamed to small
// letters; the records in its XML file still name the ids in capitals.
void WriteLowerCaseArchive(const std::string& exported, const std::string& archive)
{
    const std::string folder = NewTemporaryFolder();
    Check(UnzipZipArchiveToDirectory(exported.c_str(), folder.c_str()) == "ok", "unzip " + exported);
    const fs::path attachments = fs::path(folder) / kAttachmentFolder;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(attachments))
        names.push_back(entry.path().filename().string());
    for (const std::string& name : names) {
        const std::string lower = CopyStringToLower(name);
        Check(lower != name, "the facility folder " + name + " has no capitals to change");
        fs::rename(attachments / name, attachments / lower);
    }
    Check(ZipDirectoryToZipArchive(folder.c_str(), archive.c_str()) == "ok", "zip " + archive);
    fs::remove_all(folder);
}

Source MakeSource(int facilities, const std::string& outputFolder)
{
    Source source;
    source.facilities = facilities;
    source.folder = NewTemporaryFolder();
    GeneratedDatabaseSize size;
    size.facilities = facilities;
    size.chemicals = facilities;
    size.contacts = BenchCount(100, 5);
    size.attachmentsPerFacility = 1;
    Check(GenerateAndOpenDatabase(source.folder, size, DatabaseManager::DisplayIndexes) == "ok", "generate");
    gZorvanApplication._dataFilePath = source.folder;
    gQVF.SetDefaultSettings();
    WriteAttachmentFiles(source.folder, source);

    const std::string name = outputFolder + "/source-" + std::to_string(facilities);
    source.exactArchive = name + ".zip";
    source.lowerArchive = name + "-lower.zip";
    ExportOptions options;
    options.filePath = source.exactArchive;
    options.fileType = "xml";
    options.exportModule = "facilities";
    options.selectionType = "all";
    options.includeAttachments = true;
    ExportOutcome outcome;
    const std::string status = gQVF.ExportFile("Export", options, outcome);
    Check(status == "ok", "xml export: " + status);
    Check(outcome.missingAttachments == facilities - source.files,
          "the export missed " + std::to_string(outcome.missingAttachments) + " attachment files");
    gDB.CloseDatabase(&gDB.db);
    Cache::ClearCachesRelatedToModule("");
    WriteLowerCaseArchive(source.exactArchive, source.lowerArchive);
    return source;
}

void OpenEmptyDataFolder(const std::string& folder)
{
    gZorvanApplication._dataFilePath = folder;
    Poco::Path path(MainDatabasePath(folder));
    Check(gDB.OpenDatabase(path, &gDB.db, DatabaseManager::DisplayIndexes) == "ok", "open " + path.toString());
    // The archive of deleted records, which the server creates at start.
    SqliteDatabaseContainer archive;
    Poco::Path archivePath(ArchiveDatabasePath(folder));
    Check(gDB.OpenDatabase(archivePath, &archive.db, DatabaseManager::NoIndexes) == "ok", "open the archive");
    gQVF.SetDefaultSettings();
}

// What an import left: its attachment rows, how many of them find their
// file in the store, and the files in the store all told.
struct ImportedAttachments {
    long long rows = 0;
    long long found = 0;
    long long files = 0;
};

ImportedAttachments CountImportedAttachments(const std::string& dataFolder)
{
    ImportedAttachments imported;
    for (const AttachmentRow& row : ReadAttachmentRows()) {
        ++imported.rows;
        if (fs::is_regular_file(AttachmentFilePath(dataFolder, row.facility, row.fileName)))
            ++imported.found;
    }
    imported.files = CountFilesBelow(AttachmentsFolderPath(dataFolder));
    return imported;
}

struct ImportSeconds {
    double stage = 0;
    double integrate = 0;
};

// Stages and integrates the archive into an empty data folder through the
// handlers, and checks that every row came and every file found its place.
ImportSeconds ImportArchive(const std::string& archive, const Source& source, const char* label)
{
    const std::string target = NewTemporaryFolder();
    OpenEmptyDataFolder(target);
    ImportSeconds seconds;
    std::string stamp;
    seconds.stage = Seconds([&] { stamp = StageImportFile(archive); });
    seconds.integrate = Seconds([&] { IntegrateImportFile(archive, "generate", stamp); });

    const ImportedAttachments imported = CountImportedAttachments(target);
    std::printf("%s: %lld attachment rows, %lld of them with their file in the store, %lld files in the store\n", label,
                imported.rows, imported.found, imported.files);
    Check(imported.rows == source.facilities, std::string(label) + ": attachment rows missing");
    Check(imported.found == source.files && imported.files == source.files,
          std::string(label) + ": the store does not hold the archive's files, each where its record finds it");
    gDB.CloseDatabase(&gDB.db);
    Cache::ClearCachesRelatedToModule("");
    fs::remove_all(target);
    return seconds;
}

// The bare way: the archive unpacked, and each file of its attachment
// folder copied into the store under the facility folder it came in.
double BareUnpackAndCopy(const std::string& archive, const Source& source, const char* label)
{
    const std::string target = NewTemporaryFolder();
    const std::string unpacked = target + "/unpacked";
    const std::string store = AttachmentsFolderPath(target);
    long long copied = 0;
    const double seconds = Seconds([&] {
        Check(UnzipZipArchiveToDirectory(archive.c_str(), unpacked.c_str()) == "ok", "unzip " + archive);
        for (const fs::directory_entry& facility : fs::directory_iterator(fs::path(unpacked) / kAttachmentFolder)) {
            const fs::path folder = fs::path(store) / facility.path().filename();
            fs::create_directories(folder);
            for (const fs::directory_entry& file : fs::directory_iterator(facility.path())) {
                fs::copy_file(file.path(), folder / file.path().filename());
                ++copied;
            }
        }
    });
    Check(copied == source.files && CountFilesBelow(store) == source.files,
          std::string(label) + ": the bare copy placed " + std::to_string(copied) + " files");
    fs::remove_all(target);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    int facilities = BenchCount(10000, 10);
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--facilities" && i + 1 < argc && std::atoi(argv[i + 1]) > 1) {
            facilities = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--facilities N]\n", argv[0]);
            return 2;
        }
    }
    LoadBenchReferenceData();
    const std::string outputFolder = NewTemporaryFolder();
    const Source source = MakeSource(facilities, outputFolder);

    const struct {
        const char* label;
        const std::string& archive;
    } archives[] = {{"exact", source.exactArchive}, {"lower", source.lowerArchive}};
    double importSeconds[2] = {0, 0};
    for (size_t a = 0; a < 2; ++a) {
        const ImportSeconds ours = ImportArchive(archives[a].archive, source, archives[a].label);
        const double bare = BareUnpackAndCopy(archives[a].archive, source, archives[a].label);
        importSeconds[a] = ours.stage + ours.integrate;
        std::printf("%s: %d facilities, %lld files; stage %.3f s + integrate %.3f s = %.3f s; "
                    "bare unpack and copy %.3f s; ratio %.2f (goal <= 10)\n",
                    archives[a].label, facilities, source.files, ours.stage, ours.integrate, importSeconds[a], bare,
                    importSeconds[a] / bare);
        std::fflush(stdout);
    }
    std::printf("lower vs exact: %d facilities; %.3f s against %.3f s; ratio %.2f (goal <= 1.5)\n", facilities,
                importSeconds[1], importSeconds[0], importSeconds[1] / importSeconds[0]);
    fs::remove_all(source.folder);
    fs::remove_all(outputFolder);
    return 0;
}
