// ExportServerTest.cpp
//
// The export operations driven over HTTP against the built server on a
// seeded data.db3: archives tested by unzip, XML by xmllint, CSV files by
// Python's csv module; refused paths and types, a full disk and a cancel
// give their replies and leave no file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <thread>
#include <unistd.h>

#include <Poco/File.h>

#include "support/ExportChecks.h"
#include "support/TestDevices.h"
#include "support/ExportRequest.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"

namespace {

// Every file below folder with its bytes; "tmp", where exports build, and the
// server's logs left out.
std::map<std::string, std::string> FolderSnapshot(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->path().filename() == "tmp") {
            entry.disable_recursion_pending();
            continue;
        }
        if (entry->path().filename() == "stdout.txt" || entry->path().filename() == "stderr.txt")
            continue;
        if (entry->is_regular_file())
            files[entry->path().string()] = exportcheck::ReadAll(entry->path().string());
    }
    return files;
}

std::string ErrorMessage(const GenericTreeElement& actions)
{
    GenericTreeElement error = FindAction(actions, "show-error");
    return error.GetType() == GENERIC_TREE_OBJECT ? error.O("message").GetAsString(true) : "";
}

class ExportServer : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder();
        Seed();
        StartServer();
    }
    void TearDown() override { server.Stop(); }

    virtual void SeedMore(sqlite3*) {}

    void Seed()
    {
        SeedData([this](sqlite3* db) {
            seed::CompleteFacility(db, "F-TX", "TX", dataFolder);
            seed::CompleteFacility(db, "F-NH", "NH", dataFolder);
            seed::Contact(db, "C-orphan", {"Other"});
            EpcraAttachment escaping;
            escaping.parentRecordId = "F-NH";
            escaping.recordId = "F-NH-escape";
            escaping.fileName = "../../data.db3";
            seed::Store(db, escaping);
            EpcraChemical secret;
            secret.parentRecordId = "F-NH";
            secret.recordId = "F-NH-secret";
            secret.chemName = "Secret, \"blend\"";
            secret.confidentialStorageLocs = true;
            seed::Store(db, secret);
            SeedMore(db);
        });
    }

    TempFolder outFolder;  // removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
};

TEST_F(ExportServer, SubmissionArchiveHoldsWellFormedXmlAndAttachments)
{
    const std::string archive = out + "/R&D submission.zip";
    // A submission is always the facilities' XML with their attachments,
    // whatever other export keys the request carries.
    std::string body = SubmissionBody(archive, "all");
    body.insert(body.size() - 1,
                ", \"fileType\": \"csv\", \"exportModule\": \"contacts\", \"includeAttachments\": "
                "false, \"kmlIncludeChemicals\": true, \"kmlComment\": \"x\"");
    GenericTreeElement actions = server.Ajax("WriteSubmissionFile", body);
    ASSERT_TRUE(HasAction(actions, "wrote-submission-file")) << actions.GetAsJson();
    GenericTreeElement result = FindAction(actions, "wrote-submission-file").O("result");
    EXPECT_EQ(result.O("filePath").GetAsString(true), archive);
    const std::string message = result.O("message").GetAsString(true);
    EXPECT_NE(message.find("1 attachment file was missing and was not included in the submission file."),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Tier II Confidential Location Information Sheet"), std::string::npos);

    const std::string folder = exportcheck::Unpacked(archive);
    std::string output;
    EXPECT_TRUE(exportcheck::XmlIsWellFormed(folder + "/epcra_tier2_data.xml", &output)) << output;
    EXPECT_TRUE(Poco::File(folder + "/SitePlansTemp/F-NH/site-plan.pdf").exists());
    const std::string xml = exportcheck::ReadAll(folder + "/epcra_tier2_data.xml");
    EXPECT_NE(xml.find("<epcraTier2Dataset xmlns=\"https://invora.example/epcra_tier2/data_standard/v1\""),
              std::string::npos);
    EXPECT_NE(xml.find("<fileName>../../data.db3</fileName>"), std::string::npos);  // listed, not copied
    EXPECT_NE(xml.find("<contact recordid=\"F-NH-owner\">"), std::string::npos);
    EXPECT_EQ(xml.find("C-orphan"), std::string::npos);
}

// "selected" with nothing selected writes the bare frame of the document;
// "all" exports every facility, also when the request names one of them.
TEST_F(ExportServer, EmptySelectionGivesTheBareFrameAndAllIgnoresTheDetailId)
{
    const std::string bareFrame =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<epcraTier2Dataset xmlns=\"https://invora.example/epcra_tier2/data_standard/v1\" version=\"1.0.0\">\n"
        "\t<dataset reportyear=\"2024\">\n"
        "\t\t<facilities>\n"
        "\t\t</facilities>\n"
        "\t</dataset>\n"
        "</epcraTier2Dataset>\n";
    const struct {
        const char* selection;
        const char* detail;
        std::vector<std::string> facilities;  // empty: the bare frame
    } cases[] = {
        {"selected", "", {}},
        {"all", "F-NH", {"F-TX", "F-NH"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selection) + " " + c.detail);
        const std::string archive = out + "/" + c.selection + ".zip";
        std::string body = ExportFileBody(archive, "xml", "facilities", c.selection);
        const std::string noDetail = "\"detailRecordId\": \"\"";
        body.replace(body.find(noDetail), noDetail.size(), "\"detailRecordId\": " + JsonQuoted(c.detail));
        GenericTreeElement actions = server.Ajax("ExportFile", body);
        ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
        const std::string xml = exportcheck::ReadAll(exportcheck::Unpacked(archive) + "/epcra_tier2_data.xml");
        if (c.facilities.empty()) {
            EXPECT_EQ(xml, bareFrame);
        }
        for (const std::string& facility : c.facilities)
            EXPECT_NE(xml.find("<facility recordid=\"" + facility + "\">"), std::string::npos) << facility;
    }
}

// Each report of a grouped export counts the facilities of the whole
// selection in its banner, not only those of its group.
TEST_F(ExportServer, EachGroupedReportCountsTheWholeSelection)
{
    GenericTreeElement actions = server.Ajax(
        "ExportFile",
        ExportFileBody(out + "/Report.pdf", "pdf", "facilities", "all", "facilities", "streetAddressState"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    for (const char* file : {"Report_NH.pdf", "Report_TX.pdf"}) {
        std::string text;
        ASSERT_EQ(exportcheck::Run("pdftotext " + exportcheck::Quoted(out + "/" + file) + " -", &text), 0) << text;
        EXPECT_NE(text.find("2 FACILITIES IN THIS REPORT"), std::string::npos) << file << "\n" << text;
    }
}

TEST_F(ExportServer, CsvSetParsesWithConstantFieldCounts)
{
    const std::string archive = out + "/set.zip";
    GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(archive, "csv", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    EXPECT_NE(FindAction(actions, "exported-file")
                  .O("result")
                  .O("message")
                  .GetAsString(true)
                  .find("1 attachment file was missing and was not included in the export."),
              std::string::npos);
    const std::string folder = exportcheck::Unpacked(archive);
    const struct {
        const char* file;
        int records;
    } expected[] = {
        {"Tier2Facilities.csv", 3},        {"Tier2FacilityIDs.csv", 5},      {"Tier2Attachments.csv", 3},
        {"Tier2Contacts.csv", 7},          {"Tier2ContactsLink.csv", 7},     {"Tier2Phones.csv", 13},
        {"Tier2ChemicalInventory.csv", 4}, {"Tier2StorageLocations.csv", 3}, {"Tier2MixtureComponents.csv", 1},
    };
    for (const auto& e : expected) {
        std::string output;
        EXPECT_EQ(exportcheck::CsvRecordsWithConstantFields(folder + "/" + e.file, &output), e.records)
            << e.file << " " << output;
    }
    const std::string contacts = exportcheck::ReadAll(folder + "/Tier2Contacts.csv");
    EXPECT_EQ(contacts.find("C-orphan"), std::string::npos);
    const std::string phones = exportcheck::ReadAll(folder + "/Tier2Phones.csv");
    EXPECT_NE(phones.find("F-TX-owner-phone0,F-TX-owner,555-0100,24-Hour,\n"), std::string::npos) << phones;
}

TEST_F(ExportServer, ContactsExportWritesEverySelectedContact)
{
    const std::string archive = out + "/contacts.zip";
    GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(archive, "csv", "contacts", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string folder = exportcheck::Unpacked(archive);
    std::vector<std::string> names;
    Poco::File(folder).list(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Tier2Contacts.csv", "Tier2Phones.csv"}));
    std::string output;
    EXPECT_EQ(exportcheck::CsvRecordsWithConstantFields(folder + "/Tier2Contacts.csv", &output), 8) << output;
}

TEST_F(ExportServer, RefusedRequestsWriteNothing)
{
    Poco::File(out + "/folder.zip").createDirectories();
    const struct {
        std::string path, type, module, message;
    } cases[] = {
        {"relative.zip", "xml", "facilities", "Could not open the export file: relative.zip"},
        {out + "/missing/x.zip", "xml", "facilities", "Could not open the export file: " + out + "/missing/x.zip"},
        {out + "/folder.zip", "csv", "facilities", "Could not open the export file: " + out + "/folder.zip"},
        {dataFolder + "/tmp/../inside.zip", "xml", "facilities",
         "Could not open the export file: " + dataFolder + "/tmp/../inside.zip"},
        {out + "/upper.zip", "XML", "facilities", "cannot export the file type \"XML\""},
        {out + "/upper.zip", "csv", "Facilities", "cannot export the module \"Facilities\""},
    };
    for (const auto& c : cases) {
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(c.path, c.type, c.module, "all"));
        EXPECT_NE(ErrorMessage(actions).find(c.message), std::string::npos) << c.path << actions.GetAsJson();
    }
    EXPECT_FALSE(Poco::File(dataFolder + "/inside.zip").exists());
    EXPECT_FALSE(Poco::File(out + "/upper.zip").exists());
}

// The data folder holds a path only by whole folder names: a folder beside
// it whose name begins with the data folder's name is the user's, and every
// file type is written there.
TEST_F(ExportServer, AFolderBesideTheDataFolderIsNotInsideIt)
{
    const std::string beside = dataFolder + "2";
    Poco::File(beside).createDirectories();
    const struct {
        const char* name;
        const char* type;
        const char* action;
    } cases[] = {
        {"/set.zip", "xml", "exported-file"},
        {"/set-csv.zip", "csv", "exported-file"},
        {"/report.pdf", "pdf", "exported-file"},
        {"/map.kml", "kml", "exported-file"},
    };
    for (const auto& c : cases) {
        const std::string path = beside + c.name;
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(path, c.type, "facilities", "all"));
        EXPECT_TRUE(HasAction(actions, c.action)) << c.type << actions.GetAsJson();
        EXPECT_TRUE(Poco::File(path).exists()) << path;
    }
    GenericTreeElement actions = server.Ajax("WriteSubmissionFile", SubmissionBody(beside + "/submission.zip", "all"));
    EXPECT_TRUE(HasAction(actions, "wrote-submission-file")) << actions.GetAsJson();
    Poco::File(beside).remove(true);
}

// A file name as long as the file system allows (255 bytes) is written
// like any other, and the folder holds that file alone afterwards: the new
// file's hidden name beside it, while it was written, was kept shorter.
TEST_F(ExportServer, EveryFileTypeIsWrittenAtANameOfTheLongestLength)
{
    const struct {
        const char* operation;
        const char* type;
        const char* extension;
        const char* action;
    } cases[] = {
        {"ExportFile", "xml", ".zip", "exported-file"},
        {"ExportFile", "csv", ".zip", "exported-file"},
        {"ExportFile", "pdf", ".pdf", "exported-file"},
        {"ExportFile", "kml", ".kml", "exported-file"},
        {"WriteSubmissionFile", "xml", ".zip", "wrote-submission-file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.type);
        const std::string folder = out + "/" + c.operation + "-" + c.type;
        Poco::File(folder).createDirectories();
        const std::string name = std::string(255 - std::strlen(c.extension), 'n') + c.extension;
        const std::string path = folder + "/" + name;
        const std::string body = std::string(c.operation) == "ExportFile"
            ? ExportFileBody(path, c.type, "facilities", "all")
            : SubmissionBody(path, "all");
        GenericTreeElement actions = server.Ajax(c.operation, body);
        EXPECT_TRUE(HasAction(actions, c.action)) << actions.GetAsJson();
        std::vector<std::string> names;
        Poco::File(folder).list(names);
        EXPECT_EQ(names, std::vector<std::string>{name});
    }
}

TEST_F(ExportServer, FullDiskIsAnErrorNotOk)
{
    const MemoryDevice full(MemoryDevice::Kind::full, out);
    if (full.Path().empty())
        GTEST_SKIP() << "no device node can be made here";
    GenericTreeElement actions = server.Ajax("WriteSubmissionFile", SubmissionBody(full.Path(), "all"));
    EXPECT_FALSE(HasAction(actions, "wrote-submission-file")) << actions.GetAsJson();
    EXPECT_NE(ErrorMessage(actions).find("Could not save the export file " + full.Path()), std::string::npos)
        << actions.GetAsJson();
    EXPECT_TRUE(full.AreStillDevices());
}

// A chosen path that is a second name of a file in the data folder, or a
// dangling link into it, is refused and the data folder keeps every byte.
TEST_F(ExportServer, LinksIntoTheDataFolderAreRefused)
{
    const std::string attachment = dataFolder + "/attachments/F-NH/site-plan.pdf";
    const struct {
        std::string name, type, hardLinkTo, symbolicLinkTo;
    } cases[] = {
        {"hard.zip", "xml", dataFolder + "/data.db3", ""},
        {"hard-set.zip", "csv", dataFolder + "/data.db3", ""},
        {"hard.pdf", "pdf", attachment, ""},
        {"hard.kml", "kml", attachment, ""},
        {"dangling.zip", "xml", "", dataFolder + "/made.zip"},
        {"dangling.pdf", "pdf", "", dataFolder + "/made.pdf"},
        {"dangling.kml", "kml", "", dataFolder + "/attachments/made.kml"},
    };
    const auto before = FolderSnapshot(dataFolder);
    ASSERT_TRUE(before.count(dataFolder + "/data.db3") && before.count(attachment));
    for (const auto& c : cases) {
        const std::string path = out + "/" + c.name;
        if (!c.hardLinkTo.empty())
            ASSERT_EQ(::link(c.hardLinkTo.c_str(), path.c_str()), 0) << c.name;
        else
            ASSERT_EQ(::symlink(c.symbolicLinkTo.c_str(), path.c_str()), 0) << c.name;
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(path, c.type, "facilities", "all"));
        EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << c.name << actions.GetAsJson();
        EXPECT_NE(ErrorMessage(actions).find("Could not open the export file: " + path), std::string::npos)
            << c.name << actions.GetAsJson();
        const auto after = FolderSnapshot(dataFolder);
        EXPECT_EQ(after.size(), before.size()) << c.name;
        for (const auto& file : after)
            EXPECT_TRUE(before.count(file.first) && before.at(file.first) == file.second) << c.name << " " << file.first;
    }
}

// Folders made immutable for one test (root ignores permission bits, not
// this attribute); false from Set when the file system cannot do it.
class ImmutableFolders {
public:
    ImmutableFolders() = default;
    ImmutableFolders(const ImmutableFolders&) = delete;
    ImmutableFolders& operator=(const ImmutableFolders&) = delete;
    ~ImmutableFolders()
    {
        for (const std::string& folder : _folders)
            exportcheck::Run("chattr -i " + exportcheck::Quoted(folder));
    }
    bool Set(const std::string& folder)
    {
        if (exportcheck::Run("chattr +i " + exportcheck::Quoted(folder)) != 0)
            return false;
        _folders.push_back(folder);
        return true;
    }

private:
    std::vector<std::string> _folders;
};

TEST_F(ExportServer, ReadOnlyDataFolderFailsAtOnceNamingIt)
{
    GenericTreeElement actions =
        server.Ajax("ExportFile", ExportFileBody(out + "/first.zip", "xml", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    ImmutableFolders immutable;
    for (const char* folder : {"", "/tmp", "/tmp/export"})
        if (!immutable.Set(dataFolder + folder))
            GTEST_SKIP() << "chattr +i is not available here";
    for (const char* type : {"xml", "csv", "pdf"}) {
        const auto start = std::chrono::steady_clock::now();
        actions = server.Ajax("ExportFile", ExportFileBody(out + "/second." + type, type, "facilities", "all"));
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 10.0) << type;  // not after the deletion retries of 20 s
        EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << type << actions.GetAsJson();
        EXPECT_NE(ErrorMessage(actions).find("cannot write to the folder " + dataFolder + ":"), std::string::npos)
            << type << actions.GetAsJson();
        EXPECT_FALSE(Poco::File(out + "/second." + type).exists()) << type;
    }
}

// A request value the export cannot write is the user's mistake: a plain
// error naming the value, not an internal one.
TEST_F(ExportServer, RefusedRequestValuesArePlainErrorsNamingThem)
{
    const std::string lead = "[ { \"action\": \"show-error\", \"message\": \"An error was encountered during the export: ";
    const struct {
        std::string type, module, groupModule, groupField, json, sortField;
    } cases[] = {
        {"txt", "facilities", "", "", lead + "cannot export the file type \\\"txt\\\"\" } ]", ""},
        {"KML", "facilities", "", "", lead + "cannot export the file type \\\"KML\\\"\" } ]", ""},
        {"csv", "Facilities", "", "", lead + "cannot export the module \\\"Facilities\\\"\" } ]", ""},
        {"pdf", "phones", "", "", lead + "cannot export the module \\\"phones\\\"\" } ]", ""},
        {"csv", "facilities", "facilities", "noSuchField",
         lead + "cannot group by the field noSuchField of facilities\" } ]", ""},
        // A sort field is a column of the module's own table, named alone.
        {"csv", "facilities", "", "", lead + "cannot sort facilities by the field noSuchField\" } ]", "noSuchField"},
        {"xml", "facilities", "", "", lead + "cannot sort facilities by the field facilityName DESC\" } ]",
         "facilityName DESC"},
        {"csv", "chemicals", "", "", lead + "cannot sort chemicals by the field facilityName\" } ]", "facilityName"},
    };
    for (const auto& c : cases) {
        const std::string path = out + "/refused." + c.type;
        std::string body = ExportFileBody(path, c.type, c.module, "all", c.groupModule, c.groupField);
        const std::string noSort = "\"sortByField\": \"\"";
        body.replace(body.find(noSort), noSort.size(), "\"sortByField\": " + JsonQuoted(c.sortField));
        GenericTreeElement actions = server.Ajax("ExportFile", body);
        EXPECT_EQ(actions.GetAsJson(), c.json) << c.type << " " << c.module << " " << c.groupField << c.sortField;
        EXPECT_FALSE(Poco::File(path).exists()) << c.type;
    }
}

// Each export shows the steps it goes through, in order, and the report
// counts its records per batch.
TEST_F(ExportServer, ProgressNamesEachStepInOrder)
{
    const struct {
        const char* type;
        const char* detail;  // the one facility exported; empty: all of them
        std::vector<std::string> steps;
    } cases[] = {
        {"xml",
         "",
         {"Clearing temporary folder ...", "Reading chemicals ...", "Reading contacts ...", "Reading contact links ...",
          "Reading phone numbers ...", "Creating file ...", "Processed 2 records ...", "Writing contacts ...",
          "Zipping files ..."}},
        {"csv",
         "",
         {"Clearing temporary folder ...", "Reading chemicals ...", "Reading contacts ...", "Reading phone numbers ...",
          "Creating file ...", "Processed 2 records ...", "Writing contacts ..."}},
        {"pdf",
         "",
         {"Clearing temporary folder ...", "Reading chemicals ...", "Reading contacts ...", "Reading phone numbers ...",
          "Checking facility validity ...", "Creating file ...", "Processed 2 records ..."}},
        // One record is counted in the singular.
        {"xml", "F-TX", {"Creating file ...", "Processed 1 record ...", "Writing contacts ...", "Zipping files ..."}},
        {"pdf", "F-NH", {"Checking facility validity ...", "Creating file ...", "Processed 1 record ..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.detail);
        const size_t logStart = server.CapturedLog().size();
        std::string body =
            ExportFileBody(out + "/progress." + c.type, c.type, "facilities", *c.detail ? "selected" : "all");
        const std::string noDetail = "\"detailRecordId\": \"\"";
        body.replace(body.find(noDetail), noDetail.size(), "\"detailRecordId\": " + JsonQuoted(c.detail));
        GenericTreeElement actions = server.Ajax("ExportFile", body);
        ASSERT_TRUE(HasAction(actions, "exported-file")) << c.type << actions.GetAsJson();
        const std::string log = server.CapturedLog().substr(logStart);
        size_t at = 0;
        for (const std::string& step : c.steps) {
            const size_t found = log.find("Export progress: " + step + "\n", at);
            EXPECT_NE(found, std::string::npos) << c.type << ": " << step << " missing or out of order in\n" << log;
            at = found == std::string::npos ? at : found;
        }
    }
}

TEST_F(ExportServer, GroupedSubmissionWritesOneArchivePerState)
{
    const std::string archive = out + "/Tier2 Export-2024.zip";
    GenericTreeElement actions =
        server.Ajax("WriteSubmissionFile", SubmissionBody(archive, "all", "streetAddressState"));
    ASSERT_TRUE(HasAction(actions, "wrote-submission-file")) << actions.GetAsJson();
    for (const char* state : {"NH", "TX"}) {
        const std::string file = out + "/Tier2 Export_2024_" + state + ".zip";
        const std::string folder = exportcheck::Unpacked(file);
        const std::string xml = exportcheck::ReadAll(folder + "/epcra_tier2_data.xml");
        EXPECT_NE(xml.find(std::string("<facility recordid=\"F-") + state + "\">"), std::string::npos) << state;
        EXPECT_EQ(std::count(xml.begin(), xml.end(), '\n') > 0, true);
        std::string output;
        EXPECT_TRUE(exportcheck::XmlIsWellFormed(folder + "/epcra_tier2_data.xml", &output)) << output;
    }
}

TEST_F(ExportServer, SubmitValidationStatusCountsTheSelection)
{
    GenericTreeElement actions = server.Ajax("GetSubmitValidationStatus", "{\"selectionType\": \"all\"}");
    ASSERT_TRUE(HasAction(actions, "submit-validation-status")) << actions.GetAsJson();
    GenericTreeElement result = FindAction(actions, "submit-validation-status").O("result");
    EXPECT_EQ(result.O("numValid").GetAsInteger() + result.O("numWarnings").GetAsInteger() +
                  result.O("numInvalid").GetAsInteger(),
              2);
    const long long orphans = result.O("numOrphanContacts").GetAsInteger();
    EXPECT_GE(orphans, 1);
    EXPECT_FALSE(result.O("diagnosticMode").GetAsBoolean());
    actions = server.Ajax("GetSubmitValidationStatus",
                          "{\"selectionType\": \"selected\", \"returnObjectToClient\": {\"a\": 1}}");
    // The client's object comes back with the answer.
    EXPECT_EQ(FindAction(actions, "submit-validation-status").O("returnObjectToClient").O("a").GetAsInteger(), 1)
        << actions.GetAsJson();
    result = FindAction(actions, "submit-validation-status").O("result");
    EXPECT_EQ(result.O("numValid").GetAsInteger() + result.O("numInvalid").GetAsInteger(), 0);
    EXPECT_EQ(result.O("firstFacilityRecordIdWithValidationIssues").GetAsString(true), "");
    // The orphan contacts are those of the whole database, whatever the selection.
    EXPECT_EQ(result.O("numOrphanContacts").GetAsInteger(), orphans);
}

TEST_F(ExportServer, FileOperationsOpenOnlyPlainExistingFiles)
{
    GenericTreeElement actions =
        server.Ajax("OpenAttachmentFile", "{\"facilityId\": \"..\", \"fileName\": \"data.db3\"}");
    EXPECT_EQ(ErrorMessage(actions), "The attachment file could not be opened because it was not found.");
    actions = server.Ajax("OpenAttachmentFile", "{\"facilityId\": \"F-XX\", \"fileName\": \"site-plan.pdf\"}");
    EXPECT_EQ(ErrorMessage(actions), "The attachment file could not be opened because it was not found.");
    actions = server.Ajax("OpenFileWithDefaultApplication", "{\"path\": \"/no/such/file.pdf\"}");
    EXPECT_EQ(ErrorMessage(actions), "There was a problem opening the file: /no/such/file.pdf");
    // Revealing a file that does not exist is answered with no action at all.
    actions = server.Ajax("ShowFileInFolder", "{\"path\": \"/no/such/file.pdf\"}");
    EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"none"});
}

TEST_F(ExportServer, DiagnosticModeComparesTheTwoValidationFiles)
{
    server.WriteFile(dataFolder + "/run_submit_validation_in_diagnostic_mode.txt", "");
    GenericTreeElement actions = server.Ajax("GetSubmitValidationStatus", "{\"selectionType\": \"all\"}");
    ASSERT_TRUE(HasAction(actions, "submit-validation-status")) << actions.GetAsJson();
    GenericTreeElement result = FindAction(actions, "submit-validation-status").O("result");
    EXPECT_TRUE(result.O("diagnosticMode").GetAsBoolean());
    // The comparison is the answer: no record is counted, while the orphan
    // contacts are.
    for (const char* count : {"numValid", "numWarnings", "numInvalid"})
        EXPECT_EQ(result.O(count).GetAsInteger(), 0) << count;
    EXPECT_EQ(result.O("firstFacilityRecordIdWithValidationIssues").GetAsString(true), "");
    EXPECT_GE(result.O("numOrphanContacts").GetAsInteger(), 1);
    // Both checks judge F-NH, whose secret chemical is incomplete, in error
    // and agree on every facility: the comparison is its two headings.
    const std::string details = exportcheck::ReadAll(dataFolder + "/validation_issues_details.txt");
    const std::string summary = exportcheck::ReadAll(dataFolder + "/validation_issues_summary.txt");
    EXPECT_NE(details.find("\nF-NH,"), std::string::npos) << details;
    EXPECT_NE(details.find("_ERROR"), std::string::npos) << details;
    EXPECT_NE(summary.find("\nfacilities,F-NH,ERROR"), std::string::npos) << summary;
    const std::string comparison = exportcheck::ReadAll(dataFolder + "/validation_comparison.txt");
    EXPECT_EQ(comparison, "--------------- stepping through details records\n\n"
                          "\n--------------- stepping through summary records\n\n")
        << details << summary;
}

TEST_F(ExportServer, ChemicalsGroupedByTheirFacilitysState)
{
    const std::string archive = out + "/Chemicals.zip";
    GenericTreeElement actions = server.Ajax(
        "ExportFile", ExportFileBody(archive, "csv", "chemicals", "all", "facilities", "streetAddressState"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const struct {
        const char* state;
        int records;
    } groups[] = {{"NH", 3}, {"TX", 2}};
    for (const auto& g : groups) {
        const std::string folder = exportcheck::Unpacked(out + "/Chemicals_" + g.state + ".zip");
        std::string output;
        EXPECT_EQ(exportcheck::CsvRecordsWithConstantFields(folder + "/Tier2ChemicalInventory.csv", &output), g.records)
            << g.state << output;
    }
    const std::string message = FindAction(actions, "exported-file").O("result").O("message").GetAsString(true);
    EXPECT_EQ(message,
              "Exported to a set of files, including:<ul><li>" + out + "/Chemicals_NH.zip</li><li>" + out +
                  "/Chemicals_TX.zip</li></ul>");
}

TEST_F(ExportServer, OneFacilityCsvKeepsOnlyItsContactsAndLinks)
{
    const std::string archive = out + "/one.zip";
    std::string body = ExportFileBody(archive, "csv", "facilities", "selected");
    body.replace(body.find("\"detailRecordId\": \"\""), 20, "\"detailRecordId\": \"F-TX\"");
    GenericTreeElement actions = server.Ajax("ExportFile", body);
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string folder = exportcheck::Unpacked(archive);
    const struct {
        const char* file;
        int records;
    } expected[] = {
        {"Tier2Facilities.csv", 2},
        {"Tier2Contacts.csv", 4},
        {"Tier2ContactsLink.csv", 4},
        {"Tier2Phones.csv", 7},
    };
    for (const auto& e : expected) {
        std::string output;
        EXPECT_EQ(exportcheck::CsvRecordsWithConstantFields(folder + "/" + e.file, &output), e.records)
            << e.file << " " << output;
    }
    EXPECT_EQ(exportcheck::ReadAll(folder + "/Tier2ContactsLink.csv").find("F-NH"), std::string::npos);
}

TEST_F(ExportServer, FacilitiesGroupedByAChemicalYesNoField)
{
    GenericTreeElement actions = server.Ajax(
        "ExportFile",
        ExportFileBody(out + "/Export.zip", "xml", "facilities", "all", "chemicals", "confidentialStorageLocs"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string yes = exportcheck::ReadAll(exportcheck::Unpacked(out + "/Export_Yes.zip") + "/epcra_tier2_data.xml");
    EXPECT_NE(yes.find("<facility recordid=\"F-NH\">"), std::string::npos);
    EXPECT_EQ(yes.find("<facility recordid=\"F-TX\">"), std::string::npos);
    const std::string no = exportcheck::ReadAll(exportcheck::Unpacked(out + "/Export_No.zip") + "/epcra_tier2_data.xml");
    EXPECT_NE(no.find("<facility recordid=\"F-TX\">"), std::string::npos);
}

// Three counties that differ only in letter case, as TANK, Tank and tank;
// two departments, A/B and A_B, that are one name once made safe for a file.
class CaseOnlyGroupsServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        seed::Facility(db, "F-UT", "UT");
        const char* sql = "UPDATE Facilities SET county = CASE recordId WHEN 'F-UT' THEN 'TANK' WHEN 'F-TX' THEN "
                          "'Tank' ELSE 'tank' END, department = CASE recordId WHEN 'F-UT' THEN 'A/B' ELSE 'A_B' END";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
};

// Each name that one before it took already, without regard to case, counts
// on from "_2": the second and the third of a series get their own files.
TEST_F(CaseOnlyGroupsServer, GroupNamesDifferingOnlyInCaseGetTheirOwnFiles)
{
    const struct {
        const char* field;
        std::vector<std::pair<std::string, std::vector<std::string>>> groups;  // file, its facilities
    } cases[] = {
        {"county", {{"Export_TANK.zip", {"F-UT"}}, {"Export_Tank_2.zip", {"F-TX"}}, {"Export_tank_3.zip", {"F-NH"}}}},
        {"department", {{"Export_A_B.zip", {"F-UT"}}, {"Export_A_B_2.zip", {"F-NH", "F-TX"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string folder = out + "/" + c.field;
        Poco::File(folder).createDirectories();
        GenericTreeElement actions = server.Ajax(
            "ExportFile", ExportFileBody(folder + "/Export.zip", "xml", "facilities", "all", "facilities", c.field));
        ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
        std::vector<std::string> names, expected;
        Poco::File(folder).list(names);
        std::sort(names.begin(), names.end());
        for (const auto& g : c.groups)
            expected.push_back(g.first);
        EXPECT_EQ(names, expected);
        for (const auto& g : c.groups) {
            ASSERT_TRUE(Poco::File(folder + "/" + g.first).exists()) << g.first;
            const std::string xml =
                exportcheck::ReadAll(exportcheck::Unpacked(folder + "/" + g.first) + "/epcra_tier2_data.xml");
            for (const char* facility : {"F-UT", "F-TX", "F-NH"})
                EXPECT_EQ(xml.find("<facility recordid=\"" + std::string(facility) + "\">") != std::string::npos,
                          std::find(g.second.begin(), g.second.end(), facility) != g.second.end())
                    << g.first << " " << facility;
        }
    }
}

// Departments of 150 and 151 bytes, and one of 151 whose first 150 are the
// second's.
class LongGroupValuesServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        seed::Facility(db, "F-UT", "UT");
        const std::string sql = "UPDATE Facilities SET department = CASE recordId WHEN 'F-TX' THEN '" +
            std::string(150, 'a') + "' WHEN 'F-NH' THEN '" + std::string(151, 'b') + "' ELSE '" +
            std::string(150, 'b') + "c' END";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
};

// A group's file is named by the first 150 bytes of its value: a value of
// 150 whole, one of 151 cut, and a third whose cut value is the second's
// takes the next name of the series.
TEST_F(LongGroupValuesServer, GroupNamesKeepTheFirst150BytesOfTheValue)
{
    GenericTreeElement actions = server.Ajax(
        "ExportFile", ExportFileBody(out + "/Export.zip", "xml", "facilities", "all", "facilities", "department"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const struct {
        std::string file;
        const char* facility;
    } groups[] = {
        {"Export_" + std::string(150, 'a') + ".zip", "F-TX"},
        {"Export_" + std::string(150, 'b') + ".zip", "F-NH"},
        {"Export_" + std::string(150, 'b') + "_2.zip", "F-UT"},
    };
    std::vector<std::string> names;
    Poco::File(out).list(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{groups[0].file, groups[1].file, groups[2].file}));
    for (const auto& g : groups) {
        ASSERT_TRUE(Poco::File(out + "/" + g.file).exists()) << g.file;
        const std::string xml =
            exportcheck::ReadAll(exportcheck::Unpacked(out + "/" + g.file) + "/epcra_tier2_data.xml");
        EXPECT_NE(xml.find("<facility recordid=\"" + std::string(g.facility) + "\">"), std::string::npos) << g.file;
        // Each group holds its own value's one facility.
        EXPECT_EQ(xml.find("<facility recordid=", xml.find("<facility recordid=") + 1), std::string::npos) << g.file;
    }
}

class LargeExportServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        const char* sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                          "INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
                          "SELECT 'F-BULK-' || i, 'Bulk ' || i, 'KS' FROM n";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
};

TEST_F(LargeExportServer, CancelGivesOperationCanceledAndNoFile)
{
    const std::string archive = out + "/canceled.zip";
    server.AjaxWithSerial("CancelCurrentOperation", 1);
    GenericTreeElement actions =
        server.AjaxWithSerial("ExportFile", 1, ExportFileBody(archive, "xml", "facilities", "all"));
    EXPECT_TRUE(HasAction(actions, "operation-canceled")) << actions.GetAsJson();
    EXPECT_FALSE(Poco::File(archive).exists());

    const std::string whole = out + "/whole.zip";
    actions = server.AjaxWithSerial("ExportFile", 2, ExportFileBody(whole, "csv", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    std::string output;
    EXPECT_EQ(exportcheck::CsvRecordsWithConstantFields(exportcheck::Unpacked(whole) + "/Tier2Facilities.csv", &output), 30003)
        << output;
}

// A cancel that arrives while the export runs: the reply is "operation-canceled"
// and no file exists. On a machine so slow that the export ends before the
// cancel arrives, the file must then be whole; it is never a partial archive.
TEST_F(LargeExportServer, CancelWhileRunningLeavesNoPartialFile)
{
    const std::string archive = out + "/running.zip";
    auto reply = std::async(std::launch::async, [&] {
        return server.AjaxWithSerial("ExportFile", 1, ExportFileBody(archive, "xml", "facilities", "all"));
    });
    std::string poll;
    for (int i = 0; i < 3000 && poll.find("modal-progress") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        poll = server.AjaxText("Poll", 7, "");
    }
    server.AjaxText("CancelCurrentOperation", 9, "");
    GenericTreeElement actions = reply.get();
    RecordProperty("canceledWhileRunning", HasAction(actions, "operation-canceled") ? "yes" : "no");
    if (HasAction(actions, "operation-canceled")) {
        EXPECT_FALSE(Poco::File(archive).exists());
    } else {
        ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
        std::string output;
        EXPECT_TRUE(exportcheck::ZipIsSound(archive, &output)) << output;
    }
}

// Chemicals of a facility without a state: no facility has one, so each
// facility-state lookup of the chemicals CSV finds the cache empty and asks
// the database again. The records of an export are written on a thread of
// their own, which may not use the database: the test build of the server
// stops at any statement run on a thread that does not hold the operation
// lock.
class StatelessFacilityServer : public ExportServer {
protected:
    std::string Binary() override { return ServerProcess::TestOperationsBinary(); }
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) {
            const char* sql = "INSERT INTO Facilities (recordId, facilityName) VALUES ('F-1', 'No state');"
                              "INSERT INTO Chemicals (recordId, parentRecordId, chemName) VALUES "
                              "('C-1', 'F-1', 'One'), ('C-2', 'F-1', 'Two'), ('C-3', 'F-1', 'Three');";
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        });
        StartServer();
    }
};

TEST_F(StatelessFacilityServer, EveryExportWritesOffTheDatabaseThread)
{
    const struct {
        const char* type;
        const char* module;
        const char* file;
        int lines;  // the header and the records
    } cases[] = {
        {"csv", "chemicals", "Tier2ChemicalInventory.csv", 4},
        {"csv", "facilities", "Tier2ChemicalInventory.csv", 4},
        {"csv", "facilities", "Tier2Facilities.csv", 2},
        {"xml", "facilities", "epcra_tier2_data.xml", 0},
    };
    for (const auto& c : cases) {
        const std::string archive = out + "/" + c.type + "-" + c.module + "-" + c.file + ".zip";
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(archive, c.type, c.module, "all"));
        ASSERT_TRUE(HasAction(actions, "exported-file")) << c.type << " " << c.module << actions.GetAsJson();
        const std::string path = exportcheck::Unpacked(archive) + "/" + c.file;
        std::string output;
        if (c.lines == 0)
            EXPECT_TRUE(exportcheck::XmlIsWellFormed(path, &output)) << output;
        else
            EXPECT_EQ(exportcheck::CsvRecordsWithConstantFields(path, &output), c.lines)
                << c.type << " " << c.module << " " << c.file << output;
    }
}

// More facilities than one batch holds, their children stored in the reverse
// order: every chemical and storage location is still written inside its own
// facility and chemical.
class ManyBatchesServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        const char* sql =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
            "SELECT 'F-BATCH-' || i, 'Batch ' || i, 'KS' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1100 UNION ALL SELECT i - 1 FROM n WHERE i > 1) "
            "INSERT INTO Chemicals (recordId, parentRecordId, chemName) "
            "SELECT 'F-BATCH-' || i || '-chem', 'F-BATCH-' || i, 'Chemical ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1100 UNION ALL SELECT i - 1 FROM n WHERE i > 1) "
            "INSERT INTO StorageLocations (recordId, parentRecordId) "
            "SELECT 'F-BATCH-' || i || '-chem-loc', 'F-BATCH-' || i || '-chem' FROM n;";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
};

TEST_F(ManyBatchesServer, ChildrenStayWithTheirParentsAcrossBatches)
{
    const std::string archive = out + "/batches.zip";
    GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(archive, "xml", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string xml = exportcheck::Unpacked(archive) + "/epcra_tier2_data.xml";
    std::string output;
    ASSERT_TRUE(exportcheck::XmlIsWellFormed(xml, &output)) << output;
    const std::string script =
        "import sys,xml.etree.ElementTree as E\n"
        "ids=lambda e,t:[c.get('recordid') for c in e.iter() if c.tag.endswith('}'+t)]\n"
        "fs=[f for f in E.parse(sys.argv[1]).iter() if f.tag.endswith('}facility')]\n"
        "bad=[f.get('recordid') for f in fs if f.get('recordid').startswith('F-BATCH-') and\n"
        "     (ids(f,'chemical')!=[f.get('recordid')+'-chem'] or ids(f,'storageLocation')!=[f.get('recordid')+'-chem-loc'])]\n"
        "print(len(fs), bad[:3])\n";
    ASSERT_EQ(exportcheck::Run("python3 -c " + exportcheck::Quoted(script) + " " + exportcheck::Quoted(xml), &output), 0)
        << output;
    EXPECT_EQ(output, "1102 []\n");
}

// More facilities and contacts than one batch holds, each facility linked to
// its own contact, each with a phone, all stored in the reverse order; one
// more phone names a contact in other letter case, which ids ignore. Phones
// and links are read with each batch: every one is still written with its
// own facility or contact, the one in other case with C-MC-7 after its own.
class ManyContactsServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        const char* sql =
            "WITH RECURSIVE n(i) AS (SELECT 400 UNION ALL SELECT i - 1 FROM n WHERE i > 1) "
            "INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
            "SELECT 'F-MC-' || i, 'Linked ' || i, 'KS' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 400 UNION ALL SELECT i - 1 FROM n WHERE i > 1) "
            "INSERT INTO Contacts (recordId, lastName) SELECT 'C-MC-' || i, 'Contact ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 400 UNION ALL SELECT i - 1 FROM n WHERE i > 1) "
            "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
            "SELECT 'L-MC-' || i, 'C-MC-' || i, 'F-MC-' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 400 UNION ALL SELECT i - 1 FROM n WHERE i > 1) "
            "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
            "SELECT 'P-MC-' || i, 'C-MC-' || i, '555-' || i, 'Work' FROM n "
            "UNION ALL SELECT 'FP-MC-' || i, 'F-MC-' || i, '555-' || i, '24-Hour' FROM n;"
            "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
            "VALUES ('P-CASE', 'c-mc-7', '555-0007', 'Work');";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
};

TEST_F(ManyContactsServer, PhonesAndLinksStayWithTheirOwnersAcrossBatches)
{
    // Each script prints the number of owners checked and the first wrong ones.
    const std::string xmlCheck =
        "import sys,xml.etree.ElementTree as E\n"
        "t=lambda e,n:[c for c in e.iter() if c.tag.endswith('}'+n)]\n"
        "root=E.parse(sys.argv[1]+'/epcra_tier2_data.xml').getroot()\n"
        "bad=[];seen=0\n"
        "for f in t(root,'facility'):\n"
        "  i=f.get('recordid');n=i[5:]\n"
        "  if not i.startswith('F-MC-'): continue\n"
        "  seen+=1\n"
        "  if [(c.get('linkId'),c.text) for c in t(f,'contactId')]!=[('L-MC-'+n,'C-MC-'+n)] or\\\n"
        "     [p.get('recordid') for p in t(f,'phone')]!=['FP-MC-'+n]: bad.append(i)\n"
        "for c in t(root,'contact'):\n"
        "  i=c.get('recordid')\n"
        "  if not i.startswith('C-MC-'): continue\n"
        "  seen+=1\n"
        "  if [p.get('recordid') for p in t(c,'phone')]!=['P-MC-'+i[5:]]+(['P-CASE'] if i=='C-MC-7' else []):\n"
        "    bad.append(i)\n"
        "print(seen, bad[:3], open(sys.argv[1]+'/epcra_tier2_data.xml').read().count('P-CASE'))\n";
    // The owners of the phones of the CSV set and, in a facilities set, the
    // contact and facility of each link.
    const std::string csvCheck =
        "import sys,csv,os\n"
        "rows=lambda f:list(csv.reader(open(sys.argv[1]+'/'+f)))[1:]\n"
        "phones={r[0]:r[1] for r in rows('Tier2Phones.csv')}\n"
        "want={'P-MC-%d'%i:'C-MC-%d'%i for i in range(1,401)}\n"
        "want['P-CASE']='C-MC-7'\n"
        "if os.path.exists(sys.argv[1]+'/Tier2Facilities.csv'):\n"
        "  want.update({'FP-MC-%d'%i:'F-MC-%d'%i for i in range(1,401)})\n"
        "  want.update({'L-MC-%d'%i:'C-MC-%d/F-MC-%d'%(i,i) for i in range(1,401)})\n"
        "  phones.update({r[2]:r[0]+'/'+r[1] for r in rows('Tier2ContactsLink.csv')})\n"
        "bad=[k for k in want if phones.get(k)!=want[k]]\n"
        "print(len(want), bad[:3])\n";
    const struct {
        const char* type;
        const char* module;
        const std::string& check;
        const char* expected;
    } cases[] = {
        {"xml", "facilities", xmlCheck, "800 [] 1\n"},
        {"csv", "facilities", csvCheck, "1201 []\n"},
        {"csv", "contacts", csvCheck, "401 []\n"},
    };
    for (const auto& c : cases) {
        const std::string archive = out + "/" + c.type + "-" + c.module + ".zip";
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(archive, c.type, c.module, "all"));
        ASSERT_TRUE(HasAction(actions, "exported-file")) << c.type << " " << c.module << actions.GetAsJson();
        std::string output;
        EXPECT_EQ(exportcheck::Run("python3 -c " + exportcheck::Quoted(c.check) + " " +
                                       exportcheck::Quoted(exportcheck::Unpacked(archive)),
                                   &output),
                  0)
            << output;
        EXPECT_EQ(output, c.expected) << c.type << " " << c.module;
    }
}

// Whether the process holds a file open in the folder: the new file of an
// export, unnamed or not, shows there among the process's descriptors.
bool HoldsAFileIn(pid_t pid, const std::string& folder)
{
    std::error_code error;
    const std::string prefix = std::filesystem::canonical(folder, error).string() + "/";
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
         !error && it != end; it.increment(error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(it->path(), unreadable).string();
        if (!unreadable && target.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

// A server killed while it writes a large archive leaves the file that was
// at the chosen path before, byte for byte, and nothing beside it: the new
// archive is written unnamed and named only when it is whole.
TEST_F(LargeExportServer, KillDuringExportKeepsThePreviousFile)
{
    const std::string archive = out + "/previous.zip";
    const std::string previous = "the previous export, not to be lost\n";
    server.WriteFile(archive, previous);
    auto reply = std::async(std::launch::async, [&] {
        return server.AjaxWithSerial("ExportFile", 1, ExportFileBody(archive, "xml", "facilities", "all"));
    });
    // Kill as soon as anything is written: a file open in the folder, or the archive itself.
    bool writing = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!writing && std::chrono::steady_clock::now() < deadline &&
           reply.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        writing = HoldsAFileIn(server.Pid(), out) || exportcheck::ReadAll(archive) != previous;
    ASSERT_TRUE(writing) << "the export ended before it was seen writing";
    ASSERT_EQ(::kill(server.Pid(), SIGKILL), 0);
    reply.wait();
    EXPECT_EQ(exportcheck::ReadAll(archive), previous);
    std::vector<std::string> names;
    Poco::File(out).list(names);
    EXPECT_EQ(names, std::vector<std::string>{"previous.zip"});
}

}  // namespace

// The report and map file types go through the same operation to their
// writers: the PDF opens in poppler as Letter pages, the map is well-formed
// KML with one placemark per facility that has coordinates.
TEST_F(ExportServer, PdfAndKmlGoThroughTheExportOperation)
{
    const std::string pdf = out + "/report.pdf";
    GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(pdf, "pdf", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    std::string info;
    EXPECT_EQ(exportcheck::Run("pdfinfo " + exportcheck::Quoted(pdf), &info), 0) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;

    const std::string kml = out + "/map.kml";
    actions = server.Ajax("ExportFile", ExportFileBody(kml, "kml", "facilities", "all"));
    ASSERT_FALSE(HasAction(actions, "show-error")) << actions.GetAsJson();
    std::string lint;
    EXPECT_TRUE(exportcheck::XmlIsWellFormed(kml, &lint)) << lint;
    EXPECT_NE(exportcheck::ReadAll(kml).find("<Placemark>"), std::string::npos);
}

// The replies of "ExportFile" to requests off the common road: a path that
// needs escaping is sent escaped, in the message and as the file to show; a
// map is one file whatever the request groups by; a comment of two lines is
// one line of the map; a map of nothing placeable is the user's error, with
// neither the hint about an open file nor the internal mark; a grouped
// export of nothing selected writes no file and names the chosen one. The
// client's object comes back with every file written.
TEST_F(ExportServer, ExportFileRepliesToRequestsOffTheCommonRoad)
{
    const struct {
        const char* name;
        const char* type;
        const char* file;
        const char* selection;
        const char* groupField;
        const char* comment;
        const char* error;    // the show-error's message; empty: the file is written
        const char* written;  // a text the written file holds; empty: none checked
        bool anyFile = true;  // a grouped export of no group writes nothing and names the chosen file
    } cases[] = {
        {"a path to escape", "xml", "R&D <1>.zip", "all", "", "", "", ""},
        {"a map grouped by state", "kml", "map.kml", "all", "streetAddressState", "", "", "<Placemark>"},
        {"a comment of two lines", "kml", "map.kml", "all", "", "first line\nsecond line", "",
         "first line, second line"},
        {"a map of nothing", "kml", "map.kml", "selected", "", "",
         "An error was encountered during the export: None of the selected records have valid latitude/longitude "
         "coordinates so there is nothing to export.",
         ""},
        {"a grouped export of no group", "xml", "Export.zip", "selected", "streetAddressState", "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = out + "/" + c.name;
        Poco::File(folder).createDirectories();
        const std::string path = folder + "/" + c.file;
        std::string body = ExportFileBody(path, c.type, "facilities", c.selection, *c.groupField ? "facilities" : "",
                                          c.groupField, false);
        const std::string noComment = "\"kmlComment\": \"\"";
        body.replace(body.find(noComment), noComment.size(), "\"kmlComment\": " + JsonQuoted(c.comment));
        body.replace(body.find('{'), 1, "{\"returnObjectToClient\": {\"a\": 1}, ");
        const GenericTreeElement actions = server.Ajax("ExportFile", body);
        ASSERT_EQ(actions.GetArraySize(), 1) << actions.GetAsJson();
        // The client's object comes back with a file written, not with an error.
        EXPECT_EQ(actions.GetArrayElement(0).HasObjectProperty("returnObjectToClient"), !*c.error)
            << actions.GetAsJson();
        std::vector<std::string> names;
        Poco::File(folder).list(names);
        if (*c.error) {
            const GenericTreeElement& error = actions.GetArrayElement(0);
            EXPECT_EQ(error.O("action").GetAsString(false), "show-error");
            EXPECT_EQ(error.O("message").GetAsString(false), c.error);
            EXPECT_FALSE(error.HasObjectProperty("isInternalError"));
            EXPECT_TRUE(names.empty());
            continue;
        }
        const GenericTreeElement result = FindAction(actions, "exported-file").O("result");
        std::string escaped = path;
        XmlEncodeString(escaped);
        EXPECT_EQ(result.O("title").GetAsString(false), "Export File Created");
        EXPECT_EQ(result.O("message").GetAsString(false), "Exported to the file:<br /><br />" + escaped);
        EXPECT_EQ(result.O("filePath").GetAsString(false), escaped);
        EXPECT_EQ(names, c.anyFile ? std::vector<std::string>{c.file} : std::vector<std::string>{});
        if (*c.written) {
            EXPECT_NE(exportcheck::ReadAll(path).find(c.written), std::string::npos) << exportcheck::ReadAll(path);
        }
    }
}

// A report that could not be saved names the cause, down to the system's
// reason of a full disk; only a file that could not be opened gets the hint
// to close a previous version of it.
TEST_F(ExportServer, PdfFailuresNameTheirCauseAndHintOnlyAtOpening)
{
    const std::string hint = "If a previous version of the file is open, close it";
    const MemoryDevice full(MemoryDevice::Kind::full, out);
    if (full.Path().empty())
        GTEST_SKIP() << "no device node can be made here";
    const struct {
        std::string path, message, cause;
        bool hinted;
    } cases[] = {
        {full.Path(), "Could not save the PDF file to " + full.Path() + ": ", "No space left on device", false},
        {"report.pdf", "Could not open the export file: report.pdf", "", true},
    };
    for (const auto& c : cases) {
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(c.path, "pdf", "facilities", "all"));
        const std::string message = ErrorMessage(actions);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.path << actions.GetAsJson();
        EXPECT_NE(message.find(c.cause, message.find(c.message)), std::string::npos) << c.path << actions.GetAsJson();
        EXPECT_EQ(message.find(hint) != std::string::npos, c.hinted) << c.path << actions.GetAsJson();
    }
    EXPECT_TRUE(full.AreStillDevices());
}

// A facility with two Phones rows: the row stored last is its phone.
class TwoPhoneServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        for (const char* number : {"555-0111", "555-0222"}) {
            EpcraPhone phone;
            phone.parentRecordId = "F-TX";
            phone.recordId = std::string("F-TX-phone-") + number;
            phone.phoneType = "24-Hour";
            phone.phoneNumber = number;
            seed::Store(db, phone);
        }
    }
};

TEST_F(TwoPhoneServer, SubmissionCsvSetAndReportShowTheSamePhone)
{
    const struct {
        std::string type, file, shown;
    } cases[] = {
        {"xml", "set.zip", "<phoneNumber>555-0222</phoneNumber>"},
        {"csv", "csv.zip", "F-TX-phone-555-0222,F-TX,555-0222,24-Hour,"},
        {"pdf", "report.pdf", "Emergency 24-Hour Phone Number: 555-0222"},
    };
    for (const auto& c : cases) {
        const std::string path = out + "/" + c.file;
        GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(path, c.type, "facilities", "all"));
        ASSERT_TRUE(HasAction(actions, "exported-file")) << c.type << actions.GetAsJson();
        std::string text;
        if (c.type == "xml") {
            text = exportcheck::ReadAll(exportcheck::Unpacked(path) + "/epcra_tier2_data.xml");
        } else if (c.type == "csv") {
            text = exportcheck::ReadAll(exportcheck::Unpacked(path) + "/Tier2Phones.csv");
        } else {
            EXPECT_EQ(exportcheck::Run("pdftotext " + exportcheck::Quoted(path) + " -", &text), 0);
        }
        EXPECT_NE(text.find(c.shown), std::string::npos) << c.type << ": " << text.substr(0, 3000);
        EXPECT_EQ(text.find("555-0111"), std::string::npos) << c.type;
    }
}

// Four facilities, three departments, one county; two attachments whose
// files are missing (F-NH's escaping name and F-UT's).
class FourFacilityServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        seed::Facility(db, "F-UT", "UT");
        seed::Facility(db, "F-CO", "CO");
        EpcraAttachment missing;
        missing.parentRecordId = "F-UT";
        missing.recordId = "F-UT-missing";
        missing.fileName = "gone.pdf";
        seed::Store(db, missing);
        ASSERT_EQ(sqlite3_exec(db,
                               "UPDATE Facilities SET county = 'One', fireDistrict = recordId, department = CASE "
                               "recordId WHEN 'F-TX' THEN 'A' WHEN 'F-NH' THEN 'B' ELSE 'C' END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
};

// The reply names every written file up to three and adds "..." from four;
// the count of missing attachment files is said in the singular, the plural
// or not at all.
TEST_F(FourFacilityServer, RepliesNameUpToThreeFilesAndCountMissingAttachments)
{
    const struct {
        const char* groupField;
        int files;
    } groupings[] = {{"county", 1}, {"department", 3}, {"fireDistrict", 4}};
    for (const auto& g : groupings) {
        const std::string path = out + "/" + g.groupField + ".zip";
        GenericTreeElement actions = server.Ajax(
            "ExportFile", ExportFileBody(path, "xml", "facilities", "all", "facilities", g.groupField, false));
        ASSERT_TRUE(HasAction(actions, "exported-file")) << g.groupField << actions.GetAsJson();
        const std::string message = FindAction(actions, "exported-file").O("result").O("message").GetAsString(true);
        int named = 0;
        for (size_t at = message.find("<li>"); at != std::string::npos; at = message.find("<li>", at + 1))
            ++named;
        const bool abbreviated = message.find("<li>...</li>") != std::string::npos;
        EXPECT_EQ(named, std::min(g.files, 3) + (abbreviated ? 1 : 0)) << g.groupField << ": " << message;
        EXPECT_EQ(abbreviated, g.files >= 4) << g.groupField << ": " << message;
        EXPECT_EQ(message.find("attachment"), std::string::npos) << message;
    }
    // The singular is the seed of CsvSetParsesWithConstantFieldCounts.
    for (const bool includeAttachments : {true, false}) {
        const std::string path = out + (includeAttachments ? "/with.zip" : "/without.zip");
        GenericTreeElement actions = server.Ajax(
            "ExportFile", ExportFileBody(path, "xml", "facilities", "all", "", "", includeAttachments));
        ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
        const std::string message = FindAction(actions, "exported-file").O("result").O("message").GetAsString(true);
        if (includeAttachments)
            EXPECT_NE(message.find("2 attachment files were missing and were not included in the export."),
                      std::string::npos)
                << message;
        else
            EXPECT_EQ(message.find("attachment"), std::string::npos) << message;
    }
}

// A grouped export whose groups differ in size: one facility in each of NH
// and TX, then 1,100 facilities in WY, each with a chemical and a contact of
// its own. The small groups are read in one batch, their contacts found
// through the id indexes and read ahead, and deflated by one thread; the
// large one is read in batches by filler threads, its contacts as they are
// written, with a larger pool, started once TX's archive (completed while
// the next group is written) no longer needs the small one. One more
// contact is linked to F-NH only by its id in other letter case, which ids
// ignore: it is F-NH's contact.
class MixedGroupsServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        const char* sql =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
            "SELECT 'F-WY-' || i, 'Wyoming ' || i, 'WY' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO Chemicals (recordId, parentRecordId, chemName) "
            "SELECT 'F-WY-' || i || '-chem', 'F-WY-' || i, 'Chemical ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO Contacts (recordId, lastName) SELECT 'C-WY-' || i, 'Contact ' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
            "SELECT 'L-WY-' || i, 'C-WY-' || i, 'F-WY-' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
            "SELECT 'P-WY-' || i, 'C-WY-' || i, '555-' || i, 'Work' FROM n;"
            "INSERT INTO Contacts (recordId, lastName) VALUES ('C-CASE', 'Case');"
            "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES ('L-CASE', 'c-case', 'F-NH');"
            "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
            "VALUES ('P-CASE', 'C-CASE', '555-0000', 'Work');";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
};

// Each group's archive holds, element for element, the facilities of its
// state and the contacts they name (without regard to case) as the archive
// of every facility holds them, in the same order.
TEST_F(MixedGroupsServer, EveryGroupIsWrittenWholeAsInTheArchiveOfAll)
{
    const std::string whole = out + "/whole.zip";
    GenericTreeElement actions = server.Ajax("ExportFile", ExportFileBody(whole, "xml", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    actions = server.Ajax("ExportFile",
                          ExportFileBody(out + "/groups.zip", "xml", "facilities", "all", "facilities",
                                         "streetAddressState"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    // Prints, for each group, its facilities and contacts, whether they are
    // those of the whole archive (each element without the white space after
    // it, which depends on what follows), and whether C-CASE is among them.
    const std::string script =
        "import sys,xml.etree.ElementTree as E\n"
        "t=lambda e,n:[c for c in e.iter() if c.tag.endswith('}'+n)]\n"
        "text=lambda e:(setattr(e,'tail',None),E.tostring(e))[1]\n"
        "def read(folder):\n"
        "  root=E.parse(folder+'/epcra_tier2_data.xml').getroot()\n"
        "  return t(root,'facility'),t(root,'contact')\n"
        "wf,wc=read(sys.argv[1])\n"
        "for state,folder in zip(sys.argv[2::2],sys.argv[3::2]):\n"
        "  gf,gc=read(folder)\n"
        "  ff=[f for f in wf if f.get('recordid').startswith('F-'+state)]\n"
        "  named={c.text.lower() for f in ff for c in t(f,'contactId')}\n"
        "  fc=[c for c in wc if c.get('recordid').lower() in named]\n"
        "  same=[text(e) for e in gf+gc]==[text(e) for e in ff+fc]\n"
        "  print(state,len(gf),len(gc),same,'C-CASE' in [c.get('recordid') for c in gc])\n";
    std::string command = "python3 -c " + exportcheck::Quoted(script) + " " + exportcheck::Quoted(exportcheck::Unpacked(whole));
    for (const char* state : {"NH", "TX", "WY"})
        command += std::string(" ") + state + " " + exportcheck::Quoted(exportcheck::Unpacked(out + "/groups_" + state + ".zip"));
    std::string output;
    ASSERT_EQ(exportcheck::Run(command, &output), 0) << output;
    EXPECT_EQ(output, "NH 1 4 True True\nTX 1 3 True False\nWY 1100 1100 True False\n");
}
