// ExportSelectionSizeTest.cpp
//
// A selection of up to 500 records is read through a bound list of its ids,
// a larger one by reading whole tables and testing every row. Selections of
// 499, 500 and 501 records, scattered through the list, must give in every
// output exactly what the export of every record gives for them: the XML
// submission, the CSV file set, the facilities and contacts reports, the map
// and the submission status counts, each compared with the whole export
// filtered to the selection by an independent reader (Python, pdftotext).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include <Poco/File.h>

#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"

namespace {

constexpr int kFacilities = 620;

std::string Numbered(const char* prefix, int i)
{
    char id[32];
    std::snprintf(id, sizeof id, "%s-%04d", prefix, i);
    return id;
}

// The first `count` of the numbers 1 to kFacilities that are not multiples
// of six: a selection with gaps all through the list.
std::vector<int> Scattered(int count)
{
    std::vector<int> numbers;
    for (int i = 1; i <= kFacilities && static_cast<int>(numbers.size()) < count; ++i)
        if (i % 6 != 0)
            numbers.push_back(i);
    return numbers;
}

// Compares what each line of a manifest names and prints one line for
// each, for the test to compare with what it expects:
//   csv WHOLE PART IDS KIND: for each file of the whole export's folder, its
//     name, the rows (header left out) of the selection's file and whether
//     they are exactly the whole file's header and the rows that belong to
//     the selection, in order. A row belongs when it names a record of the
//     selection or one reached from it (a chemical, a contact, a phone), and
//     no record of the selected kind (KIND, a pattern) outside it.
//   xml WHOLE PART IDS: the facilities and contacts of the selection's
//     submission file, and whether their elements are those of the whole
//     file for the selected facilities and the contacts they name, in order.
//   kml WHOLE PART IDS: the placemarks, and whether they are, text for text,
//     those of the whole map whose facility is selected, in order.
//   pdf TEXT IDS KINDS: for each KIND=WHICH, the distinct ids of that kind
//     the report's text names, and "ok" when they are the selection's
//     numbers (WHICH "S"), those and SHARED ("S+"), or none ("-"), else what
//     is missing and what is extra; then the report's banner, without the
//     mark on each page of a facility not validated.
const char kComparisons[] =
    "import csv,os,re,sys,xml.etree.ElementTree as E\n"
    "def ids(p): return open(p).read().split()\n"
    "def number(i): return i.split('-')[-1]\n"
    "idform=re.compile(r'(F|FP|CH|LOC|C|P|L|LS)-[0-9A-Z]+')\n"
    "def table(f,n):\n"
    "  p=os.path.join(f,n)\n"
    "  return list(csv.reader(open(p,newline='',encoding='latin-1'))) if os.path.exists(p) else None\n"
    "def comparecsv(whole,part,idfile,kind):\n"
    "  chosen=set(ids(idfile)); kind=re.compile(kind); out=[]\n"
    "  names=sorted(os.listdir(whole)); data={n:table(whole,n) for n in names}\n"
    "  named={n:[[v for v in r if idform.fullmatch(v)] for r in data[n][1:]] for n in names}\n"
    "  other=lambda i:any(kind.fullmatch(v) and v not in chosen for v in i)\n"
    "  rows=[i for n in names for i in named[n] if not other(i)]\n"
    "  reached=set(chosen); grew=True\n"
    "  while grew:\n"
    "    grew=False\n"
    "    for i in rows:\n"
    "      if not reached.issuperset(i) and any(v in reached for v in i): reached.update(i); grew=True\n"
    "  for n in names:\n"
    "    a=data[n]; s=table(part,n)\n"
    "    want=[a[0]]+[r for r,i in zip(a[1:],named[n]) if not other(i) and any(v in reached for v in i)]\n"
    "    out.append('%s %d %s'%(n,len(s)-1 if s else -1,s==want))\n"
    "  return ' '.join(out)+' same files %s'%(sorted(os.listdir(part))==names)\n"
    "tags=lambda e,n:[c for c in e.iter() if c.tag.endswith('}'+n)]\n"
    "text=lambda e:(setattr(e,'tail',None),E.tostring(e))[1]\n"
    "def comparexml(whole,part,idfile):\n"
    "  def read(f):\n"
    "    root=E.parse(f+'/epcra_tier2_data.xml').getroot()\n"
    "    return tags(root,'facility'),tags(root,'contact')\n"
    "  wf,wc=read(whole); sf,sc=read(part); chosen=set(ids(idfile))\n"
    "  ff=[f for f in wf if f.get('recordid') in chosen]\n"
    "  named={c.text for f in ff for c in tags(f,'contactId')}\n"
    "  fc=[c for c in wc if c.get('recordid') in named]\n"
    "  return '%d %d %s'%(len(sf),len(sc),[text(e) for e in sf+sc]==[text(e) for e in ff+fc])\n"
    "def comparekml(whole,part,idfile):\n"
    "  marks=lambda p:re.findall(r'<Placemark>.*?</Placemark>',open(p,encoding='utf-8').read(),re.S)\n"
    "  chosen=set(ids(idfile)); w=marks(whole); s=marks(part)\n"
    "  facility=lambda m:re.search(r'Facility (F-[0-9]+)',m).group(1)\n"
    "  return '%d %s'%(len(s),s==[m for m in w if facility(m) in chosen])\n"
    "def comparepdf(path,idfile,*kinds):\n"
    "  words=open(path,encoding='utf-8').read(); chosen={number(i) for i in ids(idfile)}; out=[]\n"
    "  for k in kinds:\n"
    "    kind,which=k.split('=')\n"
    "    found=set(re.findall(r'\\b'+kind+r'-([0-9]{4}|SHARED)\\b',words))\n"
    "    want=set() if which=='-' else chosen|({'SHARED'} if which=='S+' else set())\n"
    "    out.append('%s %d %s'%(kind,len(found),'ok' if found==want else\n"
    "      'missing %s extra %s'%(sorted(want-found)[:3],sorted(found-want)[:3])))\n"
    "  return ' '.join(out+re.findall(r'>>>>>>>>>> ((?!THIS FACILITY).*?) <<<<<<<<<<',words))\n"
    "for line in open(sys.argv[1]):\n"
    "  f=line.split()\n"
    "  print(f[0],{'csv':comparecsv,'xml':comparexml,'kml':comparekml,'pdf':comparepdf}[f[0]](*f[1:]))\n";

// 620 Texas facilities, each with a phone, a chemical with its storage
// location, its own emergency contact with a phone, and the contact C-SHARED
// that every facility shares; stored validity flags of every kind.
class SelectionSizeServer : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) {
            const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kFacilities) + ") ";
            const std::string sql = n +
                "INSERT INTO Facilities (recordId, facilityName, streetAddressState, streetAddressCity, latitude, "
                "longitude, validationFlags) SELECT printf('F-%04d', i), printf('Facility F-%04d', i), 'TX', "
                "'Austin', 30 + i / 1000.0, -97.5, CASE i % 4 WHEN 0 THEN 1024 WHEN 1 THEN 4 WHEN 2 THEN 1028 "
                "ELSE 0 END FROM n;" +
                n +
                "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
                "SELECT printf('FP-%04d', i), printf('F-%04d', i), printf('556-%04d', i), '24-Hour' FROM n;" +
                n +
                "INSERT INTO Chemicals (recordId, parentRecordId, chemName, casNumber) "
                "SELECT printf('CH-%04d', i), printf('F-%04d', i), printf('Chemical CH-%04d', i), '7732-18-5' FROM n;" +
                n +
                "INSERT INTO StorageLocations (recordId, parentRecordId, locationDescription) "
                "SELECT printf('LOC-%04d', i), printf('CH-%04d', i), 'Tank' FROM n;" +
                n +
                "INSERT INTO Contacts (recordId, lastName, contactTypes) "
                "SELECT printf('C-%04d', i), printf('Contact C-%04d', i), 'Emergency Contact' FROM n;" +
                n +
                "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
                "SELECT printf('P-%04d', i), printf('C-%04d', i), printf('555-%04d', i), '24-Hour' FROM n;" +
                n +
                "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
                "SELECT printf('L-%04d', i), printf('C-%04d', i), printf('F-%04d', i) FROM n;" +
                n +
                "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
                "SELECT printf('LS-%04d', i), 'C-SHARED', printf('F-%04d', i) FROM n;"
                "INSERT INTO Contacts (recordId, lastName, contactTypes) "
                "VALUES ('C-SHARED', 'Contact C-SHARED', 'Emergency Contact');"
                "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
                "VALUES ('P-SHARED', 'C-SHARED', '555-SHARED', '24-Hour');";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        });
        StartServer();
    }
    void TearDown() override { server.Stop(); }

    // Lists every record of the module and checks exactly `ids`; the file
    // of their ids, one a line, for the comparisons.
    std::string SelectOnly(const std::string& module, const std::vector<std::string>& ids, const std::string& name)
    {
        GenericTreeElement found =
            Ajax("Search", R"({"name":"","module":")" + module +
                               R"(","searchFields":[],"options":"","viewStackSearchMode":"new"})");
        EXPECT_TRUE(HasAction(found, "search-results")) << found.GetAsJson();
        std::string selections;
        for (const std::string& id : ids)
            selections += (selections.empty() ? "" : ",") + std::string(R"({"recordId":")") + id + R"(","checked":true})";
        GenericTreeElement checked =
            Ajax("ListRowsSelected", R"({"module":")" + module + R"(","pageNumber":0,"pageSize":100,"selections":[)" +
                                         selections + R"(],"action":"Select One"})");
        EXPECT_EQ(FindAction(checked, "list-page-selected-records").O("page").O("totalSelectedRecords").GetAsInteger(),
                  static_cast<long long>(ids.size()))
            << checked.GetAsJson();
        const std::string file = out + "/" + name + ".ids";
        std::ofstream list(file);
        for (const std::string& id : ids)
            list << id << "\n";
        return file;
    }

    // Exports and answers the written file's path, or its unpacked folder
    // for an archive, or the text of a report.
    std::string Export(const std::string& name, const std::string& type, const std::string& module,
                       const std::string& selection)
    {
        const std::string extension = type == "pdf" || type == "kml" ? type : "zip";
        const std::string path = out + "/" + name + "." + extension;
        std::string body = ExportFileBody(path, type, module, selection);
        if (type == "kml") {
            const std::string plain = "\"kmlIncludeChemicals\": false";
            body.replace(body.find(plain), plain.size(), "\"kmlIncludeChemicals\": true");
        }
        const GenericTreeElement actions = Ajax("ExportFile", body);
        EXPECT_TRUE(HasAction(actions, "exported-file")) << name << actions.GetAsJson();
        if (extension == "zip") {
            EXPECT_TRUE(exportcheck::Unzip(path, path + ".d")) << path;
            return path + ".d";
        }
        if (type == "pdf") {
            std::string output;
            EXPECT_EQ(exportcheck::Run("pdftotext -enc UTF-8 " + exportcheck::Quoted(path) + " " +
                                           exportcheck::Quoted(path + ".txt"),
                                       &output),
                      0)
                << output;
            return path + ".txt";
        }
        return path;
    }

    // A comparison for the one run of kComparisons, and the line it must print.
    void Compare(const std::vector<std::string>& manifestLine, const std::string& expected)
    {
        std::string line;
        for (const std::string& word : manifestLine)
            line += (line.empty() ? "" : " ") + word;
        manifest += line + "\n";
        expectedLines.push_back(manifestLine[0] + " " + expected);
    }

    // Runs every comparison at once (one interpreter start) and checks each
    // line it prints.
    void ExpectComparisons()
    {
        std::vector<std::string> lines;
        std::string output;
        ASSERT_TRUE(exportcheck::RunScriptOverManifest(kComparisons, manifest, out, lines, output)) << output;
        ASSERT_EQ(lines.size(), expectedLines.size()) << output;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], expectedLines[i]) << "comparison " << i + 1 << " of\n" << manifest;
    }

    std::string manifest;
    std::vector<std::string> expectedLines;
    TempFolder outFolder;  // removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
};

std::vector<std::string> Ids(const char* prefix, const std::vector<int>& numbers)
{
    std::vector<std::string> ids;
    for (int i : numbers)
        ids.push_back(Numbered(prefix, i));
    return ids;
}

// The report's banner for the stored flags of the facilities numbered.
std::string Banner(const std::vector<int>& numbers)
{
    int validated = 0;
    for (int i : numbers)
        validated += i % 4 == 1 || i % 4 == 3;
    const int other = static_cast<int>(numbers.size()) - validated;
    return std::to_string(validated) + " OF THE " + std::to_string(numbers.size()) +
        " FACILITIES IN THIS REPORT HAVE BEEN VALIDATED FOR SUBMISSION THE " + std::to_string(other) +
        " OTHER FACILITIES HAVE NOT PASSED A VALIDATION CHECK";
}

// The ids a facilities report of the numbered facilities names, by kind:
// the facilities, their chemicals and phones, their contacts and the shared
// one with their phones; then its banner.
std::string FacilityReportIds(const std::vector<int>& numbers)
{
    const std::string n = std::to_string(numbers.size());
    const std::string shared = std::to_string(numbers.size() + 1);
    return "F " + n + " ok C " + shared + " ok CH " + n + " ok 555 " + shared + " ok 556 " + n + " ok " +
        Banner(numbers);
}

const char kFacilityReportKinds[] = "F=S C=S+ CH=S 555=S+ 556=S";

TEST_F(SelectionSizeServer, FacilityOutputsOnBothSidesOfTheIdListBoundAreTheWholeExportsOwn)
{
    std::vector<int> everyone;
    for (int i = 1; i <= kFacilities; ++i)
        everyone.push_back(i);
    const std::string all = out + "/all.ids";
    {
        std::ofstream list(all);
        for (const std::string& id : Ids("F", everyone))
            list << id << "\n";
    }
    const std::string xml = Export("all", "xml", "facilities", "all");
    const std::string csv = Export("all-csv", "csv", "facilities", "all");
    const std::string kml = Export("all", "kml", "facilities", "all");
    Compare({"pdf", Export("all", "pdf", "facilities", "all"), all, kFacilityReportKinds},
            FacilityReportIds(everyone));

    for (int count : {499, 500, 501}) {
        const std::vector<int> numbers = Scattered(count);
        const std::string ids = SelectOnly("facilities", Ids("F", numbers), std::to_string(count));
        const std::string name = "selected-" + std::to_string(count);
        const std::string n = std::to_string(count);
        Compare({"xml", xml, Export(name, "xml", "facilities", "selected"), ids}, n + " " + std::to_string(count + 1) +
                                                                                        " True");
        Compare({"csv", csv, Export(name + "-csv", "csv", "facilities", "selected"), ids, "F-[0-9]{4}"},
                "Tier2Attachments.csv 0 True Tier2ChemicalInventory.csv " + n + " True Tier2Contacts.csv " +
                    std::to_string(count + 1) + " True Tier2ContactsLink.csv " + std::to_string(2 * count) +
                    " True Tier2Facilities.csv " + n + " True Tier2FacilityIDs.csv 0 True" +
                    " Tier2MixtureComponents.csv 0 True Tier2Phones.csv " + std::to_string(2 * count + 1) +
                    " True Tier2StorageLocations.csv " + n + " True same files True");
        Compare({"kml", kml, Export(name, "kml", "facilities", "selected"), ids}, n + " True");
        Compare({"pdf", Export(name, "pdf", "facilities", "selected"), ids, kFacilityReportKinds},
                FacilityReportIds(numbers));
    }
    ExpectComparisons();

    // Last, as it revalidates every record first: the counts of the
    // selection, from the flags the revalidation stored.
    for (int count : {499, 500, 501, kFacilities}) {
        const bool whole = count == kFacilities;
        const std::vector<int> numbers = whole ? everyone : Scattered(count);
        if (!whole)
            SelectOnly("facilities", Ids("F", numbers), "status");
        const GenericTreeElement actions = Ajax(
            "GetSubmitValidationStatus", std::string("{\"selectionType\": \"") + (whole ? "all" : "selected") + "\"}");
        const GenericTreeElement result = FindAction(actions, "submit-validation-status").O("result");
        ASSERT_FALSE(result.IsNull()) << actions.GetAsJson();
        const std::vector<std::string> chosen = Ids("F", numbers);
        const std::set<std::string> chosenSet(chosen.begin(), chosen.end());
        long long valid = 0, warnings = 0, invalid = 0;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(dataFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT recordId, validationFlags FROM Facilities", -1, &stmt, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (!chosenSet.count(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))))
                continue;
            const long long flags = sqlite3_column_int64(stmt, 1);
            (flags & 0xFF00 ? invalid : flags & 0xFF ? warnings : valid) += 1;
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        EXPECT_EQ(valid + warnings + invalid, static_cast<long long>(chosen.size()));
        EXPECT_EQ(result.O("numValid").GetAsInteger(), valid) << count;
        EXPECT_EQ(result.O("numWarnings").GetAsInteger(), warnings) << count;
        EXPECT_EQ(result.O("numInvalid").GetAsInteger(), invalid) << count;
    }
}

// The contacts report and file set and the chemicals file set, for
// selections of contacts and of chemicals on both sides of the bound.
TEST_F(SelectionSizeServer, ContactAndChemicalOutputsOnBothSidesOfTheIdListBoundAreTheWholeExportsOwn)
{
    const std::string contacts = Export("contacts", "csv", "contacts", "all");
    const std::string chemicals = Export("chemicals", "csv", "chemicals", "all");
    for (int count : {499, 500, 501}) {
        const std::vector<int> numbers = Scattered(count);
        const std::string name = "selected-" + std::to_string(count);
        const std::string n = std::to_string(count);

        const std::string contactIds = SelectOnly("contacts", Ids("C", numbers), name + "-contacts");
        Compare({"csv", contacts, Export(name + "-contacts", "csv", "contacts", "selected"), contactIds, "C-[0-9A-Z]+"},
                "Tier2Contacts.csv " + n + " True Tier2Phones.csv " + n + " True same files True");
        // A contact is printed with its phones and the facilities it is linked to.
        Compare({"pdf", Export(name + "-contacts", "pdf", "contacts", "selected"), contactIds,
                 "F=S C=S CH=- 555=S 556=-"},
                "F " + n + " ok C " + n + " ok CH 0 ok 555 " + n + " ok 556 0 ok");

        const std::string chemicalIds = SelectOnly("chemicals", Ids("CH", numbers), name + "-chemicals");
        Compare({"csv", chemicals, Export(name + "-chemicals", "csv", "chemicals", "selected"), chemicalIds,
                 "CH-[0-9]{4}"},
                "Tier2ChemicalInventory.csv " + n + " True Tier2MixtureComponents.csv 0 True "
                                                    "Tier2StorageLocations.csv " +
                    n + " True same files True");
    }
    ExpectComparisons();
}

}  // namespace
