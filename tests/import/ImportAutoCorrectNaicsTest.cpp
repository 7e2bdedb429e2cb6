// ImportAutoCorrectNaicsTest.cpp
//
// The NAICS 2017 to 2022 mapping: every one of the 132 retired codes goes to
// its successor with the successor's title (checked against the shipped NAICS
// 2022 list), the keyword rules of the split codes, and that a second call
// changes nothing.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "import/ImportNaicsCodeMap.h"
#include "util/TextCompare.h"

namespace {

// New code: the old codes that went to it alone, as the concordance has them.
const char kSuccessors[] =
    "212114:212111 212115:212112 212220:212221,212222 212290:212291,212299 212323:212324,212325 "
    "212390:212391,212392,212393,212399 315120:315110,315190 315250:315220,315240,315280 "
    "316990:316992,316998 321215:321213,321214 322120:322121,322122 333248:333244,333249 "
    "333310:333314,333316,333318 333998:333997,333999 334610:334613,334614 335139:335110,335129 "
    "335131:335121 335132:335122 335910:335911,335912 336110:336111,336112 337126:337124,337125 "
    "424350:424320,424330 425120:425110,425120 441227:441228 441330:441310 441340:441320 449110:442110 "
    "449121:442210 449122:442291 449129:442299 449210:443141,443142 444140:444130 444180:444190 "
    "444230:444210 444240:444220 445131:445120 445240:445210 445250:445220 445298:445299 445320:445310 "
    "456110:446110 456120:446120 456130:446130 456191:446191 456199:446199 457110:447110 457120:447190 "
    "458110:448110,448120,448130,448140,448150,448190 458210:448210 458310:448310 458320:448320 "
    "459110:451110 459120:451120 459130:451130 459140:451140 459210:451211,451212 455110:452210 "
    "455211:452311 455219:452319 459310:453110 459410:453210 459420:453220 459510:453310 459910:453910 "
    "459920:453920 459930:453930 459991:453991 445132:454210 457210:454310 513110:511110 513120:511120 "
    "513130:511130 513140:511140 513191:511191 513199:511199 513210:511210 516210:515111,515210,519110 "
    "516110:515112 517111:517311 517810:517919 519210:519120 519290:519190 522180:522120,522190 "
    "522299:522293,522294,522298 523150:523110,523120 523160:523130,523140 523940:523920,523930 "
    "811114:811112,811113,811118 811210:811211,811212,811213,811219";

// The rows whose titles are their own, not the published pair.
const struct {
    const char* oldCode;
    const char* oldTitle;
    // The title mapping must give from the old title, in place of the shipped 2022 title of the
    // successor code.
    const char* newTitle;
} kOwnTitles[] = {
    {"212111", "Bituminous Coal and Lignite Surface Mining",
     "Bituminous coal, lignite, or anthracite surface mining and/or beneficiating"},
    {"212112", "Bituminous Coal Underground Mining", "Bituminous coal or anthracite underground mining"},
    {"212291", "Uranium-Radium-Vanadium Ore Mining", "Uranium-radium-vanadium ores mining and/or beneficiating"},
    {"212392", "Phosphate Rock Mining", "Phosphate rock mining and/or beneficiating"},
    {"322122", "Newsprint Mills", "Newsprint mills"},
    {"425120", "Wholesale Trade Agents and Brokers", "Wholesale Trade Agents and Brokers"},
};

// Each line is a six-character code, one separator character, then the title. Lines of seven
// characters or fewer are skipped, and a missing file gives an empty map, which fails the size
// check in the first test.
std::map<std::string, std::string> ReadShippedNaics2022Titles()
{
    std::map<std::string, std::string> titles;
    // INVORA_SOURCE_DIR is joined to the literal at compile time, so it must expand to a string
    // literal.
    std::ifstream in(INVORA_SOURCE_DIR "/resources/naics.txt");
    std::string line;
    while (std::getline(in, line))
        if (line.size() > 7)
            titles[line.substr(0, 6)] = line.substr(7);
    return titles;
}

// Takes copies because ImportAutoCorrectNaicsCode changes code and description in place, and
// returns both so a result can be compared or fed back in.
std::pair<std::string, std::string> Mapped(std::string code, std::string description)
{
    InvoraApplication::ImportAutoCorrectNaicsCode(code, description);
    return {code, description};
}

}  // namespace

TEST(ImportAutoCorrectNaics, AllRetiredCodesWithTitles)
{
    const std::map<std::string, std::string> titles2022 = ReadShippedNaics2022Titles();
    // The size check guards against a truncated or differently formatted list before any title is
    // looked up.
    ASSERT_EQ(titles2022.size(), 1012u);
    std::map<std::string, std::string> ownNewTitles;
    for (const auto& own : kOwnTitles)
        ownNewTitles[own.oldCode] = own.newTitle;
    std::map<std::string, const NaicsCodeMapRow*> table;
    for (const NaicsCodeMapRow& row : GetNaicsCodeMapRows())
        table[row.oldCode] = &row;

    std::istringstream groups(kSuccessors);
    std::string group;
    std::set<std::string> oldCodes;
    while (groups >> group) {
        // A group reads new:old,old. The first six characters are the new code and substr(7) skips
        // the colon, which holds only for six-digit codes.
        const std::string newCode = group.substr(0, 6);
        std::istringstream olds(group.substr(7));
        std::string oldCode;
        while (std::getline(olds, oldCode, ',')) {
            oldCodes.insert(oldCode);
            const auto own = ownNewTitles.find(oldCode);
            // A row in kOwnTitles overrides the shipped 2022 title of the successor.
            const std::string newTitle = own != ownNewTitles.end() ? own->second : titles2022.at(newCode);
            // The user's own description stays, an empty one too.
            EXPECT_EQ(Mapped(oldCode, "Our plant"), std::make_pair(newCode, std::string("Our plant"))) << oldCode;
            EXPECT_EQ(Mapped(oldCode, ""), std::make_pair(newCode, std::string())) << oldCode;
            // The old title, in any case, gives the new title; a second call
            // changes nothing.
            ASSERT_TRUE(table.count(oldCode)) << oldCode;
            const std::string oldTitle = table[oldCode]->oldTitle;
            EXPECT_FALSE(oldTitle.empty()) << oldCode;
            // Upper-casing the old title shows the title match ignores case. For example, 212221
            // with "GOLD ORE MINING" gives 212220 and its shipped title.
            const auto once = Mapped(oldCode, CopyStringToUpper(oldTitle));
            EXPECT_EQ(once, std::make_pair(newCode, newTitle)) << oldCode << " \"" << oldTitle << '"';
            // Feeding a result back must return it unchanged, so mapping twice is harmless.
            EXPECT_EQ(Mapped(once.first, once.second), once) << oldCode << " mapped twice";
        }
    }
    // Every listed code was found in the table and both sets hold 132, so the concordance and the
    // map hold the same old codes.
    EXPECT_EQ(oldCodes.size(), 132u);
    EXPECT_EQ(table.size(), 132u);
}

TEST(ImportAutoCorrectNaics, OldTitlesBecomeNewTitles)
{
    const struct {
        const char* code;
        const char* description;
        const char* newCode;
        // Only the old title, in any case, is replaced: "Gold mining" and "Gold Ore Mining " with
        // a trailing space stay. Codes with blanks or five digits are not trimmed and stay, as
        // does a 2022 code with its title. 425120 keeps its code and gains the capitalized title.
        const char* newDescription;
    } cases[] = {
        {"212221", "GOLD ORE MINING", "212220", "Gold Ore and Silver Ore Mining"},
        {"212221", "Gold mining", "212220", "Gold mining"},
        {"212221", "Gold Ore Mining ", "212220", "Gold Ore Mining "},
        {"212221", "", "212220", ""},
        {"425120", "wholesale trade agents and brokers", "425120", "Wholesale Trade Agents and Brokers"},
        {"212299", "All Other Metal Ore Mining", "212290", "Other Metal Ore Mining"},
        {"448110", "Men's Clothing Stores", "458110", "Clothing and Clothing Accessories Retailers"},
        {"453991", "Tobacco Stores", "459991", "Tobacco, Electronic Cigarette, and Other Smoking Supplies Retailers"},
        {"454210", "Vending Machine Operators", "445132", "Vending Machine Operators"},
        {"515112", "Radio Stations", "516110", "Radio Broadcasting Stations"},
        {"519110", "News Syndicates", "516210",
         "Media Streaming Distribution Services, Social Networks, and Other Media Networks and Content Providers"},
        {"315240", "Women's, Girls', and Infants' Cut and Sew Apparel Manufacturing", "315250",
         "Cut and Sew Apparel Manufacturing (except Contractors)"},
        {"315220", "men's and boys' cut and sew apparel manufacturing", "315250",
         "Cut and Sew Apparel Manufacturing (except Contractors)"},
        {"212111", "Bituminous Coal and Lignite Surface Mining", "212114",
         "Bituminous coal, lignite, or anthracite surface mining and/or beneficiating"},
        {"212112", "bituminous coal underground mining", "212115", "Bituminous coal or anthracite underground mining"},
        {"212291", "Uranium-Radium-Vanadium Ore Mining", "212290",
         "Uranium-radium-vanadium ores mining and/or beneficiating"},
        {"212392", "Phosphate Rock Mining", "212390", "Phosphate rock mining and/or beneficiating"},
        {"322122", "Newsprint Mills", "322120", "Newsprint mills"},
        // Codes the map does not know stay, with their descriptions.
        {" 212111", "Bituminous Coal and Lignite Surface Mining", " 212111",
         "Bituminous Coal and Lignite Surface Mining"},
        {"212111 ", "x", "212111 ", "x"},
        {"21211", "x", "21211", "x"},
        {"", "", "", ""},
        {"454110", "Electronic Shopping", "454110", "Electronic Shopping"},
        {"212220", "Gold Ore and Silver Ore Mining", "212220", "Gold Ore and Silver Ore Mining"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mapped(c.code, c.description), std::make_pair(std::string(c.newCode), std::string(c.newDescription)))
            << c.code << " \"" << c.description << '"';
}

TEST(ImportAutoCorrectNaics, SplitCodesByWords)
{
    const struct {
        const char* code;
        const char* description;
        const char* newCode;
        // Split codes choose their successor by words in the description, and an empty description
        // takes a default (453998 to 459999, 517911 to 517121). Auction wins over electronic
        // cigarettes. Some rows also replace the description, as "Greeting Card site" does. Case
        // counts in some rules: the capitalized anthracite surface text maps and its lowercase
        // form stays 212113.
        const char* newDescription;
    } cases[] = {
        {"453998", "Auction House", "455219", "Auction House"},
        {"453998", "auction house for electronic cigarettes", "455219", "auction house for electronic cigarettes"},
        {"453998", "Medical marijuana dispensary", "459991", "Medical marijuana dispensary"},
        {"453998", "Electronic Cigarette shop", "459991", "Electronic Cigarette shop"},
        {"453998", "Vape shop", "459999", "Vape shop"},
        {"453998", "", "459999", ""},
        {"519130", "Online newspaper and book publishing", "513110", "Internet newspaper publishing"},
        {"519130", "Greeting Card site", "513191", "Greeting card publishers, exclusively on Internet"},
        {"519130", "Periodical archive", "513120", "Periodical publishers, exclusively on Internet"},
        {"519130", "Market research", "519290", "Market research"},
        {"519130", "Notebook reviews", "513130", "Notebook reviews"},
        {"519130", "Business directory", "513140", "Business directory"},
        {"519130", "Internet broadcasting exclusively", "516210",
         "Media Streaming Distribution Services, Social Networks, and Other Media Networks and Content Providers"},
        {"519130", "Internet publishing", "513199", "Internet publishing"},
        {"515120", "Television network", "516210", "Television network"},
        {"515120", "Broadcast station", "516120", "Broadcast station"},
        {"515120", "Television Broadcasting", "515120", "Television Broadcasting"},
        {"517312", "Agents for Wireless Telecommunications Resellers", "517122",
         "Agents for Wireless Telecommunications Resellers"},
        {"517312", "Agents for Wireless Telecommunications Resellers and dealers", "517112",
         "Agents for Wireless Telecommunications Resellers and dealers"},
        {"517911", "", "517121", ""},
        {"517911", "agents for wireless telecommunications resellers", "517122",
         "agents for wireless telecommunications resellers"},
        {"325314", "Compost Manufacturing", "325315", "Compost Manufacturing"},
        {"325314", "compost manufacturing plant", "325314", "compost manufacturing plant"},
        {"212113", "Hard coal (i.e., anthracite) surface mining", "212114",
         "Hard coal (i.e., anthracite) surface mining and/or beneficiating"},
        {"212113", "hard coal (i.e., anthracite) surface mining", "212113",
         "hard coal (i.e., anthracite) surface mining"},
        {"212113", "Hard coal (i.e., anthracite) underground mining", "212115",
         "Hard coal (i.e., anthracite) underground mining"},
    };
    for (const auto& c : cases) {
        const auto once = Mapped(c.code, c.description);
        EXPECT_EQ(once, std::make_pair(std::string(c.newCode), std::string(c.newDescription)))
            << c.code << " \"" << c.description << '"';
        // Codes that are split codes themselves, such as 325314 or 515120 when they stay, must not
        // move again on a second call.
        EXPECT_EQ(Mapped(once.first, once.second), once) << c.code << " \"" << c.description << "\" twice";
    }
}
