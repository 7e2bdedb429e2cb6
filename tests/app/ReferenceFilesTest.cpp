// ReferenceFilesTest.cpp
//
// The line formats of the reference files (listed chemicals, URL lists, NAICS
// codes), the search-and-replace of the map style, and the shipped files as
// the server reads them.
#include "app/MapStyle.h"
#include "app/ReferenceFiles.h"
#include "util/ReferenceKeys.h"
#include "util/GenericTreeElement.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(ReferenceFiles, ListOfListsRows)
{
    TempFolder folder;
    // Leading bytes come before the header row, and lines end in a mix of "\r\n" and "\n". Rows
    // lacking a name or carrying an extra column are included too.
    const std::string path = folder.Write("list_of_lists.txt",
                                          "\xEF\xBB\xBF"
                                          "cas\tehs\tname\r\n"
                                          "7664-41-7\tT\tAmmonia\r\n"
                                          "67-64-1\tF\tAcetone\n"
                                          "67-64-1\tF\tDimethyl ketone\n"
                                          "50-00-0\tTrue\tFormaldehyde\n"
                                          "\tT\tOrganorhodium Complex (PMN-82-147)\n"
                                          "\tT\tOrganorhodium Complex, another spelling\n"
                                          "\tT\tUnnamed without number\n"
                                          "1-1-1\tT\n"
                                          "1-1-2\tT\tname\textra\n");
    std::map<std::string, bool> chemicals;
    std::set<std::string> flagged;
    ReadListOfListsFile(path, chemicals, flagged);

    // Neither the header, the short row, the row with an extra column nor "Unnamed without number"
    // appears. "50-00-0" marked "True" is unflagged, and the organorhodium rows have no number, so
    // only 7664417 is flagged.
    const std::map<std::string, bool> expected = {
        {"7664417+ammonia", true},       {"67641+acetone", false},
        {"67641+dimethylketone", false}, {"50000+formaldehyde", false},  // only exactly "T" flags
        {"+organorhodiumcomplex", true},                                 // both spellings share one key
    };
    EXPECT_EQ(chemicals, expected);
    EXPECT_EQ(flagged, (std::set<std::string>{"7664417"}));
}

// A key is the CAS digits, then "+", then the simplified name. A name whose simplified form
// contains "organorhodiumcomplex" collapses to exactly that, so "an organoRhodium complexes" gives
// "12+organorhodiumcomplex", while "Organorhodium Comple" keeps its own letters. A blank CAS gives
// an empty prefix.
TEST(ReferenceFiles, ChemicalKey)
{
    const struct {
        const char* cas;
        const char* name;
        const char* key;
    } cases[] = {
        {"7664-41-7", "Ammonia (anhydrous)", "7664417+ammoniaanhydrous"},
        {"", "ORGANORHODIUM COMPLEX x", "+organorhodiumcomplex"},
        {"1-2", "an organoRhodium complexes", "12+organorhodiumcomplex"},
        {"", "Organorhodium  Complex", "+organorhodiumcomplex"},
        {"", "Organorhodium-Complex", "+organorhodiumcomplex"},
        {"  ", "Caf\xC3\xA9ine", "+cafine"},
        {"", "", "+"},
        {"1-2", "an organorhodium complex (mixed)", "12+organorhodiumcomplex"},
        {"", "Organorhodium Comple", "+organorhodiumcomple"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSimplifiedCasPlusChemicalName(c.cas, c.name), c.key) << c.cas << " / " << c.name;
}

// An ID line is paired with the URL line after it, both trimmed. Blank and "//" lines are skipped,
// the URL before any ID is dropped, and an ID followed by another ID is lost.
TEST(ReferenceFiles, UrlFiles)
{
    TempFolder folder;
    const std::string path = folder.Write("urls.txt",
                                          "https://orphan.example/\n"
                                          "  URL_ID_HOME  \n"
                                          "\n"
                                          "// a comment\n"
                                          "  https://home.example/  \n"
                                          "HELP_URL_ID_FIRST\n"
                                          "HELP_URL_ID_SECOND\n"
                                          "https://help.example/second\n");
    StringPairs urls;
    ReadUrlsFile(path, urls);
    const StringPairs expected = {{"URL_ID_HOME", "https://home.example/"},
                                  {"HELP_URL_ID_SECOND", "https://help.example/second"}};
    EXPECT_EQ(urls, expected);

    StringPairs none;
    // A missing file leaves the output empty and raises no error.
    ReadUrlsFile(folder.Path("missing.txt"), none);
    EXPECT_TRUE(none.empty());
}

// The code is the first six characters of the line. "12345" is too short and dropped, while
// "2211227" gives code 221122 with an empty title.
TEST(ReferenceFiles, NaicsLines)
{
    TempFolder folder;
    const std::string path = folder.Write("naics.txt",
                                          "111110 Soybean Farming\n"
                                          "\n"
                                          "12345\n"
                                          "2211227\n"
                                          "111110 Soybean Farming again\n");
    std::set<std::string> codes;
    StringPairs pairs;
    ReadNaicsFile(path, codes, pairs);
    // The set holds each code once, but the pairs keep every line in file order, the repeated
    // 111110 included.
    EXPECT_EQ(codes, (std::set<std::string>{"111110", "221122"}));
    const StringPairs expected = {{"111110", "Soybean Farming"}, {"221122", ""}, {"111110", "Soybean Farming again"}};
    EXPECT_EQ(pairs, expected);
}

TEST(ReferenceFiles, MapStyleSubstitution)
{
    auto array = [](std::vector<std::string> items) {
        GenericTreeElement node(GENERIC_TREE_ARRAY);
        node.SetFromStringArray(items);
        return node;
    };
    // Only a two-item array with a non-empty first item replaces every occurrence. One item, three
    // items, an empty first item or an empty array leave the style untouched.
    const struct {
        GenericTreeElement substitution;
        const char* expected;
    } cases[] = {
        {array({"tiles.old", "tiles.new"}), "{\"a\":\"tiles.new/x\",\"b\":\"tiles.new\"}"},
        {array({"tiles.old"}), "{\"a\":\"tiles.old/x\",\"b\":\"tiles.old\"}"},
        {array({"tiles.old", "x", "y"}), "{\"a\":\"tiles.old/x\",\"b\":\"tiles.old\"}"},
        {array({"", "x"}), "{\"a\":\"tiles.old/x\",\"b\":\"tiles.old\"}"},
        {GenericTreeElement(GENERIC_TREE_ARRAY), "{\"a\":\"tiles.old/x\",\"b\":\"tiles.old\"}"},
    };
    for (const auto& c : cases) {
        // The style is reset for each case because ApplyMapStyleSubstitution edits it in place.
        std::string style = "{\"a\":\"tiles.old/x\",\"b\":\"tiles.old\"}";
        ApplyMapStyleSubstitution(style, c.substitution);
        EXPECT_EQ(style, c.expected) << c.substitution.GetAsJson();
    }
}

TEST(ReferenceFiles, ShippedFilesRead)
{
    // Reads the resource files from the source tree given by INVORA_SOURCE_DIR.
    const std::string folder = std::string(INVORA_SOURCE_DIR) + "/resources/";
    std::map<std::string, bool> chemicals;
    std::set<std::string> flagged;
    ReadListOfListsFile(folder + "list_of_lists.txt", chemicals, flagged);
    EXPECT_EQ(chemicals.count("7664417+ammonia"), 1u);
    EXPECT_TRUE(flagged.count("7664417"));
    EXPECT_TRUE(chemicals.at("+organorhodiumcomplex"));

    std::set<std::string> codes;
    StringPairs pairs;
    ReadNaicsFile(folder + "naics.txt", codes, pairs);
    // The shipped NAICS file yields 1012 pairs, the first being 111110.
    EXPECT_EQ(pairs.size(), 1012u);
    EXPECT_EQ(pairs.front(), (std::pair<std::string, std::string>("111110", "Soybean Farming")));

    StringPairs urls;
    ReadUrlsFile(folder + "urls.txt", urls);
    // Both URL files are read into one vector, and together they yield no pairs.
    ReadUrlsFile(folder + "helpUrls.txt", urls);
    EXPECT_TRUE(urls.empty());
}
