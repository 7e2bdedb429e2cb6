// ImportAutoCorrectNaics.cpp
//
// Rewrites NAICS 2017 codes of facility identifiers of older reporting years
// to the NAICS 2022 codes that replaced them, with the new title where the
// description is still the old title. Codes that 2022 split over several new
// codes are decided by words of the description.
#include "app/InvoraApplication.h"

#include <map>

#include "import/ImportNaicsCodeMap.h"
#include "util/TextHelpers.h"

namespace {

// How a keyword rule tests the description.
enum class DescriptionTest {
    kEqualsIgnoringCase,
    kContainsIgnoringCase,
    kEqualsExactly,
    kAlways,
};

// One line of a split code's rules: the first line whose test holds gives the
// new code (null: the code stays) and the new description (null: it stays).
struct KeywordRule {
    const char* oldCode;
    DescriptionTest test;
    // Unused by kAlways rules, whose text is empty.
    const char* words;
    // Null means the rule keeps the old code.
    const char* newCode;
    const char* newDescription;
};

// The rules for one code sit together and are tried in order, ending with a kAlways line that
// catches every other description. For example, code "453998" with the description "Marijuana
// dispensary" passes the "marijuana" test and becomes "459991". These rules are reached only for
// codes that NaicsCodeMap has no row for.
const KeywordRule kKeywordRules[] = {
    {"325314", DescriptionTest::kEqualsIgnoringCase, "compost manufacturing", "325315", nullptr},
    {"325314", DescriptionTest::kAlways, "", nullptr, nullptr},

    {"453998", DescriptionTest::kContainsIgnoringCase, "auction house", "455219", nullptr},
    {"453998", DescriptionTest::kContainsIgnoringCase, "electronic cigarette", "459991", nullptr},
    {"453998", DescriptionTest::kContainsIgnoringCase, "marijuana", "459991", nullptr},
    {"453998", DescriptionTest::kAlways, "", "459999", nullptr},

    {"517911", DescriptionTest::kEqualsIgnoringCase, "agents for wireless telecommunications resellers", "517122",
     nullptr},
    {"517911", DescriptionTest::kAlways, "", "517121", nullptr},

    {"517312", DescriptionTest::kEqualsIgnoringCase, "agents for wireless telecommunications resellers", "517122",
     nullptr},
    {"517312", DescriptionTest::kAlways, "", "517112", nullptr},

    {"515120", DescriptionTest::kContainsIgnoringCase, "network", "516210", nullptr},
    {"515120", DescriptionTest::kContainsIgnoringCase, "station", "516120", nullptr},
    {"515120", DescriptionTest::kAlways, "", nullptr, nullptr},

    {"519130", DescriptionTest::kContainsIgnoringCase, "greeting card", "513191",
     "Greeting card publishers, exclusively on Internet"},
    {"519130", DescriptionTest::kContainsIgnoringCase, "newspaper", "513110", "Internet newspaper publishing"},
    {"519130", DescriptionTest::kContainsIgnoringCase, "periodical", "513120",
     "Periodical publishers, exclusively on Internet"},
    {"519130", DescriptionTest::kContainsIgnoringCase, "book", "513130", nullptr},
    {"519130", DescriptionTest::kContainsIgnoringCase, "directory", "513140", nullptr},
    {"519130", DescriptionTest::kContainsIgnoringCase, "broadcasting exclusively", "516210",
     "Media Streaming Distribution Services, Social Networks, and Other Media Networks and Content Providers"},
    {"519130", DescriptionTest::kContainsIgnoringCase, "search", "519290", nullptr},
    {"519130", DescriptionTest::kAlways, "", "513199", nullptr},

    {"212113", DescriptionTest::kEqualsExactly, "Hard coal (i.e., anthracite) surface mining", "212114",
     "Hard coal (i.e., anthracite) surface mining and/or beneficiating"},
    {"212113", DescriptionTest::kEqualsExactly, "Hard coal (i.e., anthracite) underground mining", "212115", nullptr},
    {"212113", DescriptionTest::kAlways, "", nullptr, nullptr},
};

// kContainsIgnoringCase looks for the words anywhere in the description; kEqualsExactly also
// compares letter case.
bool DescriptionPasses(DescriptionTest test, const std::string& description, const char* words)
{
    switch (test) {
    case DescriptionTest::kEqualsIgnoringCase:
        return StringsAreEqualCaseInsensitive(description, words);
    case DescriptionTest::kContainsIgnoringCase:
        return StringContainsString(description, words, false);
    case DescriptionTest::kEqualsExactly:
        return description == words;
    case DescriptionTest::kAlways:
        return true;
    }
    // Reached only for a value outside the listed cases, and such a rule never applies.
    return false;
}

// Built once, on first use, from GetNaicsCodeMapRows. The map holds pointers to those rows, so the
// rows must outlive it. emplace keeps the first row when two rows share an old code.
const std::map<std::string, const NaicsCodeMapRow*>& NaicsCodeMap()
{
    static const std::map<std::string, const NaicsCodeMapRow*> map = [] {
        std::map<std::string, const NaicsCodeMapRow*> rows;
        for (const NaicsCodeMapRow& row : GetNaicsCodeMapRows())
            rows.emplace(row.oldCode, &row);
        return rows;
    }();
    return map;
}

}  // namespace

// Map rows are checked first, then the keyword rules. A code in neither stays as it is, and so
// does a code whose matching rule has a null new code. For example, "325314" with any description
// other than compost manufacturing is left unchanged.
void InvoraApplication::ImportAutoCorrectNaicsCode(std::string& code, std::string& description)
{
    const auto& map = NaicsCodeMap();
    const auto found = map.find(code);
    if (found != map.end()) {
        const NaicsCodeMapRow& row = *found->second;
        code = row.newCode;
        // The description changes only while it still equals the old title, ignoring case; a
        // description in the facility's own wording is kept.
        if (StringsAreEqualCaseInsensitive(description, row.oldTitle))
            description = row.newTitle;
        return;
    }
    for (const KeywordRule& rule : kKeywordRules) {
        // The first rule for this code whose test passes decides, and the search stops there.
        if (code != rule.oldCode || !DescriptionPasses(rule.test, description, rule.words))
            continue;
        if (rule.newCode)
            code = rule.newCode;
        if (rule.newDescription)
            description = rule.newDescription;
        return;
    }
}
