// CompareSearchResultsTest.cpp
//
// The developer's comparison of a found set with a reference MER export: it
// does nothing without its folder setting, and with it writes the ids found
// on one side only, the reference's ids of 2018 read as 2017, ids of 4 to 24
// characters only.
#include <gtest/gtest.h>

#include <Poco/File.h>
#include <Poco/TemporaryFile.h>

#include <fstream>
#include <sstream>

#include "app/InvoraApplication.h"
#include "search/Search.h"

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
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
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
    Poco::File(folder).remove(true);
}

// An identifier is read when it has 4 to 24 characters; a shorter or longer
// one is logged as bad and left out of the comparison.
TEST(CompareSearchResults, ReadsIdsOfFourToTwentyFourCharacters)
{
    const std::string folder = Poco::TemporaryFile::tempName();
    Poco::File(folder).createDirectories();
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
    Poco::File(folder).remove(true);
}

}  // namespace
