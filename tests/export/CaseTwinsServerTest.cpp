// CaseTwinsServerTest.cpp
//
// Record ids that differ only in ASCII letter case are one id, as the id
// columns compare them: a child belongs to every record whose id equals its
// owner id so, and a contact link ties its contact to every facility its
// facility id names so. Driven over HTTP on a seeded data.db3 holding two
// facilities whose ids differ only in case ("twins"), children and links
// that name their owner in either case, and enough other facilities that a
// selection of all of them is read by the large path. Each output, read back
// by tools of its own (Python's XML and CSV readers, pdftotext), lists each
// twin's children once, the same children everywhere, whatever else is
// selected and whatever the batches; a grouped export has the groups of the
// records it exports, and a list page shows each of its records once.
#include <gtest/gtest.h>

#include <algorithm>

#include <Poco/File.h>

#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"
#include "ReportFixture.h"
#include "records/DatabaseSettingsRecord.h"

namespace {

const char kUpper[] = "FA-TWIN";
const char kLower[] = "fa-twin";

void StorePhone(sqlite3* db, const std::string& id, const std::string& owner, const std::string& number)
{
    EpcraPhone phone;
    phone.recordId = id;
    phone.parentRecordId = owner;
    phone.phoneType = "24-Hour";
    phone.phoneNumber = number;
    seed::Store(db, phone);
}

void StoreContact(sqlite3* db, const std::string& id, const std::string& last, const std::string& first,
                  const std::string& type)
{
    EpcraContact contact;
    contact.recordId = id;
    contact.lastName = last;
    contact.firstName = first;
    contact.contactTypes = {type};
    seed::Store(db, contact);
}

void StoreLink(sqlite3* db, const std::string& id, const std::string& contact, const std::string& facility)
{
    EpcraContactLink link;
    link.linkId = id;
    link.contactRecordId = contact;
    link.facilityRecordId = facility;
    seed::Store(db, link);
}

// The twins sort first and last among 600 other facilities, so that a
// selection of all of them reads them in different batches; each child
// table names the twins in both spellings, and so do the two links.
// "F-CASE" has no twin: its chemical names it in small letters.
void SeedTwins(sqlite3* db)
{
    seed::Facility(db, kUpper, "TX");
    seed::Facility(db, kLower, "TX");
    seed::Facility(db, "F-CASE", "TX");
    const char* names =
        "UPDATE Facilities SET facilityName = 'Aaa Twin' WHERE recordId = 'FA-TWIN' COLLATE BINARY;"
        "UPDATE Facilities SET facilityName = 'Zzz Twin' WHERE recordId = 'fa-twin' COLLATE BINARY;"
        "UPDATE Facilities SET facilityName = 'Mmm Case' WHERE recordId = 'F-CASE';"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
        "SELECT 'F-FILL-' || i, 'Fill ' || i, 'KS' FROM n;";
    ASSERT_EQ(sqlite3_exec(db, names, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    seed::Chemical(db, kUpper, "CH-UP", true, "Upper acid");
    seed::Chemical(db, kLower, "CH-LO", true, "Lower base");
    seed::Chemical(db, "f-case", "CH-CASE", false, "Case salt");
    EpcraStorageLocation location;
    location.parentRecordId = "ch-up";
    location.recordId = "SL-CASE";
    location.locationDescription = "Side tank";
    seed::Store(db, location);
    seed::MixtureComponent(db, "CH-UP", "MC-UP");
    seed::MixtureComponent(db, "ch-lo", "MC-LO");
    StorePhone(db, "PH-UP", kUpper, "555-0101");
    StorePhone(db, "PH-LO", kLower, "555-0202");
    seed::FacilityIdentifier(db, kUpper, "Other", "UP");
    seed::FacilityIdentifier(db, kLower, "Other", "LO");
    StoreContact(db, "CT-EMERG", "Emergent", "Eve", "Emergency Contact");
    StorePhone(db, "CT-EMERG-24", "ct-emerg", "555-0303");
    StoreLink(db, "L-EMERG", "ct-emerg", kLower);
    StoreContact(db, "CT-COORD", "Coordin", "Cy", "Fac. Emergency Coordinator");
    StorePhone(db, "CT-COORD-24", "CT-COORD", "555-0404");
    StoreLink(db, "L-COORD", "ct-coord", kUpper);
    // A second link of the same contact and twins, each named in the other
    // case: the contact serves the twins once, whatever its links.
    StoreLink(db, "L-COORD2", "CT-COORD", kLower);
    DatabaseSettingsRecord settings;
    settings.type = "settings";
    settings.jsonTree.ParseJsonStringToObject("{\"databaseNeedsRevalidation\": true}");
    settings.Changed();
    ASSERT_EQ(settings.AddToDatabase(db), "ok");
}

// The XML file's twins and "F-CASE", each with its children's ids in the
// order written, then the contacts written with their phones.
const char kXmlSummary[] =
    "import sys,xml.etree.ElementTree as E\n"
    "t=lambda e,n:[c for c in e.iter() if c.tag.endswith('}'+n)]\n"
    "ids=lambda e,n:' '.join(c.get('recordid') for c in t(e,n))\n"
    "root=E.parse(sys.argv[1]+'/epcra_tier2_data.xml').getroot()\n"
    "for f in t(root,'facility'):\n"
    "  if f.get('recordid').startswith('F-FILL'): continue\n"
    "  chems=' '.join('%s[%s|%s]'%(c.get('recordid'),ids(c,'storageLocation'),ids(c,'mixtureComponent'))\n"
    "                 for c in t(f,'chemical'))\n"
    "  links=' '.join('%s:%s'%(c.get('linkId'),c.text) for c in t(f,'contactId'))\n"
    "  print(f.get('recordid'),chems,'phone',ids(f,'phone'),'ids',ids(f,'facilityId'),'links',links)\n"
    "for c in t(root,'contact'): print(c.get('recordid'),ids(c,'phone'))\n";

// Every child and contact row of the CSV set: its id, its owner's id folded
// to small letters, and how often the row is written.
const char kCsvSummary[] =
    "import sys,csv,collections\n"
    "seen=collections.Counter()\n"
    "for name in ['Tier2ChemicalInventory','Tier2StorageLocations','Tier2MixtureComponents','Tier2FacilityIDs',\n"
    "             'Tier2Phones','Tier2Contacts','Tier2ContactsLink']:\n"
    "  for r in list(csv.reader(open(sys.argv[1]+'/'+name+'.csv')))[1:]:\n"
    "    row = r[2]+'>'+r[0].lower()+'/'+r[1].lower() if name=='Tier2ContactsLink' else\\\n"
    "          r[0] if name=='Tier2Contacts' else r[0]+'>'+r[1].lower()\n"
    "    seen[name[5:]+' '+row]+=1\n"
    "print('\\n'.join('%s x%d'%(k,n) for k,n in sorted(seen.items())))\n";

// One twin's line of kXmlSummary.
std::string XmlTwin(const std::string& id)
{
    return id + " CH-UP[CH-UP-location SL-CASE|MC-UP] CH-LO[CH-LO-location|MC-LO] phone PH-LO ids FA-TWIN-Other-UP "
                "fa-twin-Other-LO links L-EMERG:ct-emerg L-COORD:ct-coord L-COORD2:CT-COORD\n";
}

class CaseTwinsServer : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData(SeedTwins);
        StartServer();
    }
    void TearDown() override { server.Stop(); }

    // Exports to a new file of `out`; the file's path.
    std::string Export(const std::string& type, const std::string& module, const std::string& selection,
                       const std::string& detailRecordId = "")
    {
        const std::string path = out + "/" + std::to_string(++exports) + (type == "pdf" ? ".pdf" : ".zip");
        std::string body = ExportFileBody(type == "kml" ? out + "/" + std::to_string(exports) + ".kml" : path,
                                          type, module, selection);
        body.replace(body.find("\"detailRecordId\": \"\""), 20, "\"detailRecordId\": " + JsonQuoted(detailRecordId));
        body.replace(body.find("\"kmlIncludeChemicals\": false"), 28, "\"kmlIncludeChemicals\": true");
        GenericTreeElement actions = Ajax("ExportFile", body);
        EXPECT_TRUE(HasAction(actions, "exported-file")) << type << " " << selection << actions.GetAsJson();
        return type == "kml" ? out + "/" + std::to_string(exports) + ".kml" : path;
    }

    // The output read back: the summaries above, or the report's or map's
    // text.
    std::string ReadBack(const std::string& type, const std::string& path)
    {
        std::string text;
        if (type == "xml" || type == "csv") {
            const char* script = type == "xml" ? kXmlSummary : kCsvSummary;
            EXPECT_EQ(exportcheck::Run("python3 -c " + exportcheck::Quoted(script) + " " +
                                           exportcheck::Quoted(exportcheck::Unpacked(path)),
                                       &text),
                      0)
                << text;
        } else if (type == "pdf") {
            EXPECT_EQ(exportcheck::Run("pdftotext " + exportcheck::Quoted(path) + " -", &text), 0) << text;
        } else {
            text = exportcheck::ReadAll(path);
        }
        return text;
    }

    // Checks exactly the given facilities of the list of all facilities
    // ("Select One" with no ids: none; "Select All": every one).
    void SelectFacilities(const std::string& action, const std::vector<std::string>& ids)
    {
        GenericTreeElement found = Ajax("Search", R"({"name":"","module":"facilities","searchFields":[],)"
                                                  R"("options":"","viewStackSearchMode":"new"})");
        ASSERT_TRUE(HasAction(found, "search-results")) << found.GetAsJson();
        std::string selections;
        for (const std::string& id : ids)
            selections += (selections.empty() ? "" : ",") + std::string(R"({"recordId":)") + JsonQuoted(id) +
                R"(,"checked":true})";
        GenericTreeElement reply = Ajax("ListRowsSelected", R"({"module":"facilities","pageNumber":0,"pageSize":100,)"
                                                            R"("selections":[)" +
                                                                selections + R"(],"action":")" + action + "\"}");
        ASSERT_TRUE(HasAction(reply, "list-page-selected-records")) << reply.GetAsJson();
    }

    GenericTreeElement Ajax(const std::string& operation, const std::string& body)
    {
        return server.Ajax(operation, body);
    }

    TempFolder outFolder;  // removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
    int exports = 0;
};

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Each selection with the twins it holds: all facilities (the twins in
// different batches), the twins alone (small path, one batch), each twin by
// its detail id, and a selection of every facility (large path).
TEST_F(CaseTwinsServer, EveryOutputListsEachTwinsChildrenOnceWhateverTheSelection)
{
    const struct {
        const char* name;
        const char* selectionType;
        const char* selectAction;  // empty: nothing selected first
        std::vector<std::string> selected;
        const char* detailRecordId;
        std::vector<std::string> twins;
        bool withCase;  // "F-CASE" is exported too
    } selections[] = {
        {"all", "all", "", {}, "", {kUpper, kLower}, true},
        {"one twin by its detail id", "selected", "", {}, kLower, {kLower}, false},
        {"the other twin by its detail id", "selected", "", {}, kUpper, {kUpper}, false},
        {"the twins alone", "selected", "Select One", {kUpper, kLower}, "", {kUpper, kLower}, false},
        {"every facility, selected", "selected", "Select All", {}, "", {kUpper, kLower}, true},
    };
    for (const auto& s : selections) {
        SCOPED_TRACE(s.name);
        if (*s.selectAction)
            SelectFacilities(s.selectAction, s.selected);
        const size_t twins = s.twins.size();

        // The submission file nests every child in each twin.
        std::string xml;
        for (const std::string& twin : s.twins)
            xml += XmlTwin(twin);
        if (s.withCase)
            xml.insert(twins == 2 ? XmlTwin(kUpper).size() : 0, "F-CASE CH-CASE[|] phone  ids  links \n");
        xml += "CT-EMERG CT-EMERG-24\nCT-COORD CT-COORD-24\n";
        EXPECT_EQ(ReadBack("xml", Export("xml", "facilities", s.selectionType, s.detailRecordId)), xml);

        // The CSV set writes each shared row once, naming its owner in the
        // spelling stored.
        const std::string chemicalCase = s.withCase ? "ChemicalInventory CH-CASE>f-case x1\n" : "";
        const std::string csv =
            chemicalCase + "ChemicalInventory CH-LO>fa-twin x1\nChemicalInventory CH-UP>fa-twin x1\n" +
            "Contacts CT-COORD x1\nContacts CT-EMERG x1\n"
            "ContactsLink L-COORD2>ct-coord/fa-twin x1\nContactsLink L-COORD>ct-coord/fa-twin x1\n"
            "ContactsLink L-EMERG>ct-emerg/fa-twin x1\n"
            "FacilityIDs FA-TWIN-Other-UP>fa-twin x1\nFacilityIDs fa-twin-Other-LO>fa-twin x1\n"
            "MixtureComponents MC-LO>ch-lo x1\nMixtureComponents MC-UP>ch-up x1\n"
            "Phones CT-COORD-24>ct-coord x1\nPhones CT-EMERG-24>ct-emerg x1\nPhones PH-LO>fa-twin x1\n"
            "StorageLocations CH-LO-location>ch-lo x1\nStorageLocations CH-UP-location>ch-up x1\n"
            "StorageLocations SL-CASE>ch-up x1\n";
        EXPECT_EQ(ReadBack("csv", Export("csv", "facilities", s.selectionType, s.detailRecordId)), csv);

        // The facilities report and the map: each twin shows both chemicals,
        // the phone stored last and both contacts, once each.
        const std::string report =
            Flattened(ReadBack("pdf", Export("pdf", "facilities", s.selectionType, s.detailRecordId)));
        const std::string map = ReadBack("kml", Export("kml", "facilities", s.selectionType, s.detailRecordId));
        for (const char* shown : {"Upper acid", "Lower base", "Side tank", "Emergent, Eve", "Coordin, Cy", "555-0202",
                                  "555-0303", "555-0404"})
            EXPECT_EQ(Count(report, shown), twins) << "report: " << shown << "\n" << report;
        EXPECT_EQ(Count(report, "555-0101"), 0u) << report;
        for (const char* shown : {"Upper acid", "Lower base", "555-0202", "555-0303", "555-0404"})
            EXPECT_EQ(Count(map, shown), twins) << "map: " << shown << "\n" << map;
        EXPECT_EQ(Count(map, "Case salt"), s.withCase ? 1u : 0u) << map;
    }

    // A chemicals export lists each chemical once, though its parent id
    // names both twins.
    const std::string chemicals =
        exportcheck::ReadAll(exportcheck::Unpacked(Export("csv", "chemicals", "all")) + "/Tier2ChemicalInventory.csv");
    for (const char* chemical : {"CH-UP", "CH-LO", "CH-CASE"})
        EXPECT_EQ(Count(chemicals, chemical), 1u) << chemical << "\n" << chemicals;

    // The contacts report: each contact with its phone in other case and
    // both twins, once each, as facilities it serves.
    const std::string contacts = Flattened(ReadBack("pdf", Export("pdf", "contacts", "all")));
    for (const char* shown : {"555-0303", "555-0404"})
        EXPECT_EQ(Count(contacts, shown), 1u) << shown << "\n" << contacts;
    for (const char* shown : {"Aaa Twin", "Zzz Twin"})
        EXPECT_EQ(Count(contacts, shown), 2u) << shown << "\n" << contacts;

    // The whole-database revalidation judges both twins on the same
    // children; the record page of the facility without twin shows the
    // chemical that names it in small letters, as the exports do.
    GenericTreeElement revalidated = Ajax("RevalidateDatabaseIfRequired", "{}");
    ASSERT_TRUE(HasAction(revalidated, "revalidated-database-if-required")) << revalidated.GetAsJson();
    EXPECT_EQ(Query("SELECT count(DISTINCT validationFlags) FROM Facilities WHERE recordId = 'fa-twin'"), "1");
    GenericTreeElement page =
        Only(Ajax("GetRecordDetails", R"({"module":"facilities","validationProblemIndex":-1,)"
                                      R"("selectedRecord":{"recordId":"F-CASE"},"relation":"",)"
                                      R"("parentModuleToSetFoundSet":"","parentRecordIdToSetFoundSet":"","forceViewStackPush":1})"),
             "record-details");
    EXPECT_NE(page.O("details").O("details").O("chemicals").GetAsJson().find("\"CH-CASE\""), std::string::npos)
        << page.GetAsJson();
}

// A grouped export's groups are the values of the records it exports: one
// twin's own, not its twin's; a twin's chemicals', which are both twins'; a
// chemical's one facility's (the one stored last among those its parent id
// names), as its export reads it.
TEST_F(CaseTwinsServer, AGroupedExportHasTheGroupsOfTheRecordsItExports)
{
    const struct {
        const char* name;
        const char* module;
        const char* detailRecordId;
        const char* groupModule;
        const char* groupField;
        const char* groups;
    } cases[] = {
        {"one twin, by its own name", "facilities", kLower, "facilities", "facilityName", "Zzz Twin:fa-twin"},
        {"one twin, by its chemicals' names", "facilities", kUpper, "chemicals", "chemName",
         "Lower base:FA-TWIN Upper acid:FA-TWIN"},
        {"a chemical of both twins, by its facility's name", "chemicals", "CH-UP", "facilities", "facilityName",
         "Zzz Twin:CH-UP"},
    };
    for (const auto& c : cases) {
        const std::string folder = out + "/grouped-" + std::to_string(++exports);
        Poco::File(folder).createDirectories();
        std::string body =
            ExportFileBody(folder + "/Tier2.zip", "csv", c.module, "selected", c.groupModule, c.groupField);
        body.replace(body.find("\"detailRecordId\": \"\""), 20, "\"detailRecordId\": " + JsonQuoted(c.detailRecordId));
        const GenericTreeElement actions = Ajax("ExportFile", body);
        EXPECT_TRUE(HasAction(actions, "exported-file")) << c.name << actions.GetAsJson();
        EXPECT_EQ(exportcheck::GroupedFiles(folder, c.module), c.groups) << c.name;
    }
}

// A chemicals report names each chemical's one facility, the one its other
// outputs give it (stored last), also in a file of a grouped report: the
// group "Zzz Twin" holds the twins' chemicals, each under that name.
TEST_F(CaseTwinsServer, AChemicalsReportNamesTheFacilityTheOtherOutputsGiveEachChemical)
{
    const std::string report = Flattened(ReadBack("pdf", Export("pdf", "chemicals", "all")));
    EXPECT_EQ(Count(report, "Facility: Zzz Twin"), 2u) << report;
    EXPECT_EQ(Count(report, "Facility: Aaa Twin"), 0u) << report;
    EXPECT_EQ(Count(report, "Facility: Mmm Case"), 1u) << report;

    const std::string folder = out + "/grouped-report";
    Poco::File(folder).createDirectories();
    const GenericTreeElement actions =
        Ajax("ExportFile", ExportFileBody(folder + "/Chemicals.pdf", "pdf", "chemicals", "all", "facilities",
                                          "facilityName"));
    ASSERT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
    const std::string group = Flattened(ReadBack("pdf", folder + "/Chemicals_Zzz Twin.pdf"));
    EXPECT_EQ(Count(group, "Facility: Zzz Twin"), 2u) << group;
    EXPECT_EQ(Count(group, "Facility: Aaa Twin"), 0u) << group;
}

// A page of a list shows the records listed on it, each once: a twin whose
// id is on the next page is not shown beside it, and a chemical whose
// parent id names both twins is shown once, with the facility its exports
// name (the one stored last).
TEST_F(CaseTwinsServer, AListPageShowsEachOfItsRecordsOnceAndNoOther)
{
    const struct {
        const char* module;
        int pageSize;
        const char* shown;  // the ids of the page's rows, with the chemicals' facility names
    } cases[] = {
        {"facilities", 1, "FA-TWIN"},
        {"chemicals", 10, "CH-CASE/Mmm Case CH-LO/Zzz Twin CH-UP/Zzz Twin"},
    };
    for (const auto& c : cases) {
        GenericTreeElement found = Ajax("Search",
                                        R"({"name":"","module":")" + std::string(c.module) +
                                            R"(","searchFields":[],"options":"","viewStackSearchMode":"new"})");
        ASSERT_TRUE(HasAction(found, "search-results")) << found.GetAsJson();
        const GenericTreeElement page = FindAction(Ajax("GetListPage",
                                                        R"({"module":")" + std::string(c.module) +
                                                            R"(","page":0,"pageSize":)" + std::to_string(c.pageSize) +
                                                            R"(,"viewStackRecordId":"","selectSingleRecord":false,)"
                                                            R"("viewStackSearchMode":"revisit"})"),
                                                   "list-page");
        ASSERT_EQ(page.GetType(), GENERIC_TREE_OBJECT) << c.module;
        const GenericTreeElement& records = page.O("page").O("records");
        std::vector<std::string> shown;
        for (int i = 0; i < records.GetArraySize(); ++i) {
            const GenericTreeElement& values = records.GetArrayElement(i).O("fieldValues");
            std::string row = values.GetArrayElement(0).GetAsString(false);
            if (std::string(c.module) == "chemicals")
                row += "/" + values.GetArrayElement(values.GetArraySize() - 2).GetAsString(false);
            shown.push_back(row);
        }
        std::sort(shown.begin(), shown.end());
        std::string joined;
        for (const std::string& row : shown)
            joined += (joined.empty() ? "" : " ") + row;
        EXPECT_EQ(joined, c.shown) << c.module;
    }
}

// An import file is read as the database compares ids: the archives written
// above, whose twins are two records with one id, are refused as files that
// use an id twice.
TEST_F(CaseTwinsServer, AFileWhoseIdsDifferOnlyInCaseUsesOneIdTwice)
{
    for (const char* type : {"xml", "csv"}) {
        const std::string archive = Export(type, "facilities", "all");
        GenericTreeElement reply = Ajax("ProcessImportFile", "{\"filePath\": " + JsonQuoted(archive) + "}");
        ASSERT_TRUE(HasAction(reply, "processed-import-file")) << type << reply.GetAsJson();
        const GenericTreeElement result = FindAction(reply, "processed-import-file").O("result");
        EXPECT_FALSE(result.O("valid").GetAsBoolean()) << type << result.GetAsJson();
        EXPECT_NE(result.GetAsJson().find("record ID <b>fa-twin</b> was already used earlier in the file"),
                  std::string::npos)
            << type << result.GetAsJson();
    }
}

}  // namespace
