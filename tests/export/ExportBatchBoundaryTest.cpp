// ExportBatchBoundaryTest.cpp
//
// Every report and archive over a database just past its writer's batch: a
// report prints 1,000 records a batch, an archive reads at most 100, and the
// fixture holds 1,010 facilities, contacts and chemicals. Each module and
// file type is exported for every record, the listed records, the checked
// ones and one record, in the list's order, sorted by a field and grouped by
// a value. Each export must write every record of its selection, and each of
// their child records, exactly once and in the order asked, which an
// independent reader (Python over the archive, pdftotext for a report) tells.
// The archives are also written by a server on one processor, which reads
// every batch's child records on the operation's own connection.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"

// A namespace of its own: a unity batch compiles this file with the other
// export tests.
namespace batch_boundary {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 1010;
// Records 1 to kFirstGroup hold the first group's value, the rest the
// second's: the first group alone passes every batch size too.
constexpr int kFirstGroup = 1005;
constexpr int kOneRecord = 1007;

// What the fixture stores for record i of every kind: facility F-i in TX or
// NH with its phone FP-i (556-i), its chemical CH-i with storage location
// LOC-i, and its contact C-i (title Manager or Owner) with phone P-i (555-i)
// linked by L-i. Names carry the ids; each sort field runs against the ids.
std::string FixtureSql()
{
    const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kRecords) + ") ";
    const std::string reversed = std::to_string(kRecords + 1) + " - i";
    const std::string first = "i <= " + std::to_string(kFirstGroup);
    return n +
        "INSERT INTO Facilities (recordId, facilityName, streetAddressState, streetAddressCity, validationFlags) "
        "SELECT printf('F-%04d', i), printf('Facility F-%04d', i), CASE WHEN " +
        first + " THEN 'TX' ELSE 'NH' END, printf('City %04d', " + reversed + "), 0 FROM n;" + n +
        "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
        "SELECT printf('FP-%04d', i), printf('F-%04d', i), printf('556-%04d', i), '24-Hour' FROM n;" +
        n +
        "INSERT INTO Chemicals (recordId, parentRecordId, chemName, casNumber) "
        "SELECT printf('CH-%04d', i), printf('F-%04d', i), printf('Chemical %04d CH-%04d', " +
        reversed + ", i), '7732-18-5' FROM n;" + n +
        "INSERT INTO StorageLocations (recordId, parentRecordId, locationDescription) "
        "SELECT printf('LOC-%04d', i), printf('CH-%04d', i), printf('Tank LOC-%04d', i) FROM n;" +
        n +
        "INSERT INTO Contacts (recordId, firstName, lastName, title, contactTypes) "
        "SELECT printf('C-%04d', i), printf('First %04d', " +
        reversed + "), printf('Contact C-%04d', i), CASE WHEN " + first +
        " THEN 'Manager' ELSE 'Owner' END, 'Emergency Contact' FROM n;" + n +
        "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
        "SELECT printf('P-%04d', i), printf('C-%04d', i), printf('555-%04d', i), '24-Hour' FROM n;" +
        n +
        "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
        "SELECT printf('L-%04d', i), printf('C-%04d', i), printf('F-%04d', i) FROM n;";
}

// Lists, for each line of a manifest "FILE NUMBERS ORDER MAIN KINDS", the
// ids of each kind the file holds: an archive's "RecordId" (or "LinkID")
// column of every CSV file and "recordid"/"linkId" attribute of its XML, a
// report's lines that print a record once (its name, location, phone). It
// prints, for each expected kind, how many it found and "ok" when they are
// exactly the listed numbers, each once; kinds found but not expected; and
// whether the MAIN kind came in the ORDER asked ("asc", "desc").
const char kReader[] =
    "import csv,io,re,subprocess,sys,zipfile\n"
    "REPORT=[('F',r'Facility F-(\\d{4})'),('C',r'Contact C-(\\d{4}),.*'),\n"
    "  ('CH',r'Chemical Name: .* CH-(\\d{4})'),('LOC',r'Location Description: Tank LOC-(\\d{4})'),\n"
    "  ('FP',r'Emergency 24-Hour Phone Number: 556-(\\d{4})'),('P',r'Phones: 24-Hour: 555-(\\d{4})')]\n"
    "idform=re.compile(r'([A-Z]+)-(\\d{4})')\n"
    "def archive(path):\n"
    "  seen=[]; z=zipfile.ZipFile(path)\n"
    "  for name in z.namelist():\n"
    "    text=z.read(name).decode('utf-8')\n"
    "    if name.endswith('.csv'):\n"
    "      for row in csv.DictReader(io.StringIO(text,newline='')):\n"
    "        m=idform.fullmatch(row.get('RecordId') or row.get('LinkID') or '')\n"
    "        if m: seen.append((m.group(1),int(m.group(2))))\n"
    "    else:\n"
    "      seen+=[(k,int(i)) for k,i in re.findall(r'(?:recordid|linkId)=\"([A-Z]+)-(\\d{4})\"',text)]\n"
    "  return seen\n"
    "def report(path):\n"
    "  text=subprocess.run(['pdftotext','-enc','UTF-8',path,'-'],capture_output=True,check=True).stdout\n"
    "  seen=[]\n"
    "  for line in text.decode('utf-8').splitlines():\n"
    "    for k,pattern in REPORT:\n"
    "      m=re.fullmatch(pattern,line)\n"
    "      if m: seen.append((k,int(m.group(1))))\n"
    "  return seen\n"
    "for line in open(sys.argv[1]):\n"
    "  path,numbers,order,main,kinds=line.split()\n"
    "  want=[int(i) for i in open(numbers).read().split()]; kinds=kinds.split(',')\n"
    "  seen=report(path) if path.endswith('.pdf') else archive(path)\n"
    "  out=[]\n"
    "  for k in kinds:\n"
    "    got=[i for kind,i in seen if kind==k]\n"
    "    twice=sorted({i for i in got if got.count(i)>1})\n"
    "    verdict='ok' if sorted(got)==sorted(want) else 'twice %s missing %s extra %s'%(\n"
    "      twice[:3],sorted(set(want)-set(got))[:3],sorted(set(got)-set(want))[:3])\n"
    "    out.append('%s %d %s'%(k,len(got),verdict))\n"
    "  out+=['unexpected '+k for k in sorted({kind for kind,i in seen}-set(kinds))]\n"
    "  firsts=[]\n"
    "  for kind,i in seen:\n"
    "    if kind==main and i not in firsts: firsts.append(i)\n"
    "  out.append('order %s'%('ok' if firsts==sorted(want,reverse=order=='desc') else 'wrong'))\n"
    "  print(' '.join(out))\n";

// How one module is exported: the prefix of its ids, the field its names
// are in, the field it is sorted by in the sorted exports (which runs
// against the ids), how it is grouped with the names of the two groups'
// files, and the kinds of ids its archive and its report hold.
struct ModuleShape {
    const char* module;
    const char* prefix;
    const char* nameField;
    const char* sortField;
    const char* groupModule;
    const char* groupField;
    const char* firstGroup;
    const char* secondGroup;
    const char* archiveKinds;
    const char* reportKinds;
};

const ModuleShape kFacilities = {"facilities", "F",  "facilityName",     "streetAddressCity",
                                 "facilities", "streetAddressState", "TX", "NH",
                                 "F,FP,CH,LOC,C,P,L", "F,C,CH,LOC,FP,P"};
const ModuleShape kContacts = {"contacts", "C", "lastName", "firstName", "contacts", "title", "Manager", "Owner",
                               "C,P",      "C,P,F"};
const ModuleShape kChemicals = {"chemicals", "CH",  "chemName", "chemName", "facilities", "streetAddressState",
                                "TX",        "NH", "CH,LOC",   "CH,LOC"};

enum class Selection { all, listed, checked, one };
enum class Mode { plain, sorted, grouped };

const char* SelectionName(Selection selection)
{
    switch (selection) {
    case Selection::all:
        return "all";
    case Selection::listed:
        return "listed";
    case Selection::checked:
        return "checked";
    case Selection::one:
        return "one";
    }
    return "";
}

const char* ModeName(Mode mode)
{
    return mode == Mode::plain ? "plain" : mode == Mode::sorted ? "sorted" : "grouped";
}

// The record numbers of a selection: every one; those whose name has no
// "-000" (the listed records of a search that leaves 1 to 9 out); all but
// every 200th (the checked ones); kOneRecord.
std::vector<int> Numbers(Selection selection)
{
    std::vector<int> numbers;
    for (int i = 1; i <= kRecords; ++i)
        if (selection == Selection::all || (selection == Selection::listed && i >= 10) ||
            (selection == Selection::checked && i % 200 != 0) || (selection == Selection::one && i == kOneRecord))
            numbers.push_back(i);
    return numbers;
}

std::string Id(const ModuleShape& shape, int i)
{
    char id[16];
    std::snprintf(id, sizeof id, "%s-%04d", shape.prefix, i);
    return id;
}

class BatchBoundaryServer : public SeededServer {
protected:
    // The fixture database, made by the first test of the suite and copied
    // by each. Made in SetUp, not SetUpTestSuite, so that a failure to make
    // it fails the test that made it and every later one: googletest skips
    // the tests of a suite whose suite set-up failed.
    void SetUp() override
    {
        if (!fixtureFolder) {
            fixtureFolder = std::make_unique<TempFolder>();
            seed::File(fixtureFolder->Path("data.db3"), [](sqlite3* db) {
                ASSERT_EQ(sqlite3_exec(db, FixtureSql().c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                    << sqlite3_errmsg(db);
            });
            fixtureMade = !HasFatalFailure();
        }
        ASSERT_TRUE(fixtureMade) << "the fixture database was not made";
        PrepareDataFolder(true);
        fs::copy_file(fixtureFolder->Path("data.db3"), dataFile, fs::copy_options::overwrite_existing);
    }
    void TearDown() override { server.Stop(); }
    static void TearDownTestSuite() { fixtureFolder.reset(); }

    // Makes the module's listed and checked records those of the selection.
    void Select(const ModuleShape& shape, Selection selection)
    {
        if (selection == Selection::all || selection == Selection::one)
            return;
        // The listed records: a search for names without "-000".
        const std::string criterion =
            selection == Selection::listed
            ? std::string(R"({"module":")") + shape.module + R"(","field":")" + shape.nameField +
                R"(","secondaryField":"","operator":207,"textValue":"-000"})"
            : "";
        const GenericTreeElement found =
            server.Ajax("Search", std::string(R"({"name":"","module":")") + shape.module + R"(","searchFields":[)" +
                                      criterion + R"(],"options":"","viewStackSearchMode":"new"})");
        ASSERT_TRUE(HasAction(found, "search-results")) << found.GetAsJson();
        if (selection == Selection::listed)
            return;
        std::string checks;
        for (int i : Numbers(selection))
            checks += (checks.empty() ? "" : ",") + std::string(R"({"recordId":")") + Id(shape, i) +
                R"(","checked":true})";
        const GenericTreeElement checked =
            server.Ajax("ListRowsSelected", std::string(R"({"module":")") + shape.module +
                                                R"(","pageNumber":0,"pageSize":100,"selections":[)" + checks +
                                                R"(],"action":"Select One"})");
        ASSERT_EQ(FindAction(checked, "list-page-selected-records").O("page").O("totalSelectedRecords").GetAsInteger(),
                  static_cast<long long>(Numbers(selection).size()))
            << checked.GetAsJson();
    }

    // Exports the module as `type`, selected and written as asked, and adds
    // a line to the manifest for each file it must have written, with the
    // line the reader must print for it.
    void Export(const ModuleShape& shape, const std::string& type, Selection selection, Mode mode,
                const ModuleShape& written)
    {
        const std::string row = std::string(shape.module) + "-" + type + "-" + SelectionName(selection) + "-" +
            ModeName(mode);
        const std::string folder = out + "/" + row;
        fs::create_directories(folder);
        const std::string extension = type == "pdf" ? "pdf" : "zip";
        const bool grouped = mode == Mode::grouped;
        std::string body = ExportFileBody(folder + "/Export." + extension, type, shape.module,
                                          selection == Selection::all ? "all"
                                              : selection == Selection::listed ? "found"
                                                                               : "selected",
                                          grouped ? shape.groupModule : "", grouped ? shape.groupField : "", false);
        if (selection == Selection::one)
            Replace(body, "\"detailRecordId\": \"\"", "\"detailRecordId\": " + JsonQuoted(Id(shape, kOneRecord)));
        if (mode == Mode::sorted)
            Replace(body, "\"sortByField\": \"\"", "\"sortByField\": " + JsonQuoted(shape.sortField));
        const GenericTreeElement actions = server.Ajax("ExportFile", body);
        EXPECT_TRUE(HasAction(actions, "exported-file")) << row << " " << actions.GetAsJson();

        // Which files the export must have written, each with its records.
        std::vector<std::pair<std::string, std::vector<int>>> files;
        const std::vector<int> numbers = Numbers(selection);
        if (grouped) {
            std::vector<int> first, second;
            for (int i : numbers)
                (i <= kFirstGroup ? first : second).push_back(i);
            for (const auto& [value, members] : {std::make_pair(written.firstGroup, first),
                                                 std::make_pair(written.secondGroup, second)})
                if (!members.empty())
                    files.emplace_back(std::string("Export_") + value + "." + extension, members);
        } else {
            files.emplace_back("Export." + extension, numbers);
        }
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expectedNames;
        for (const auto& file : files)
            expectedNames.push_back(file.first);
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(names, expectedNames) << row;

        const std::string kinds = type == "pdf" ? written.reportKinds : written.archiveKinds;
        for (const auto& [name, members] : files) {
            const std::string list = folder + "/" + name + ".numbers";
            std::ofstream numbersFile(list);
            for (int i : members)
                numbersFile << i << "\n";
            manifest += folder + "/" + name + " " + list + " " + (mode == Mode::sorted ? "desc" : "asc") + " " +
                written.prefix + " " + kinds + "\n";
            std::string expected;
            for (const std::string& kind : Split(kinds))
                expected += kind + " " + std::to_string(members.size()) + " ok ";
            rows.push_back(row + " " + name);
            expectedLines.push_back(expected + "order ok");
        }
    }

    // Every selection of the module, for each file type and way of writing.
    void ExportEveryWay(const ModuleShape& shape, const std::vector<std::string>& types,
                        const std::vector<Mode>& modes)
    {
        for (Selection selection : {Selection::all, Selection::checked, Selection::listed, Selection::one}) {
            Select(shape, selection);
            for (const std::string& type : types)
                for (Mode mode : modes)
                    Export(shape, type, selection, mode, shape);
        }
    }

    // Runs the reader once over the manifest and checks each line it prints.
    void ExpectEveryFileRead()
    {
        std::vector<std::string> lines;
        std::string output;
        ASSERT_TRUE(exportcheck::RunScriptOverManifest(kReader, manifest, out, lines, output)) << output;
        ASSERT_EQ(lines.size(), expectedLines.size()) << output;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], expectedLines[i]) << rows[i];
    }

    static void Replace(std::string& text, const std::string& from, const std::string& to)
    {
        text.replace(text.find(from), from.size(), to);
    }
    static std::vector<std::string> Split(const std::string& list)
    {
        std::vector<std::string> parts;
        std::istringstream in(list);
        for (std::string part; std::getline(in, part, ',');)
            parts.push_back(part);
        return parts;
    }

    static std::unique_ptr<TempFolder> fixtureFolder;
    static bool fixtureMade;
    TempFolder outFolder;  // the exported files, removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
    std::string manifest;
    std::vector<std::string> rows;
    std::vector<std::string> expectedLines;
};

std::unique_ptr<TempFolder> BatchBoundaryServer::fixtureFolder;
bool BatchBoundaryServer::fixtureMade = false;

const std::vector<Mode> kEveryMode = {Mode::plain, Mode::sorted, Mode::grouped};

// The facilities' three file types are three tests, which ctest runs side
// by side.
TEST_F(BatchBoundaryServer, FacilitySubmissionFilesHoldEachRecordOncePastEveryBatch)
{
    StartServer();
    ExportEveryWay(kFacilities, {"xml"}, kEveryMode);
    // A submission file holds facilities whatever module the request names.
    Export(kContacts, "xml", Selection::all, Mode::plain, kFacilities);
    Export(kChemicals, "xml", Selection::all, Mode::plain, kFacilities);
    ExpectEveryFileRead();
}

TEST_F(BatchBoundaryServer, FacilityFileSetsHoldEachRecordOncePastEveryBatch)
{
    StartServer();
    ExportEveryWay(kFacilities, {"csv"}, kEveryMode);
    ExpectEveryFileRead();
}

TEST_F(BatchBoundaryServer, FacilityReportsHoldEachRecordOncePastEveryBatch)
{
    StartServer();
    ExportEveryWay(kFacilities, {"pdf"}, kEveryMode);
    ExpectEveryFileRead();
}

TEST_F(BatchBoundaryServer, ContactFileSetsAndReportsHoldEachRecordOncePastEveryBatch)
{
    StartServer();
    ExportEveryWay(kContacts, {"csv", "pdf"}, kEveryMode);
    ExpectEveryFileRead();
}

TEST_F(BatchBoundaryServer, ChemicalFileSetsAndReportsHoldEachRecordOncePastEveryBatch)
{
    StartServer();
    ExportEveryWay(kChemicals, {"csv", "pdf"}, kEveryMode);
    ExpectEveryFileRead();
}

// On one processor an archive has no filler threads: the operation's own
// connection reads every batch's child records between the main query's
// steps.
TEST_F(BatchBoundaryServer, ArchivesOnOneProcessorHoldEachRecordOncePastEveryBatch)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    // The server inherits this thread's processors when it is started.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    StartServer();
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    for (const ModuleShape* shape : {&kFacilities, &kContacts, &kChemicals})
        for (Mode mode : kEveryMode)
            Export(*shape, shape == &kFacilities ? "xml" : "csv", Selection::all, mode, *shape);
    Export(kFacilities, "csv", Selection::all, Mode::plain, kFacilities);
    ExpectEveryFileRead();
}

}  // namespace
}  // namespace batch_boundary
