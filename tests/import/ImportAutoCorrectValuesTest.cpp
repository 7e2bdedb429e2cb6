// ImportAutoCorrectValuesTest.cpp
//
// The correctors of values with a fixed shape that the import readers call:
// CAS numbers with their validity flag, states, counties on the shipped
// county data, yes/no answers and whole mailing addresses.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "records/EpcraAddress.h"

// Bare digits get their hyphens placed before the last digit and before the two digits ahead of
// it: "7732185" becomes "7732-18-5". A "CAS " prefix and leading zeros are dropped. "7732-18-4"
// keeps its text but is flagged invalid, because by the CAS check digit 8·1+1·2+2·3+3·4+7·5+7·6 =
// 105 calls for a final 5. Text with surrounding spaces is returned untouched and invalid. Blank
// or empty text gives "" and counts as valid.
TEST(ImportAutoCorrectValues, CasNumbers)
{
    const struct {
        const char* text;
        const char* expected;
        bool valid;
    } cases[] = {
        {"7732185", "7732-18-5", true},
        {"CAS 7732-18-5", "7732-18-5", true},
        {"7732-185", "7732-18-5", true},
        {"0000050-00-0", "50-00-0", true},
        {"7732-18-4", "7732-18-4", false},
        {" 7732-18-4 ", " 7732-18-4 ", false},
        {"water", "water", false},
        {"  ", "", true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected value, so the test fails unless the
        // corrector writes the flag.
        bool valid = !c.valid;
        EXPECT_EQ(InvoraApplication::ImportAutoCorrectCasNumber(c.text, &valid), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(valid, c.valid) << '"' << c.text << '"';
        // The overload without a flag returns the same text as the one with it.
        EXPECT_EQ(InvoraApplication::ImportAutoCorrectCasNumber(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(ImportAutoCorrectValues, StatesAndHawaiiFacilityIds)
{
    // Codes are upper-cased and full names are matched without regard to case; territories and
    // "Washington DC" map to their codes. Unknown codes ("XX") and names with extra words ("Texas,
    // USA") are returned as given.
    const struct {
        const char* text;
        const char* expected;
    } states[] = {
        {"tx", "TX"}, {"TX", "TX"},          {"Texas", "TX"},         {"texas", "TX"}, {"Texas, USA", "Texas, USA"},
        {"pr", "PR"}, {"Puerto Rico", "PR"}, {"Washington DC", "DC"}, {"XX", "XX"},    {"", ""},
    };
    for (const auto& c : states)
        EXPECT_EQ(InvoraApplication::ImportAutoCorrectState(c.text), c.expected) << '"' << c.text << '"';

    // Leading zeros are stripped but an all-zero ID keeps one "0"; inner zeros ("1200") stay, and
    // "0A1" becomes "A1".
    const struct {
        const char* text;
        const char* expected;
    } ids[] = {
        {"000123", "123"}, {"000", "0"}, {"0", "0"}, {"", ""}, {"1200", "1200"}, {"0A1", "A1"},
    };
    for (const auto& c : ids)
        EXPECT_EQ(InvoraApplication::ImportAutoCorrectHIFacilityId(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ImportAutoCorrectValues, CountiesOnShippedData)
{
    // The server loads the county data at start; a test process loads the shipped files.
    if (gQVF._countyInfo.simplifiedCountyNames.empty()) {
        // The loader reports success by returning the text "ok", not a flag.
        ASSERT_EQ(
            gQVF._countyInfo.ReadCountyBoundingRectsFromPath(INVORA_SOURCE_DIR "/resources/county_boundaries.txt"),
            "ok");
    }
    // Renamed counties map to their current names, and a county the data does not know is returned
    // unchanged.
    const struct {
        const char* state;
        const char* county;
        const char* expected;
    } cases[] = {
        {"AK", "Wade Hampton", "Kusilvak Census Area"},
        {"SD", "Shannon County", "Oglala Lakota"},
        {"NM", "DONA ANA",
         "Do\xC3\xB1"
         "a Ana"},
        {"TX", "Nowhere County", "Nowhere County"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gQVF.ImportAutoCorrectCounty(c.state, c.county), c.expected) << c.state << " \"" << c.county << '"';
}

TEST(ImportAutoCorrectValues, YesNoAnswers)
{
    // Accepted words and letters match in any case, and only "1" and "0" count among digits. A
    // leading space makes a value unrecognized, and anything unrecognized yields "". Values
    // holding a vertical tab follow the table: "\v" alone gives "No", although an empty string
    // gives "".
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Y", "Yes"}, {"yes", "Yes"},  {"TRUE", "Yes"}, {"t", "Yes"},      {"1", "Yes"},  {"n", "No"},
        {"No", "No"}, {"false", "No"}, {"F", "No"},     {"0", "No"},       {"maybe", ""}, {" yes", ""},
        {"", ""},     {"2", ""},       {"f\vt", "Yes"}, {"yes\vno", "No"}, {"\v", "No"},  {"T\vf", "Yes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InvoraApplication::ImportAutoCorrectYesNoValue(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ImportAutoCorrectValues, MailingAddresses)
{
    // The street, city, state, zip and country of one address, as given to or expected from the
    // corrector.
    struct Address {
        const char* street;
        const char* city;
        const char* state;
        const char* zip;
        const char* country;
    };
    const struct {
        const char* what;
        bool facility;
        Address in;
        Address out;
    } table[] = {
        {"same as above, facility", true, {"Same as above", "", "", "", ""}, {"", "", "", "", ""}},
        {"N/A, facility", true, {"N/A", " ", "", "\t", ""}, {"", " ", "", "\t", ""}},
        {"street and city stay",
         true,
         {"Same as above", "Austin", "", "", ""},
         {"Same as above", "Austin", "", "", ""}},
        {"contact's street stays", false, {"Same as above", "", "", "", ""}, {"Same as above", "", "", "", ""}},
        {"U.S.A. through the list",
         false,
         {"1 Main St", "Austin", "TX", "78701", "U.S.A."},
         {"1 Main St", "Austin", "TX", "78701", "USA"}},
        {"United States", false, {"1 Main St", "", "", "", "United States"}, {"1 Main St", "", "", "", "USA"}},
        {"canada", false, {"1 Rue", "", "", "", "canada"}, {"1 Rue", "", "", "", "Canada"}},
        {"empty country beside a state",
         false,
         {"1 Main St", "Austin", "TX", "78701", ""},
         {"1 Main St", "Austin", "TX", "78701", "USA"}},
        {"territory gets USA", true, {"1 Calle", "San Juan", "PR", "", ""}, {"1 Calle", "San Juan", "PR", "", "USA"}},
        {"country alone is cleared", false, {"", "", "", "", "Canada"}, {"", "", "", "", ""}},
        {"custom country stays", false, {"1 High St", "", "", "", "England"}, {"1 High St", "", "", "", "England"}},
    };
    for (const auto& c : table) {
        EpcraMailingAddress address;
        address.street = c.in.street;
        address.city = c.in.city;
        address.state = c.in.state;
        address.zipcode = c.in.zip;
        address.country = c.in.country;
        // The third argument is true for every row; with it, a country with no other part filled
        // in is cleared.
        InvoraApplication::ImportAutoCorrectMailingAddress(address, c.facility, true);
        EXPECT_EQ(address.street, c.out.street) << c.what;
        EXPECT_EQ(address.city, c.out.city) << c.what;
        EXPECT_EQ(address.state, c.out.state) << c.what;
        EXPECT_EQ(address.zipcode, c.out.zip) << c.what;
        EXPECT_EQ(address.country, c.out.country) << c.what;
    }
    EpcraMailingAddress loneCountry;
    loneCountry.country = "Canada";
    // With the third argument false, a country standing alone is kept.
    InvoraApplication::ImportAutoCorrectMailingAddress(loneCountry, false, false);
    EXPECT_EQ(loneCountry.country, "Canada");
}
