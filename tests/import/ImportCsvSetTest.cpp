// ImportCsvSetTest.cpp
//
// Hand-written CSV and MER file sets imported through the operations of the
// built server and read back from data.db3: values written the way
// spreadsheets write them, identifiers of an earlier reporting year, and
// 8-bit text saved by Windows and by Mac spreadsheets.
#include "ImportEndToEndFixture.h"

#include <cstdio>
#include <fstream>

#include "database/DatabaseManager.h"
#include "export/ExportFiles.h"
#include "support/EightBitText.h"

namespace importe2e {
namespace {

// File names without their extension, and their text.
using FileSet = std::vector<std::pair<std::string, std::string>>;

// A record identifier of the standard form: prefix, year, 12 characters.
std::string Id(const std::string& prefix, int year, int n)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "ABCDEFGH%04d", n);
    return prefix + std::to_string(year) + suffix;
}

class ImportCsvSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqlite3* db = nullptr;
        Poco::Path file(importer.DataFile());
        ASSERT_EQ(gDB.OpenDatabase(file, &db, DatabaseManager::RecordIdIndexes), "ok");
        gDB.CloseDatabase(&db);
        importer.Start();
    }

    // Writes the files into a folder of their own and imports the set whole
    // through its first file. A CSV set must hold every kind, so it starts
    // from the export's headers; a MER set holds only the files given.
    void Import(const std::string& kind, const FileSet& files)
    {
        const std::string folder = _sets.path + "/" + std::to_string(++_count);
        Poco::File(folder).createDirectories();
        if (kind == "csv") {
            CsvExportFiles headers;
            ASSERT_EQ(headers.Open(Poco::Path(folder + "/"), ""), "ok");
            ASSERT_EQ(headers.Close(), "ok");
        }
        for (const auto& [name, text] : files) {
            std::ofstream out(folder + "/" + name + "." + kind, std::ios::binary | std::ios::trunc);
            out << text;
        }
        importer.ImportWhole(folder + "/" + files.front().first + "." + kind);
    }

    ImportingServer importer;

private:
    TempFolder _sets;
    int _count = 0;
};

// The facilities file of a set with one facility of the given name.
FileSet Facility(const std::string& kind, int n, const std::string& name, int year = 2024)
{
    const std::string facility = Id("FAVR", year, n);
    if (kind == "csv")
        return {{"Tier2Facilities", "RecordId,Name\n" + facility + "," + name + "\n"}};
    return {{"Tier2Facilities", "FacilityRecordID,FacilityName,FState\n" + facility + "," + name + ",TX\n"}};
}

}  // namespace

// A percentage written with its sign, as spreadsheets format it, is stored
// as the number.
TEST_F(ImportCsvSetTest, PercentageWithItsSign)
{
    const std::string csvChemical = Id("CVVR", 2024, 1);
    const std::string merChemical = Id("CVVR", 2024, 2);
    const struct {
        const char* kind;
        FileSet files;
        std::string component;
    } cases[] = {
        {"csv",
         {Facility("csv", 1, "Plant").front(),
          {"Tier2ChemicalInventory",
           "RecordId,FacilityRecordId,ChemicalName\n" + csvChemical + "," + Id("FAVR", 2024, 1) + ",Blend\n"},
          {"Tier2MixtureComponents",
           "RecordId,ChemicalRecordID,ComponentName,Percentage\n" + Id("MXVR", 2024, 1) + "," + csvChemical +
               ",Water,40%\n"}},
         Id("MXVR", 2024, 1)},
        {"mer",
         {Facility("mer", 2, "Plant").front(),
          {"Tier2ChemicalsInInventory",
           "ChemInvRecordID,CFacilityRouteRecordID,EnteredChemName\n" + merChemical + "," + Id("FAVR", 2024, 2) +
               ",Blend\n"},
          {"Tier2ChemInvMixtures",
           "RecordKey,ChemInvRecID,FacilityRouteRecordID,MxChem,Percentage\n" + Id("MXVR", 2024, 2) + "," +
               merChemical + "," + Id("FAVR", 2024, 2) + ",Water,40%\n"}},
         Id("MXVR", 2024, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Import(c.kind, c.files);
        EXPECT_EQ(importer.Query("SELECT componentPercentagePercentage FROM MixtureComponents WHERE recordId = '" +
                                 c.component + "'"),
                  "40");
    }
}

// A set of the year before keeps its contact-link identifiers: they move to
// the reporting year with their twelve characters, as every other record's.
TEST_F(ImportCsvSetTest, ContactLinksOfTheYearBeforeKeepTheirIdentifiers)
{
    const struct {
        const char* kind;
        int n;
        const char* contactsHeader;
        const char* linksHeader;
    } cases[] = {
        {"csv", 11, "RecordId,FirstName\n", "ContactRecordId,FacilityRecordId,LinkID\n"},
        {"mer", 12, "ContactRecordID,FirstName\n", "ContactRecordID,OtherRecordId,RecordKey\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        FileSet files = Facility(c.kind, c.n, "Plant", 2023);
        files.push_back({"Tier2Contacts", c.contactsHeader + Id("CTVR", 2023, c.n) + ",Ann\n"});
        files.push_back(
            {"Tier2ContactsLink",
             c.linksHeader + Id("CTVR", 2023, c.n) + "," + Id("FAVR", 2023, c.n) + "," + Id("CKVR", 2023, c.n) + "\n"});
        Import(c.kind, files);
        EXPECT_EQ(
            importer.Query("SELECT linkId || ' ' || contactRecordId FROM ContactLinks WHERE facilityRecordId = '" +
                           Id("FAVR", 2024, c.n) + "'"),
            Id("CKVR", 2024, c.n) + " " + Id("CTVR", 2024, c.n));
    }
}

// Words saved as Windows-1252 and as Mac OS Roman read back as written, in
// either kind of set: each file is read in the encoding that saved it.
TEST_F(ImportCsvSetTest, EightBitTextOfEitherSpreadsheet)
{
    int n = 100;
    for (const std::string& word : eightbit::Words()) {
        for (const char* encoding : {"windows1252", "macRoman"}) {
            for (const char* kind : {"csv", "mer"}) {
                SCOPED_TRACE(word + " as " + encoding + " in " + kind);
                ++n;
                Import(kind, Facility(kind, n, eightbit::Bytes(word, encoding)));
                EXPECT_EQ(importer.Query("SELECT facilityName FROM Facilities WHERE recordId = '" +
                                         Id("FAVR", 2024, n) + "'"),
                          word);
            }
        }
    }
}

// A file whose first text beyond ASCII is already UTF-8 keeps it, and its
// later 8-bit text is still read in the encoding that saved the file.
TEST_F(ImportCsvSetTest, Utf8TextBeforeEightBitTextOfTheSameFile)
{
    const std::vector<std::string> names = {"Caf\xC3\xA9", eightbit::Bytes("M\xC3\xBCller", "windows1252"),
                                            eightbit::Bytes("Se\xC3\xB1or", "windows1252"),
                                            eightbit::Bytes("na\xC3\xAFve", "windows1252")};
    const std::vector<std::string> expected = {"Caf\xC3\xA9", "M\xC3\xBCller", "Se\xC3\xB1or", "na\xC3\xAFve"};
    std::string facilities = "RecordId,Name\n";
    for (size_t i = 0; i < names.size(); ++i)
        facilities += Id("FAVR", 2024, 200 + static_cast<int>(i)) + "," + names[i] + "\n";
    Import("csv", {{"Tier2Facilities", facilities}});
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(importer.Query("SELECT facilityName FROM Facilities WHERE recordId = '" +
                                 Id("FAVR", 2024, 200 + static_cast<int>(i)) + "'"),
                  expected[i])
            << i;
}

}  // namespace importe2e
