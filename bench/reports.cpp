// reports.cpp
//
// The printed report and the map on generated data: the PDF of 100
// facilities with 10 chemicals each, the PDF of 1,000 contacts and the KML of
// 10,000 facilities, each beside the same work done the bare way in the same
// run (the same rows read with plain SQLite, the same pages of text drawn with
// plain libharu, or the same bytes written), with the ratio and peak memory.
#include <sys/resource.h>

#include <cstdio>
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
#include "export/PdfReport.h"
#include "records/EpcraFacility.h"
#include "support/BenchTiming.h"
#include "support/DatabaseGenerator.h"

namespace {

long PeakMemoryKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
// characters a page in Helvetica, saved to a file.
void BarePdf(int pages, const std::string& path)
{
    HPDF_Doc doc = HPDF_New(nullptr, nullptr);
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

// peakAfter is taken right after our work, before the benchmark reads the
// file back, so the growth is the export's own.
void Report(const char* what, double ours, double bare, long peakBefore, long peakAfter)
{
    std::printf("%s: %.3f s, bare %.3f s, ratio %.2f, peak memory %ld MB (+%ld MB)\n", what, ours, bare, ours / bare,
                peakAfter / 1024, (peakAfter - peakBefore) / 1024);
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

}  // namespace

int main(int argc, char** argv)
{
    // --keep leaves the files for a look (their folder is printed).
    const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
    const std::string folder = Poco::TemporaryFile::tempName();
    const std::string output = Poco::TemporaryFile::tempName();
    Poco::File(output).createDirectories();
    gZorvanApplication._dataFilePath = folder;

    GeneratedDatabaseSize small;
    small.facilities = 100;
    small.chemicals = 1000;
    small.contacts = 1000;
    if (OpenGenerated(folder, small) != "ok")
        return 1;

    const std::vector<std::string> facilityTables = {
        "Facilities",           "Phones",           "StateFieldsFacilities", "FacilityIds", "Attachments", "Chemicals",
        "StateFieldsChemicals", "StorageLocations", "MixtureComponents",     "Contacts",    "ContactLinks"};
    for (const char* module : {"facilities", "contacts"}) {
        ExportOptions options;
        options.filePath = output + "/" + module + ".pdf";
        options.fileType = "pdf";
        options.exportModule = module;
        options.selectionType = "all";
        const long peakBefore = PeakMemoryKilobytes();
        std::string status;
        const double ours = Seconds([&] { status = ExportPdfReport(options); });
        const long peakAfter = PeakMemoryKilobytes();
        if (status != "ok") {
            std::fprintf(stderr, "%s", status.c_str());
            return 1;
        }
        const std::string pdf = FileText(options.filePath);
        const int pages = CountPages(pdf);
        const double bare = Seconds([&] {
            BareRead(std::string(module) == "facilities" ? facilityTables
                                                         : std::vector<std::string>{"Contacts", "Phones"});
            BarePdf(pages, output + "/bare.pdf");
        });
        std::printf("PDF of %s: %d pages, %zu bytes\n", module, pages, pdf.size());
        Report(module, ours, bare, peakBefore, peakAfter);
        if (std::string(module) == "facilities") {
            // How much of the report's time is reading the records with their
            // child rows through the record classes, rather than printing.
            const double reading = Seconds([] { ReadFacilitiesWithChildren(); });
            std::printf("  of which reading the facilities with their child records: %.3f s\n", reading);
        }
    }

    GeneratedDatabaseSize large;
    large.facilities = 10000;
    large.chemicals = 30000;
    large.contacts = 10000;
    large.mixtureComponentsPerChemical = 0;
    if (OpenGenerated(folder, large) != "ok")
        return 1;
    ExportOptions options;
    options.filePath = output + "/map.kml";
    options.fileType = "kml";
    options.exportModule = "facilities";
    options.selectionType = "all";
    options.kmlIncludeChemicals = true;
    const long peakBefore = PeakMemoryKilobytes();
    std::string status;
    const double ours = Seconds([&] { status = gQVF.ExportKmlFile(options); });
    const long peakAfter = PeakMemoryKilobytes();
    if (status != "ok") {
        std::fprintf(stderr, "%s", status.c_str());
        return 1;
    }
    const std::string kml = FileText(options.filePath);
    const double bare = Seconds([&] {
        BareRead({"Facilities", "Chemicals", "Contacts", "Phones", "ContactLinks"});
        FILE* file = std::fopen((output + "/bare.kml").c_str(), "w");
        std::fwrite(kml.data(), 1, kml.size(), file);
        std::fclose(file);
    });
    std::printf("KML of 10,000 facilities: %zu bytes\n", kml.size());
    Report("kml", ours, bare, peakBefore, peakAfter);

    gDB.CloseDatabase(&gDB.db);
    Poco::File(folder).remove(true);
    if (keep)
        std::printf("files kept in %s\n", output.c_str());
    else
        Poco::File(output).remove(true);
    return 0;
}
