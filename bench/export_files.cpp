// export_files.cpp
//
// The XML submission archive and the CSV archive of 10,000 facilities,
// 100,000 chemicals and 20,000 contacts, each beside a bare read of every row
// of the tables it reads plus writing as many bytes as the archive's entries
// hold, in the same run; then the submission validation status. Prints the
// times, the ratios (goal: within 2x), the export's processor time on all its
// threads and its peak memory (goal: under 200 MB), taken from the kernel's
// high-water mark reset before it.
// A second bare line adds to the bare read the deflate at the maximum level
// of the same bytes on the chunked writer's threads: the floor of an export
// that must compress that hard. Options: --facilities N (with ten chemicals
// and two contacts each) to see that the peak does not grow with the
// database; --keep FOLDER to copy the archives there for comparing; --type
// xml or csv to run that export alone (for a profile).
#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <fstream>
#include <cstdio>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <zip.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "export/ExportFiles.h"
#include "export/ExportOutcome.h"
#include "support/BenchTiming.h"
#include "support/BenchReferenceData.h"
#include "support/DatabaseGenerator.h"
#include "util/ParallelDeflate.h"

namespace {

const char* const kTables[] = {
    "Facilities",       "StateFieldsFacilities", "FacilityIds", "Attachments",  "Chemicals", "StateFieldsChemicals",
    "StorageLocations", "MixtureComponents",     "Contacts",    "ContactLinks", "Phones"};

volatile size_t gBytesSeen = 0;

// Every column of every row as text, then the same number of bytes written
// to a file in 64 KiB blocks: the floor for any exporter of these rows.
long long BareReadAndWrite(sqlite3* db, long long bytesToWrite, const std::string& path)
{
    long long rows = 0;
    size_t bytes = 0;
    for (const char* table : kTables) {
        SqliteStmtContainer stmt;
        const std::string sql = std::string("SELECT rowid, * FROM ") + table;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt.stmt, nullptr);
        const int columns = sqlite3_column_count(stmt.stmt);
        while (sqlite3_step(stmt.stmt) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < columns; ++i)
                if (const unsigned char* text = sqlite3_column_text(stmt.stmt, i))
                    bytes += text[0] != 0;
        }
    }
    gBytesSeen = bytes;
    FILE* out = std::fopen(path.c_str(), "wb");
    std::vector<char> block(1 << 16, 'x');
    for (long long left = bytesToWrite; left > 0; left -= static_cast<long long>(block.size()))
        std::fwrite(block.data(), 1, static_cast<size_t>(std::min<long long>(left, block.size())), out);
    std::fclose(out);
    return rows;
}

// The bytes the archive's entries hold once unpacked; -1 when it cannot be read.
long long UnpackedBytes(const std::string& archive)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return -1;
    long long total = 0;
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) == 0)
            total += static_cast<long long>(stat.size);
    }
    zip_close(zip);
    return total;
}

// Writes the bytes of the archive's entries, unpacked, one after another into
// path; false when the archive cannot be read.
bool UnpackEntries(const std::string& archive, const std::string& path)
{
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out != nullptr;
    std::vector<char> block(1 << 20);
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; ok && i < entries; ++i) {
        zip_file_t* entry = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        ok = entry != nullptr;
        zip_int64_t got;
        while (ok && (got = zip_fread(entry, block.data(), block.size())) > 0)
            ok = std::fwrite(block.data(), 1, static_cast<size_t>(got), out) == static_cast<size_t>(got);
        if (entry)
            zip_fclose(entry);
    }
    if (out)
        ok = std::fclose(out) == 0 && ok;
    zip_close(zip);
    return ok;
}

// The bare read, then the unpacked bytes in unpackedPath deflated at level 9
// by the export's chunked writer on all its threads into a file: the floor
// for an exporter that must compress at the maximum level.
long long BareReadAndParallelDeflate(sqlite3* db, const std::string& unpackedPath, const std::string& path)
{
    const long long rows = BareReadAndWrite(db, 0, path);
    FILE* in = std::fopen(unpackedPath.c_str(), "rb");
    FILE* out = std::fopen(path.c_str(), "wb");
    {
        DeflatePool pool;
        DeflateStream stream(
            pool,
            [out](const unsigned char* data, size_t size) {
                return std::fwrite(data, 1, size, out) == size ? std::string("ok") : std::string("short write");
            },
            pool.Threads() + 2);
        std::vector<char> block(1 << 20);
        size_t got;
        while ((got = std::fread(block.data(), 1, block.size(), in)) > 0)
            stream.Write(block.data(), got);
        stream.Finish();
    }
    std::fclose(in);
    std::fclose(out);
    return rows;
}

// Resets the process's peak resident size, so the next reading is one job's
// peak. The memory the benchmark's own bare runs freed is given back first,
// so that it does not count as the export's.
void ResetPeakMemory()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The processor time the process has used so far, on all its threads.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The peak resident size since the last reset, in MB (VmHWM of /proc/self/status).
double PeakMemoryMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    GeneratedDatabaseSize size;
    std::string keepFolder;
    std::vector<std::string> types = {"xml", "csv"};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--facilities" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            size.facilities = std::atoi(argv[++i]);
            size.chemicals = size.facilities * 10;
            size.contacts = size.facilities * 2;
        } else if (option == "--keep" && i + 1 < argc) {
            keepFolder = argv[++i];
        } else if (option == "--type" && i + 1 < argc &&
                   (argv[i + 1] == std::string("xml") || argv[i + 1] == std::string("csv"))) {
            types = {argv[++i]};
        } else {
            std::fprintf(stderr, "usage: %s [--facilities N] [--keep FOLDER] [--type xml|csv]\n", argv[0]);
            return 2;
        }
    }

    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
    gZorvanApplication._dataFilePath = folder;
    // The export follows the list's sort order, kept in the settings.
    gQVF.SetDefaultSettings();
    LoadBenchReferenceData();
    gQVF.SetDefaultSettings();

    // Opened as the server opens its data file, with the contact-link indexes.
    std::string status = GenerateAndOpenDatabase(folder, size, DatabaseManager::ContactLinkIndexes);
    if (status != "ok") {
        std::fprintf(stderr, "generating the database failed: %s\n", status.c_str());
        return 1;
    }
    const std::string outFolder = Poco::TemporaryFile::tempName();
    Poco::File(outFolder).createDirectories();

    for (const std::string& type : types) {
        ExportOptions options;
        options.filePath = outFolder + "/export." + type + ".zip";
        options.fileType = type;
        options.exportModule = "facilities";
        options.selectionType = "all";
        long long rows = 0;
        double bare = 1e30, floor = 1e30, ours = 1e30, peak = 0, cpu = 1e30, floorCpu = 1e30;
        long long bytes = 0;
        const std::string unpacked = outFolder + "/unpacked.out";
        for (int run = 0; run < 2; ++run) {
            ExportOutcome outcome;
            ResetPeakMemory();
            const double cpuBefore = CpuSeconds();
            ours = std::min(ours, Seconds([&] { status = gQVF.ExportFile("Export", options, outcome); }));
            cpu = std::min(cpu, CpuSeconds() - cpuBefore);
            peak = std::max(peak, PeakMemoryMb());
            if (status != "ok") {
                std::fprintf(stderr, "%s export failed: %s\n", type.c_str(), status.c_str());
                return 1;
            }
            bytes = UnpackedBytes(options.filePath);
            bare = std::min(bare, Seconds([&] { rows = BareReadAndWrite(gDB.db, bytes, outFolder + "/bare.out"); }));
            if (!UnpackEntries(options.filePath, unpacked)) {
                std::fprintf(stderr, "%s archive cannot be unpacked\n", type.c_str());
                return 1;
            }
            const double floorCpuBefore = CpuSeconds();
            floor = std::min(floor,
                             Seconds([&] { BareReadAndParallelDeflate(gDB.db, unpacked, outFolder + "/floor.out"); }));
            floorCpu = std::min(floorCpu, CpuSeconds() - floorCpuBefore);
        }
        const long long archive = static_cast<long long>(Poco::File(options.filePath).getSize());
        if (!keepFolder.empty())
            Poco::File(options.filePath).copyTo(keepFolder);
        std::printf("%s: %lld bytes of files, archive %lld bytes; export %.3f s (processor time %.1f s on all "
                    "threads), peak memory %.0f MB (goal < 200); bare read of %lld rows + write of %lld bytes "
                    "%.3f s; ratio %.2f (goal <= 2)\n",
                    type.c_str(), bytes, archive, ours, cpu, peak, rows, bytes, bare, ours / bare);
        std::printf("%s: bare read + level-9 deflate of the same bytes on %u threads %.3f s (processor time %.1f s); "
                    "ratio %.2f\n",
                    type.c_str(), DeflatePool().Threads(), floor, floorCpu, ours / floor);
    }
    int valid = 0, warnings = 0, invalid = 0;
    std::string first;
    const double check =
        Seconds([&] { status = gQVF.GetSubmitValidationStatus("all", valid, warnings, invalid, first, false); });
    std::printf("GetSubmitValidationStatus: %s, %d valid, %d warnings, %d invalid in %.3f s\n", status.c_str(), valid,
                warnings, invalid, check);
    gDB.CloseDatabase(&gDB.db);
    Poco::File(folder).remove(true);
    Poco::File(outFolder).remove(true);
    return 0;
}
