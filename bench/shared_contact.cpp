// shared_contact.cpp
//
// What one contact shared by every facility costs. A company that files for
// thousands of small sites names one emergency or regulatory contact for
// each of them, so that contact is linked to every facility. On 10,000 and
// 40,000 facilities with one chemical each and 100 contacts, each operation
// runs on the database without and with one more contact linked to every
// facility, in the same run: the delete of every facility, the "replace"
// import of the data's own XML archive, a multi-record edit of every
// facility, the delete of every contact, a link of every facility to one
// more contact, the whole-database revalidation, the contacts' CSV set and
// PDF report of every contact, the "generate" import of the XML archive into
// the same database and into an empty one, the import of the data's CSV set
// by "replace" and into an empty database, the XML archive and PDF report of
// every facility, the map with chemicals, the validation status counted
// before a submission and the XML archives of every facility grouped by
// county. The database is opened as the server opens it, with the indexes of
// the contacts' links. The time without the shared contact is the bare way;
// the goal is within 1.5x of it. "GetRecordDetails" of the shared contact,
// which lists every facility, is set beside a bare read of the rows it
// shows. Options: --facilities N runs that size alone; --only TEXT runs only
// the operations whose name holds TEXT.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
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
#include "util/GenericTreeElement.h"

namespace {

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "shared_contact: %s\n", what.c_str());
        std::exit(1);
    }
}

std::string DatabasePath(const std::string& folder, const char* name = "data.db3")
{
    return Poco::Path(Poco::Path(folder).makeDirectory(), name).toString();
}

long long CountRows(const std::string& sql)
{
    SqliteStmtContainer count;
    Check(sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &count.stmt, nullptr) == SQLITE_OK, sql);
    return sqlite3_step(count.stmt) == SQLITE_ROW ? sqlite3_column_int64(count.stmt, 0) : -1;
}

// The generated database of one size and shape, and its XML archive and
// CSV set that the imports read.
struct Source {
    int facilities = 0;
    std::string folder;
    std::string archive;     // beside the data folder: no export is written inside it
    std::string csvArchive;  // the CSV set of the same data
};

// Where the exports are written, outside every data folder.
const std::string& OutputFolder()
{
    static const std::string folder = NewTemporaryFolder();
    return folder;
}

Source MakeSource(int facilities, bool sharedContact)
{
    Source source;
    source.facilities = facilities;
    source.folder = NewTemporaryFolder();
    GeneratedDatabaseSize size;
    size.facilities = facilities;
    size.chemicals = facilities;
    size.contacts = BenchCount(100, 5);
    size.sharedContact = sharedContact;
    Check(GenerateAndOpenDatabase(source.folder, size, DatabaseManager::ContactLinkIndexes) == "ok", "generate");
    gZorvanApplication._dataFilePath = source.folder;
    gQVF.SetDefaultSettings();
    const std::string name =
        OutputFolder() + "/source-" + std::to_string(facilities) + (sharedContact ? "-shared" : "");
    source.archive = name + ".zip";
    source.csvArchive = name + "-csv.zip";
    for (const std::string* archive : {&source.archive, &source.csvArchive}) {
        ExportOptions options;
        options.filePath = *archive;
        options.fileType = archive == &source.archive ? "xml" : "csv";
        options.exportModule = "facilities";
        options.selectionType = "all";
        options.includeAttachments = true;
        ExportOutcome outcome;
        const std::string status = gQVF.ExportFile("Export", options, outcome);
        Check(status == "ok", options.fileType + " export: " + status);
    }
    gDB.CloseDatabase(&gDB.db);
    return source;
}

// A fresh copy of the source's database opened as the server's, with its
// archive of deleted records, which the server creates at start.
std::string OpenCopy(const Source& source)
{
    const std::string folder = NewTemporaryFolder();
    Poco::File(DatabasePath(source.folder)).copyTo(DatabasePath(folder));
    gZorvanApplication._dataFilePath = folder;
    Cache::ClearCachesRelatedToModule("");
    Poco::Path path(DatabasePath(folder));
    Check(gDB.OpenDatabase(path, &gDB.db, DatabaseManager::ContactLinkIndexes) == "ok", "open " + folder);
    SqliteDatabaseContainer archive;
    Poco::Path archivePath(DatabasePath(folder, "data_deleted.db3"));
    Check(gDB.OpenDatabase(archivePath, &archive.db, DatabaseManager::NoIndexes) == "ok", "open the archive");
    gQVF.SetDefaultSettings();
    return folder;
}

void CloseCopy(const std::string& folder)
{
    gDB.CloseDatabase(&gDB.db);
    Cache::ClearCachesRelatedToModule("");
    Poco::File(folder).remove(true);
}

// The generator's first contact, linked to one facility or two.
std::string FirstContactId()
{
    SqliteStmtContainer select;
    Check(sqlite3_prepare_v2(gDB.db, "SELECT recordId FROM Contacts ORDER BY rowid LIMIT 1", -1, &select.stmt,
                             nullptr) == SQLITE_OK,
          "first contact");
    Check(sqlite3_step(select.stmt) == SQLITE_ROW, "no contact");
    return reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
}

void SelectAll(const std::string& module)
{
    ActionResult(RunOperation("Search",
                              R"({"name":"","module":")" + module +
                                  R"(","searchFields":[],"options":"","viewStackSearchMode":"new"})"),
                 "search-results");
    ActionResult(RunOperation("ListRowsSelected",
                              R"({"module":")" + module +
                                  R"(","pageNumber":0,"pageSize":100,"selections":[],)"
                                  R"("action":"Select All"})"),
                 "list-page-selected-records");
}

// The copy's database replaced by a new empty one, as in a new data folder.
void EmptyTheDatabase(const std::string& folder)
{
    gDB.CloseDatabase(&gDB.db);
    Cache::ClearCachesRelatedToModule("");
    Poco::File(DatabasePath(folder)).remove();
    Poco::Path path(DatabasePath(folder));
    Check(gDB.OpenDatabase(path, &gDB.db, DatabaseManager::ContactLinkIndexes) == "ok", "open an empty database");
    gQVF.SetDefaultSettings();
}

// Stages the archive and integrates it with the choice, as the user
// interface does.
void ImportArchive(const std::string& archive, const std::string& choice)
{
    IntegrateImportFile(archive, choice, StageImportFile(archive));
}

// After an import the database holds `copies` facilities for each source
// one, each with its chemical, and the shared contact linked to every one.
void CheckImported(const Source& source, bool sharedContact, long long copies)
{
    const long long facilities = CountRows("SELECT count(*) FROM Facilities");
    Check(facilities == copies * source.facilities, "facilities after the import");
    Check(CountRows("SELECT count(*) FROM Chemicals") == facilities, "chemicals after the import");
    if (sharedContact)
        Check(CountRows("SELECT count(*) FROM ContactLinks WHERE contactRecordId = '" + SharedContactId() + "'") ==
                  facilities,
              "the shared contact's links after the import");
}

// One timed operation: what it does to a fresh copy of the database, after
// its untimed preparation, and the check of what it left.
struct Operation {
    const char* name;
    std::function<void(const Source&, const std::string& folder)> prepare;
    std::function<void(const Source&, const std::string& folder)> run;
    std::function<void(const Source&, bool sharedContact)> check;
};

void Export(const char* type, const char* module)
{
    ExportOptions options;
    options.filePath =
        OutputFolder() + "/export-" + type + "-" + module + (std::string(type) == "pdf" ? ".pdf" : ".zip");
    options.fileType = type;
    options.exportModule = module;
    options.selectionType = "all";
    ExportOutcome outcome;
    const std::string status = gQVF.ExportFile("Export", options, outcome);
    Check(status == "ok", std::string(type) + " export of " + module + ": " + status);
}

// The map of every facility, its pop-ups listing their chemicals and the
// 24-hour phones of their emergency contacts.
void ExportMap()
{
    ExportOptions options;
    options.filePath = OutputFolder() + "/export-map.kml";
    options.fileType = "kml";
    options.exportModule = "facilities";
    options.selectionType = "all";
    options.kmlIncludeChemicals = true;
    ExportOutcome outcome;
    const std::string status = gQVF.ExportKmlFile(options, outcome);
    Check(status == "ok", "kml export: " + status);
}

// One XML archive for each county of the facilities: many exports of a
// few facilities each, whose contacts are found through their links.
void ExportGroupedByCounty()
{
    ExportOptions options;
    options.filePath = OutputFolder() + "/grouped.zip";
    options.fileType = "xml";
    options.exportModule = "facilities";
    options.selectionType = "all";
    options.groupByModule = "facilities";
    options.groupByField = "county";
    ExportOutcome outcome;
    const std::string status = gQVF.ExportFilesGroupedByValue("Export", options, outcome);
    Check(status == "ok", "xml export grouped by county: " + status);
}

const Operation kOperations[] = {
    {"delete every facility", [](const Source&, const std::string&) { SelectAll("facilities"); },
     [](const Source&, const std::string&) {
         ActionResult(RunOperation("DeleteRecords",
                                   R"({"module":"facilities","mode":"selected",)"
                                   R"("selectedRecordId":"","ophanContactChoice":)"
                                   R"("keep-existing-orphans"})"),
                      "records-deleted");
     },
     [](const Source&, bool) {
         Check(CountRows("SELECT count(*) FROM Facilities") == 0, "facilities left after the delete");
         Check(CountRows("SELECT count(*) FROM ContactLinks") == 0, "links left after the delete");
         // Every contact had links, to deleted facilities only.
         Check(CountRows("SELECT count(*) FROM Contacts") == 0, "contacts left after the delete");
     }},
    {"replace import of its XML archive", nullptr,
     [](const Source& source, const std::string&) { ImportArchive(source.archive, "replace"); },
     [](const Source&, bool sharedContact) {
         // The same records stand as before, the shared contact still linked to every facility.
         const long long facilities = CountRows("SELECT count(*) FROM Facilities");
         Check(CountRows("SELECT count(*) FROM Chemicals") == facilities, "chemicals after the replace import");
         if (sharedContact)
             Check(CountRows("SELECT count(*) FROM ContactLinks WHERE contactRecordId = '" + SharedContactId() + "'") ==
                       facilities,
                   "the shared contact's links after the replace import");
     }},
    {"multi-edit of every facility", [](const Source&, const std::string&) { SelectAll("facilities"); },
     [](const Source&, const std::string&) {
         ActionResult(RunOperation("ApplyMultiEditValue",
                                   R"({"module":"facilities","fieldName":"notes",)"
                                   R"("value":"Checked","func":"append"})"),
                      "multi-edit-value-applied");
     },
     [](const Source&, bool) {
         Check(CountRows("SELECT count(*) FROM Facilities WHERE notes NOT LIKE '%Checked'") == 0,
               "facilities the multi-edit missed");
     }},
    {"delete every contact", [](const Source&, const std::string&) { SelectAll("contacts"); },
     [](const Source&, const std::string&) {
         ActionResult(RunOperation("DeleteRecords",
                                   R"({"module":"contacts","mode":"selected",)"
                                   R"("selectedRecordId":"","ophanContactChoice":"")"
                                   R"(})"),
                      "records-deleted");
     },
     [](const Source&, bool) {
         Check(CountRows("SELECT count(*) FROM Contacts") == 0, "contacts left after the delete");
         Check(CountRows("SELECT count(*) FROM ContactLinks") == 0, "links left after the delete");
     }},
    {"link every facility to one more contact", [](const Source&, const std::string&) { SelectAll("facilities"); },
     [](const Source&, const std::string&) {
         ActionResult(RunOperation("LinkAssociatedRecords",
                                   R"({"listingModule":"contacts","activeModule":)"
                                   R"("facilities","selectedRecordId":"","mode":)"
                                   R"("selected","associatedRecordIds":[")" +
                                       FirstContactId() + R"("]})"),
                      "linked-associated-records");
     },
     [](const Source&, bool) {
         Check(CountRows("SELECT count(*) FROM ContactLinks WHERE contactRecordId = '" + FirstContactId() + "'") ==
                   CountRows("SELECT count(*) FROM Facilities"),
               "facilities the link missed");
     }},
    {"revalidation of the database", nullptr,
     [](const Source&, const std::string& folder) {
         const std::string status = gDB.RevalidateDatabase(nullptr, folder, false, nullptr);
         Check(status == "ok", "revalidation: " + status);
     },
     nullptr},
    {"CSV set of every contact", nullptr, [](const Source&, const std::string&) { Export("csv", "contacts"); },
     nullptr},
    {"PDF report of every contact", nullptr, [](const Source&, const std::string&) { Export("pdf", "contacts"); },
     nullptr},
    {"generate import of its XML archive", nullptr,
     [](const Source& source, const std::string&) { ImportArchive(source.archive, "generate"); },
     [](const Source& source, bool sharedContact) { CheckImported(source, sharedContact, 2); }},
    {"XML archive into an empty database", [](const Source&, const std::string& folder) { EmptyTheDatabase(folder); },
     [](const Source& source, const std::string&) { ImportArchive(source.archive, "generate"); },
     [](const Source& source, bool sharedContact) { CheckImported(source, sharedContact, 1); }},
    {"replace import of its CSV set", nullptr,
     [](const Source& source, const std::string&) { ImportArchive(source.csvArchive, "replace"); },
     [](const Source& source, bool sharedContact) { CheckImported(source, sharedContact, 1); }},
    {"CSV set into an empty database", [](const Source&, const std::string& folder) { EmptyTheDatabase(folder); },
     [](const Source& source, const std::string&) { ImportArchive(source.csvArchive, "generate"); },
     [](const Source& source, bool sharedContact) { CheckImported(source, sharedContact, 1); }},
    {"XML archive of every facility", nullptr, [](const Source&, const std::string&) { Export("xml", "facilities"); },
     nullptr},
    {"PDF report of every facility", nullptr, [](const Source&, const std::string&) { Export("pdf", "facilities"); },
     nullptr},
    {"KML map with chemicals", nullptr, [](const Source&, const std::string&) { ExportMap(); }, nullptr},
    {"submission validation status", nullptr,
     [](const Source&, const std::string&) {
         int valid = 0, warnings = 0, invalid = 0;
         std::string first;
         const std::string status = gQVF.GetSubmitValidationStatus("all", valid, warnings, invalid, first, false);
         Check(status == "ok", "submission validation status: " + status);
         Check(valid + warnings + invalid == CountRows("SELECT count(*) FROM Facilities"),
               "the validation status counts other than every facility");
     },
     nullptr},
    {"XML archives grouped by county", nullptr, [](const Source&, const std::string&) { ExportGroupedByCounty(); },
     nullptr},
};

double TimeOperation(const Operation& operation, const Source& source, bool sharedContact)
{
    const std::string folder = OpenCopy(source);
    if (operation.prepare)
        operation.prepare(source, folder);
    const double seconds = Seconds([&] { operation.run(source, folder); });
    if (operation.check)
        operation.check(source, sharedContact);
    CloseCopy(folder);
    return seconds;
}

// The bare way of "GetRecordDetails" of the shared contact: its row, its
// phones and the columns of every linked facility that the record view
// lists, in the order it lists them, read once with plain SQLite.
size_t BareContactDetailsRead(const std::string& contactId)
{
    const char* const queries[] = {
        "SELECT * FROM Contacts WHERE recordId = ?1",
        "SELECT * FROM Phones WHERE parentRecordId = ?1",
        "SELECT facilityName, streetAddressStreet, streetAddressCity, streetAddressZipcode, facilities.recordId, "
        "facilities.rowid, contactLinks.linkId FROM facilities, contactLinks ON facilities.recordId = "
        "contactLinks.facilityRecordId WHERE contactLinks.contactRecordId = ?1 ORDER BY 1, 2, 3, 4, 5, 6, 7",
    };
    size_t bytes = 0;
    for (const char* sql : queries) {
        SqliteStmtContainer select;
        Check(sqlite3_prepare_v2(gDB.db, sql, -1, &select.stmt, nullptr) == SQLITE_OK, sql);
        sqlite3_bind_text(select.stmt, 1, contactId.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(select.stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(select.stmt); ++c) {
                sqlite3_column_text(select.stmt, c);
                bytes += static_cast<size_t>(sqlite3_column_bytes(select.stmt, c));
            }
    }
    return bytes;
}

void ReportContactDetails(const Source& source, int facilities)
{
    const std::string folder = OpenCopy(source);
    const std::string body = R"({"module":"contacts","validationProblemIndex":-1,"selectedRecord":{"recordId":")" +
        SharedContactId() +
        R"("},"relation":"","parentModuleToSetFoundSet":"","parentRecordIdToSetFoundSet":"","forceViewStackPush":1})";
    std::vector<double> ours, bare;
    volatile size_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
        ours.push_back(Seconds([&] {
            const GenericTreeElement details = ActionResult(RunOperation("GetRecordDetails", body), "record-details");
            Check(details.O("details").O("associatedRecords").GetArraySize() >= facilities,
                  "the shared contact's details list fewer facilities than it has");
        }));
        bare.push_back(Seconds([&] { bytes = bytes + BareContactDetailsRead(SharedContactId()); }));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(bare.begin(), bare.end());
    std::printf("%6d  %-36s %9.3f s | bare read %9.3f s | ratio %6.2f\n", facilities,
                "GetRecordDetails of the shared contact", ours[2], bare[2], ours[2] / bare[2]);
    CloseCopy(folder);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {BenchCount(10000, 20), BenchCount(40000, 40)};
    std::string only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--facilities" && std::atoi(argv[i + 1]) > 0)
            sizes = {std::atoi(argv[i + 1])};
        if (std::string(argv[i]) == "--only")
            only = argv[i + 1];
    }
    LoadBenchReferenceData();
    std::printf("facilities operation                          without shared | with shared | ratio (goal <= 1.5)\n");
    for (int facilities : sizes) {
        const Source plain = MakeSource(facilities, false);
        const Source shared = MakeSource(facilities, true);
        for (const Operation& operation : kOperations) {
            if (std::string(operation.name).find(only) == std::string::npos)
                continue;
            const double without = TimeOperation(operation, plain, false);
            const double with = TimeOperation(operation, shared, true);
            std::printf("%6d  %-36s %9.3f s | %9.3f s | ratio %6.2f\n", facilities, operation.name, without, with,
                        with / without);
            std::fflush(stdout);
        }
        if (std::string("GetRecordDetails").find(only) != std::string::npos)
            ReportContactDetails(shared, facilities);
        Poco::File(plain.folder).remove(true);
        Poco::File(shared.folder).remove(true);
    }
    Poco::File(OutputFolder()).remove(true);
    return 0;
}
