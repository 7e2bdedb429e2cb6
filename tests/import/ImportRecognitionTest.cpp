// ImportRecognitionTest.cpp
//
// Recognition of import files through the "CheckImportFiles" operation of the
// running server: archives made here with POCO Zip (entry names and order as
// written), loose XML, CSV and MER files in folders of their own, and the
// replies' descriptions, kinds and verdicts.
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Poco/DateTime.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include "support/RunningServer.h"
#include "util/Escaping.h"
#include "support/TempFolder.h"

namespace importrecognize {

// One file of each kind of our own CSV/MER file set.
const std::vector<std::string> kFileSet = {
    "Tier2ChemicalsInInventory", "Tier2ChemInvLocations", "Tier2ChemInvMixtures",
    "Tier2Contacts",             "Tier2ContactsLink",     "Tier2Facilities",
    "Tier2FacilityIDs",          "Tier2Phone",            "Tier2SitePlanLink",
};

// Builds folder + base + "." + extension for each base in kFileSet, in kFileSet order, and skips
// the base equal to leaveOut. For example, FileSet("csv", "export/", "Tier2Phone") gives eight
// names such as "export/Tier2Facilities.csv". An empty leaveOut matches no base, so all nine are
// kept. The extension is used exactly as given, so "CSV" gives mixed-case base names with an
// upper-case extension.
std::vector<std::string> FileSet(const std::string& extension, const std::string& folder = "",
                                 const std::string& leaveOut = "")
{
    std::vector<std::string> names;
    for (const std::string& base : kFileSet)
        if (base != leaveOut)
            names.push_back(folder + base + "." + extension);
    return names;
}

// Takes names by value and appends the extra names after them. Order matters to the archive cases,
// because MakeZip writes entries in vector order.
std::vector<std::string> Plus(std::vector<std::string> names, const std::vector<std::string>& more)
{
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// The cast to unsigned char keeps the argument to toupper in the range it accepts, even for bytes
// above 127.
std::vector<std::string> UpperCase(std::vector<std::string> names)
{
    for (std::string& name : names)
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return names;
}

// Writes an archive whose entries appear in the given order; a name ending
// in "/" is a folder entry, every other one a small file.
void MakeZip(const std::string& path, const std::vector<std::string>& entries)
{
    // The file is opened in binary mode so that no newline translation alters the archive bytes.
    std::ofstream out(path, std::ios::binary);
    // The second argument tells Compress that the output can seek, which a file stream allows.
    Poco::Zip::Compress zip(out, true);
    for (const std::string& entry : entries) {
        // Testing empty() first keeps back() from being called on an empty name.
        if (!entry.empty() && entry.back() == '/') {
            zip.addDirectory(Poco::Path(entry), Poco::DateTime());
            continue;
        }
        // Every file holds the single byte "x", stored uncompressed. The cases differ only in
        // entry names and their order, never in content.
        std::istringstream content("x");
        zip.addFile(content, Poco::DateTime(), Poco::Path(entry), Poco::Zip::ZipCommon::CM_STORE);
    }
    // close() finishes the archive, including the central directory the reader lists from. The
    // ofstream is flushed when it leaves scope after this.
    zip.close();
}

// Parallel arrays copied from one reply: index i of each array describes the same reported file.
struct Checked {
    std::vector<std::string> paths, names, descriptions, kinds;
    std::vector<bool> valid;
};

class ImportRecognition : public RunningServer {
protected:
    // Sends {"filePaths":[...]} with each path JSON-escaped, then copies the arrays from the
    // "checked-import-files" action. For example, {"a","b"} is sent as {"filePaths":["a","b"]},
    // and an empty list as {"filePaths":[]}. If that action is missing, a test failure is recorded
    // and an empty Checked is returned, so the callers' size assertions fail instead of indexing
    // past the end.
    Checked Check(const std::vector<std::string>& paths)
    {
        std::string body = R"({"filePaths":[)";
        for (size_t i = 0; i < paths.size(); ++i)
            body += (i ? ",\"" : "\"") + JsonEncodeString(paths[i]) + "\"";
        GenericTreeElement actions = Ajax("CheckImportFiles", body + "]}");
        Checked checked;
        GenericTreeElement action = FindAction(actions, "checked-import-files");
        // The failure message carries the whole reply, which shows what the server sent in place
        // of the expected action.
        EXPECT_FALSE(action.IsNull()) << actions.GetAsJson();
        if (action.IsNull())
            return checked;
        const GenericTreeElement& result = action.O("result");
        result.O("filePaths").GetAsStringArray(checked.paths);
        result.O("fileNames").GetAsStringArray(checked.names);
        result.O("descriptions").GetAsStringArray(checked.descriptions);
        result.O("fileTypes").GetAsStringArray(checked.kinds);
        // fileValidity holds booleans, so it is read element by element rather than through
        // GetAsStringArray.
        const GenericTreeElement& validity = result.O("fileValidity");
        for (int i = 0; i < validity.GetArraySize(); ++i)
            checked.valid.push_back(validity.GetArrayElement(i).GetAsBoolean());
        return checked;
    }

    // Creates empty files (and the folders named with a trailing "/") in a
    // fresh sub-folder; returns the sub-folder.
    std::string MakeFolder(const std::string& name, const std::vector<std::string>& entries)
    {
        // The sub-folder lies inside the fixture's temporary folder. createDirectories also builds
        // any missing parents.
        const std::string folder = temp.Path(name);
        Poco::File(folder).createDirectories();
        for (const std::string& entry : entries) {
            // A trailing "/" makes the entry a folder, such as the empty "SitePlansTemp/"
            // attachments folder. Every other entry becomes a one-byte file.
            if (entry.back() == '/')
                Poco::File(folder + "/" + entry).createDirectories();
            else
                std::ofstream(folder + "/" + entry) << "x";
        }
        // Returned without a trailing slash, so callers append "/" and a file name.
        return folder;
    }

    TempFolder temp;
};

// All archives, plus one broken file, are sent in a single request, and the reply is compared
// index by index with the cases.
TEST_F(ImportRecognition, ArchivesAreJudgedFromTheirListing)
{
    // Shared by three cases: an XML name with a CSV file before it, with one after it, and with a
    // second XML name that differs only in case.
    const char* const kXmlPlusOther =
        "The file cannot be imported because it contains an XML file plus at least one other file.";
    // archive is both the file created and the name the reply must report for it.
    const struct {
        const char* archive;
        std::vector<std::string> entries;
        const char* description;
        const char* kind;
        bool importable;
    } cases[] = {
        {"a.zip", {"epcra_tier2_data.xml"}, "XML file inside of a ZIP file", "xml", true},
        {"b.qvf", {"Epcra_Tier2_Data.XML", "SitePlansTemp/FAVR2024AAAAAAAAAAAA/plan.pdf"},
         "XML file inside of a QVF file, including an attachments folder", "xml", true},
        // A folder entry without files lists as nothing: no attachments note.
        {"c.zip", {"epcra_tier2_data.xml", "SitePlansTemp/"}, "XML file inside of a ZIP file", "xml", true},
        {"d.zip", {"Data.XML"},
         "The file cannot be imported because it contains an XML file named data.xml. The .xml file must be named "
         "epcra_tier2_data.xml.",
         "zip", false},
        {"e.zip", {"epcra_tier2_data.xml", "Tier2Facilities.csv"}, kXmlPlusOther, "zip", false},
        {"f.zip", {"Tier2Facilities.csv", "epcra_tier2_data.xml"}, kXmlPlusOther, "zip", false},
        {"g.zip", {"epcra_tier2_data.xml", "EPCRA_TIER2_DATA.xml"}, kXmlPlusOther, "zip", false},
        {"h.zip", {"epcra_tier2_data.xml", "Tier2Facilities.mer"}, "XML file inside of a ZIP file", "xml", true},
        {"i.zip", {"Tier2Facilities.mer", "epcra_tier2_data.xml"}, "XML file inside of a ZIP file", "xml", true},
        {"j.zip", {".DS_Store", "epcra_tier2_data.xml"},
         "The file cannot be imported because it contains a file with an unrecognized extension type, DS_STORE.",
         "zip", false},
        {"k.zip", {"Tier2Phone.csv", "Tier2Phones.csv"},
         "The file set cannot be imported because it contains more than one file of the same type, tier2phones.",
         "zip", false},
        {"l.zip", {"Tier2Facilities.csv", "Tier2Contacts.mer"},
         "The file cannot be imported because it contains multiple files with differing extensions.", "zip", false},
        {"m.zip", {"Tier2Facilities.csv", "TIER2FACILITIES.CSV"},
         "The file cannot be imported because it contains multiple files with the same base name, tier2facilities.",
         "zip", false},
        {"n.zip", {"Tier2Facilities.csv", "Notes.csv"},
         "The file set cannot be imported because it contains a file with an unrecognized base name, notes.", "zip",
         false},
        {"o.zip", {"Facilities.csv", "Contacts.csv"},
         "The file set cannot be imported because it appears to be compatible with Quenta Keeper, not with Invora.",
         "zip", false},
        {"o2.zip", {"FACILITIES.MER", "Attachments.mer"},
         "The file set cannot be imported because it appears to be compatible with Quenta Keeper, not with Invora.",
         "zip", false},
        // One top folder is looked into; its case does not matter for the names inside.
        {"p.zip", FileSet("csv", "export/"), "Set of CSV files inside a ZIP file", "csv", true},
        {"q.zip", Plus(FileSet("CSV"), {"sitePlansTemp/FAVR2024AAAAAAAAAAAA/plan.pdf"}),
         "Set of CSV files inside a ZIP file, including an attachments folder", "csv", true},
        {"r.zip", FileSet("csv", "", "Tier2Phone"), "One or more of the required files in the CSV file set was missing.",
         "zip", false},
        {"s.zip", {"Tier2Facilities.mer"}, "Set of MER files inside a ZIP file", "mer", true},
        {"t.zip", {"one/epcra_tier2_data.xml", "two/epcra_tier2_data.xml"}, "The .zip file did not contain an XML file.",
         "zip", false},
        {"u.qvf", {}, "The .qvf file did not contain an XML file.", "qvf", false},
        {"v.zip", {"__MACOSX/._epcra_tier2_data.xml", "epcra_tier2_data.xml"}, "XML file inside of a ZIP file", "xml",
         true},
    };
    // Each archive is written to the temporary folder under its case name before anything is
    // checked.
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        paths.push_back(temp.Path(c.archive));
        MakeZip(paths.back(), c.entries);
    }
    // This file starts with "PK" but is not an archive. Being last, it is checked through back().
    paths.push_back(temp.Write("broken.zip", "PK not really an archive"));
    const Checked checked = Check(paths);
    // The assertion stops the test before the loop indexes arrays shorter than the number of paths
    // sent.
    ASSERT_EQ(checked.descriptions.size(), paths.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(checked.descriptions[i], cases[i].description) << cases[i].archive;
        EXPECT_EQ(checked.kinds[i], cases[i].kind) << cases[i].archive;
        EXPECT_EQ(checked.valid[i], cases[i].importable) << cases[i].archive;
        // The reported name is the archive's own name, even when the kind is "xml" because of the
        // file found inside it.
        EXPECT_EQ(checked.names[i], cases[i].archive);
    }
    EXPECT_EQ(checked.descriptions.back(), "The file is not a valid ZIP file.");
    EXPECT_EQ(checked.kinds.back(), "zip");
    EXPECT_FALSE(checked.valid.back());
}

// Each case gets a folder of its own holding the listed entries. The path sent is that folder plus
// the chosen name, so recognition can look at the chosen file's neighbours.
TEST_F(ImportRecognition, LooseFilesAndTheirFolders)
{
    // Kept as a std::string declared before cases, so the c_str() pointers stored in the array
    // stay valid for the whole test.
    const std::string quentaNote =
        "The file set cannot be imported because it appears to be compatible with Quenta Keeper, not with Invora.";
    const struct {
        const char* folder;
        std::vector<std::string> entries;
        const char* chosen;
        const char* description;
        const char* kind;
        bool importable;
    } cases[] = {
        {"xml", {"my data.xml", "sitePlansTemp/"}, "my data.xml",
         "Individual XML file, including an attachments folder (SitePlansTemp)", "xml", true},
        {"csv", Plus(FileSet("csv"), {"SitePlansTemp/"}), "Tier2Facilities.csv",
         "Unzipped CSV file set, including an attachments folder (SitePlansTemp)", "csv", true},
        {"upper", UpperCase(FileSet("CSV")), "TIER2FACILITIES.CSV", "Unzipped CSV file set", "csv", true},
        // Of two files of one group, one counts and the other is passed over.
        {"phones", Plus(FileSet("csv"), {"Tier2Phones.csv"}), "Tier2Phones.csv", "Unzipped CSV file set", "csv", true},
        {"csvpart", FileSet("csv", "", "Tier2Contacts"), "Tier2Facilities.csv",
         "One or more of the required files in the CSV file set was missing.", "csv", false},
        {"merpart", {"Tier2Facilities.mer", "Tier2Contacts.mer"}, "Tier2Facilities.mer", "Unzipped MER file set", "mer",
         true},
        {"quenta", {"Facilities.csv", "Contacts.csv", "Phones.csv"}, "Facilities.csv", quentaNote.c_str(), "csv",
         false},
        {"quentaplus", {"Facilities.csv", "Contacts.csv", "readme.txt"}, "Facilities.csv",
         "One or more of the required files in the CSV file set was missing.", "csv", false},
        {"quentamer", {"Facilities.mer", "Contacts.mer", "readme.txt"}, "Facilities.mer", "Unzipped MER file set",
         "mer", true},
        // The other program's names count in MER files too, in any case; only
        // with the extension of a file set.
        {"quentameronly", {"Facilities.mer", "CONTACTS.MER", "Attachments.mer"}, "Facilities.mer",
         quentaNote.c_str(), "mer", false},
        {"quentatext", {"Facilities.csv", "Contacts.txt"}, "Facilities.csv",
         "One or more of the required files in the CSV file set was missing.", "csv", false},
        {"other", {"notes.txt"}, "notes.txt", "Unknown file extension. Import files usually end with .zip or .qvf.",
         "txt", false},
        {"folder", {"looks like.xml/"}, "looks like.xml", "The path names a folder, not a file that can be imported.",
         "xml", false},
        {"missing", {}, "gone.zip", "The file could not be found.", "???", false},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases)
        paths.push_back(MakeFolder(c.folder, c.entries) + "/" + c.chosen);
    const Checked checked = Check(paths);
    // Every case has its own folder and one path, so the reply must return exactly the paths sent,
    // in order.
    ASSERT_EQ(checked.paths, paths);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(checked.descriptions[i], cases[i].description) << cases[i].folder;
        EXPECT_EQ(checked.kinds[i], cases[i].kind) << cases[i].folder;
        EXPECT_EQ(checked.valid[i], cases[i].importable) << cases[i].folder;
    }
}

TEST_F(ImportRecognition, AFileSetIsListedOnceAndOtherPathsAsOftenAsChosen)
{
    // A complete CSV file set. Three of the chosen paths name files of it, through "./", "../set/"
    // and an upper-case name.
    const std::string set = MakeFolder("set", FileSet("csv"));
    const std::string xml = MakeFolder("xml", {"epcra_tier2_data.xml"}) + "/epcra_tier2_data.xml";
    const std::string zip = temp.Path("a.zip");
    MakeZip(zip, {"epcra_tier2_data.xml"});
    // A NUL ends the path for the system: the file before it must not pass for this one.
    const std::string truncated = xml + std::string("\0.xml", 5);
    const std::vector<std::string> chosen = {
        set + "/Tier2Facilities.csv", xml, set + "/Tier2Contacts.csv", zip, set + "/./Tier2Facilities.csv", xml,
        zip, temp.Path("missing.csv"), set + "/../set/TIER2PHONE.csv", truncated,
    };
    const Checked checked = Check(chosen);
    // Ten paths give seven results. All four paths into the set collapse into the first one
    // chosen, while the XML file and the archive appear once per choice.
    const std::vector<std::string> expected = {chosen[0], xml, zip, xml, zip, temp.Path("missing.csv"), truncated};
    ASSERT_EQ(checked.paths, expected);
    EXPECT_EQ(checked.names, (std::vector<std::string>{"Tier2Facilities.csv", "epcra_tier2_data.xml", "a.zip",
                                                       "epcra_tier2_data.xml", "a.zip", "missing.csv",
                                                       std::string("epcra_tier2_data.xml\0.xml", 25)}));
    EXPECT_EQ(checked.kinds, (std::vector<std::string>{"csv", "xml", "xml", "xml", "xml", "???", "???"}));
    EXPECT_EQ(checked.valid, (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_EQ(checked.descriptions[0], "Unzipped CSV file set");

    // An empty request still yields the action, with every array empty.
    const Checked none = Check({});
    EXPECT_TRUE(none.paths.empty() && none.names.empty() && none.descriptions.empty() && none.kinds.empty() &&
                none.valid.empty());
}

}  // namespace importrecognize
