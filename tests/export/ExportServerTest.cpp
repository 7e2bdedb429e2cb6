// ExportServerTest.cpp
//
// The export operations driven over HTTP against the built server on a
// seeded data.db3: archives tested by unzip, XML by xmllint, CSV files by
// Python's csv module; refused paths and types, a full disk and a cancel
// give their replies and leave no file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "database/DatabaseManager.h"
#include "export/ExportChecks.h"
#include "support/RunningServer.h"
#include "validation/RevalidationSeed.h"

namespace {

std::string JsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

std::string ExportBody(const std::string& path, const std::string& type, const std::string& module,
                       const std::string& selection, const std::string& groupModule = "",
                       const std::string& groupField = "")
{
    return "{\"filePath\": " + JsonText(path) + ", \"fileType\": " + JsonText(type) +
        ", \"exportModule\": " + JsonText(module) + ", \"selectionType\": " + JsonText(selection) +
        ", \"detailRecordId\": \"\", \"includeAttachments\": true, \"sortByModule\": \"\", "
        "\"sortByField\": \"\", \"groupByModule\": " +
        JsonText(groupModule) + ", \"groupByField\": " + JsonText(groupField) +
        ", \"kmlIncludeChemicals\": false, \"kmlComment\": \"\"}";
}

std::string SubmissionBody(const std::string& path, const std::string& selection, const std::string& groupField = "")
{
    return "{\"filePath\": " + JsonText(path) + ", \"selectionType\": " + JsonText(selection) +
        ", \"detailRecordId\": \"\", \"groupByField\": " + JsonText(groupField) + "}";
}

std::string ErrorMessage(const GenericTreeElement& actions)
{
    GenericTreeElement error = FindAction(actions, "show-error");
    return error.GetType() == GENERIC_TREE_OBJECT ? error.O("message").GetAsString(true) : "";
}

class ExportServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = Poco::TemporaryFile::tempName();
        Poco::File(out).createDirectories();
        server.PrepareSharedDataFolder();
        dataFolder = server.SharedDataFolder();
        Seed();
        ASSERT_TRUE(server.Start()) << server.Console();
    }
    void TearDown() override
    {
        server.Stop();
        Poco::File(out).remove(true);
    }

    virtual void SeedMore(sqlite3*) {}

    void Seed()
    {
        sqlite3* db = nullptr;
        Poco::Path file(dataFolder + "/data.db3");
        ASSERT_EQ(gDB.OpenDatabase(file, &db, DatabaseManager::RecordIdIndexes), "ok");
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
        gDB.CloseDatabase(&db);
    }

    // Unzips the archive into a fresh folder after unzip -t accepted it.
    std::string Unpacked(const std::string& archive)
    {
        std::string output;
        EXPECT_TRUE(exportcheck::ZipIsSound(archive, &output)) << output;
        const std::string folder = archive + ".d";
        EXPECT_TRUE(exportcheck::Unzip(archive, folder));
        return folder;
    }

    ServerProcess server;
    std::string dataFolder;
    std::string out;
};

TEST_F(ExportServer, SubmissionArchiveHoldsWellFormedXmlAndAttachments)
{
    const std::string archive = out + "/R&D submission.zip";
    GenericTreeElement actions = server.Ajax("WriteSubmissionFile", SubmissionBody(archive, "all"));
    ASSERT_TRUE(HasAction(actions, "wrote-submission-file")) << actions.GetAsJson();
    GenericTreeElement result = FindAction(actions, "wrote-submission-file").O("result");
    EXPECT_EQ(result.O("filePath").GetAsString(true), archive);
    const std::string message = result.O("message").GetAsString(true);
    EXPECT_NE(message.find("1 attachment file was missing and was not included in the submission file."),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("Tier II Confidential Location Information Sheet"), std::string::npos);

    const std::string folder = Unpacked(archive);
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

TEST_F(ExportServer, EmptySelectionGivesTheBareFrame)
{
    const std::string archive = out + "/empty.zip";
    GenericTreeElement actions = server.Ajax("ExportFile", ExportBody(archive, "xml", "facilities", "selected"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string folder = Unpacked(archive);
    EXPECT_EQ(exportcheck::ReadAll(folder + "/epcra_tier2_data.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<epcraTier2Dataset xmlns=\"https://invora.example/epcra_tier2/data_standard/v1\" version=\"1.0.0\">\n"
              "\t<dataset reportyear=\"2024\">\n"
              "\t\t<facilities>\n"
              "\t\t</facilities>\n"
              "\t</dataset>\n"
              "</epcraTier2Dataset>\n");
}

TEST_F(ExportServer, CsvSetParsesWithConstantFieldCounts)
{
    const std::string archive = out + "/set.zip";
    GenericTreeElement actions = server.Ajax("ExportFile", ExportBody(archive, "csv", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    EXPECT_NE(FindAction(actions, "exported-file")
                  .O("result")
                  .O("message")
                  .GetAsString(true)
                  .find("1 attachment file was missing and was not included in the export."),
              std::string::npos);
    const std::string folder = Unpacked(archive);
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
    GenericTreeElement actions = server.Ajax("ExportFile", ExportBody(archive, "csv", "contacts", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string folder = Unpacked(archive);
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
        GenericTreeElement actions = server.Ajax("ExportFile", ExportBody(c.path, c.type, c.module, "all"));
        EXPECT_NE(ErrorMessage(actions).find(c.message), std::string::npos) << c.path << actions.GetAsJson();
    }
    EXPECT_FALSE(Poco::File(dataFolder + "/inside.zip").exists());
    EXPECT_FALSE(Poco::File(out + "/upper.zip").exists());
}

TEST_F(ExportServer, FullDiskIsAnErrorNotOk)
{
    GenericTreeElement actions = server.Ajax("WriteSubmissionFile", SubmissionBody("/dev/full", "all"));
    EXPECT_FALSE(HasAction(actions, "wrote-submission-file")) << actions.GetAsJson();
    EXPECT_NE(ErrorMessage(actions).find("Could not save the export file /dev/full"), std::string::npos)
        << actions.GetAsJson();
    EXPECT_TRUE(Poco::File("/dev/full").exists());
}

TEST_F(ExportServer, GroupedSubmissionWritesOneArchivePerState)
{
    const std::string archive = out + "/Tier2 Export-2024.zip";
    GenericTreeElement actions =
        server.Ajax("WriteSubmissionFile", SubmissionBody(archive, "all", "streetAddressState"));
    ASSERT_TRUE(HasAction(actions, "wrote-submission-file")) << actions.GetAsJson();
    for (const char* state : {"NH", "TX"}) {
        const std::string file = out + "/Tier2 Export_2024_" + state + ".zip";
        const std::string folder = Unpacked(file);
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
    EXPECT_GE(result.O("numOrphanContacts").GetAsInteger(), 1);
    EXPECT_FALSE(result.O("diagnosticMode").GetAsBoolean());
    actions = server.Ajax("GetSubmitValidationStatus", "{\"selectionType\": \"selected\"}");
    result = FindAction(actions, "submit-validation-status").O("result");
    EXPECT_EQ(result.O("numValid").GetAsInteger() + result.O("numInvalid").GetAsInteger(), 0);
    EXPECT_EQ(result.O("firstFacilityRecordIdWithValidationIssues").GetAsString(true), "");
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
    actions = server.Ajax("ShowFileInFolder", "{\"path\": \"/no/such/file.pdf\"}");
    EXPECT_EQ(ErrorMessage(actions), "");
}

TEST_F(ExportServer, DiagnosticModeComparesTheTwoValidationFiles)
{
    server.WriteFile(dataFolder + "/run_submit_validation_in_diagnostic_mode.txt", "");
    GenericTreeElement actions = server.Ajax("GetSubmitValidationStatus", "{\"selectionType\": \"all\"}");
    ASSERT_TRUE(HasAction(actions, "submit-validation-status")) << actions.GetAsJson();
    GenericTreeElement result = FindAction(actions, "submit-validation-status").O("result");
    EXPECT_TRUE(result.O("diagnosticMode").GetAsBoolean());
    EXPECT_EQ(result.O("numValid").GetAsInteger() + result.O("numInvalid").GetAsInteger(), 0);
    const std::string comparison = exportcheck::ReadAll(dataFolder + "/validation_comparison.txt");
    EXPECT_EQ(comparison.rfind("--------------- stepping through details records\n\n", 0), 0u) << comparison;
    EXPECT_NE(comparison.find("\n--------------- stepping through summary records\n\n"), std::string::npos);
}

TEST_F(ExportServer, ChemicalsGroupedByTheirFacilitysState)
{
    const std::string archive = out + "/Chemicals.zip";
    GenericTreeElement actions =
        server.Ajax("ExportFile", ExportBody(archive, "csv", "chemicals", "all", "facilities", "streetAddressState"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const struct {
        const char* state;
        int records;
    } groups[] = {{"NH", 3}, {"TX", 2}};
    for (const auto& g : groups) {
        const std::string folder = Unpacked(out + "/Chemicals_" + g.state + ".zip");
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
    std::string body = ExportBody(archive, "csv", "facilities", "selected");
    body.replace(body.find("\"detailRecordId\": \"\""), 20, "\"detailRecordId\": \"F-TX\"");
    GenericTreeElement actions = server.Ajax("ExportFile", body);
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string folder = Unpacked(archive);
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
        ExportBody(out + "/Export.zip", "xml", "facilities", "all", "chemicals", "confidentialStorageLocs"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string yes = exportcheck::ReadAll(Unpacked(out + "/Export_Yes.zip") + "/epcra_tier2_data.xml");
    EXPECT_NE(yes.find("<facility recordid=\"F-NH\">"), std::string::npos);
    EXPECT_EQ(yes.find("<facility recordid=\"F-TX\">"), std::string::npos);
    const std::string no = exportcheck::ReadAll(Unpacked(out + "/Export_No.zip") + "/epcra_tier2_data.xml");
    EXPECT_NE(no.find("<facility recordid=\"F-TX\">"), std::string::npos);
}

class CaseOnlyGroupsServer : public ExportServer {
protected:
    void SeedMore(sqlite3* db) override
    {
        const char* sql = "UPDATE Facilities SET county = CASE recordId WHEN 'F-TX' THEN 'Tank' ELSE 'tank' END";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
};

TEST_F(CaseOnlyGroupsServer, GroupNamesDifferingOnlyInCaseGetTheirOwnFiles)
{
    GenericTreeElement actions =
        server.Ajax("ExportFile", ExportBody(out + "/Export.zip", "xml", "facilities", "all", "facilities", "county"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    EXPECT_TRUE(Poco::File(out + "/Export_Tank.zip").exists());
    EXPECT_TRUE(Poco::File(out + "/Export_tank_2.zip").exists());
    const std::string xml = exportcheck::ReadAll(Unpacked(out + "/Export_tank_2.zip") + "/epcra_tier2_data.xml");
    EXPECT_NE(xml.find("<facility recordid=\"F-NH\">"), std::string::npos);
    EXPECT_EQ(xml.find("<facility recordid=\"F-TX\">"), std::string::npos);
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
        server.AjaxWithSerial("ExportFile", 1, ExportBody(archive, "xml", "facilities", "all"));
    EXPECT_TRUE(HasAction(actions, "operation-canceled")) << actions.GetAsJson();
    EXPECT_FALSE(Poco::File(archive).exists());

    const std::string whole = out + "/whole.zip";
    actions = server.AjaxWithSerial("ExportFile", 2, ExportBody(whole, "csv", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    std::string output;
    EXPECT_EQ(exportcheck::CsvRecordsWithConstantFields(Unpacked(whole) + "/Tier2Facilities.csv", &output), 30003)
        << output;
}

// A cancel that arrives while the export runs: the reply is "operation-canceled"
// and no file exists. On a machine so slow that the export ends before the
// cancel arrives, the file must then be whole; it is never a partial archive.
TEST_F(LargeExportServer, CancelWhileRunningLeavesNoPartialFile)
{
    const std::string archive = out + "/running.zip";
    auto reply = std::async(std::launch::async, [&] {
        return server.AjaxWithSerial("ExportFile", 1, ExportBody(archive, "xml", "facilities", "all"));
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

}  // namespace

// The report and map file types go through the same operation to their
// writers: the PDF opens in poppler as Letter pages, the map is well-formed
// KML with one placemark per facility that has coordinates.
TEST_F(ExportServer, PdfAndKmlGoThroughTheExportOperation)
{
    const std::string pdf = out + "/report.pdf";
    GenericTreeElement actions = server.Ajax("ExportFile", ExportBody(pdf, "pdf", "facilities", "all"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    std::string info;
    EXPECT_EQ(exportcheck::Run("pdfinfo " + exportcheck::Quoted(pdf), &info), 0) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;

    const std::string kml = out + "/map.kml";
    actions = server.Ajax("ExportFile", ExportBody(kml, "kml", "facilities", "all"));
    ASSERT_FALSE(HasAction(actions, "show-error")) << actions.GetAsJson();
    std::string lint;
    EXPECT_TRUE(exportcheck::XmlIsWellFormed(kml, &lint)) << lint;
    EXPECT_NE(exportcheck::ReadAll(kml).find("<Placemark>"), std::string::npos);
}

// A report that could not be saved names the cause; only a file that could
// not be opened gets the hint to close a previous version of it.
TEST_F(ExportServer, PdfFailuresNameTheirCauseAndHintOnlyAtOpening)
{
    const std::string hint = "If a previous version of the file is open, close it";
    const struct {
        std::string path, message;
        bool hinted;
    } cases[] = {
        {"/dev/full", "Could not save the PDF file to /dev/full: the file could not be written completely", false},
        {"report.pdf", "Could not open the export file: report.pdf", true},
    };
    for (const auto& c : cases) {
        GenericTreeElement actions = server.Ajax("ExportFile", ExportBody(c.path, "pdf", "facilities", "all"));
        const std::string message = ErrorMessage(actions);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.path << actions.GetAsJson();
        EXPECT_EQ(message.find(hint) != std::string::npos, c.hinted) << c.path << actions.GetAsJson();
    }
    EXPECT_TRUE(Poco::File("/dev/full").exists());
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
        GenericTreeElement actions = server.Ajax("ExportFile", ExportBody(path, c.type, "facilities", "all"));
        ASSERT_TRUE(HasAction(actions, "exported-file")) << c.type << actions.GetAsJson();
        std::string text;
        if (c.type == "xml") {
            text = exportcheck::ReadAll(Unpacked(path) + "/epcra_tier2_data.xml");
        } else if (c.type == "csv") {
            text = exportcheck::ReadAll(Unpacked(path) + "/Tier2Phones.csv");
        } else {
            EXPECT_EQ(exportcheck::Run("pdftotext " + exportcheck::Quoted(path) + " -", &text), 0);
        }
        EXPECT_NE(text.find(c.shown), std::string::npos) << c.type << ": " << text.substr(0, 3000);
        EXPECT_EQ(text.find("555-0111"), std::string::npos) << c.type;
    }
}
