// reports.cpp
//
// The printed report and the map on generated data: the PDF of 100
// facilities with 10 chemicals each, the PDF of 1,000 contacts, then the PDF
// and the KML of 10,000 facilities with 10 chemicals each, each beside the
// same work done the bare way in the same run (the same rows read with plain
// SQLite, the same pages of text drawn with plain libharu, or the same bytes
// written), with the ratio and the peak memory of each side.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <Poco/File.h>
#include <Poco/TemporaryFile.h>
#include <hpdf.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "export/ExportFiles.h"
#include "export/ExportOutcome.h"
#include "export/PdfReport.h"
#include "records/EpcraFacility.h"
#include "support/BenchTiming.h"
#include "support/BenchScale.h"
#include "support/DatabaseGenerator.h"

namespace {

// The process's peak resident memory since the last ResetPeakMemory, in KB.
long PeakMemoryKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Starts a new peak (Linux resets VmHWM to the current resident size, after
// the freed memory went back to the system), so each side's peak is its own.
void ResetPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Seconds and peak memory of one piece of work.
struct Measured {
    double seconds = 0;
    long peakKilobytes = 0;
};

template <typename Work>
Measured Measure(Work&& work)
{
    ResetPeakMemory();
    Measured measured;
    measured.seconds = Seconds(work);
    measured.peakKilobytes = PeakMemoryKilobytes();
    return measured;
}

volatile size_t gBytesSeen = 0;

// Every column of every row of the tables, as text.
long long BareRead(const std::vector<std::string>& tables)
{
    long long rows = 0;
    size_t bytes = 0;
    for (const std::string& table : tables) {
        SqliteStmtContainer stmt;
        const std::string sql = "SELECT rowid, * FROM " + table;
        if (sqlite3_prepare_v2(gDB.db, sql.c_str(), -1, &stmt.stmt, nullptr) != SQLITE_OK)
            std::exit(1);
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

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountPages(const std::string& pdf)
{
    int pages = 0;
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    return pages;
}

// The same pages of text drawn with plain libharu: 57 lines of 100
// characters a page in Helvetica, saved to a file. The pages hang in nodes of
// 1,000, as one node holds at most 32,767.
void BarePdf(int pages, const std::string& path)
{
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
    HPDF_SetPagesConfiguration(doc, 1000);
    HPDF_Font font = HPDF_GetFont(doc, "Helvetica", "WinAnsiEncoding");
    const std::string line(100, 'x');
    for (int p = 0; p < pages; ++p) {
        HPDF_Page page = HPDF_AddPage(doc);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
        HPDF_Page_SetFontAndSize(page, font, 9);
        for (int l = 0; l < 57; ++l) {
            HPDF_Page_BeginText(page);
            HPDF_Page_TextOut(page, 36, 742 - 12 * l, line.c_str());
            HPDF_Page_EndText(page);
        }
    }
    HPDF_SaveToFile(doc, path.c_str());
    HPDF_Free(doc);
}

void ReadFacilitiesWithChildren()
{
    std::vector<std::string> ids;
    SqliteStmtContainer stmt;
    sqlite3_prepare_v2(gDB.db, "SELECT recordId FROM Facilities", -1, &stmt.stmt, nullptr);
    while (sqlite3_step(stmt.stmt) == SQLITE_ROW)
        ids.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.stmt, 0)));
    for (const std::string& id : ids) {
        EpcraFacility facility;
        facility.keyField1 = "recordId";
        facility.keyValue1 = id;
        if (facility.ReadFromDatabase(gDB.db, true) != "ok" || facility.ReadChildRecords(gDB.db) != "ok")
            std::exit(1);
    }
}

void Report(const char* what, const Measured& ours, const Measured& bare)
{
    std::printf("%s: %.3f s, bare %.3f s, ratio %.2f; peak memory %ld MB, bare %ld MB\n", what, ours.seconds,
                bare.seconds, ours.seconds / bare.seconds, ours.peakKilobytes / 1024, bare.peakKilobytes / 1024);
}

std::string OpenGenerated(const std::string& folder, const GeneratedDatabaseSize& size)
{
    if (gDB.db)
        gDB.CloseDatabase(&gDB.db);
    Cache::ClearCachesRelatedToModule("");
    if (Poco::File(folder).exists())
        Poco::File(folder).remove(true);
    return GenerateAndOpenDatabase(folder, size, DatabaseManager::RecordIdIndexes);
}

const std::vector<std::string> kFacilityTables = {
    "Facilities",           "Phones",           "StateFieldsFacilities", "FacilityIds", "Attachments", "Chemicals",
    "StateFieldsChemicals", "StorageLocations", "MixtureComponents",     "Contacts",    "ContactLinks"};

// The report of every record of the module beside a bare read of its tables
// and plain libharu drawing as many pages; false when the report failed.
bool BenchPdf(const std::string& module, const std::string& output, const std::string& label)
{
    ExportOptions options;
    options.filePath = output + "/" + module + ".pdf";
    options.fileType = "pdf";
    options.exportModule = module;
    options.selectionType = "all";
    std::string status;
    const Measured ours = Measure([&] { status = ExportPdfReport(options); });
    if (status != "ok") {
        std::fprintf(stderr, "%s", status.c_str());
        return false;
    }
    const std::string pdf = FileText(options.filePath);
    const int pages = CountPages(pdf);
    const Measured bare = Measure([&] {
        BareRead(module == "facilities" ? kFacilityTables : std::vector<std::string>{"Contacts", "Phones"});
        BarePdf(pages, output + "/bare.pdf");
    });
    std::printf("PDF of %s: %d pages, %zu bytes\n", label.c_str(), pages, pdf.size());
    Report(label.c_str(), ours, bare);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // --keep leaves the files for a look (their folder is printed); --kml
    // runs only the map (for a profile of it).
    bool keep = false;
    bool onlyKml = false;
    for (int i = 1; i < argc; ++i) {
        keep = keep || std::string(argv[i]) == "--keep";
        onlyKml = onlyKml || std::string(argv[i]) == "--kml";
    }
    const std::string folder = Poco::TemporaryFile::tempName();
    const std::string output = Poco::TemporaryFile::tempName();
    Poco::File(output).createDirectories();
    gZorvanApplication._dataFilePath = folder;
    // The report follows the list's sort order, kept in the settings.
    gQVF.SetDefaultSettings();

    GeneratedDatabaseSize small;
    small.facilities = BenchCount(100, 5);
    small.chemicals = BenchCount(1000, 50);
    small.contacts = BenchCount(1000, 10);
    if (!onlyKml && OpenGenerated(folder, small) != "ok")
        return 1;
    for (const char* module : {"facilities", "contacts"}) {
        if (onlyKml)
            break;
        if (!BenchPdf(module, output, module))
            return 1;
        if (std::string(module) == "facilities") {
            // How much of the report's time is reading the records with their
            // child rows through the record classes, rather than printing.
            const double reading = Seconds([] { ReadFacilitiesWithChildren(); });
            std::printf("  of which reading the facilities with their child records: %.3f s\n", reading);
        }
    }

    GeneratedDatabaseSize large;
    large.facilities = BenchCount(10000, 10);
    large.chemicals = 10 * large.facilities;
    large.contacts = BenchCount(20000, 20);
    if (OpenGenerated(folder, large) != "ok")
        return 1;
    const std::string largeLabel = std::to_string(large.facilities) + " facilities x 10 chemicals";
    if (!onlyKml && !BenchPdf("facilities", output, largeLabel))
        return 1;

    ExportOptions options;
    options.filePath = output + "/map.kml";
    options.fileType = "kml";
    options.exportModule = "facilities";
    options.selectionType = "all";
    options.kmlIncludeChemicals = true;
    // The map takes under a second: the best of three runs of each side,
    // taking turns, as the machine is shared.
    std::string status;
    std::string kml;
    Measured ours, bare;
    for (int run = 0; run < 3; ++run) {
        ExportOutcome outcome;
        const Measured oursRun = Measure([&] { status = gQVF.ExportKmlFile(options, outcome); });
        if (status != "ok") {
            std::fprintf(stderr, "%s", status.c_str());
            return 1;
        }
        kml = FileText(options.filePath);
        const Measured bareRun = Measure([&] {
            BareRead({"Facilities", "Chemicals", "Contacts", "Phones", "ContactLinks"});
            FILE* file = std::fopen((output + "/bare.kml").c_str(), "w");
            std::fwrite(kml.data(), 1, kml.size(), file);
            std::fclose(file);
        });
        if (run == 0 || oursRun.seconds < ours.seconds)
            ours = oursRun;
        if (run == 0 || bareRun.seconds < bare.seconds)
            bare = bareRun;
    }
    std::printf("KML of %s: %zu bytes\n", largeLabel.c_str(), kml.size());
    Report("kml", ours, bare);

    gDB.CloseDatabase(&gDB.db);
    Poco::File(folder).remove(true);
    if (keep)
        std::printf("files kept in %s\n", output.c_str());
    else
        Poco::File(output).remove(true);
    return 0;
}
