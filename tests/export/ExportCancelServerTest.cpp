// ExportCancelServerTest.cpp
//
// The reply of an export tells the truth about the user's file: a cancel
// that lands while the file is being put in place is answered
// "operation-canceled" only when the file still holds its previous bytes,
// and any other answer comes with a whole file. The cancels are raised by the
// test server's trigger at a chosen cancel check, so each lands at the same
// place on every run; the same trigger kills the server there, which leaves
// the user's file and nothing beside it. Destinations that are not files: a
// pipe is refused at once, a device is written.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <Poco/File.h>

#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/SeededServer.h"
#include "support/TestDevices.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const char kPrevious[] = "the previous file, which a canceled export must leave as it was\n";
// Facilities with coordinates: every one is a placemark of the map.
const std::vector<std::string> kStates = {"CO", "IA", "NH", "TX", "UT"};
// More than the cancel checks any save here makes after its starting point:
// a sweep ends at the first run that is over before its cancel comes.
constexpr int kMostChecks = 60;
// Two and a half copy blocks, so that a cancel can land between them.
constexpr size_t kSitePlanBytes = 5 * (1 << 20) / 2;

struct CanceledRun {
    GenericTreeElement actions;
    bool fired = false;  // whether the cancel was raised during the run
};

class ExportCancelServer : public SeededServer {
protected:
    std::string Binary() override { return ServerProcess::TestOperationsBinary(); }
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData([this](sqlite3* db) {
            seed::CompleteFacility(db, "F-TX", "TX", dataFolder);
            seed::CompleteFacility(db, "F-NH", "NH", dataFolder);
            for (const char* state : {"CO", "IA", "UT"})
                seed::Facility(db, std::string("F-") + state, state);
        });
        std::string plan;
        for (int line = 0; plan.size() < kSitePlanBytes; ++line)
            plan += "site plan line " + std::to_string(line) + "\n";
        sitePlan = dataFolder + "/attachments/F-NH/site-plan.pdf";
        server.WriteFile(sitePlan, plan);
        StartServer();
    }
    void TearDown() override { server.Stop(); }

    // Runs the operation with the test server's cancel raised at the
    // (checksAfter + 1)th cancel check after the progress message was shown
    // or, without one, after the destination's new file was opened.
    CanceledRun RunWithCancel(const std::string& operation, const std::string& body, const std::string& progress,
                              const std::string& destination, int checksAfter)
    {
        const std::string trigger = progress.empty() ? "\"newFileOf\": " + JsonQuoted(destination)
                                                     : "\"progressMessage\": " + JsonQuoted(progress);
        server.Ajax("TestCancelOn", "{" + trigger + ", \"checksAfter\": " + std::to_string(checksAfter) + "}");
        CanceledRun run;
        run.actions = server.Ajax(operation, body);
        const GenericTreeElement disarmed = server.Ajax("TestCancelOn", "{ }");
        run.fired = FindAction(disarmed, "test-cancel-armed").O("previousFired").GetAsBoolean();
        return run;
    }

    // Runs the operation with the test server's trigger counting the cancel
    // checks after the destination's new file was opened, and never firing:
    // how many there were.
    int ChecksAfterNewFileOpened(const std::string& operation, const std::string& body, const std::string& destination)
    {
        server.Ajax("TestCancelOn", "{\"newFileOf\": " + JsonQuoted(destination) + ", \"checksAfter\": 1000000}");
        const GenericTreeElement actions = server.Ajax(operation, body);
        EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"exported-file"}) << actions.GetAsJson();
        const GenericTreeElement disarmed = server.Ajax("TestCancelOn", "{ }");
        return static_cast<int>(FindAction(disarmed, "test-cancel-armed").O("previousChecks").GetAsInteger());
    }

    // Runs the operation with the test server killed by SIGKILL at the
    // (checksAfter + 1)th cancel check after the destination's new file was
    // opened, and starts it again. Whether the kill came before the end.
    bool RunKilledAt(const std::string& operation, const std::string& body, const std::string& destination,
                     int checksAfter)
    {
        server.SetNextSerial(1);
        server.Ajax("TestCancelOn",
                    "{\"newFileOf\": " + JsonQuoted(destination) + ", \"checksAfter\": " + std::to_string(checksAfter) +
                        ", \"kill\": true}");
        // A killed server sends no reply.
        if (!server.AjaxText(operation, 2, body).empty()) {
            server.AjaxText("TestCancelOn", 3, "{ }");
            return false;
        }
        EXPECT_EQ(server.WaitForExit(15000), -1) << "the server was not killed";
        server.SetNextSerial(1);
        StartServer();
        return true;
    }

    // What an export left behind: hidden files beside the destinations
    // and anything in the export's build folder. Empty when nothing.
    std::string Leftovers()
    {
        std::string found;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().filename().string()[0] == '.')
                found += entry.path().string() + " ";
        const fs::path build = dataFolder + "/tmp/export";
        if (fs::exists(build))
            for (const auto& entry : fs::directory_iterator(build))
                found += entry.path().string() + " ";
        return found;
    }

    // Why the file is not a whole export of its type, by tools this program
    // did not write; empty when it is.
    std::string WholeFileProblem(const std::string& type, const std::string& path)
    {
        std::string output;
        if (type == "pdf")
            return exportcheck::Run("qpdf --check " + exportcheck::Quoted(path), &output) == 0 ? "" : "qpdf: " + output;
        if (type == "kml") {
            if (!exportcheck::XmlIsWellFormed(path, &output))
                return "xmllint: " + output;
            const std::string map = exportcheck::ReadAll(path);
            size_t placemarks = 0;
            for (size_t at = map.find("<Placemark>"); at != std::string::npos; at = map.find("<Placemark>", at + 1))
                ++placemarks;
            return placemarks == kStates.size() ? "" : std::to_string(placemarks) + " placemarks";
        }
        if (!exportcheck::ZipIsSound(path, &output))
            return "unzip: " + output;
        const std::string folder = path + ".d";
        fs::remove_all(folder);
        if (!exportcheck::Unzip(path, folder))
            return "unzip could not extract";
        if (type == "csv") {
            // The contacts' set: each complete facility has three contacts with two phones each.
            const int contacts = exportcheck::CsvRecordsWithConstantFields(folder + "/Tier2Contacts.csv", &output);
            const int phones = exportcheck::CsvRecordsWithConstantFields(folder + "/Tier2Phones.csv", &output);
            return contacts == 7 && phones == 13
                ? ""
                : "contacts " + std::to_string(contacts) + ", phones " + std::to_string(phones) + ": " + output;
        }
        if (exportcheck::ReadAll(folder + "/SitePlansTemp/F-NH/site-plan.pdf") != exportcheck::ReadAll(sitePlan))
            return "the site plan differs";
        return exportcheck::XmlIsWellFormed(folder + "/epcra_tier2_data.xml", &output) ? "" : "xmllint: " + output;
    }

    TempFolder outFolder;  // removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
    std::string sitePlan;
};

// A table of saves, each canceled at its first cancel check after the file
// began to be put in place, then at each later check in turn until the
// cancel no longer comes before the end: in the copies of the report's pages,
// of an archive's kept entry (the contacts' set has two) and of its site
// plan, between the map's placemarks, and just before the rename.
TEST_F(ExportCancelServer, CancelDuringTheSaveIsAnsweredByWhatTheFileHolds)
{
    const struct {
        const char* type;
        const char* file;
        const char* progress;  // the cancel's starting point; empty: the opening of the new file
    } cases[] = {
        {"pdf", "report.pdf", ""},
        {"kml", "map.kml", ""},
        {"xml", "set.zip", "Zipping files ..."},
        {"csv", "contacts.zip", "Zipping files ..."},
    };
    for (const auto& c : cases) {
        const std::string path = out + "/" + c.file;
        const std::string body =
            ExportFileBody(path, c.type, c.type == std::string("csv") ? "contacts" : "facilities", "all");
        bool ranToTheEnd = false;
        for (int checks = 0; checks < kMostChecks && !ranToTheEnd; ++checks) {
            const std::string where = std::string(c.file) + " canceled at check " + std::to_string(checks) + ": ";
            server.WriteFile(path, kPrevious);
            const CanceledRun run = RunWithCancel("ExportFile", body, c.progress, path, checks);
            ranToTheEnd = !run.fired;
            const bool canceled = HasAction(run.actions, "operation-canceled");
            if (canceled) {
                EXPECT_EQ(ActionNames(run.actions), std::vector<std::string>{"operation-canceled"}) << where;
                EXPECT_TRUE(exportcheck::ReadAll(path) == kPrevious)
                    << where << "answered canceled, but the file was replaced";
            } else {
                EXPECT_EQ(ActionNames(run.actions), std::vector<std::string>{"exported-file"})
                    << where << run.actions.GetAsJson();
                EXPECT_EQ(WholeFileProblem(c.type, path), "") << where;
            }
            // The first check after the save began comes before the rename.
            if (checks == 0) {
                EXPECT_TRUE(run.fired && canceled) << where << "the cancel did not keep the previous file";
            }
            EXPECT_EQ(Leftovers(), "") << where;
        }
        EXPECT_TRUE(ranToTheEnd) << c.file << ": the cancel still came after " << kMostChecks << " checks";
    }
}

// A server killed while it writes the user's file, at the first cancel
// check after the new file was opened and at the last one, before the
// rename, when the new file is whole: the folder then holds the user's
// previous file, byte for byte, and nothing else.
TEST_F(ExportCancelServer, KillDuringTheSaveLeavesOnlyThePreviousFile)
{
    const struct {
        const char* type;
        const char* file;
    } cases[] = {
        {"pdf", "report.pdf"},
        {"kml", "map.kml"},
        {"xml", "set.zip"},
        {"csv", "contacts.zip"},
    };
    for (const auto& c : cases) {
        const std::string folder = out + "/" + c.type;
        Poco::File(folder).createDirectories();
        const std::string path = folder + "/" + c.file;
        const std::string body =
            ExportFileBody(path, c.type, c.type == std::string("csv") ? "contacts" : "facilities", "all");
        const auto namesInFolder = [&folder] {
            std::vector<std::string> names;
            Poco::File(folder).list(names);
            return names;
        };
        // A whole run first, which counts the checks.
        server.WriteFile(path, kPrevious);
        const int checks = ChecksAfterNewFileOpened("ExportFile", body, path);
        EXPECT_EQ(WholeFileProblem(c.type, path), "") << c.file;
        fs::remove_all(path + ".d");
        EXPECT_EQ(namesInFolder(), std::vector<std::string>{c.file}) << c.file;
        ASSERT_GT(checks, 0) << c.file << ": no cancel check after the new file was opened";
        for (const int killedAt : std::set<int>{0, checks - 1}) {
            const std::string where = std::string(c.file) + " killed at check " + std::to_string(killedAt) + " of " +
                std::to_string(checks) + ": ";
            server.WriteFile(path, kPrevious);
            ASSERT_TRUE(RunKilledAt("ExportFile", body, path, killedAt)) << where << "the export ended first";
            EXPECT_EQ(namesInFolder(), std::vector<std::string>{c.file}) << where;
            EXPECT_TRUE(exportcheck::ReadAll(path) == kPrevious) << where << "the previous file was changed";
        }
    }
}

// Each operation shows its own first message before any work: a cancel
// raised at it ends the operation before a file is begun.
TEST_F(ExportCancelServer, CancelAtTheFirstMessageWritesNothing)
{
    const struct {
        const char* operation;
        const char* type;
        const char* message;
    } cases[] = {
        {"ExportFile", "xml", "Exporting ..."},
        {"ExportFile", "pdf", "Exporting ..."},
        {"WriteSubmissionFile", "xml", "Writing submission file ..."},
    };
    for (const auto& c : cases) {
        const std::string where = std::string(c.operation) + " " + c.type;
        const std::string path = out + "/first." + (c.type == std::string("pdf") ? "pdf" : "zip");
        const std::string body = std::string(c.operation) == "WriteSubmissionFile"
            ? SubmissionBody(path, "all")
            : ExportFileBody(path, c.type, "facilities", "all");
        const CanceledRun run = RunWithCancel(c.operation, body, c.message, "", 0);
        EXPECT_TRUE(run.fired) << where << ": no cancel check followed \"" << c.message << "\"";
        EXPECT_EQ(ActionNames(run.actions), std::vector<std::string>{"operation-canceled"})
            << where << run.actions.GetAsJson();
        EXPECT_FALSE(fs::exists(path)) << where;
        EXPECT_EQ(Leftovers(), "") << where;
    }
}

// Groups are written one after another, CO first: a cancel when a group's
// file is begun keeps that file and the later ones as they were, and the
// reply lists the groups already in place, or is "operation-canceled" when
// there is none.
TEST_F(ExportCancelServer, CanceledGroupedExportListsOnlyTheFilesPutInPlace)
{
    const struct {
        const char* operation;
        const char* type;
        const char* name;
        const char* canceledAt;  // the group being begun when the cancel comes
        size_t placed;           // the groups before it
        const char* written;
        const char* lead;
    } cases[] = {
        {"ExportFile", "csv", "Groups", "IA", 1, "exported-file", "Exported to a set of files, including:<ul>"},
        {"WriteSubmissionFile", "xml", "Submission", "NH", 2, "wrote-submission-file",
         "Wrote a set of submission files, including:<ul>"},
        {"WriteSubmissionFile", "xml", "First", "CO", 0, "", ""},
    };
    for (const auto& c : cases) {
        const std::string chosen = out + "/" + c.name + ".zip";
        std::vector<std::string> paths;
        for (const std::string& state : kStates) {
            paths.push_back(out + "/" + c.name + "_" + state + ".zip");
            server.WriteFile(paths.back(), kPrevious);
        }
        const std::string body = std::string(c.operation) == "WriteSubmissionFile"
            ? SubmissionBody(chosen, "all", "streetAddressState")
            : ExportFileBody(chosen, c.type, "facilities", "all", "facilities", "streetAddressState");
        const std::string progress = std::string("Creating file for value \"") + c.canceledAt + "\"...";
        const CanceledRun run = RunWithCancel(c.operation, body, progress, "", 0);
        ASSERT_TRUE(run.fired) << c.name << ": the cancel never came";
        if (c.placed == 0) {
            EXPECT_EQ(ActionNames(run.actions), std::vector<std::string>{"operation-canceled"})
                << c.name << run.actions.GetAsJson();
        } else if (ActionNames(run.actions) != std::vector<std::string>{c.written}) {
            ADD_FAILURE() << c.name << " answered " << run.actions.GetAsJson();
        } else {
            const GenericTreeElement result = FindAction(run.actions, c.written).O("result");
            EXPECT_EQ(result.O("filePath").GetAsString(true), paths[0]) << c.name;
            std::string listed = c.lead;
            for (size_t i = 0; i < c.placed; ++i)
                listed += "<li>" + paths[i] + "</li>";
            EXPECT_EQ(result.O("message").GetAsString(true), listed + "</ul>") << c.name;
        }
        for (size_t i = 0; i < paths.size(); ++i) {
            if (i < c.placed) {
                EXPECT_TRUE(exportcheck::ZipIsSound(paths[i], nullptr)) << paths[i];
            } else {
                EXPECT_TRUE(exportcheck::ReadAll(paths[i]) == kPrevious)
                    << paths[i] << " was replaced after the cancel";
            }
        }
        EXPECT_FALSE(fs::exists(chosen)) << chosen;
        EXPECT_EQ(Leftovers(), "") << c.name;
    }
}

// A pipe without a reader would hold the export, and the operation lock,
// in open(): it is refused before anything is written, and the server
// answers the next operation. A device is written as before, and none of
// the system's: the report and the map go to a pseudo-terminal the test
// reads, whose bytes are then the whole file; the archives, whose writer
// goes back to complete each entry's header and so needs a device that
// seeks, to the test's own null device.
TEST_F(ExportCancelServer, PipeIsRefusedAndDeviceIsWritten)
{
    // Long enough for a loaded machine; the refusal itself takes no time.
    constexpr auto kWaitForReply = std::chrono::seconds(10);
    const struct {
        const char* operation;
        const char* type;
        const char* written;
        const char* check;  // the tool that checks the terminal's bytes; none: to the null device
    } cases[] = {
        {"ExportFile", "xml", "exported-file", nullptr},
        {"ExportFile", "csv", "exported-file", nullptr},
        {"ExportFile", "pdf", "exported-file", "qpdf --check"},
        {"ExportFile", "kml", "exported-file", "xmllint --noout"},
        {"WriteSubmissionFile", "xml", "wrote-submission-file", nullptr},
    };
    const MemoryDevice null(MemoryDevice::Kind::null, out);
    const auto bodyFor = [](const auto& c, const std::string& path) {
        return std::string(c.operation) == "WriteSubmissionFile" ? SubmissionBody(path, "all")
                                                                 : ExportFileBody(path, c.type, "facilities", "all");
    };
    for (const auto& c : cases) {
        const std::string pipe = out + "/" + c.operation + "-" + c.type + ".pipe";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << pipe;
        auto reply = std::async(std::launch::async, [&] { return server.Ajax(c.operation, bodyFor(c, pipe)); });
        if (reply.wait_for(kWaitForReply) != std::future_status::ready) {
            ADD_FAILURE() << pipe << ": no reply, the export waits for a reader of the pipe";
            // Reads what comes, so the server can finish and the test end.
            const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
            char buffer[1 << 16];
            while (reply.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
                [[maybe_unused]] const ssize_t got = reader >= 0 ? ::read(reader, buffer, sizeof buffer) : 0;
            }
            if (reader >= 0)
                ::close(reader);
        }
        const GenericTreeElement refused = reply.get();
        EXPECT_EQ(ActionNames(refused), std::vector<std::string>{"show-error"}) << pipe << refused.GetAsJson();
        const GenericTreeElement error = FindAction(refused, "show-error");
        const std::string message = error.GetType() == GENERIC_TREE_OBJECT ? error.O("message").GetAsString(true) : "";
        EXPECT_NE(message.find("Could not open the export file: " + pipe), std::string::npos) << message;

        PseudoTerminal terminal;
        ASSERT_NE(terminal.Path(), "");
        const std::string device = c.check ? terminal.Path() : null.Path();
        if (device.empty())
            continue;  // no device node can be made here
        const GenericTreeElement written = server.Ajax(c.operation, bodyFor(c, device));
        EXPECT_EQ(ActionNames(written), std::vector<std::string>{c.written})
            << c.operation << " " << c.type << " to " << device << written.GetAsJson();
        if (c.check) {
            const std::string copy = out + "/" + c.operation + "-" + c.type + ".written";
            server.WriteFile(copy, terminal.Written());
            std::string output;
            EXPECT_EQ(exportcheck::Run(std::string(c.check) + " " + exportcheck::Quoted(copy), &output), 0)
                << c.operation << " " << c.type << ": " << output;
        }
        // Written through, never replaced by a file.
        struct stat info;
        EXPECT_TRUE(::stat(device.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) << device;
        EXPECT_EQ(Leftovers(), "") << pipe;
    }
    EXPECT_TRUE(null.Path().empty() || null.AreStillDevices());
}

}  // namespace
