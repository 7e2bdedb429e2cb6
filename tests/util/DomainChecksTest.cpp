// DomainChecksTest.cpp
//
// CAS numbers (check digit, shape, hyphens), US state codes and names, ZIP
// codes, e-mail addresses and lists, and the always-true phone checks.
#include "util/DomainChecks.h"

#include <gtest/gtest.h>

TEST(DomainChecks, CasNumberChecksumIsCorrect)
{
    // The last digit must equal the other digits' sum mod 10, each digit weighted by its place
    // counted from the right starting at 1. For "7732-18-5": 8·1+1·2+2·3+3·4+7·5+7·6 = 105, giving
    // 5. Hyphens, spaces or nothing may separate the parts, and only five to ten digits in all
    // pass.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"7732-18-5", true},
        {"50-00-0", true},
        {"7732 18 5", true},
        {"7732185", true},
        {"7664-41-7", true},
        {"7782-50-5", true},
        {"1336-36-3", true},
        {"7732-18-6", false},
        {"1-2-3", false},
        {"1234-5", false},
        {"12345678-12-1", false},
        {"", false},
        // Five to ten digits: the sums of these match, their lengths do not.
        {"12-3-0", false},
        {"1234567-89-5", true},
        {"12345678-90-0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CasNumberChecksumIsCorrect(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DomainChecks, StringLooksLikeCasNumber)
{
    // A first part of 2..7 digits, a middle part of exactly 2 and one check digit gives a true
    // result whatever the checksum. Other hyphen placements, as in "7732-1-85", pass only when the
    // checksum is correct, so "7732-1-86" fails. A bad separator, a letter, a blank part, or more
    // than one digit after the last hyphen fails.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"7732-18-5", true},
        {"7732-18-6", true},  // right shape, wrong check digit
        {"7732185", true},
        {"7732-1-85", true},  // check digit passes, hyphens anywhere
        {"7732-1-86", false},
        {"7732/18/5", false},
        {"12345678-12-1", false},
        {"", false},
        {"  -18-6", false},
        {"77a2-18-5", false},
        {"7732-18-56", false},
        {"7732-  -6", false},  // a middle part of two blanks holds no digit
        // Wrong check digits: the shape alone decides, a first part of 2 to 7
        // digits, a middle part of exactly 2.
        {"12-34-5", true},
        {"1-23-4", false},
        {"1234567-12-3", true},
        {"7732-1-5", false},
        {"7732-188-5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringLooksLikeCasNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DomainChecks, FixDashesInCasNumber)
{
    // Only the digits are kept and hyphens are put back: one goes before the last digit, and a
    // second goes before the two digits ahead of it only when digits remain in front of them.
    // "185" gives "18-5", "CAS 50000" gives "50-00-0", and a single digit stays as it is.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"7732185", "7732-18-5"},
        {"7732 18 5", "7732-18-5"},
        {"7732-18-5", "7732-18-5"},
        {"85", "8-5"},
        {"5", "5"},
        {"", ""},
        {"CAS 50000", "50-00-0"},
        {"185", "18-5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixDashesInCasNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DomainChecks, StateAbbreviations)
{
    // Codes match in any case but are not trimmed. PR and similar codes pass only when territories
    // are allowed, and DC passes either way.
    const struct {
        const char* text;
        bool allowTerritories;
        bool expected;
    } cases[] = {
        {"ny", false, true},  {"NY", true, true},  {"PR", true, true}, {"PR", false, false},
        {"gu", false, false}, {"DC", false, true}, {"DC", true, true}, {" NY", true, false},
        {"NY ", true, false}, {"XX", true, false}, {"", true, false},  {"N", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringIsUSStateAbbreviation(c.text, c.allowTerritories), c.expected)
            << '"' << c.text << "\" territories " << c.allowTerritories;
    // The shared table stateNamesAndAbbreviations must hold exactly 56 entries.
    EXPECT_EQ(stateNamesAndAbbreviations.size(), 56u);
}

TEST(DomainChecks, StateNames)
{
    // Names match in any case, and "washington dc" matches as well as "Washington, D.C.". The name
    // matched is the table's spelling "West Virgina"; "West Virginia" returns false.
    const struct {
        const char* text;
        bool expected;
        const char* code;
    } cases[] = {
        {"New York", true, "NY"},          {"Washington, D.C.", true, "DC"}, {"washington dc", true, "DC"},
        {"Illinois", true, "IL"},          {"West Virgina", true, "WV"},     {"WEST VIRGINA", true, "WV"},
        {"Washington", true, "WA"},        {"Puerto Rico", true, "PR"},      {"West Virginia", false, "unchanged"},
        {"New York ", false, "unchanged"}, {"", false, "unchanged"},
    };
    for (const auto& c : cases) {
        // The code starts as "unchanged", so the test can see that a failed lookup leaves the
        // output untouched.
        std::string code = "unchanged";
        EXPECT_EQ(StringIsUSStateName(c.text, &code), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    }
    // A null output pointer is accepted when only the yes or no answer is needed.
    EXPECT_TRUE(StringIsUSStateName("Ohio", nullptr));
}

TEST(DomainChecks, GetStateNameFromAbbreviation)
{
    // The lookup ignores case and returns the name as the table spells it. An unknown or empty
    // code gives an empty string.
    EXPECT_EQ(GetStateNameFromAbbreviation("wv"), "West Virgina");
    EXPECT_EQ(GetStateNameFromAbbreviation("MP"), "Northern Mariana Islands");
    EXPECT_EQ(GetStateNameFromAbbreviation("XX"), "");
    EXPECT_EQ(GetStateNameFromAbbreviation(""), "");
}

TEST(DomainChecks, StringLooksLikeUsZipcode)
{
    // Five digits pass, optionally followed by a hyphen and then nothing or exactly four digits. A
    // space instead of the hyphen, a leading hyphen, or any other count of digits fails.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"20460", true},   {"20460-0001", true},   {"20460-", true},      {"2046", false},
        {"204600", false}, {"20460-01", false},    {"20460 0001", false}, {"", false},
        {"-20460", false}, {"20460--0001", false}, {"2046a", false},      {"20460-00010", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringLooksLikeUsZipcode(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DomainChecks, StringLooksLikeEmailAddress)
{
    // The text may be a list split by ';' or ',', where each piece is local@domain. The domain
    // must contain a full stop, not start with one, and end in a label of at least two letters. A
    // space, a second '@', a byte outside printable ASCII, an empty piece or a trailing separator
    // makes the whole list fail.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"a@b.cd", true},
        {"first.last@mail-1.example-site.co.uk", true},
        {"a@b.cd; e@f.gh", true},
        {"a@b.cd, e@f.gh;i@j.kl", true},  // a piece may be a list of the other kind
        {"a@b..cd", true},                // two full stops before the last are tolerated
        {"a@b.c", false},                 // last label of one letter
        {"a@.cd", false},                 // domain starts with the full stop
        {"@b.cd", false},
        {"a@", false},
        {"a@bcd", false},
        {"a@b@c.de", false},
        {"a b@c.de", false},
        {"!a~@b.cd", true},     // the first and last printable characters
        {"a\x7F@b.cd", false},  // DEL is past them
        {"a@b.cd,", false},
        {"a@b.cd;;e@f.gh", false},
        {"caf\xC3\xA9@b.cd", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringLooksLikeEmailAddress(c.text), c.expected) << '"' << c.text << '"';
}

TEST(DomainChecks, PhoneNumbersNeedNoFormat)
{
    // Both phone checks return true for every text tried here, including an empty string and plain
    // words.
    for (const char* text : {"", "call me", "+44 20 7946 0000", "(555) 555-0100"}) {
        EXPECT_TRUE(StringLooksLikeUsPhoneNumber(text)) << text;
        EXPECT_TRUE(StringLooksLikeInternationalPhoneNumber(text)) << text;
    }
    // The global byte-order flag is asserted true, so this test fails on a big-endian host.
    EXPECT_TRUE(gMachineIsLittleEndian);
}

TEST(DomainChecks, YesNoWordAnswer)
{
    // The result is 1 for t, true, 1, yes or y and 0 for f, false, 0, no or n, in any case. Any
    // other text, including one with a trailing space or a partial word such as "tru", gives -1.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"t", 1},  {"TRUE", 1}, {"1", 1},  {"Yes", 1},   {"y", 1},  {"F", 0},    {"false", 0}, {"0", 0},
        {"nO", 0}, {"n", 0},    {"", -1},  {"yes ", -1}, {"2", -1}, {"ja", -1},  {"t\vf", -1}, {"tru", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YesNoWordAnswer(c.text), c.expected) << '"' << c.text << '"';
}
