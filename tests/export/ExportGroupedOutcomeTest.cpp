// ExportGroupedOutcomeTest.cpp
//
// What an export's reply says against what it did to the user's files. A
// grouped export of every file type names exactly the files that now differ
// from what was there before, in group order, each whole, and answers
// "operation-canceled" only when no file was replaced. A failure at a later
// group, or while a group's file is completed behind the next group, ends
// the export, and its error names the files written before it; a read that
// fails partway never answers that a file was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sys/stat.h>

#include <Poco/File.h>

#include "support/CheckedZipArchive.h"
#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/FileSizeLimit.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const char kBefore[] = "the file the user had before the export\n";
// More cancel checks than a grouped export here makes from its first
// message: a sweep ends at the first run that is over before its cancel.
constexpr int kMostCancelChecks = 1000;

std::string ShownError(const GenericTreeElement& actions)
{
    const GenericTreeElement error = FindAction(actions, "show-error");
    return error.GetType() == GENERIC_TREE_OBJECT ? error.O("message").GetAsString(true) : "";
}

// The list rule of the reply to a grouped export: the lead, the first
// three paths, "..." for more.
std::string ListedFiles(const std::string& lead, const std::vector<std::string>& paths)
{
    std::string message = lead + paths.at(0) + "</li>";
    for (size_t i = 1; i < paths.size() && i < 3; ++i)
        message += "<li>" + paths[i] + "</li>";
    if (paths.size() >= 4)
        message += "<li>...</li>";
    return message + "</ul>";
}

// Each entry of an archive as libzip reads it back whole (which checks its
// CRC), a line of name, size and CRC; or libzip's reason.
std::string ArchiveEntries(const std::string& path)
{
    const CheckedZipArchive checked(path);
    if (!checked.archive)
        return checked.failure;
    std::string entries;
    const zip_int64_t count = zip_get_num_entries(checked.archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_file_t* file = zip_stat_index(checked.archive, i, 0, &stat) == 0 ? zip_fopen_index(checked.archive, i, 0)
                                                                             : nullptr;
        if (!file)
            return entries + "entry " + std::to_string(i) + " cannot be opened";
        char buffer[1 << 16];
        zip_int64_t got;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        }
        zip_fclose(file);
        if (got < 0)
            return entries + stat.name + " cannot be read back";
        entries += std::string(stat.name) + " " + std::to_string(stat.size) + " " + std::to_string(stat.crc) + "\n";
    }
    return entries;
}

// The file names of a grouped export to chosen, one per group in order.
std::vector<std::string> GroupFiles(const std::string& chosen, const std::vector<std::string>& groups)
{
    const fs::path path(chosen);
    std::vector<std::string> files;
    for (const std::string& group : groups)
        files.push_back(
            (path.parent_path() / (path.stem().string() + "_" + group + path.extension().string())).string());
    return files;
}

// Three facilities, each its own group by state, written CO, NH, TX; NH and
// TX with chemicals and contacts, NH with a site plan.
class GroupedOutcomeServer : public SeededServer {
protected:
    std::string Binary() override { return ServerProcess::TestOperationsBinary(); }
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([this](sqlite3* db) {
            seed::Facility(db, "F-CO", "CO");
            seed::CompleteFacility(db, "F-NH", "NH", dataFolder);
            seed::CompleteFacility(db, "F-TX", "TX", dataFolder);
            SeedMore(db);
        });
        Start();
    }
    void TearDown() override { server.Stop(); }
    virtual void SeedMore(sqlite3*) {}
    virtual void Start() { StartServer(); }

    // The files, each holding the bytes the user had before again.
    void WriteBefore(const std::vector<std::string>& files)
    {
        for (const std::string& file : files)
            server.WriteFile(file, kBefore);
    }

    // The files that no longer hold the bytes the user had, in order.
    static std::vector<std::string> Replaced(const std::vector<std::string>& files)
    {
        std::vector<std::string> replaced;
        for (const std::string& file : files)
            if (exportcheck::ReadAll(file) != kBefore)
                replaced.push_back(file);
        return replaced;
    }

    // Why the file is not a whole export of its type holding the facility,
    // by tools this program did not write; empty when it is.
    static std::string WholeFileProblem(const std::string& type, const std::string& path, const std::string& facility)
    {
        std::string output;
        if (type == "pdf") {
            if (exportcheck::Run("qpdf --check " + exportcheck::Quoted(path), &output) != 0)
                return "qpdf: " + output;
            if (exportcheck::Run("pdftotext " + exportcheck::Quoted(path) + " -", &output) != 0)
                return "pdftotext: " + output;
            return output.find("Facility " + facility) != std::string::npos ? "" : "no " + facility + ": " + output;
        }
        if (exportcheck::Run("unzip -t " + exportcheck::Quoted(path), &output) != 0)
            return "unzip: " + output;
        const std::string entries = ArchiveEntries(path);
        if (entries.find(type == "xml" ? "epcra_tier2_data.xml " : "Tier2Facilities.csv ") == std::string::npos)
            return "entries: " + entries;
        const std::string text = type == "xml" ? "epcra_tier2_data.xml" : "Tier2Facilities.csv";
        const std::string unzipped = exportcheck::Quoted(path) + " " + text;
        if (type == "xml" && exportcheck::Run("unzip -p " + unzipped + " | xmllint --noout -", &output) != 0)
            return "xmllint: " + output;
        exportcheck::Run("unzip -p " + unzipped, &output);
        return output.find(facility) != std::string::npos ? "" : "no " + facility + " in " + text;
    }

    // Hidden part files beside the destinations; empty when none.
    std::string PartFiles()
    {
        std::string found;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().filename().string()[0] == '.')
                found += entry.path().string() + " ";
        return found;
    }

    TempFolder outFolder;  // removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
};

// A grouped export of one file type, by state, run with the test server's
// cancel at each cancel check from the operation's first message on, in
// turn, until a run ends before its cancel comes (the run without a cancel).
// Whatever the cancel stopped, the reply names exactly the files that were
// replaced, in group order, by the list rule, and each is the whole file of
// its group (the archives entry for entry as written without a cancel, each
// report checked by qpdf and pdftotext); "operation-canceled" only when none
// was. Checks made on the thread that completes a group's file behind the
// next group count too, so cancels land in those completions as well. One
// test for each type, each a sweep of about a hundred runs.
class GroupedOutcomeSweep : public GroupedOutcomeServer, public ::testing::WithParamInterface<std::string> {};

TEST_P(GroupedOutcomeSweep, ReplyListsExactlyTheReplacedFilesWhateverTheCancelStopped)
{
    const std::vector<std::string> groups = {"CO", "NH", "TX"};
    const std::string type = GetParam();
    const std::string extension = type == "pdf" ? "pdf" : "zip";
    const auto bodyFor = [&](const std::string& chosen) {
        return ExportFileBody(chosen, type, "facilities", "all", "facilities", "streetAddressState");
    };
    // The files as written without a cancel, checked whole once.
    const std::vector<std::string> whole = GroupFiles(out + "/Whole." + extension, groups);
    GenericTreeElement actions = server.Ajax("ExportFile", bodyFor(out + "/Whole." + extension));
    ASSERT_EQ(ActionNames(actions), std::vector<std::string>{"exported-file"}) << actions.GetAsJson();
    std::map<std::string, std::string> wholeEntries;
    for (size_t i = 0; i < groups.size(); ++i) {
        ASSERT_EQ(WholeFileProblem(type, whole[i], "F-" + groups[i]), "") << whole[i];
        wholeEntries[groups[i]] = ArchiveEntries(whole[i]);
    }
    // Reports print the day they were made: each different one is checked.
    std::map<std::string, std::string> checkedReports;

    const std::string chosen = out + "/Tier2." + extension;
    const std::vector<std::string> files = GroupFiles(chosen, groups);
    bool ranToTheEnd = false;
    int canceledRuns = 0;
    int listingRuns = 0;
    for (int checks = 0; checks < kMostCancelChecks && !ranToTheEnd; ++checks) {
        const std::string where = type + " canceled at check " + std::to_string(checks) + ": ";
        WriteBefore(files);
        server.Ajax("TestCancelOn",
                    "{\"progressMessage\": \"Exporting ...\", \"checksAfter\": " + std::to_string(checks) + "}");
        actions = server.Ajax("ExportFile", bodyFor(chosen));
        ranToTheEnd =
            !FindAction(server.Ajax("TestCancelOn", "{ }"), "test-cancel-armed").O("previousFired").GetAsBoolean();
        const std::vector<std::string> replaced = Replaced(files);
        if (ranToTheEnd) {
            EXPECT_EQ(replaced, files) << where << "without a cancel every group is written";
        }
        if (replaced.empty()) {
            ++canceledRuns;
            EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"operation-canceled"})
                << where << actions.GetAsJson();
        } else if (ActionNames(actions) != std::vector<std::string>{"exported-file"}) {
            ADD_FAILURE() << where << "files were replaced, but the reply is " << actions.GetAsJson();
        } else {
            ++listingRuns;
            const GenericTreeElement result = FindAction(actions, "exported-file").O("result");
            EXPECT_EQ(result.O("title").GetAsString(true), "Export Files Created") << where;
            EXPECT_EQ(result.O("message").GetAsString(true),
                      ListedFiles("Exported to a set of files, including:<ul><li>", replaced))
                << where;
            EXPECT_EQ(result.O("filePath").GetAsString(true), replaced[0]) << where;
        }
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string bytes = exportcheck::ReadAll(files[i]);
            if (bytes == kBefore)
                continue;
            if (type != "pdf") {
                EXPECT_EQ(ArchiveEntries(files[i]), wholeEntries[groups[i]]) << where << files[i];
                continue;
            }
            if (!checkedReports.count(bytes))
                checkedReports[bytes] = WholeFileProblem(type, files[i], "F-" + groups[i]);
            EXPECT_EQ(checkedReports[bytes], "") << where << files[i];
        }
        EXPECT_FALSE(fs::exists(chosen)) << where;
        EXPECT_EQ(PartFiles(), "") << where;
    }
    EXPECT_TRUE(ranToTheEnd) << type << ": the cancel still came after " << kMostCancelChecks << " checks";
    // The sweep met both answers: cancels that kept every file, and cancels
    // after a group was in place.
    EXPECT_GT(canceledRuns, 0) << type;
    EXPECT_GT(listingRuns, 1) << type;
}

INSTANTIATE_TEST_SUITE_P(FileTypes, GroupedOutcomeSweep, ::testing::Values("xml", "csv", "pdf"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

const char kWrittenBeforeError[] = "<br /><br />Files written before the error:<ul><li>";

// A group whose destination cannot be opened (a folder stands at its name)
// ends a grouped export with that error, and the reply names after it, by
// the list rule, exactly the files of the groups before, which now hold
// their whole new export; a failure at the first group is answered with the
// error alone. Both operations that write grouped files, each file type.
TEST_F(GroupedOutcomeServer, FailureAtALaterGroupNamesTheFilesWrittenBeforeIt)
{
    const std::vector<std::string> groups = {"CO", "NH", "TX"};
    const std::string hint = "<br /><br />If a previous version of the file is open, close it and try saving again.";
    const struct {
        const char* operation;
        const char* type;
        size_t failing;  // the group whose destination is a folder
    } cases[] = {
        {"ExportFile", "xml", 2}, {"ExportFile", "pdf", 2},          {"ExportFile", "csv", 1},
        {"ExportFile", "xml", 0}, {"WriteSubmissionFile", "xml", 2}, {"WriteSubmissionFile", "xml", 0},
    };
    for (const auto& c : cases) {
        const bool submission = std::string(c.operation) == "WriteSubmissionFile";
        const std::string where = std::string(c.operation) + " " + c.type + ", " + groups[c.failing] + " a folder: ";
        const std::string chosen = out + "/" + c.operation + "_" + c.type + "_" + std::to_string(c.failing) +
            (c.type == std::string("pdf") ? ".pdf" : ".zip");
        std::vector<std::string> files = GroupFiles(chosen, groups);
        WriteBefore(files);
        const std::string folder = files[c.failing];
        fs::remove(folder);
        fs::create_directory(folder);
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(c.failing));
        const std::vector<std::string> written(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(c.failing));

        const GenericTreeElement actions = server.Ajax(
            c.operation,
            submission ? SubmissionBody(chosen, "all", "streetAddressState")
                       : ExportFileBody(chosen, c.type, "facilities", "all", "facilities", "streetAddressState"));
        ASSERT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << where << actions.GetAsJson();
        const std::string error = submission
            ? "An error was encountered when writing the submission file: Could not open the export file: " + folder
            : "An error was encountered during the export: Could not open the export file: " + folder + hint;
        EXPECT_EQ(ShownError(actions), written.empty() ? error : error + ListedFiles(kWrittenBeforeError, written))
            << where;
        EXPECT_EQ(Replaced(files), written) << where;
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(WholeFileProblem(c.type, written[i], "F-" + groups[i]), "") << where << written[i];
        EXPECT_TRUE(fs::is_directory(folder)) << where;
        EXPECT_EQ(PartFiles(), "") << where;
    }
}

// A fourth group, UT, after TX. NH's site plan is two megabytes that do not
// compress, and the server may write no file past one megabyte: NH's
// archive fails as its attachments are added, which happens while TX is
// being written.
class CompletionFailureServer : public GroupedOutcomeServer {
protected:
    void SeedMore(sqlite3* db) override { seed::Facility(db, "F-UT", "UT"); }
    void Start() override
    {
        std::string plan(2 << 20, '\0');
        std::mt19937 random(7);
        for (char& byte : plan)
            byte = static_cast<char>(random());
        server.WriteFile(dataFolder + "/attachments/F-NH/site-plan.pdf", plan);
        // The server inherits the limit, and the ignored SIGXFSZ with it.
        const FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.IsSet());
        StartServer();
    }
};

// The failure of NH's archive ends the export: TX, whose export was under
// way, and UT keep what they held, CO (written before) stays, and the reply
// is NH's failure, naming CO as written before it; also when TX's own
// export then fails too (its destination is a pipe, refused at once), as
// NH's failure came first.
TEST_F(CompletionFailureServer, FailureBehindTheNextGroupEndsTheExportWithThatFailure)
{
    const std::vector<std::string> groups = {"CO", "NH", "TX", "UT"};
    for (const bool pipeForTx : {false, true}) {
        const std::string where = pipeForTx ? "TX a pipe: " : "TX a file: ";
        const std::string chosen = out + (pipeForTx ? "/Piped.zip" : "/Tier2.zip");
        const std::vector<std::string> files = GroupFiles(chosen, groups);
        WriteBefore(files);
        if (pipeForTx) {
            fs::remove(files[2]);
            ASSERT_EQ(::mkfifo(files[2].c_str(), 0600), 0) << files[2];
        }
        const GenericTreeElement actions = server.Ajax(
            "ExportFile", ExportFileBody(chosen, "xml", "facilities", "all", "facilities", "streetAddressState"));
        EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << where << actions.GetAsJson();
        const std::string shown = ShownError(actions);
        EXPECT_NE(shown.find("Could not save the export file " + files[1]), std::string::npos) << where << shown;
        const std::string listed = ListedFiles(kWrittenBeforeError, {files[0]});
        EXPECT_EQ(shown.find(listed), shown.size() - listed.size()) << where << shown;
        EXPECT_EQ(WholeFileProblem("xml", files[0], "F-CO"), "") << where;
        EXPECT_TRUE(exportcheck::ReadAll(files[1]) == kBefore) << where << "NH was replaced";
        if (pipeForTx) {
            struct stat info;
            EXPECT_TRUE(::stat(files[2].c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << where;
        } else {
            EXPECT_TRUE(exportcheck::ReadAll(files[2]) == kBefore) << where << "TX was written after NH failed";
        }
        EXPECT_TRUE(exportcheck::ReadAll(files[3]) == kBefore) << where << "UT was written after NH failed";
        EXPECT_EQ(PartFiles(), "") << where;
    }
}

// 1,100 facilities, each with a chemical stored in a place, listed and
// stored in one order. Before the server starts, the last page of the
// storage locations' rows (or of the table DamagedTable names) is
// overwritten with zeros, as a damaged disk would leave it: only the last
// facilities' locations are on it, and they are read with their batch, so
// the export reads and writes its first batches before a read fails.
class DamagedTableServer : public GroupedOutcomeServer {
protected:
    virtual const char* DamagedTable() const { return "StorageLocations"; }
    void SeedMore(sqlite3* db) override
    {
        const char* sql =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
            "SELECT printf('F-MANY-%04d', i), printf('Many %04d', i), 'KS' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO Chemicals (recordId, parentRecordId, chemName) "
            "SELECT printf('F-MANY-%04d-chem', i), printf('F-MANY-%04d', i), 'Chemical ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO StorageLocations (recordId, parentRecordId, locationDescription) "
            "SELECT printf('F-MANY-%04d-loc', i), printf('F-MANY-%04d-chem', i), 'Shed ' || i FROM n;";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    void Start() override
    {
        long long page = 0;
        long long pageSize = 0;
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(dataFile.c_str(), &db), SQLITE_OK);
            const auto one = [db](const char* sql, long long& value, const char* table = nullptr) {
                sqlite3_stmt* stmt = nullptr;
                const bool read = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
                    (!table || sqlite3_bind_text(stmt, 1, table, -1, SQLITE_STATIC) == SQLITE_OK) &&
                    sqlite3_step(stmt) == SQLITE_ROW;
                if (read)
                    value = sqlite3_column_int64(stmt, 0);
                sqlite3_finalize(stmt);
                return read;
            };
            const bool found =
                one("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path DESC", page,
                    DamagedTable()) &&
                one("PRAGMA page_size", pageSize);
            sqlite3_close(db);
            ASSERT_TRUE(found) << "the last page of " << DamagedTable() << " was not found";
        }
        std::fstream file(dataFile, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((page - 1) * pageSize);
        const std::string zeros(pageSize, '\0');
        file.write(zeros.data(), zeros.size());
        ASSERT_TRUE(file.good());
        file.close();
        StartServer();
    }
};

// Each file type: the reply is the read's failure, the previous file is
// as it was, and the export had written records before the read failed.
TEST_F(DamagedTableServer, ReadFailingPartwayIsAFailureAndKeepsThePreviousFile)
{
    const struct {
        const char* type;
        const char* file;
    } cases[] = {{"xml", "many.zip"}, {"csv", "many-csv.zip"}, {"pdf", "many.pdf"}};
    for (const auto& c : cases) {
        const std::string path = out + "/" + c.file;
        server.WriteFile(path, kBefore);
        const size_t logFrom = server.CapturedLog().size();
        const GenericTreeElement actions =
            server.Ajax("ExportFile", ExportFileBody(path, c.type, "facilities", "all"));
        EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << c.type << actions.GetAsJson();
        EXPECT_NE(ShownError(actions).find("malformed"), std::string::npos) << c.type << ShownError(actions);
        EXPECT_TRUE(exportcheck::ReadAll(path) == kBefore) << c.type << ": the previous file was replaced";
        EXPECT_NE(server.CapturedLog().find("Export progress: Processed ", logFrom), std::string::npos)
            << c.type << ": the read failed before any record was written\n" << server.CapturedLog().substr(logFrom);
        EXPECT_EQ(PartFiles(), "") << c.type;
    }
}

// The many facilities each linked to a contact of their own, stored after
// the links of the facilities seeded first; the last page of a table or
// index that an export reads whole is damaged.
struct DamagedRead {
    const char* table;   // the table or index damaged
    const char* type;    // the export's file type
    const char* module;  // the export's module
    const char* record;  // the one record exported, or empty for all
    const char* read;    // what the failure names
};

void PrintTo(const DamagedRead& c, std::ostream* os)
{
    *os << c.table;
}

class DamagedReadServer : public DamagedTableServer, public ::testing::WithParamInterface<DamagedRead> {
protected:
    const char* DamagedTable() const override { return GetParam().table; }
    void SeedMore(sqlite3* db) override
    {
        DamagedTableServer::SeedMore(db);
        const char* sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
                          "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
                          "SELECT printf('L-MANY-%04d', i), printf('C-MANY-%04d', i), printf('F-MANY-%04d', i) FROM n;";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
};

// Reads of whole tables that come before the records: the report's read of
// every chemical and contact link, which finds what belongs to its one
// record, and the count of the records to export. When one fails the
// export fails naming that read and its reason, and the previous file
// stays, rather than going on to a report that lacks what the links give it
// or an export sized on a count it does not have.
TEST_P(DamagedReadServer, ExportFailsNamingTheWholeTableReadThatFailed)
{
    const DamagedRead& c = GetParam();
    const std::string path = out + "/one." + (c.type == std::string("pdf") ? "pdf" : "zip");
    server.WriteFile(path, kBefore);
    std::string body = ExportFileBody(path, c.type, c.module, *c.record ? "selected" : "all");
    const std::string noDetail = "\"detailRecordId\": \"\"";
    body.replace(body.find(noDetail), noDetail.size(), "\"detailRecordId\": " + JsonQuoted(c.record));
    const GenericTreeElement actions = server.Ajax("ExportFile", body);
    EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << actions.GetAsJson();
    const std::string shown = ShownError(actions);
    EXPECT_NE(shown.find(c.read), std::string::npos) << shown;
    EXPECT_NE(shown.find("malformed"), std::string::npos) << shown;
    EXPECT_TRUE(exportcheck::ReadAll(path) == kBefore) << "the export replaced the previous file";
    EXPECT_EQ(PartFiles(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Reads, DamagedReadServer,
    ::testing::Values(
        DamagedRead{"Chemicals", "pdf", "chemicals", "F-NH-chem",
                    "FillChemicalsToFacilitiesCache() failed while stepping"},
        DamagedRead{"ContactLinks", "pdf", "contacts", "F-NH-owner",
                    "FillContactsToFacilitiesCache() failed while stepping"},
        // The count reads the table's smallest index (of one column, the
        // first of them made), which no other read of this export does.
        DamagedRead{"facilities_county_index", "csv", "facilities", "", "SELECT COUNT(*)"}),
    [](const ::testing::TestParamInfo<DamagedRead>& info) { return std::to_string(info.index); });

// The values of a grouped export are read before its first group, here
// through the index of the grouped column, damaged.
class DamagedGroupValuesServer : public DamagedTableServer {
protected:
    const char* DamagedTable() const override { return "facilities_street_address_state_index"; }
};

// The failure names the function whose read failed, and no group is written.
TEST_F(DamagedGroupValuesServer, AFailedReadOfTheGroupValuesNamesTheReader)
{
    const GenericTreeElement actions = server.Ajax(
        "ExportFile", ExportFileBody(out + "/Tier2.zip", "csv", "facilities", "all", "facilities", "streetAddressState"));
    EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << actions.GetAsJson();
    const std::string shown = ShownError(actions);
    EXPECT_NE(shown.find("ExportFilesGroupedByValue() failed in ReadGroupValues(): ReadGroupValues() "),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("malformed"), std::string::npos) << shown;
    EXPECT_TRUE(fs::is_empty(out)) << "a group was written";
    EXPECT_EQ(PartFiles(), "");
}

}  // namespace
