// ImportStagingTest.cpp
//
// The staging pass through "ProcessImportFile" on the running server: the
// reply of a good archive, the files it leaves (staging database, staged
// attachments, log), bad files and archives with their categories or errors,
// identifier conflicts with the user's database, the clean-ups of a file of
// another year, and validation of qvf files.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "database/DatabaseManager.h"
#include "export/DataStandardNamespace.h"
#include "support/ExportRequest.h"
#include "support/RunningServer.h"
#include "support/Seed.h"

namespace importcore {

namespace {

// Builds XML import files and zip archives on disk, sends them to ProcessImportFile on a running
// server, and checks both the reply and the files the pass leaves in the data folder. The free
// helpers build a document from nested strings: Document wraps Root around Dataset, which holds
// Facility elements, and WithAttachment can fill a facility. SetUp prepares the shared data folder
// and the files folder. Start must come before any request: it seeds the user's data.db3 and only
// then starts the server. Process sends a request, Result, ErrorMessage and Problems read its
// actions, and Staged queries the staging database.
const char kFacility[] = "FAVR2024ABCDEFGH0001";
// Record ID of the one chemical that WithAttachment adds under a facility.
const char kChemical[] = "CVVR2024ABCDEFGH0002";
// Record ID of the attachment that WithAttachment adds. Its file is expected under
// SitePlansTemp/<facility ID>/ in an archive.
const char kAttachment[] = "SKVR2024ABCDEFGH0003";

// The caller passes facility elements that are already complete, so several datasets can be joined
// under one root, as the two-year namespace case does.
std::string Dataset(const std::string& year, const std::string& facilities)
{
    return "<dataset reportyear=\"" + year + "\">\n<facilities>\n" + facilities + "</facilities>\n</dataset>\n";
}

// ns defaults to the expected namespace URI. Passing any other value is how a test causes a
// namespace problem.
std::string Root(const std::string& datasets, const std::string& ns = kDataStandardNamespaceUri)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<epcraTier2Dataset xmlns=\"" + ns + "\" version=\"1.0.0\">\n" +
        datasets + "</epcraTier2Dataset>\n";
}

std::string Document(const std::string& year, const std::string& facilities,
                     const std::string& ns = kDataStandardNamespaceUri)
{
    return Root(Dataset(year, facilities), ns);
}

// Every facility gets the same name and a Kansas street address. inner is placed just before the
// closing tag, which is where chemicals and attachments go.
std::string Facility(const std::string& id, const std::string& inner = "")
{
    return "<facility recordid=\"" + id +
        "\">\n<facilityName>Plant A</facilityName>\n<streetAddress><street>1 Main St</street><city>Wichita</city>"
        "<state>KS</state><zipcode>67202</zipcode></streetAddress>\n" +
        inner + "</facility>\n";
}

// Adds one chemical and one attachment whose fileName must match a file staged for the facility.
std::string WithAttachment(const std::string& fileName)
{
    return "<chemicals><chemical recordid=\"" + std::string(kChemical) +
        "\"><chemName>Ammonia</chemName></chemical></chemicals>\n<attachments><attachment recordid=\"" + kAttachment +
        "\"><fileName>" + fileName + "</fileName></attachment></attachments>\n";
}

// Runs a shell command; the tests use zip and python3 to build archives.
void RunShell(const std::string& command)
{
    // A nonzero exit status fails the test and prints the command. The ASSERT returns only from
    // this helper, so the caller goes on.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Wraps text in single quotes for the shell and turns each embedded quote into '\'' (close,
// escaped quote, reopen). For example, it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

class ImportStaging : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.PrepareSharedDataFolder();
        data = server.SharedDataFolder();
        files = server.SharedRoot() + "/files";
        Poco::File(files).createDirectories();
    }
    // The database is opened with RecordIdIndexes, and each ID is seeded as a KS facility before
    // the server starts and reads data.db3.
    void Start(const std::vector<std::string>& facilityIds = {})
    {
        sqlite3* db = nullptr;
        Poco::Path file(data + "/data.db3");
        ASSERT_EQ(gDB.OpenDatabase(file, &db, DatabaseManager::RecordIdIndexes), "ok");
        for (const std::string& id : facilityIds)
            seed::Facility(db, id, "KS");
        gDB.CloseDatabase(&db);
        ASSERT_TRUE(server.Start()) << server.Console();
    }

    // Writes files (relative path, bytes) into a folder and zips its contents.
    std::string Zip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // The archive is built from inside name + ".d", so the entry names are the relative paths
        // given, without the folder's name.
        const std::string folder = files + "/" + name + ".d";
        for (const auto& [path, bytes] : entries)
            server.WriteFile(folder + "/" + path, bytes);
        const std::string archive = files + "/" + name;
        RunShell("cd " + ShellQuoted(folder) + " && zip -qr " + ShellQuoted(archive) + " .");
        return archive;
    }
    // An archive whose entry names are written as given, unsafe ones included.
    std::string RawZip(const std::string& name, const std::vector<std::string>& entryNames)
    {
        // Each name is passed to Python's zipfile as written, including traversal or absolute
        // names, with content "x". Because the names sit inside single quotes in a double-quoted
        // shell string, a name must not contain a quote.
        const std::string archive = files + "/" + name;
        std::string names;
        for (const std::string& entry : entryNames)
            names += "'" + entry + "',";
        RunShell("python3 -c \"import zipfile; z = zipfile.ZipFile('" + archive +
                 "', 'w'); [z.writestr(n, 'x') for n in [" + names + "]]; z.close()\"");
        return archive;
    }

    GenericTreeElement Process(const std::string& path)
    {
        return server.Ajax("ProcessImportFile", "{\"filePath\":" + JsonQuoted(path) + "}");
    }
    static GenericTreeElement Result(const GenericTreeElement& actions)
    {
        // Returns an empty element when the reply has no processed-import-file action, so callers
        // compare GetType with GENERIC_TREE_OBJECT before reading fields.
        GenericTreeElement action = FindAction(actions, "processed-import-file");
        return action.GetType() == GENERIC_TREE_OBJECT ? action.O("result") : GenericTreeElement();
    }
    static std::string ErrorMessage(const GenericTreeElement& actions)
    {
        // Gives "" when there is no show-error action, so callers can compare text without
        // checking first.
        GenericTreeElement error = FindAction(actions, "show-error");
        return error.GetType() == GENERIC_TREE_OBJECT ? error.O("message").GetAsString(true) : "";
    }
    // The texts of the problems of one category in the reply.
    static std::vector<std::string> Problems(const GenericTreeElement& result, int type)
    {
        // Walks every category in importProblems and collects, in order, the problem texts of all
        // categories whose type matches.
        std::vector<std::string> texts;
        const GenericTreeElement& categories = result.O("importProblems");
        for (int i = 0; i < categories.GetArraySize(); ++i) {
            const GenericTreeElement& category = categories.GetArrayElement(i);
            if (category.O("type").GetAsInteger() != type)
                continue;
            for (int p = 0; p < category.O("problems").GetArraySize(); ++p)
                texts.push_back(category.O("problems").GetArrayElement(p).O("text").GetAsString(true));
        }
        return texts;
    }
    // The first column of a query on the staging database.
    std::vector<std::string> Staged(const std::string& sql)
    {
        std::vector<std::string> values;
        sqlite3* db = nullptr;
        // Opens the staging database read-only, so checks cannot change it. If the open or the
        // prepare fails, the result is an empty list, and a NULL column becomes "".
        if (sqlite3_open_v2((data + "/tmp/import.db3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    values.push_back(sqlite3_column_text(stmt, 0) ? (const char*)sqlite3_column_text(stmt, 0) : "");
            sqlite3_finalize(stmt);
        }
        // Closing a null or failed handle is a no-op in SQLite, so this runs on every path.
        sqlite3_close(db);
        return values;
    }
    bool Exists(const std::string& path) const { return Poco::File(path).exists(); }

    ServerProcess server;
    // The server's shared data folder, which holds data.db3, tmp/ and imports/.
    std::string data;
    // Folder beside the data folder where the tests write their import files and archives.
    std::string files;
};

TEST_F(ImportStaging, ZippedXmlIsStagedWithItsAttachmentsAndLog)
{
    Start();
    // A byte snapshot of the user's database, compared at the end to show that staging never
    // writes to it.
    const std::string before = server.ReadFile(data + "/data.db3");
    const std::string archive =
        Zip("facilities.zip",
            {{"epcra_tier2_data.xml", Document("2024", Facility(kFacility, WithAttachment("site.pdf")))},
             {std::string("SitePlansTemp/") + kFacility + "/site.pdf", "%PDF-1.4 site"}});
    const GenericTreeElement actions = Process(archive);
    const GenericTreeElement result = Result(actions);
    ASSERT_EQ(result.GetType(), GENERIC_TREE_OBJECT) << actions.GetAsJson();
    EXPECT_EQ(result.O("filePath").GetAsString(true), archive);
    EXPECT_EQ(result.O("fileName").GetAsString(true), "facilities.zip");
    EXPECT_EQ(result.O("fileExtension").GetAsString(true), "zip");
    EXPECT_EQ(result.O("dataReportingYear").GetAsInteger(), 2024);
    EXPECT_TRUE(result.O("valid").GetAsBoolean()) << actions.GetAsJson();
    EXPECT_EQ(result.O("counts").O("facilities").GetAsInteger(), 1);
    EXPECT_EQ(result.O("counts").O("chemicals").GetAsInteger(), 1);
    EXPECT_EQ(result.O("importProblems").GetArraySize(), 27);  // every category but 11
    for (int i = 0; i < result.O("importProblems").GetArraySize(); ++i)
        EXPECT_NE(result.O("importProblems").GetArrayElement(i).O("type").GetAsInteger(), 11);
    // Empty because Start seeded no facilities, so no staged ID can match the user's database.
    EXPECT_EQ(result.O("matchingRecordIds").GetAsJson(), GenericTreeElement(GENERIC_TREE_OBJECT).GetAsJson());
    EXPECT_EQ(result.O("validationProblemCounts").O("facilitiesErrors").GetAsInteger(), 0);

    // The stamp names the log; the issues report is the log's name as html.
    const std::string stamp = result.O("importDateTimeStamp").GetAsString(true);
    ASSERT_EQ(stamp.size(), 23u) << stamp;
    // Each '-', ':' and '.' of the stamp becomes '_' to form the log file name.
    std::string flat = stamp;
    for (char& c : flat)
        if (c == '-' || c == ':' || c == '.')
            c = '_';
    const std::string log = data + "/imports/import_" + flat + "_log_facilities.txt";
    // The issues path is the log path with its last three characters, "txt", replaced by "html".
    EXPECT_EQ(result.O("issuesPath").GetAsString(true), log.substr(0, log.size() - 3) + "html");
    // rfind with position 0 works as a starts-with check on the log's first line and the blank
    // line after it.
    EXPECT_EQ(server.ReadFile(log).rfind("Import of XML file " + archive + "\n\n", 0), 0u) << server.ReadFile(log);

    EXPECT_EQ(Staged("SELECT recordId FROM Facilities"), std::vector<std::string>{kFacility});
    EXPECT_EQ(server.ReadFile(data + "/tmp/attachments/" + kFacility + "/site.pdf"), "%PDF-1.4 site");
    // Every staged facility gets its required identifiers and emergency phone.
    EXPECT_EQ(Staged("SELECT type FROM FacilityIds ORDER BY type"),
              (std::vector<std::string>{"Dun & Bradstreet", "NAICS"}));
    EXPECT_EQ(Staged("SELECT count(*) FROM Phones WHERE phoneType = '24-hour'"), std::vector<std::string>{"1"});
    // The identifier indexes, built once the rows are in, are there for the
    // comparison and the integration.
    const std::vector<std::string> indexes = Staged("SELECT name FROM sqlite_master WHERE type = 'index'");
    // Four of the indexes are checked by name. They are built after the rows are loaded.
    for (const char* index : {"facilities_record_id_index", "chemicals_parent_record_id_index",
                              "contacts_record_id_index", "statefieldsfacilities_parent_record_id_index"})
        EXPECT_NE(std::find(indexes.begin(), indexes.end(), index), indexes.end()) << index;
    EXPECT_EQ(server.ReadFile(data + "/data.db3"), before);
}

TEST_F(ImportStaging, WhereTheArchiveIsReadFrom)
{
    Start();
    const std::string xml = Document("2024", Facility(kFacility, WithAttachment("site.pdf")));
    const std::string pdf = std::string("SitePlansTemp/") + kFacility + "/site.pdf";
    // Covers four layouts: the XML at the archive's top, all entries inside one folder next to a
    // __MACOSX entry, names in other letter case, and an upper-case extension after several dots.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        bool attachmentStaged;
    } cases[] = {
        {"top.zip", {{"epcra_tier2_data.xml", xml}, {pdf, "pdf"}}, true},
        {"one folder.zip",
         {{"export/epcra_tier2_data.xml", xml}, {"export/" + pdf, "pdf"}, {"__MACOSX/._x", "m"}},
         true},
        {"other case.zip",
         {{"Epcra_Tier2_Data.XML", xml}, {std::string("sitePlansTemp/") + kFacility + "/site.pdf", "pdf"}},
         true},
        // Only the text after the last point is the extension, named in small
        // letters; the log and the report are named by the rest.
        {"Data.Set.ZIP", {{"epcra_tier2_data.xml", xml}, {pdf, "pdf"}}, true},
    };
    for (const auto& c : cases) {
        const GenericTreeElement actions = Process(Zip(c.name, c.entries));
        const GenericTreeElement result = Result(actions);
        ASSERT_EQ(result.GetType(), GENERIC_TREE_OBJECT) << c.name << actions.GetAsJson();
        EXPECT_EQ(result.O("fileName").GetAsString(true), c.name);
        EXPECT_EQ(result.O("fileExtension").GetAsString(true), "zip") << c.name;
        // Takes everything before the last point. For "Data.Set.ZIP" that is "Data.Set", so the
        // issues path must end in "_log_Data.Set.html".
        const std::string baseName = std::string(c.name).substr(0, std::string(c.name).rfind('.'));
        const std::string issues = result.O("issuesPath").GetAsString(true);
        const std::string ending = "_log_" + baseName + ".html";
        // The length guard compares a short path as a whole instead of letting substr throw.
        EXPECT_EQ(issues.size() >= ending.size() ? issues.substr(issues.size() - ending.size()) : issues, ending);
        // The text log sits beside the HTML report, with the same name and the extension "txt".
        EXPECT_TRUE(Exists(issues.substr(0, issues.size() - 4) + "txt")) << issues;
        EXPECT_TRUE(result.O("valid").GetAsBoolean()) << c.name << actions.GetAsJson();
        EXPECT_EQ(result.O("counts").O("facilities").GetAsInteger(), 1) << c.name;
        EXPECT_EQ(Exists(data + "/tmp/attachments/" + kFacility + "/site.pdf"), c.attachmentStaged) << c.name;
    }
}

TEST_F(ImportStaging, BadFilesAreRefusedOrFiledAndNothingLeavesItsFolder)
{
    Start();
    const std::string before = server.ReadFile(data + "/data.db3");
    // A file from an earlier pass. It is used to show that a refused file does not clear tmp/.
    server.WriteFile(data + "/tmp/marker", "previous pass");
    const std::string missing = files + "/missing.xml";
    const GenericTreeElement notValid = Process(missing);
    EXPECT_EQ(ErrorMessage(notValid),
              "An error was encountered while processing the import file: The file is not valid.")
        << notValid.GetAsJson();
    EXPECT_TRUE(FindAction(notValid, "show-error").O("isInternalError").GetAsBoolean());
    EXPECT_TRUE(Exists(data + "/tmp/marker"));  // a refused file leaves the last pass alone

    // One entry climbs out with "../" and the other is an absolute path under the shared root.
    // Either must refuse the whole archive.
    for (const auto& [name, entry] : {std::pair<std::string, std::string>{"slip.zip", "../evil.txt"},
                                      {"absolute.zip", server.SharedRoot() + "/absolute-evil.txt"}}) {
        const GenericTreeElement actions = Process(RawZip(name, {"epcra_tier2_data.xml", entry}));
        EXPECT_EQ(ErrorMessage(actions).rfind("An error was encountered while processing the import file: ", 0), 0u)
            << name << actions.GetAsJson();
        EXPECT_FALSE(HasAction(actions, "processed-import-file")) << name;
    }
    // Neither unsafe entry may be written, whether at the place it names or anywhere else.
    EXPECT_FALSE(Exists(data + "/tmp/evil.txt"));
    EXPECT_FALSE(Exists(server.SharedRoot() + "/absolute-evil.txt"));

    // Files that parse but carry problems. Each must give a reply with valid false and at least
    // one problem in the given category.
    const struct {
        const char* name;
        std::string xml;
        int category;
        const char* text;  // a problem text of the category, "" for any
    } filed[] = {
        {"duplicate.xml", Document("2024", Facility(kFacility) + Facility(kFacility)), 13,
         "record ID <b>FAVR2024ABCDEFGH0001</b> was already used earlier in the file"},
        {"namespace.xml", Document("2024", Facility(kFacility), "urn:other"), 4, ""},
        // A later year's dataset replaces what was read before it, but not the
        // document's own namespace.
        {"namespace two years.xml",
         Root(Dataset("2023", Facility(kFacility)) + Dataset("2024", Facility(kFacility)), "urn:other"), 4,
         "the <b>xmlns attribute of epcraTier2Dataset is not the expected value</b>, \""
         "https://invora.example/epcra_tier2/data_standard/v1\""},
        {"truncated.xml", Document("2024", Facility(kFacility)).substr(0, 200), 5, ""},
        {"unsafe id.xml", Document("2024", Facility("FAVR2024/../x", WithAttachment("site.pdf"))), 12,
         "record ID <b>FAVR2024/../x</b> contains characters that are not allowed in a record ID"},
    };
    for (const auto& c : filed) {
        server.WriteFile(files + "/" + c.name, c.xml);
        const GenericTreeElement actions = Process(files + "/" + c.name);
        const GenericTreeElement result = Result(actions);
        ASSERT_EQ(result.GetType(), GENERIC_TREE_OBJECT) << c.name << actions.GetAsJson();
        EXPECT_FALSE(result.O("valid").GetAsBoolean()) << c.name;
        const std::vector<std::string> texts = Problems(result, c.category);
        ASSERT_FALSE(texts.empty()) << c.name << actions.GetAsJson();
        // An empty text accepts any problem. Otherwise the first problem of the category must
        // match exactly.
        if (*c.text != '\0') {
            EXPECT_EQ(texts.front(), c.text) << c.name;
        }
        EXPECT_EQ(result.O("matchingRecordIds").GetAsJson(), GenericTreeElement(GENERIC_TREE_OBJECT).GetAsJson());
        // Asking to integrate a file that has problems, with the "generate" choice, must be
        // refused with an error that mentions its errors.
        const GenericTreeElement integrated = server.Ajax(
            "IntegrateImportRecords",
            "{\"filePath\":" + JsonQuoted(files + "/" + c.name) + ",\"choice\":\"generate\",\"importDateTimeStamp\":" +
                JsonQuoted(result.O("importDateTimeStamp").GetAsString(true)) + "}");
        EXPECT_NE(ErrorMessage(integrated).find("the import file has errors"), std::string::npos)
            << c.name << integrated.GetAsJson();
    }
    // Neither the refused files, the filed ones nor the refused integrations changed the user's
    // database.
    EXPECT_EQ(server.ReadFile(data + "/data.db3"), before);
}

TEST_F(ImportStaging, AnEntryDeclaringTwoGigabytesIsRefusedWithoutBeingAllocated)
{
    Start();
    const std::string archive = files + "/declared.zip";
    server.WriteFile(files + "/declared.xml", Document("2024", Facility(kFacility)));
    // A stored entry whose headers claim 2 GiB of data: the local header's
    // and the central directory's uncompressed size are rewritten.
    RunShell("python3 -c \"import zipfile, struct\n"
             "z = zipfile.ZipFile('" +
             archive +
             "', 'w', zipfile.ZIP_STORED)\n"
             "z.write('" +
             files +
             "/declared.xml', 'epcra_tier2_data.xml')\n"
             "z.close()\n"
             "b = bytearray(open('" +
             archive +
             "', 'rb').read())\n"
             "struct.pack_into('<I', b, 22, 0x80000000)\n"
             "c = b.find(b'PK\\x01\\x02')\n"
             "struct.pack_into('<I', b, c + 24, 0x80000000)\n"
             "open('" +
             archive + "', 'wb').write(b)\"");
    const GenericTreeElement actions = Process(archive);
    EXPECT_EQ(ErrorMessage(actions).rfind(
                  "An error was encountered while processing the import file: Could not unzip file: " + archive, 0),
              0u)
        << actions.GetAsJson();
    EXPECT_FALSE(HasAction(actions, "processed-import-file"));
    // The server process survived, so the declared size did not bring it down.
    EXPECT_TRUE(server.IsRunning());
    // If any unzipped file exists, it must be under 1u << 20 = 1,048,576 bytes. A missing file
    // counts as 0.
    EXPECT_LT(Poco::File(data + "/tmp").exists() && Poco::File(data + "/tmp/unzip/epcra_tier2_data.xml").exists()
                  ? Poco::File(data + "/tmp/unzip/epcra_tier2_data.xml").getSize()
                  : 0,
              1u << 20);
}

TEST_F(ImportStaging, ConflictsWithTheDatabaseAndAnEarlierYear)
{
    // Seeding the same facility ID that the file uses makes the staged facility match the user's
    // database.
    Start({kFacility});
    server.WriteFile(files + "/current.xml", Document("2024", Facility(kFacility)));
    const GenericTreeElement current = Result(Process(files + "/current.xml"));
    ASSERT_EQ(current.GetType(), GENERIC_TREE_OBJECT);
    EXPECT_TRUE(current.O("valid").GetAsBoolean());
    ASSERT_EQ(current.O("matchingRecordIds").O("facilities").GetArraySize(), 1) << current.GetAsJson();
    EXPECT_EQ(
        current.O("matchingRecordIds").O("facilities").GetArrayElement(0).O("conflictingRecordId").GetAsString(true),
        kFacility);
    EXPECT_EQ(current.O("counts").O("totalMatchingRecordIds").GetAsInteger(), 1);

    // A file of the year before: its identifiers move to the reporting year,
    // and the pass says which year the file was.
    server.WriteFile(files + "/earlier.xml", Document("2023", Facility("FAVR2023ABCDEFGH0009")));
    const GenericTreeElement earlier = Result(Process(files + "/earlier.xml"));
    ASSERT_EQ(earlier.GetType(), GENERIC_TREE_OBJECT);
    EXPECT_EQ(earlier.O("dataReportingYear").GetAsInteger(), 2023);
    // The year in the record ID is rewritten to the reporting year. FAVR2023ABCDEFGH0009 is staged
    // as FAVR2024ABCDEFGH0009.
    EXPECT_EQ(Staged("SELECT recordId FROM Facilities"), std::vector<std::string>{"FAVR2024ABCDEFGH0009"});
}

// A file of another reporting year is cleaned of what belonged to its own
// year's submission: every date signed, the certifier in Texas, the fees in
// Maine, and the SIC identifiers of the states that no longer take them (the
// last of these clean-ups). A file of the reporting year keeps them all.
TEST_F(ImportStaging, AFileOfAnotherYearIsCleanedOfWhatBelongedToThatYear)
{
    Start();
    // Builds a facility in the given state with a certifier, a signed date, fees of 150 and one
    // SIC identifier. The number keeps the record IDs of the six facilities distinct.
    const auto facility = [](const char* number, const char* state) {
        return std::string("<facility recordid=\"FAVR2023ABCDEFGH000") + number + "\">\n<facilityName>Plant " + state +
            "</facilityName>\n<streetAddress><street>1 Main St</street><city>Town</city><state>" + state +
            "</state><zipcode>67202</zipcode></streetAddress>\n<nameAndTitleOfCertifier>Ann Lee, Manager"
            "</nameAndTitleOfCertifier>\n<dateSigned>2023-02-01</dateSigned>\n<feesTotal>150</feesTotal>\n"
            "<facilityIds><facilityId recordid=\"FDVR2023ABCDEFGH000" +
            number + "\" type=\"SIC\"><id>1234</id></facilityId></facilityIds>\n</facility>\n";
    };
    const std::string facilities = facility("1", "CO") + facility("2", "KS") + facility("3", "ME") +
        facility("4", "OK") + facility("5", "TX") + facility("6", "VT");
    const struct {
        const char* year;
        // Each expected row is "state|dateSigned|certifier|fees", where a NULL column reads as an
        // empty field through ifnull.
        std::vector<std::string> facilities;  // state, date signed, certifier, fees
        std::vector<std::string> sicStates;
    } cases[] = {
        {"2023",
         {"CO||Ann Lee, Manager|150", "KS||Ann Lee, Manager|150", "ME||Ann Lee, Manager|-1000000",
          "OK||Ann Lee, Manager|150", "TX|||150", "VT||Ann Lee, Manager|150"},
         {"KS", "TX"}},
        {"2024",
         {"CO|2023-02-01|Ann Lee, Manager|150", "KS|2023-02-01|Ann Lee, Manager|150",
          "ME|2023-02-01|Ann Lee, Manager|150", "OK|2023-02-01|Ann Lee, Manager|150",
          "TX|2023-02-01|Ann Lee, Manager|150", "VT|2023-02-01|Ann Lee, Manager|150"},
         {"CO", "KS", "ME", "OK", "TX", "VT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        const std::string path = files + "/year-" + c.year + ".xml";
        server.WriteFile(path, Document(c.year, facilities));
        const GenericTreeElement result = Result(Process(path));
        ASSERT_EQ(result.GetType(), GENERIC_TREE_OBJECT);
        EXPECT_EQ(result.O("dataReportingYear").GetAsInteger(), std::stoi(c.year));
        // Ordering by state makes the rows follow the alphabetical order of the expected list. The
        // exact match also shows that each pass left only its own six facilities staged.
        EXPECT_EQ(Staged("SELECT streetAddressState || '|' || ifnull(dateSigned, '') || '|' || "
                         "ifnull(nameAndTitleOfCertifier, '') || '|' || ifnull(feesTotal, '') FROM Facilities "
                         "ORDER BY streetAddressState"),
                  c.facilities);
        // Joins each SIC identifier to its facility, to list the states that kept one.
        EXPECT_EQ(Staged("SELECT f.streetAddressState FROM FacilityIds i JOIN Facilities f ON i.parentRecordId = "
                         "f.recordId WHERE i.type = 'SIC' ORDER BY 1"),
                  c.sicStates);
    }
}

TEST_F(ImportStaging, ALooseCsvFileBringsTheRestOfItsSet)
{
    Start({kFacility});
    const std::string archive = files + "/exported.zip";
    const GenericTreeElement exported = server.Ajax("ExportFile", ExportFileBody(archive, "csv", "facilities", "all"));
    ASSERT_TRUE(HasAction(exported, "exported-file")) << exported.GetAsJson();
    // Only the CSV of the chemical inventory is given to the pass. The facility must come from the
    // other files of the set beside it.
    RunShell("unzip -q " + ShellQuoted(archive) + " -d " + ShellQuoted(files + "/set"));
    const GenericTreeElement actions = Process(files + "/set/Tier2ChemicalInventory.csv");
    const GenericTreeElement result = Result(actions);
    ASSERT_EQ(result.GetType(), GENERIC_TREE_OBJECT) << actions.GetAsJson();
    EXPECT_EQ(result.O("fileExtension").GetAsString(true), "csv");
    EXPECT_TRUE(result.O("valid").GetAsBoolean()) << actions.GetAsJson();
    EXPECT_EQ(result.O("counts").O("facilities").GetAsInteger(), 1);
    // The exported facility is the seeded one, so its ID matches the user's database.
    ASSERT_EQ(result.O("matchingRecordIds").O("facilities").GetArraySize(), 1) << result.GetAsJson();
    EXPECT_EQ(Staged("SELECT recordId FROM Facilities"), std::vector<std::string>{kFacility});
}

TEST_F(ImportStaging, EveryKindOfFileLeavesItsStagedRowsIndexedByIdentifier)
{
    Start({kFacility});
    const std::string indexes = "SELECT name || ' ' || sql FROM sqlite_master WHERE type = 'index' ORDER BY name";
    ASSERT_EQ(Result(Process(Zip("facilities.zip", {{"epcra_tier2_data.xml", Document("2024", Facility(kFacility))}})))
                  .GetType(),
              GENERIC_TREE_OBJECT);
    const std::vector<std::string> xmlIndexes = Staged(indexes);
    // Records the names and SQL of all 16 indexes left by the XML pass, to compare with the CSV
    // archive.
    EXPECT_EQ(xmlIndexes.size(), 16u);

    const std::string archive = files + "/exported.zip";
    const GenericTreeElement exported =
        server.Ajax("ExportFile", ExportFileBody(archive, "csv", "facilities", "all", "", "", false));
    ASSERT_TRUE(HasAction(exported, "exported-file")) << exported.GetAsJson();
    const GenericTreeElement actions = Process(archive);
    ASSERT_EQ(Result(actions).GetType(), GENERIC_TREE_OBJECT) << actions.GetAsJson();
    EXPECT_EQ(Staged("SELECT recordId FROM Facilities"), std::vector<std::string>{kFacility});
    // The CSV archive, given directly, must leave exactly the same index names and definitions as
    // the XML pass.
    EXPECT_EQ(Staged(indexes), xmlIndexes);
}

TEST_F(ImportStaging, OnlyCurrentQvfFilesAreValidated)
{
    Start();
    // A facility without most required fields: validation finds errors.
    const std::string xml = Document("2024", Facility(kFacility));
    const struct {
        const char* name;
        bool validated;
    } cases[] = {{"current.zip", false}, {"current.qvf", true}};
    for (const auto& c : cases) {
        const GenericTreeElement actions = Process(Zip(c.name, {{"epcra_tier2_data.xml", xml}}));
        const GenericTreeElement result = Result(actions);
        ASSERT_EQ(result.GetType(), GENERIC_TREE_OBJECT) << c.name << actions.GetAsJson();
        const GenericTreeElement& counts = result.O("validationProblemCounts");
        EXPECT_EQ(counts.O("facilitiesErrors").GetAsInteger() > 0, c.validated) << c.name << counts.GetAsJson();
        EXPECT_EQ(counts.O("facilitiesDetails").GetArraySize() > 0, c.validated) << c.name;
    }
}

}  // namespace importcore
