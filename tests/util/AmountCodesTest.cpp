// AmountCodesTest.cpp
//
// Amount-range codes by reporting year and the units of chemical amounts:
// which units compare, and conversions with their round trips.
#include "util/AmountCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

// Codes run from "01" to "13" in two digits; a single digit counts only when allowOneDigit is set,
// and a zero code, "14", a leading space, a letter or three digits are all refused.
TEST(AmountCodes, IsValidAmountCodeString)
{
    const struct {
        const char* code;
        bool allowOneDigit;
        bool expected;
    } cases[] = {
        {"01", true, true},  {"13", true, true},   {"12", false, true}, {"00", true, false},
        {"14", true, false}, {"1a", true, false},  {"7", true, true},   {"7", false, false},
        {"0", true, false},  {"007", true, false}, {"", true, false},   {" 7", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidAmountCodeString(c.code, c.allowOneDigit), c.expected)
            << '"' << c.code << "\" oneDigit " << c.allowOneDigit;
}

// The table depends on the year: from 2013 codes reach "13" and "02" means 100-499 pounds, while
// for 2012 codes end at "11" and "02" means 100-999. A leading space or leading zeros are
// accepted, but the longest zero-padded code here is the last one still read, and one zero more
// gives the empty text.
TEST(AmountCodes, GetAmountCodeStringByYear)
{
    const struct {
        const char* code;
        int year;
        const char* expected;
    } cases[] = {
        {"01", 2024, "(0-99 pounds)"},
        {"13", 2024, "(10 million+ pounds)"},
        {"14", 2024, ""},
        {" 5", 2024, "(5,000-9,999 pounds)"},
        {"02", 2013, "(100-499 pounds)"},
        {"02", 2012, "(100-999 pounds)"},
        {"11", 2012, "(1 billion+ pounds)"},
        {"12", 2012, ""},
        {"00", 2024, ""},
        {"", 2024, ""},
        {"5a", 2024, ""},
        {"+5", 2024, ""},
        {"0000000000000000013", 2024, "(10 million+ pounds)"},
        {"00000000000000000013", 2024, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetAmountCodeString(c.code, c.year), c.expected) << '"' << c.code << "\" " << c.year;
}

// An unreadable or out-of-table code sets both bounds to 0. The top code of each year has no upper
// limit, so its upper bound is the largest int.
TEST(AmountCodes, GetAmountCodeRange)
{
    const struct {
        const char* code;
        int year;
        int lower;
        int upper;
    } cases[] = {
        {"06", 2024, 10000, 24999},
        {"13", 2024, 10000000, 2147483647},
        {"06", 2012, 1000000, 9999999},
        {"11", 2012, 1000000000, 2147483647},
        {"0a", 2024, 0, 0},
        {"14", 2024, 0, 0},
        {"", 2024, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 means a call that left a bound unwritten fails even the cases that expect
        // 0.
        int lower = -1;
        int upper = -1;
        GetAmountCodeRange(c.code, c.year, &lower, &upper);
        EXPECT_EQ(lower, c.lower) << '"' << c.code << "\" " << c.year;
        EXPECT_EQ(upper, c.upper) << '"' << c.code << "\" " << c.year;
    }
}

namespace {

// The pounds a range's text names: "1,000" or "10 million".
long long PoundsNamed(std::string text)
{
    // Takes a trailing " million" or " billion" off and scales by it, then drops the thousands
    // commas: "10 million" becomes 10 times 1000000, and "5,000" becomes 5000.
    long long scale = 1;
    for (const auto& word : {std::make_pair(" million", 1000000LL), std::make_pair(" billion", 1000000000LL)}) {
        const size_t at = text.find(word.first);
        if (at != std::string::npos) {
            text.erase(at);
            scale = word.second;
        }
    }
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return std::stoll(text) * scale;
}

}  // namespace

// Every code of each year's table has the bounds its text names, and the
// ranges follow each other from 0 pounds up without a gap or an overlap: a
// bound one off would pass an amount to the wrong code.
TEST(AmountCodes, EachRangeHasTheBoundsItsTextNames)
{
    // Each pair is a reporting year and its last code: 2012 has 11 codes and 2013 has 13, so one
    // year of each table is checked.
    for (const auto& year : {std::make_pair(2012, 11), std::make_pair(2013, 13)}) {
        long long next = 0;
        for (int code = 1; code <= year.second; ++code) {
            const std::string name = (code < 10 ? "0" : "") + std::to_string(code);
            SCOPED_TRACE(name + " in " + std::to_string(year.first));
            const std::string text = GetAmountCodeString(name, year.first);
            ASSERT_EQ(text.front(), '(');
            // Drops the leading "(" and the trailing " pounds)", nine characters in all, so
            // "(100-499 pounds)" leaves "100-499".
            const std::string pounds = text.substr(1, text.size() - std::string("( pounds)").size());
            const bool last = code == year.second;
            const size_t dash = pounds.find('-');
            // The last code's text ends in "+", as in "10 million+", so that character is cut
            // instead of splitting at a dash.
            const long long named = PoundsNamed(pounds.substr(0, last ? pounds.size() - 1 : dash));
            const long long namedUpper = last ? 2147483647 : PoundsNamed(pounds.substr(dash + 1));
            EXPECT_EQ(pounds.back() == '+', last) << text;
            int lower = -1;
            int upper = -1;
            GetAmountCodeRange(name, year.first, &lower, &upper);
            EXPECT_EQ(lower, named) << text;
            EXPECT_EQ(upper, namedUpper) << text;
            // Each lower bound must be one past the previous upper, for example 100 after 99; the
            // sum is taken in long long so that the largest int plus one cannot overflow.
            EXPECT_EQ(lower, next) << text;
            next = static_cast<long long>(upper) + 1;
        }
    }
}

// Mass units pair with mass units and volume units with volume units, whatever their case.
// "litres" matches only itself, an empty unit matches only an empty one, and a tab in place of a
// space is not read as "metric ton".
TEST(AmountCodes, ChemicalUnitsAreCompatible)
{
    const struct {
        const char* a;
        const char* b;
        bool expected;
    } cases[] = {
        {"Pounds", "metric tons", true},
        {"tonnes", "Kilograms", true},
        {"gallons", "Liters", true},
        {"Barrels", "gallons", true},
        {"gallons", "kilograms", false},
        {"", "", true},
        {"", "pounds", false},
        {"litres", "gallons", false},
        {"litres", "litres", true},
        {"cubic feet", "gallons", false},
        {"metric\tton", "pounds", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChemicalUnitsAreCompatible(c.a, c.b), c.expected) << '"' << c.a << "\" \"" << c.b << '"';
}

// "tons" are 2000 pounds. A pair that is incompatible or unknown, such as pounds to gallons or
// furlongs, returns the amount unchanged.
TEST(AmountCodes, ConvertChemicalUnits)
{
    const struct {
        double amount;
        const char* from;
        const char* to;
        double expected;
    } cases[] = {
        {2000, "pounds", "tons", 1},
        {1, "gallons", "barrels", 0.02380952},
        {5, "pounds", "gallons", 5},
        {1, "Pounds", "Kilograms", 0.45359237},
        {1, "metric tons", "kilograms", 1000},
        {1, "tons", "metric tons", 0.90718474},
        {1, "kilograms", "tons", 0.0011023113},
        {1, "liters", "barrels", 0.0062898108},
        {10, "", "pounds", 10},
        {10, "furlongs", "pounds", 10},
        {3, "Pounds", "pounds", 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ConvertChemicalUnits(c.amount, c.from, c.to), c.expected)
            << c.amount << " " << c.from << " -> " << c.to;
}

TEST(AmountCodes, ConversionsRoundTrip)
{
    // Every ordered pair within each group, a unit with itself included, must convert there and
    // back to within 1e-9.
    const char* mass[] = {"pounds", "kilograms", "tons", "metric tons"};
    const char* volume[] = {"gallons", "liters", "barrels"};
    for (const char* from : mass)
        for (const char* to : mass)
            EXPECT_NEAR(ConvertChemicalUnits(ConvertChemicalUnits(1234.5, from, to), to, from), 1234.5, 1e-9)
                << from << " <-> " << to;
    for (const char* from : volume)
        for (const char* to : volume)
            EXPECT_NEAR(ConvertChemicalUnits(ConvertChemicalUnits(1234.5, from, to), to, from), 1234.5, 1e-9)
                << from << " <-> " << to;
}
