// ImportCsvSetTest.cpp
//
// Hand-written CSV and MER file sets imported through the operations of the
// built server and read back from data.db3: values written the way
// spreadsheets write them, identifiers of an earlier reporting year, 8-bit
// text saved by Windows and by Mac spreadsheets, alone or among UTF-8, and
// UTF-8 cut off inside its last character.
#include "ImportEndToEndFixture.h"

#include <cstdio>
#include <fstream>

#include "database/DatabaseManager.h"
#include "export/ExportFiles.h"
#include "support/EightBitText.h"
#include "util/TextEncodingDetection.h"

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

    // The names of the facilities numbered from n on, as stored.
    std::vector<std::string> StoredNames(int n, size_t count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < static_cast<int>(count); ++i)
            names.push_back(importer.Query("SELECT facilityName FROM Facilities WHERE recordId = '" +
                                           Id("FAVR", 2024, n + i) + "'"));
        return names;
    }

    ImportingServer importer;

private:
    TempFolder _sets;
    int _count = 0;
};

// The facilities file of a set with one facility per name, numbered from n on.
FileSet Facilities(const std::string& kind, int n, const std::vector<std::string>& names, int year = 2024)
{
    std::string text = kind == "csv" ? "RecordId,Name\n" : "FacilityRecordID,FacilityName,FState\n";
    for (const std::string& name : names)
        text += Id("FAVR", year, n++) + "," + name + (kind == "csv" ? "\n" : ",TX\n");
    return {{"Tier2Facilities", text}};
}

// The facilities file of a set with one facility of the given name.
FileSet Facility(const std::string& kind, int n, const std::string& name, int year = 2024)
{
    return Facilities(kind, n, {name}, year);
}

// The UTF-8 cities, then one more name.
std::vector<std::string> AfterCities(const std::string& name)
{
    std::vector<std::string> names = eightbit::Utf8Cities();
    names.push_back(name);
    return names;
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
        for (EightBitEncoding encoding : {EightBitEncoding::kWindows1252, EightBitEncoding::kMacRoman}) {
            for (const char* kind : {"csv", "mer"}) {
                SCOPED_TRACE(word + " as " + eightbit::Name(encoding) + " in " + kind);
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
    const std::vector<std::string> names = {"Caf\xC3\xA9",
                                            eightbit::Bytes("M\xC3\xBCller", EightBitEncoding::kWindows1252),
                                            eightbit::Bytes("Se\xC3\xB1or", EightBitEncoding::kWindows1252),
                                            eightbit::Bytes("na\xC3\xAFve", EightBitEncoding::kWindows1252)};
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

// Each value beyond ASCII that is not well-formed UTF-8 is judged by its own
// bytes, among UTF-8 rows, ASCII rows or 8-bit rows alike. UTF-8 cut off
// inside its last character loses that character where the UTF-8 reading
// makes sense, the character the cut bytes begin included (a Latin letter, a
// currency sign, a dash, an emoji); the value is then trimmed. Anything else
// is 8-bit text, read whole in the encoding that the file's 8-bit values
// favour: a Mac spreadsheet's opening quotation mark and a capital read as a
// combining mark or a Cyrillic letter beside a Latin one, and a last e acute
// of Windows-1252 begins a CJK character after a Latin letter.
TEST_F(ImportCsvSetTest, EightBitTextAndCutOffUtf8)
{
    const struct {
        std::vector<std::string> names;  // the bytes of the file's names, a row each
        std::vector<std::string> stored;
    } cases[] = {
        {AfterCities("Caf\xE9"), AfterCities("Caf\xC3\xA9")},
        {AfterCities("na\xEFve"), AfterCities("na\xC3\xAFve")},
        {AfterCities("Cr\xE8me br\xFBl\xE9"
                     "e"),
         AfterCities("Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
                     "e")},
        {AfterCities("Caf\xC3\xA9 M\xC3\xBCller Stra\xC3"), AfterCities("Caf\xC3\xA9 M\xC3\xBCller Stra")},
        // Mac OS Roman: “Éclair”, Depot ‘Über’, Crème brûlée.
        {{"\xD2\x83"
          "clair\xD3",
          "Depot \xD4\x86"
          "ber\xD5",
          "Cr\x8Fme br\x9El\x8E"
          "e"},
         {"\xE2\x80\x9C\xC3\x89"
          "clair\xE2\x80\x9D",
          "Depot \xE2\x80\x98\xC3\x9C"
          "ber\xE2\x80\x99",
          "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
          "e"}},
        // Windows-1252: Â© Café.
        {{"\xC2\xA9 Caf\xE9"}, {"\xC3\x82\xC2\xA9 Caf\xC3\xA9"}},
        // Mac OS Roman: Café; “Éclair” alone.
        {{"Plant", "Caf\x8E"}, {"Plant", "Caf\xC3\xA9"}},
        {{"Plant",
          "\xD2\x83"
          "clair\xD3"},
         {"Plant",
          "\xE2\x80\x9C\xC3\x89"
          "clair\xE2\x80\x9D"}},
        // UTF-8 cut off: an emoji, a Latin letter, a currency sign, a dash.
        {{"Plant", "M\xC3\xBCller \xF0\x9F\xA7"}, {"Plant", "M\xC3\xBCller"}},
        {{"Cr\xC3\xA8me br\xC3\xBBl\xC3", "Pr\xC3\xA9 5 \xE2\x82", "M\xC3\xBCller \xF0\x9F\xA7"},
         {"Cr\xC3\xA8me br\xC3\xBBl", "Pr\xC3\xA9 5", "M\xC3\xBCller"}},
        {{"Caf\xC3\xA9 \xE2\x80\x93 Ost \xE2\x80", "Pr\xC3\xA9 \xE2\x82"},
         {"Caf\xC3\xA9 \xE2\x80\x93 Ost", "Pr\xC3\xA9"}},
        {{"Plant", "Z\xC3\xBCrich Stra\xC3"}, {"Plant", "Z\xC3\xBCrich Stra"}},
        {{"abc\xE2\x82", "abd\xC3", "ab\xF0\x9F\x98"}, {"abc", "abd", "ab"}},
        // UTF-8 cut off after letters of scripts that lie beyond the first
        // character the broken end can begin: Thai, Georgian.
        {{"Plant", eightbit::kBangkok + "\xE0", eightbit::kTbilisi + "\xE1\x83"},
         {"Plant", eightbit::kBangkok, eightbit::kTbilisi}},
        // UTF-8 cut off inside the sign that ends a Japanese or a Chinese
        // company's name: トヨタ自動車 and ㈱, 北京化工 and a circled ideograph.
        {{"Plant", "\xE3\x83\x88\xE3\x83\xA8\xE3\x82\xBF\xE8\x87\xAA\xE5\x8B\x95\xE8\xBB\x8A\xE3\x88",
          "\xE5\x8C\x97\xE4\xBA\xAC\xE5\x8C\x96\xE5\xB7\xA5\xE3\x8A"},
         {"Plant", "\xE3\x83\x88\xE3\x83\xA8\xE3\x82\xBF\xE8\x87\xAA\xE5\x8B\x95\xE8\xBB\x8A",
          "\xE5\x8C\x97\xE4\xBA\xAC\xE5\x8C\x96\xE5\xB7\xA5"}},
        // Read as 8-bit text, the UTF-8 of the two capitals A and I acute
        // holds bytes that Windows-1252 leaves undefined.
        {{"\xC3\x81lvaro", "\xC3\x8Dtaca", "Caf\xE9", "na\xEFve"},
         {"\xC3\x81lvaro", "\xC3\x8Dtaca", "Caf\xC3\xA9", "na\xC3\xAFve"}},
    };
    int n = 300;
    for (const auto& c : cases) {
        for (const char* kind : {"csv", "mer"}) {
            std::string bytes;
            for (const std::string& name : c.names)
                bytes += eightbit::Hex(name) + "| ";
            SCOPED_TRACE(std::string(kind) + ": " + bytes);
            Import(kind, Facilities(kind, n, c.names));
            EXPECT_EQ(StoredNames(n, c.names.size()), c.stored);
            n += static_cast<int>(c.names.size());
        }
    }
}

// The bytes that tell the 8-bit encodings apart, each value alone among UTF-8
// rows: the encoding its own bytes favour and the text stored. At 0x80-0x9F
// Windows-1252 has quotation marks and letters such as the S caron, Mac OS
// Roman accented letters, and Latin-1 only control codes, which the bytes
// Windows-1252 leaves undefined read as and which count against it. Above,
// each lacks signs and letters that the other has; where both read equally
// well, Mac OS Roman stays.
TEST_F(ImportCsvSetTest, EightBitValueReadInTheEncodingItsBytesFavour)
{
    constexpr EightBitEncoding kMacRoman = EightBitEncoding::kMacRoman;
    constexpr EightBitEncoding kWindows1252 = EightBitEncoding::kWindows1252;
    const struct {
        std::string bytes;
        EightBitEncoding judged;
        std::string stored;
    } cases[] = {
        // A small letter after small ones, not Mac OS Roman's capital E grave
        // nor Windows-1252's Z caron.
        {"Caf\xE9", kWindows1252, "Caf\xC3\xA9"},
        {"Caf\x8E", kMacRoman, "Caf\xC3\xA9"},
        // Quotation marks at a word's edges, not i grave and i circumflex nor
        // O grave and O acute.
        {"\x93Quote\x94", kWindows1252, "\xE2\x80\x9CQuote\xE2\x80\x9D"},
        {"\xD2Quote\xD3", kMacRoman, "\xE2\x80\x9CQuote\xE2\x80\x9D"},
        // A capital before small letters, not a diaeresis a; a byte that
        // Windows-1252 leaves undefined.
        {"\x8Akoda", kWindows1252, "\xC5\xA0koda"},
        {"\x81land", kMacRoman, "\xC3\x85land"},
        // A capital before capitals, not an ellipsis nor an f hook.
        {"\xC9TAT", kWindows1252, "\xC3\x89TAT"},
        {"\x83TAT", kMacRoman, "\xC3\x89TAT"},
        // The sharp s after a letter, in Latin-1's place and in Mac OS
        // Roman's, not the fl ligature nor the section sign.
        {"Gro\xDF", kWindows1252, "Gro\xC3\x9F"},
        {"Gro\xA7", kMacRoman, "Gro\xC3\x9F"},
        // Signs Mac OS Roman lacks (it has infinity and less-or-equal there);
        // its own degree sign is Windows-1252's inverted exclamation mark,
        // as common a sign: a tie.
        {"70\xB0 max", kWindows1252, "70\xC2\xB0 max"},
        {"m\xB2", kWindows1252, "m\xC2\xB2"},
        {"70\xA1 max", kMacRoman, "70\xC2\xB0 max"},
    };
    int n = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(eightbit::Hex(c.bytes));
        EXPECT_EQ(DetectEightBitEncoding(c.bytes), c.judged);
        Import("csv", Facilities("csv", n, AfterCities(c.bytes)));
        EXPECT_EQ(StoredNames(n, eightbit::Utf8Cities().size() + 1), AfterCities(c.stored));
        n += static_cast<int>(eightbit::Utf8Cities().size()) + 1;
    }
}

}  // namespace importe2e
