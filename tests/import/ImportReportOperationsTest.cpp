// ImportReportOperationsTest.cpp
//
// "SaveImportHtml" and "SaveImportSummaryHtml" through the running server:
// the log folded into the issues report, the summary inserted into reports or
// stored alone, and request paths that never lead a write out of "imports".
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Poco/File.h>

#include "support/ExportRequest.h"
#include "support/RunningServer.h"
#include "util/Dates.h"
#include "util/Escaping.h"

namespace importcore {

namespace {

// reportName in SetUp repeats this stamp with '-', ':' and '.' written as '_' and the space kept.
// It is the stamp each report name must carry for the write to be accepted.
const char kStamp[] = "2024-03-05 14:22:31.123";
// Inserted between the report and the escaped log text; one test pins its length at 113
// characters.
const char kLogHeading[] = "<br /><br /><h1>Import Issues (Complete Log)</h1><br /><div style=\"white-space: "
                           "pre-wrap; word-break: keep-all;\">";

}  // namespace

class ImportReports : public RunningServer {
protected:
    // The base SetUp runs first so that server exists. The "imports" folder is then created under
    // its shared data folder.
    void SetUp() override
    {
        RunningServer::SetUp();
        imports = server.SharedDataFolder() + "/imports";
        Poco::File(imports).createDirectories();
        reportName = "import_2024_03_05 14_22_31_123_log_facilities";
    }
    bool Exists(const std::string& path) const { return Poco::File(path).exists(); }
    // The stamp defaults to kStamp. Passing another stamp shows that a report named for a
    // different import is refused.
    GenericTreeElement SaveHtml(const std::string& html, const std::string& issuesPath,
                                const std::string& stamp = kStamp)
    {
        return Ajax("SaveImportHtml",
                    "{\"html\":" + JsonQuoted(html) + ",\"issuesPath\":" + JsonQuoted(issuesPath) +
                        ",\"importDateTimeStamp\":" + JsonQuoted(stamp) + "}");
    }
    // pathsJson is raw JSON array text and is inserted as is. The two HTML bodies are fixed: the
    // whole summary is used for a file of its own, the body without header for insertion.
    GenericTreeElement SaveSummary(const std::string& importFilePath, const std::string& pathsJson)
    {
        return Ajax("SaveImportSummaryHtml",
                    "{\"html\":\"<p>whole summary</p>\",\"htmlNoHeader\":\"<p>body</p>\","
                    "\"importFilePath\":" +
                        JsonQuoted(importFilePath) + ",\"htmlFilePaths\":" + pathsJson +
                        ",\"importDateTimeStamp\":" + JsonQuoted(kStamp) + "}");
    }
    std::string imports;
    std::string reportName;
};

// FILE_PROCESSED_TIME_PLACEHOLDER becomes "File processed " plus the display form of the stamp.
// The log is appended with &, <, ", ' escaped, and is then removed.
TEST_F(ImportReports, IssuesReportFoldsInTheEscapedLogAndThenDeletesIt)
{
    const std::string log = imports + "/" + reportName + ".txt";
    server.WriteFile(log, "Import of CSV file /x/facilities.csv\n\nline with a < b & c \"q\" 'a'\n");
    const GenericTreeElement reply =
        SaveHtml("<html>\n<p>FILE_PROCESSED_TIME_PLACEHOLDER</p>\n</html>", imports + "/" + reportName + ".html");
    EXPECT_EQ(ActionNames(reply), std::vector<std::string>{"none"}) << reply.GetAsJson();
    EXPECT_EQ(std::string(kLogHeading).size(), 113u);
    EXPECT_EQ(server.ReadFile(imports + "/" + reportName + ".html"),
              "<html>\n<p>File processed " + NormalizeDateTimeStringForDisplay(kStamp) + "</p>\n</html>" + kLogHeading +
                  "Import of CSV file /x/facilities.csv\n\nline with a &lt; b &amp; c &quot;q&quot; &#39;a&#39;\n"
                  "<br /></div>");
    EXPECT_FALSE(Exists(log));

    // An empty log adds no heading and is deleted all the same.
    server.WriteFile(log, "");
    // With an empty log, the HTML is written unchanged.
    SaveHtml("<p>only</p>", imports + "/" + reportName + ".html");
    EXPECT_EQ(server.ReadFile(imports + "/" + reportName + ".html"), "<p>only</p>");
    EXPECT_FALSE(Exists(log));
}

TEST_F(ImportReports, IssuesReportPathsOutsideTheReportsAreRefused)
{
    const std::string outside = server.SharedRoot() + "/outside";
    Poco::File(outside).createDirectories();
    const std::string log = imports + "/" + reportName + ".txt";
    server.WriteFile(log, "the log\n");
    // A report-named link in "imports" points at a file outside that does not exist; it must not
    // be created through the link.
    ASSERT_EQ(::symlink((outside + "/target.html").c_str(), (imports + "/import_link_log_x.html").c_str()), 0);
    const struct {
        std::string path;
        std::string stamp;
    } cases[] = {
        {outside + "/" + reportName + ".html", kStamp},                     // another folder
        {imports + "/../" + reportName + ".html", kStamp},                  // leaves the folder
        {imports + "/sub/../../outside/" + reportName + ".html", kStamp},   // through a missing folder
        {imports + "/" + reportName + ".txt", kStamp},                      // the log itself
        {imports + "/" + reportName + ".html", "2024-03-06 00:00:00.000"},  // another import's stamp
        {imports + "/notes.html", kStamp},                                  // not a report name
        {imports + "/import_link_log_x.html", "link"},                      // a link named like a report
    };
    for (const auto& c : cases) {
        const GenericTreeElement reply = SaveHtml("<p>x</p>", c.path, c.stamp);
        EXPECT_TRUE(HasAction(reply, "show-error")) << c.path << reply.GetAsJson();
        // The log is unchanged after every refusal, so a refused request neither folds in nor
        // deletes it.
        EXPECT_EQ(server.ReadFile(log), "the log\n") << c.path;
    }
    // Neither the outside folder, the link target, nor the folder above "imports" gains a file.
    EXPECT_FALSE(Exists(outside + "/" + reportName + ".html"));
    EXPECT_FALSE(Exists(outside + "/target.html"));
    EXPECT_FALSE(Exists(server.SharedDataFolder() + "/" + reportName + ".html"));
}

TEST_F(ImportReports, SummaryGoesAfterTheFirstLineOfEachReportOrIntoAFileOfItsOwn)
{
    const std::string first = imports + "/import_a_log_one.html";
    const std::string single = imports + "/import_b_log_two.html";
    server.WriteFile(first, "<h1>one</h1>\n<p>rest</p>\n");
    server.WriteFile(single, "<h1>no line feed</h1>");
    const GenericTreeElement reply = SaveSummary("/x/facilities.zip",
                                                 "[" + JsonQuoted(first) + "," + JsonQuoted(single) + "," +
                                                     JsonQuoted(imports + "/import_c_log_missing.html") + "]");
    EXPECT_EQ(ActionNames(reply), std::vector<std::string>{"none"}) << reply.GetAsJson();
    // The summary heading and body go right after the first line feed. A report with no line feed
    // is left as it was, and a missing report is skipped.
    EXPECT_EQ(server.ReadFile(first), "<h1>one</h1>\n<h1>Import Summary</h1><p>body</p>\n<br />\n<p>rest</p>\n");
    EXPECT_EQ(server.ReadFile(single), "<h1>no line feed</h1>");
    // At least one report took the summary, so no summary file of its own is written.
    EXPECT_FALSE(Exists(imports + "/import_2024_03_05 14_22_31_123_summary_facilities.html"));

    // When no listed path is an existing report inside "imports", the whole summary is stored
    // alone. It is named from the stamp plus the import file's base name, or from the stamp alone
    // when the path is empty.
    const struct {
        const char* importFilePath;
        const char* summaryName;
    } alone[] = {
        {"/x/facilities.zip", "import_2024_03_05 14_22_31_123_summary_facilities.html"},
        {"", "import_2024_03_05 14_22_31_123_summary.html"},
    };
    const std::string outsideReport = server.SharedRoot() + "/import_d_log_outside.html";
    server.WriteFile(outsideReport, "<h1>outside</h1>\n<p>keep</p>");
    for (const auto& c : alone) {
        const GenericTreeElement written = SaveSummary(c.importFilePath,
                                                       "[" + JsonQuoted(imports + "/import_e_log_missing.html") + "," +
                                                           JsonQuoted(outsideReport) + "]");
        EXPECT_EQ(ActionNames(written), std::vector<std::string>{"none"}) << written.GetAsJson();
        EXPECT_EQ(server.ReadFile(imports + "/" + c.summaryName), "<p>whole summary</p>") << c.summaryName;
    }
    // The report outside "imports" is never modified, even though its name looks like a report.
    EXPECT_EQ(server.ReadFile(outsideReport), "<h1>outside</h1>\n<p>keep</p>");
}

}  // namespace importcore
