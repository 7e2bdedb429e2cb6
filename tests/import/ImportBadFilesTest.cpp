// ImportBadFilesTest.cpp
//
// Damaged and hostile import files against the running server: each is made
// from a file set the server exported itself, is filed under its problem
// category (or refused), and leaves the user's data.db3 byte for byte as it
// was, also when integration is asked for anyway. Archives never write
// outside their unpacking folder and external entities are never read.
#include "ImportEndToEndFixture.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace importe2e {
namespace {

// Overwrites a little-endian 32-bit field of a zip header.
void PutLittleEndian32(std::string& bytes, size_t offset, uint32_t value)
{
    // Least significant byte first: 0x80000000 is written as 00 00 00 80.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads size bytes (2 or 4) from the highest address down, shifting each in, so the byte at offset
// ends up lowest.
uint32_t GetLittleEndian(const std::string& bytes, size_t offset, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The archive with the uncompressed size of every entry from firstEntry on
// declared as size, in the central directory and in the local headers alike.
std::string WithDeclaredSizes(std::string zip, uint32_t size, uint32_t firstEntry = 0)
{
    // The last end-of-central-directory signature is taken; its fixed record is 22 bytes, with the
    // entry count at +10 (2 bytes) and the central directory's offset at +16 (4 bytes).
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos || end + 22 > zip.size()) {
        ADD_FAILURE() << "no end of central directory";
        return zip;
    }
    const uint32_t entries = GetLittleEndian(zip, end + 10, 2);
    size_t header = GetLittleEndian(zip, end + 16, 4);
    // Each central header is 46 bytes plus the name, extra and comment lengths stored at +28, +30
    // and +32. Its uncompressed size sits at +24 and its local header's offset at +42, and a local
    // header keeps its uncompressed size at +22. The loop stops early if a header would run past
    // the end.
    for (uint32_t i = 0; i < entries && header + 46 <= zip.size(); ++i) {
        // Entries before firstEntry keep their true sizes; with firstEntry 1 the first entry, the
        // XML file, stays intact.
        if (i >= firstEntry) {
            PutLittleEndian32(zip, header + 24, size);
            const uint32_t local = GetLittleEndian(zip, header + 42, 4);
            PutLittleEndian32(zip, local + 22, size);
        }
        header += 46 + GetLittleEndian(zip, header + 28, 2) + GetLittleEndian(zip, header + 30, 2) +
            GetLittleEndian(zip, header + 32, 2);
    }
    return zip;
}

// The paths of all files and folders below folder.
std::vector<std::string> EverythingBelow(const std::string& folder)
{
    // Depth first on an explicit stack; folders are both reported and descended into. The order is
    // not sorted, and an empty folder gives an empty vector.
    std::vector<std::string> found;
    std::vector<std::string> pending = {folder};
    while (!pending.empty()) {
        const std::string current = pending.back();
        pending.pop_back();
        std::vector<std::string> names;
        Poco::File(current).list(names);
        for (const std::string& name : names) {
            found.push_back(current + "/" + name);
            if (Poco::File(found.back()).isDirectory())
                pending.push_back(found.back());
        }
    }
    return found;
}

// The process's peak resident memory in kB, and a reset of that peak to
// the memory it holds now.
long PeakMemoryKilobytes(pid_t pid)
{
    // VmHWM is given in kB, e.g. "VmHWM:   12345 kB": stol skips the spaces and stops at " kB",
    // giving 12345. It returns -1 when the line is missing.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void ResetPeakMemory(pid_t pid)
{
    // On Linux, writing "5" to clear_refs resets the peak resident size to the current one.
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The parent folders are created first, so the stream can open the file.
    Poco::File(Poco::Path(path).parent()).createDirectories();
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to, bool all = true)
{
    // The next search starts after the inserted text, so a replacement that contains from is not
    // replaced again; with all false only the first match changes.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        if (!all)
            break;
    }
    return text;
}

// Writes a zip of the named entries with Python's zipfile, which keeps
// names such as "../evil.txt" as given.
void WriteZip(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // argv[1] is the archive, and entry i takes its name from argv[2+2i] and its content path from
    // argv[3+2i], so entry 1 uses argv[3] and argv[4].
    std::string script = "import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1],'w')\n";
    for (size_t i = 0; i < entries.size(); ++i)
        script += "z.writestr(zipfile.ZipInfo(sys.argv[" + std::to_string(2 + 2 * i) + "]),open(sys.argv[" +
            std::to_string(3 + 2 * i) + "],'rb').read())\n";
    script += "z.close()\n";
    std::string arguments;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Contents go through .partN files beside the archive, so binary bytes never pass through
        // the command line.
        const std::string content = archive + ".part" + std::to_string(i);
        WriteBytes(content, entries[i].second);
        arguments += " " + exportcheck::Quoted(entries[i].first) + " " + exportcheck::Quoted(content);
    }
    std::string output;
    // An ASSERT failure returns only from this function; the caller goes on with whatever archive
    // exists.
    ASSERT_EQ(
        exportcheck::Run("python3 -c " + exportcheck::Quoted(script) + " " + exportcheck::Quoted(archive) + arguments,
                         &output),
        0)
        << output;
}

void CopyFolder(const std::string& from, const std::string& to)
{
    Poco::File(from).copyTo(to);
}

// Rewrites one CSV file of a file set through a function of its lines.
void EditCsv(const std::string& path, const std::function<void(std::vector<std::string>&)>& edit)
{
    std::vector<std::string> lines;
    // getline drops each "\n", and the lines are rejoined with "\n" after each. A last line
    // without a newline gains one, and any "\r" stays on its line.
    std::istringstream text(exportcheck::ReadAll(path));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    edit(lines);
    std::string joined;
    for (const std::string& line : lines)
        joined += line + "\n";
    WriteBytes(path, joined);
}

// Drops the first comma-separated value of a line (no quoted commas there).
std::string WithoutFirstValue(const std::string& line)
{
    // With no comma, find gives npos, and adding 1 wraps to 0, so the whole line is returned.
    return line.substr(line.find(',') + 1);
}

// How a bad file must end.
enum class Outcome {
    notImportable,  // the file check refuses it
    refused,        // staging answers "show-error"
    problem,        // staged, with a problem in the category
};

struct BadFile {
    const char* name;
    Outcome outcome;
    int category;      // the category that must hold a problem, -1 for none
    const char* text;  // part of the description, error or first problem
};

class ImportBadFiles : public ::testing::Test {
protected:
    // A source server with 3 facilities, 6 chemicals, 4 contacts and seed 7 exports both formats,
    // and its unpacked files become the base of every case. The source server lives only in this
    // function. The target is generated with a different seed and 2 facilities, and it stays
    // running for all tests.
    static void SetUpTestSuite()
    {
        suite = std::make_unique<Suite>();
        ImportingServer source;
        GeneratedDatabaseSize size;
        size.facilities = 3;
        size.chemicals = 6;
        size.contacts = 4;
        size.seed = 7;
        source.Generate(size);
        source.Start();
        source.Export(suite->files.path + "/base-xml.zip", "xml");
        source.Export(suite->files.path + "/base-csv.zip", "csv");
        ASSERT_TRUE(exportcheck::Unzip(suite->files.path + "/base-xml.zip", suite->files.path + "/base-xml"));
        ASSERT_TRUE(exportcheck::Unzip(suite->files.path + "/base-csv.zip", suite->files.path + "/base-csv"));
        suite->xml = exportcheck::ReadAll(suite->files.path + "/base-xml/epcra_tier2_data.xml");
        // Later edits search for this tag, so the export must hold at least one facility.
        ASSERT_NE(suite->xml.find("<facility recordid="), std::string::npos);

        size.facilities = 2;
        size.seed = 11;
        suite->target.Generate(size);
        suite->target.Start();
    }
    static void TearDownTestSuite() { suite.reset(); }

    struct Suite {
        TempFolder files;
        ImportingServer target;
        std::string xml;
    };
    // One exported file set and one target server for every case.
    static std::unique_ptr<Suite> suite;

    std::string Folder(const std::string& name) { return suite->files.path + "/" + name; }

    std::string BaseXml() const { return suite->xml; }

    // A loose CSV file set copied from the export, with one file edited;
    // the path to choose for import.
    std::string CsvSet(const std::string& name, const std::string& file,
                       const std::function<void(std::vector<std::string>&)>& edit)
    {
        // The whole exported CSV folder is copied and one file edited; the facilities file is
        // returned because choosing it selects the set.
        const std::string folder = Folder(name);
        CopyFolder(suite->files.path + "/base-csv", folder);
        EditCsv(folder + "/" + file, edit);
        return folder + "/Tier2Facilities.csv";
    }

    // Stages the file and tries to integrate it; checks the outcome and that
    // data.db3 is unchanged. The staging result, when there is one.
    GenericTreeElement Attempt(const std::string& path, const BadFile& expected)
    {
        SCOPED_TRACE(expected.name);
        ImportingServer& target = suite->target;
        // data.db3 bytes before anything is attempted, compared again at the end.
        const std::string before = readback::FileBytes(target.DataFile());
        GenericTreeElement checked = target.Check(path);
        const bool importable = checked.O("fileValidity").GetArrayElement(0).GetAsBoolean();
        const std::string description = checked.O("descriptions").GetArrayElement(0).GetAsString(true);
        if (expected.outcome == Outcome::notImportable) {
            EXPECT_FALSE(importable);
            EXPECT_NE(description.find(expected.text), std::string::npos) << description;
        } else {
            EXPECT_TRUE(importable) << description;
        }

        GenericTreeElement actions = target.Process(path);
        GenericTreeElement result;
        // A fixed stamp is used for the integration attempt when staging gave no result to take
        // one from.
        std::string stamp = "2024-05-06 07:08:09.000";
        if (expected.outcome == Outcome::problem) {
            EXPECT_TRUE(HasAction(actions, "processed-import-file")) << actions.GetAsJson();
            if (HasAction(actions, "processed-import-file")) {
                result = FindAction(actions, "processed-import-file").O("result");
                stamp = result.O("importDateTimeStamp").GetAsString(true);
                const std::set<int> categories = CategoriesWithProblems(result);
                if (expected.category >= 0) {
                    EXPECT_EQ(categories.count(expected.category), 1u) << ProblemSummary(result);
                    // Problems in these categories make the staged result invalid; others, such as
                    // 2 (an extra value in a row) or 10 (an unknown column), leave it valid.
                    const std::set<int> errorCategories = {0, 1, 3, 4, 5, 6, 7, 8, 12, 13};
                    EXPECT_EQ(result.O("valid").GetAsBoolean(), errorCategories.count(expected.category) == 0);
                    EXPECT_NE(result.GetAsJson().find(expected.text), std::string::npos) << ProblemSummary(result);
                } else {
                    EXPECT_TRUE(result.O("valid").GetAsBoolean()) << ProblemSummary(result);
                }
            }
        } else {
            EXPECT_TRUE(HasAction(actions, "show-error")) << actions.GetAsJson();
            if (expected.outcome == Outcome::refused) {
                EXPECT_NE(ErrorMessage(actions).find(expected.text), std::string::npos) << ErrorMessage(actions);
            }
        }
        // result stays null when staging was refused, which counts as not valid.
        const bool stagedValid = !result.IsNull() && result.O("valid").GetAsBoolean();
        if (!stagedValid) {
            // A pass that failed must not be integrated, whatever the client asks.
            GenericTreeElement integrated = target.Integrate(path, "replace", stamp);
            EXPECT_FALSE(HasAction(integrated, "integrated-import-records")) << integrated.GetAsJson();
        }
        EXPECT_TRUE(readback::FileBytes(target.DataFile()) == before) << "data.db3 changed";
        EXPECT_EQ(target.Query("PRAGMA integrity_check"), "ok");
        return result;
    }
};

std::unique_ptr<ImportBadFiles::Suite> ImportBadFiles::suite;

TEST_F(ImportBadFiles, DamagedXmlFilesAreFiledUnderTheirCategory)
{
    const std::string xml = BaseXml();
    // The 20 characters after the 20-character text <facility recordid=" are taken as the
    // facility's ID.
    const std::string firstId = xml.substr(xml.find("<facility recordid=\"") + 20, 20);
    // Searching from one past the first match finds the second facility.
    const size_t second = xml.find("<facility recordid=\"", xml.find("<facility recordid=\"") + 1);
    ASSERT_NE(second, std::string::npos);
    const std::string secondId = xml.substr(second + 20, 20);
    const std::string namespaceUri = "https://invora.example/epcra_tier2/data_standard/v1";
    ASSERT_NE(xml.find(namespaceUri), std::string::npos);
    // Seven levels of sixteen references each: 16^6 copies of a 70-byte text.
    std::string entities = "<!ENTITY a \"" + std::string(70, 'a') + "\">\n";
    // Levels b to g each reference the level before 16 times.
    for (char level = 'b'; level <= 'g'; ++level) {
        std::string references;
        for (int i = 0; i < 16; ++i)
            references += std::string("&") + static_cast<char>(level - 1) + ";";
        entities += std::string("<!ENTITY ") + level + " \"" + references + "\">\n";
    }
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // The DOCTYPE goes in once after the declaration, and &g; is placed in the first facilityName
    // only.
    const std::string bomb =
        Replaced(Replaced(xml, declaration, declaration + "<!DOCTYPE epcraTier2Dataset [\n" + entities + "]>\n", false),
                 "<facilityName>", "<facilityName>&g;", false);

    // Sixteen megabytes in one value; its ">" characters end no tag.
    std::string hugeValue;
    // 2,000,000 copies of the 8-byte text make 16,000,000 bytes, well over the 1,048,576-byte
    // limit the expected messages name.
    while (hugeValue.size() < 16000000)
        hugeValue += "value > ";

    const struct {
        BadFile expected;
        std::string bytes;
    } cases[] = {
        {{"baseline", Outcome::problem, -1, ""}, xml},
        {{"truncated", Outcome::problem, 5, ""}, xml.substr(0, xml.size() * 3 / 5)},
        {{"wrong namespace", Outcome::problem, 4, ""},
         Replaced(xml, namespaceUri, "https://example.org/another/standard")},
        {{"another root element", Outcome::problem, 7, "exactly one epcraTier2Dataset"},
         Replaced(xml, "epcraTier2Dataset", "otherDataset")},
        {{"no element at all", Outcome::problem, 5, ""}, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"},
        {{"duplicate facility ids", Outcome::problem, 13, firstId.c_str()},
         Replaced(xml, "<facility recordid=\"" + secondId + "\"", "<facility recordid=\"" + firstId + "\"")},
        {{"bytes that are not UTF-8", Outcome::problem, 5, ""},
         Replaced(xml, "<facilityName>", "<facilityName>Caf\xE9 \xFF\xFE ", false)},
        {{"entity expansion bomb", Outcome::problem, 5, ""}, bomb},
        {{"16 MB attribute", Outcome::problem, 5, "longer than 1,048,576 bytes"},
         Replaced(xml, "<facility recordid=", "<facility note=\"" + hugeValue + "\" recordid=", false)},
        {{"16 MB element text", Outcome::problem, 5, "longer than 1,048,576 bytes"},
         Replaced(xml, "<facilityName>", "<facilityName>" + hugeValue, false)},
        {{"16 MB comment", Outcome::problem, 5, "longer than 1,048,576 bytes"},
         Replaced(xml, "<facilityName>", "<!--" + hugeValue + "--><facilityName>", false)},
    };
    // Each case gets its own folder, named after the case.
    for (const auto& c : cases) {
        const std::string path = Folder(std::string("xml ") + c.expected.name) + "/data.xml";
        WriteBytes(path, c.bytes);
        Attempt(path, c.expected);
    }
}

TEST_F(ImportBadFiles, DamagedCsvSetsAreFiledUnderTheirCategory)
{
    const struct {
        BadFile expected;
        const char* file;
        std::function<void(std::vector<std::string>&)> edit;
    } cases[] = {
        {{"baseline", Outcome::problem, -1, ""}, "Tier2Facilities.csv", [](std::vector<std::string>&) {}},
        {{"missing required column", Outcome::problem, 0, "RecordId"},
         "Tier2Facilities.csv",
         [](std::vector<std::string>& lines) {
             // Dropping the first value of every line, the header included, removes the RecordId
             // column.
             for (std::string& line : lines)
                 line = WithoutFirstValue(line);
         }},
        {{"unknown column", Outcome::problem, 10, "Departmnt"},
         "Tier2Facilities.csv",
         [](std::vector<std::string>& lines) { lines[0] = Replaced(lines[0], ",Department,", ",Departmnt,"); }},
        {{"row with an extra value", Outcome::problem, 2, "wrong number of data values"},
         "Tier2Facilities.csv",
         [](std::vector<std::string>& lines) { lines[1] += ",extra"; }},
        {{"bytes that are not UTF-8", Outcome::problem, -1, ""},
         "Tier2Contacts.csv",
         [](std::vector<std::string>& lines) { lines[1] = Replaced(lines[1], "Main", "Caf\x8E", false); }},
    };
    for (const auto& c : cases) {
        const std::string path = CsvSet(std::string("csv ") + c.expected.name, c.file, c.edit);
        Attempt(path, c.expected);
    }
    // Eight-bit text is read as the legacy Mac encoding of such files (0x8E
    // is "e" with an acute accent there), not dropped or stored raw.
    EXPECT_EQ(readback::QueryText(suite->target.DataFolder() + "/tmp/import.db3",
                                 "SELECT count(*) FROM Contacts WHERE mailingAddressStreet LIKE '%Caf\xC3\xA9 Street'"),
              "1");
}

TEST_F(ImportBadFiles, AMillionUnknownColumnsKeepTheLogsAndTheReportSmall)
{
    // Two megabytes of header: a million columns named "x".
    std::string extraColumns;
    // 1,000,000 times 2 bytes gives 2,000,000 bytes; a quarter of that, 500,000, is the limit
    // below.
    for (int i = 0; i < 1000000; ++i)
        extraColumns += ",x";
    const std::string path = CsvSet("csv million columns", "Tier2Facilities.csv",
                                    [&extraColumns](std::vector<std::string>& lines) { lines[0] += extraColumns; });
    const std::string dataFolder = suite->target.DataFolder();
    // Missing log files count as zero bytes.
    const auto logBytes = [&dataFolder]() {
        long long total = 0;
        for (const char* name : {"stdout.txt", "stderr.txt", "outputFile.txt"})
            if (Poco::File(dataFolder + "/" + name).exists())
                total += static_cast<long long>(Poco::File(dataFolder + "/" + name).getSize());
        return total;
    };
    const long long inputBytes = static_cast<long long>(extraColumns.size());
    const long long logsBefore = logBytes();
    const GenericTreeElement actions = suite->target.Process(path);
    ASSERT_TRUE(HasAction(actions, "processed-import-file")) << actions.GetAsJson();
    GenericTreeElement result = FindAction(actions, "processed-import-file").O("result");
    EXPECT_EQ(CategoriesWithProblems(result).count(10), 1u) << ProblemSummary(result);
    EXPECT_LT(logBytes() - logsBefore, inputBytes / 4) << "the server's logs grew by more than a quarter of the file";

    const std::string issuesPath = result.O("issuesPath").GetAsString(true);
    // The report is written to the issuesPath of the staging result, which must also stay under a
    // quarter of the header's size.
    const GenericTreeElement saved = suite->target.server.Ajax(
        "SaveImportHtml",
        "{\"html\": \"<html><body>issues</body></html>\", \"issuesPath\": " + JsonQuoted(issuesPath) +
            ", \"importDateTimeStamp\": " + JsonQuoted(result.O("importDateTimeStamp").GetAsString(true)) + "}");
    EXPECT_FALSE(HasAction(saved, "show-error")) << saved.GetAsJson();
    ASSERT_TRUE(Poco::File(issuesPath).exists());
    EXPECT_LT(static_cast<long long>(Poco::File(issuesPath).getSize()), inputBytes / 4)
        << "the import report is larger than a quarter of the file";
}

TEST_F(ImportBadFiles, ReadOnlyDataFolderFailsAtOnceNamingIt)
{
    const std::string path = Folder("read-only data folder") + "/data.xml";
    WriteBytes(path, BaseXml());
    const std::string dataFolder = suite->target.DataFolder();
    // Root writes through permission bits, not through the immutable flag.
    if (exportcheck::Run("chattr +i " + exportcheck::Quoted(dataFolder)) != 0)
        GTEST_SKIP() << "the immutable flag cannot be set here";
    // Clears the flag on every exit, failed expectations included, so later tests can write to the
    // data folder.
    struct Writable {
        std::string folder;
        ~Writable() { exportcheck::Run("chattr -i " + exportcheck::Quoted(folder)); }
    } restore{dataFolder};

    const auto started = std::chrono::steady_clock::now();
    const GenericTreeElement actions = suite->target.Process(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(HasAction(actions, "show-error")) << actions.GetAsJson();
    EXPECT_NE(ErrorMessage(actions).find("could not write to the folder " + dataFolder), std::string::npos)
        << ErrorMessage(actions);
    EXPECT_LT(seconds, 5.0) << "no deletion is retried before the error";
}

TEST_F(ImportBadFiles, HostileArchivesWriteNothingOutsideTheirFolder)
{
    const std::string xml = BaseXml();
    // A folder outside the target's data folder, used for the absolute path entry.
    const std::string outside = Folder("outside");
    Poco::File(outside).createDirectories();
    const std::string dataFolder = suite->target.DataFolder();
    const struct {
        BadFile expected;
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<std::string> mustNotExist;
    } cases[] = {
        {{"parent folder entry", Outcome::refused, -1, "Could not unzip file"},
         {{"epcra_tier2_data.xml", xml}, {"../evil.txt", "evil"}, {"../../evil.txt", "evil"}},
         {dataFolder + "/tmp/evil.txt", dataFolder + "/evil.txt"}},
        {{"absolute path entry", Outcome::refused, -1, "Could not unzip file"},
         {{"epcra_tier2_data.xml", xml}, {outside + "/evil.txt", "evil"}},
         {outside + "/evil.txt"}},
        {{"attachment folder escaping", Outcome::refused, -1, "Could not unzip file"},
         {{"epcra_tier2_data.xml", xml}, {"SitePlansTemp/../../../evil.txt", "evil"}},
         {dataFolder + "/evil.txt"}},
    };
    for (const auto& c : cases) {
        const std::string archive = Folder(std::string("zip ") + c.expected.name) + "/import.zip";
        Poco::File(Poco::Path(archive).parent()).createDirectories();
        // The entry names are written as given, "../" and absolute paths included.
        WriteZip(archive, c.entries);
        Attempt(archive, c.expected);
        for (const std::string& path : c.mustNotExist)
            EXPECT_FALSE(Poco::File(path).exists()) << c.expected.name << " wrote " << path;
    }
}

TEST_F(ImportBadFiles, DeclaredTwoGigabyteEntryIsNotUnpacked)
{
    const std::string archive = Folder("two gigabytes") + "/import.zip";
    // 0x80000000 is 2,147,483,648 bytes, the number the expected message quotes.
    WriteBytes(archive, WithDeclaredSizes(exportcheck::ReadAll(suite->files.path + "/base-xml.zip"), 0x80000000u));
    Attempt(archive, {"2 GiB declared", Outcome::refused, -1, "declares 2147483648 bytes"});
    // Refused from the archive's directory, before anything was written.
    EXPECT_FALSE(Poco::File(suite->target.DataFolder() + "/tmp/unzip/epcra_tier2_data.xml").exists());
    EXPECT_TRUE(suite->target.server.IsRunning());
}

TEST_F(ImportBadFiles, ArchivesBeyondTheUnpackingLimitsAreRefusedBeforeAnythingIsUnpacked)
{
    const std::string xml = BaseXml();
    std::string deepName;
    // 4,000 "d/" parts, with the file name below them; the expected message counts 4001 levels.
    for (int level = 0; level < 4000; ++level)
        deepName += "d/";
    const struct {
        BadFile expected;
        std::vector<std::pair<std::string, std::string>> entries;
        uint32_t declaredSize;  // of every entry but the first, 0 for the true sizes
    } cases[] = {
        {{"4,000 folder levels", Outcome::refused, -1, "has 4001 folder levels, more than the 32"},
         {{"epcra_tier2_data.xml", xml}, {deepName + "deep.txt", "deep"}},
         0},
        {{"a name longer than the file system takes", Outcome::refused, -1, "longer than the file system allows"},
         {{"epcra_tier2_data.xml", xml}, {"SitePlansTemp/" + std::string(300, 'n') + ".pdf", "long"}},
         0},
        {{"5.25 GiB declared in all", Outcome::refused, -1, "declare more than the 4294967296 bytes"},
         {{"epcra_tier2_data.xml", xml},
          {"SitePlansTemp/a.pdf", "a"},
          {"SitePlansTemp/b.pdf", "b"},
          {"SitePlansTemp/c.pdf", "c"}},
         0x70000000u},
    };
    const std::string tmp = suite->target.DataFolder() + "/tmp";
    const pid_t pid = suite->target.server.Pid();
    for (const auto& c : cases) {
        const std::string archive = Folder(std::string("limits ") + c.expected.name) + "/import.zip";
        WriteZip(archive, c.entries);
        if (c.declaredSize != 0)
            WriteBytes(archive, WithDeclaredSizes(exportcheck::ReadAll(archive), c.declaredSize, 1));
        // The peak is reset before each case so growth is measured per case; 64 * 1024 kB is 64
        // MiB.
        ResetPeakMemory(pid);
        const long before = PeakMemoryKilobytes(pid);
        Attempt(archive, c.expected);
        EXPECT_LT(PeakMemoryKilobytes(pid) - before, 64 * 1024) << c.expected.name << ": peak memory grew (kB)";
        // tmp must be left empty: nothing unpacked and nothing left behind.
        EXPECT_EQ(EverythingBelow(tmp), std::vector<std::string>()) << c.expected.name << ": left in tmp/";
        EXPECT_TRUE(suite->target.server.IsRunning());
    }
}

TEST_F(ImportBadFiles, ExternalEntitiesAreNeverRead)
{
    // The process ID makes the marker differ from run to run, so only a read of the secret file
    // could bring it into any output.
    const std::string marker = "MARKER-" + std::to_string(::getpid()) + "-d41d8cd9";
    const std::string secret = Folder("secret") + "/secret.txt";
    WriteBytes(secret, marker);
    // The DTD defines the entity leaked as the marker, for the cases that load it from outside.
    WriteBytes(Folder("secret") + "/secret.dtd", "<!ENTITY leaked \"" + marker + "\">");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    const std::string xml = BaseXml();
    const struct {
        const char* name;
        std::string doctype;
        std::string reference;
    } cases[] = {
        {"general entity", "<!DOCTYPE epcraTier2Dataset [<!ENTITY leaked SYSTEM \"file://" + secret + "\">]>\n",
         "&leaked;"},
        {"parameter entity",
         "<!DOCTYPE epcraTier2Dataset [<!ENTITY % remote SYSTEM \"file://" + Folder("secret") +
             "/secret.dtd\"> %remote;]>\n",
         "&leaked;"},
        {"external subset", "<!DOCTYPE epcraTier2Dataset SYSTEM \"file://" + Folder("secret") + "/secret.dtd\">\n",
         "&leaked;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = Replaced(xml, declaration, declaration + c.doctype, false);
        bytes = Replaced(bytes, "<facilityName>", "<facilityName>" + c.reference, false);
        const std::string path = Folder(std::string("entity ") + c.name) + "/data.xml";
        WriteBytes(path, bytes);
        const std::string before = readback::FileBytes(suite->target.DataFile());
        GenericTreeElement actions = suite->target.Process(path);
        // The marker must appear in neither the response, the staged database nor any file in the
        // imports folder.
        EXPECT_EQ(actions.GetAsJson().find(marker), std::string::npos) << actions.GetAsJson();
        const std::string staged = readback::FileBytes(suite->target.DataFolder() + "/tmp/import.db3");
        EXPECT_EQ(staged.find(marker), std::string::npos);
        std::vector<std::string> logs;
        Poco::File(suite->target.DataFolder() + "/imports").list(logs);
        for (const std::string& log : logs)
            EXPECT_EQ(exportcheck::ReadAll(suite->target.DataFolder() + "/imports/" + log).find(marker),
                      std::string::npos)
                << log;
        EXPECT_TRUE(readback::FileBytes(suite->target.DataFile()) == before);
    }
}

// The sound file the cases above were made from integrates without any
// error, though its archive brings no attachment files.
TEST_F(ImportBadFiles, SoundArchiveWithoutAttachmentsIntegrates)
{
    ImportingServer& target = suite->target;
    // The exported file set held 3 facilities, so integrating it adds exactly 3.
    const long long before = target.Count("Facilities");
    target.ImportWhole(suite->files.path + "/base-xml.zip");
    EXPECT_EQ(target.Count("Facilities"), before + 3);
    EXPECT_EQ(target.Query("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace importe2e
