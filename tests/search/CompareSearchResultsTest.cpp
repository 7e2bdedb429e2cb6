// CompareSearchResultsTest.cpp
//
// The developer's comparison of a found set with a reference MER export: it
// does nothing without its folder setting, and with it writes the ids found
// on one side only, the reference's ids of 2018 read as 2017, ids of 4 to 24
// characters only, each module's from its own export and column, quoted
// values read as the export wrote them.
#include <gtest/gtest.h>

#include <Poco/File.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "app/InvoraApplication.h"
#include "search/Search.h"
#include "support/TempFolder.h"
#include "util/TextCompare.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CompareSearchResults, WritesTheIdsFoundOnOneSideOnly)
{
    TempFolder temp;
    const std::string& folder = temp.path;
    {
        std::ofstream mer(folder + "/Tier2Facilities.mer");
        mer << "\"a\",\"b\",\"c\",\"d\",\"FAVR2018AAAA\",\"f\"\n"
            << "\"a\",\"b\",\"c\",\"d\",\"FAVR2017BBBB\"\n"
            << "\"a\",\"b\",\"c\",\"d\",\"FAVR2017BBBB\"\n"
            << "\"too\",\"few\"\n"
            << "no quotes at all\n";
    }
    gQVF.SetDefaultSettings();
    gQVF._listedFacilities = {ListedRecord("FAVR2017AAAA"), ListedRecord("FAVR2017CCCC")};

    CompareSearchResults();
    EXPECT_FALSE(Poco::File(folder + "/compare_search_results_facilities.txt").exists())
        << "without the setting nothing is written";

    gQVF._settingsRecord.jsonTree.O("userSettings").SetObjectPropertyS("compareSearchResultsFolder", folder);
    CompareSearchResults();
    EXPECT_EQ(ReadText(folder + "/compare_search_results_facilities.txt"),
              "Identifiers only in Tier2Facilities.mer:\nFAVR2017BBBB\n\n"
              "Identifiers only in the current list:\nFAVR2017CCCC\n");
    EXPECT_FALSE(Poco::File(folder + "/compare_search_results_contacts.txt").exists());

    gQVF._listedFacilities.clear();
    gQVF._settingsRecord.jsonTree.O("userSettings").ClearObjectProperty("compareSearchResultsFolder");
}

// An identifier is read when it has 4 to 24 characters; a shorter or longer
// one is logged as bad and left out of the comparison.
TEST(CompareSearchResults, ReadsIdsOfFourToTwentyFourCharacters)
{
    TempFolder temp;
    const std::string& folder = temp.path;
    const std::string four = "FAVR";
    const std::string twentyFour = "FAVR2024" + std::string(16, '1');
    {
        std::ofstream mer(folder + "/Tier2Facilities.mer");
        for (const std::string& id : {std::string("FAV"), four, twentyFour, twentyFour + "2"})
            mer << "\"a\",\"b\",\"c\",\"d\",\"" << id << "\"\n";
    }
    gQVF.SetDefaultSettings();
    gQVF._listedFacilities.clear();
    gQVF._settingsRecord.jsonTree.O("userSettings").SetObjectPropertyS("compareSearchResultsFolder", folder);
    CompareSearchResults("Facilities");
    EXPECT_EQ(ReadText(folder + "/compare_search_results_facilities.txt"),
              "Identifiers only in Tier2Facilities.mer:\n" + four + "\n" + twentyFour +
                  "\n\nIdentifiers only in the current list:\n");

    gQVF._settingsRecord.jsonTree.O("userSettings").ClearObjectProperty("compareSearchResultsFolder");
}

// A reference folder named by the setting, emptied lists, and all of it
// undone afterwards.
class CompareSearchResultsInFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        gQVF.SetDefaultSettings();
        gQVF._settingsRecord.jsonTree.O("userSettings").SetObjectPropertyS("compareSearchResultsFolder", folder);
    }
    void TearDown() override
    {
        gQVF._listedFacilities.clear();
        gQVF._listedContacts.clear();
        gQVF._listedChemicals.clear();
        gQVF._settingsRecord.jsonTree.O("userSettings").ClearObjectProperty("compareSearchResultsFolder");
    }
    void Write(const std::string& name, const std::vector<std::string>& lines)
    {
        std::ofstream mer(folder + "/" + name);
        for (const std::string& line : lines)
            mer << line << "\n";
    }
    std::string Report(const std::string& module) const
    {
        return ReadText(folder + "/compare_search_results_" + module + ".txt");
    }

    TempFolder temp;
    const std::string& folder = temp.path;
};

// The value is counted among the quoted values only; a pair of quotes is a
// quote inside the value, read as a space, unless a comma or the line's end
// follows the pair.
TEST_F(CompareSearchResultsInFolder, QuotedValuesAreCountedAndReadAsWritten)
{
    const struct {
        const char* line;
        const char* id;
    } cases[] = {
        {R"(x,"a",y,"b","c","d","FAVR2017AAA1")", "FAVR2017AAA1"},
        {R"("a""b","c","d","e","FAVR2017AAA2")", "FAVR2017AAA2"},
        {R"("a","b","c","d","FAVR""2017AAA3")", "FAVR 2017AAA3"},
        {R"("a","b","c","d","FAVR2017AAA4""")", "FAVR2017AAA4 "},
        {R"("a","b","c","d","FAVR2017AAA5"")", "FAVR2017AAA5"},
        {R"("a","b","c","d","FAVR2017AAA6"","f")", "FAVR2017AAA6"},
    };
    std::vector<std::string> lines;
    std::set<std::string> ids;
    for (const auto& c : cases) {
        lines.push_back(c.line);
        ids.insert(c.id);
    }
    Write("Tier2Facilities.mer", lines);
    CompareSearchResults("Facilities");
    std::string expected = "Identifiers only in Tier2Facilities.mer:\n";
    for (const std::string& id : ids)
        expected += id + "\n";
    EXPECT_EQ(Report("facilities"), expected + "\nIdentifiers only in the current list:\n");
}

// Each module reads its own export at its own column, its year's ids read
// as the year before, and is compared with its own list.
TEST_F(CompareSearchResultsInFolder, EachModuleReadsItsOwnExportAndColumn)
{
    const struct {
        const char* module;
        const char* file;
        size_t column;
        const char* stored;
        const char* read;
        std::vector<ListedRecord>* listed;
    } cases[] = {
        {"Facilities", "Tier2Facilities.mer", 5, "FAVR2018XXXX", "FAVR2017XXXX", &gQVF._listedFacilities},
        {"Contacts", "Tier2Contacts.mer", 11, "CTVR2018XXXX", "CTVR2017XXXX", &gQVF._listedContacts},
        {"Chemicals", "Tier2ChemicalsInInventory.mer", 4, "CVVR2018XXXX", "CVVR2017XXXX", &gQVF._listedChemicals},
    };
    for (const auto& c : cases) {
        std::string line;
        for (size_t column = 1; column <= 12; ++column)
            line += std::string(column > 1 ? "," : "") + "\"" +
                (column == c.column ? c.stored : "column" + std::to_string(column)) + "\"";
        Write(c.file, {line});
        *c.listed = {ListedRecord(std::string("listed ") + c.module)};
    }
    CompareSearchResults();
    for (const auto& c : cases)
        EXPECT_EQ(Report(CopyStringToLower(c.module)),
                  std::string("Identifiers only in ") + c.file + ":\n" + c.read +
                      "\n\nIdentifiers only in the current list:\nlisted " + c.module + "\n")
            << c.module;
}

}  // namespace
