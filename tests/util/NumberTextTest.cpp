// NumberTextTest.cpp
//
// Number text: integer and decimal tests, tidying of typed numbers, number
// formatting, coordinates to decimal degrees, random hex text and versions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "util/NumberText.h"

TEST(NumberText, IsIntegerString)
{
    const struct {
        const char* text;
        bool sign;
        bool zeros;
        int maxDigits;
        bool expected;
    } cases[] = {
        {"-12", true, false, -1, true},   {"- 12", true, false, -1, true},     {" -12", true, false, -1, false},
        {"-12", false, false, -1, false}, {"+7", true, false, -1, true},       {"12.00", true, false, -1, false},
        {"12.00", true, true, -1, true},  {"12.", true, true, -1, true},       {"12. 0", true, true, -1, false},
        {"12.50", true, true, -1, false}, {"", true, true, -1, false},         {"12345", true, false, 4, false},
        {"1234", true, false, 4, true},   {"-", true, false, -1, false},       {"1 2", false, false, -1, true},
        {"1e3", true, true, -1, false},   {"\xd9\xa3", true, true, -1, false},
    };
    // sign allows a leading + or -, zeros allows a point followed only by zeros, and a maxDigits
    // of 4 rejects five digits. Spaces may follow the sign ("- 12") or sit between digits ("1 2"),
    // but a leading space fails. "12.50" fails on its non-zero decimal, and "1e3" fails on its
    // exponent.
    for (const auto& c : cases)
        EXPECT_EQ(IsIntegerString(c.text, c.sign, c.zeros, c.maxDigits), c.expected)
            << '"' << c.text << "\" sign " << c.sign << " zeros " << c.zeros << " max " << c.maxDigits;
}

TEST(NumberText, IsDecimalString)
{
    const struct {
        const char* text;
        bool allowNegative;
        bool expected;
    } cases[] = {
        {"12", false, true},     {"+.5", false, true},   {"1.", false, true},    {"1 000", false, true},
        {"2.5e-3", false, true}, {"1E5", false, true},   {"-1.5", true, true},   {"-1.5", false, false},
        {"-3", false, false},    {"-3", true, true},     {"+3", false, true},    {".", false, false},
        {"5", false, true},      {"1,000", true, false}, {"1.2.3", true, false}, {"1e", true, false},
        {"1e+", true, false},    {"1e5.0", true, false}, {"abc", true, false},   {"", true, false},
        {"1.e5", true, false},   {"1e5e5", true, false}, {"--1", true, false},   {" 1", true, true},
    };
    // Inner spaces ("1 000") and a leading space pass, but commas fail. An exponent needs digits
    // after e and an optional sign. "1." passes alone, yet "1.e5" fails. A plus sign is always
    // allowed, a minus only with allowNegative.
    for (const auto& c : cases)
        EXPECT_EQ(IsDecimalString(c.text, c.allowNegative), c.expected) << '"' << c.text << "\" " << c.allowNegative;
}

// Padding on the left up to the width, on both sides of each edge: shorter
// by one, as long as, and longer by one than the width; no padding for a
// width of 0 or below. A minus sign counts as a character and is padded before.
TEST(NumberText, PaddedIntegers)
{
    const struct {
        int value;
        int width;
        char pad;
        const char* expected;
    } cases[] = {
        {7, 3, '0', "007"},  {12, 3, '0', "012"},  {123, 3, '0', "123"}, {1234, 3, '0', "1234"},
        {-5, 3, '0', "0-5"}, {-5, 2, '0', "-5"},   {-50, 2, '0', "-50"}, {0, 1, '0', "0"},
        {0, 2, '0', "00"},   {5, 0, '0', "5"},     {5, -3, '0', "5"},    {7, 4, ' ', "   7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPaddedIntString(c.value, c.width, c.pad), c.expected)
            << c.value << " width " << c.width << " pad '" << c.pad << "'";
}

TEST(NumberText, IntegerConversions)
{
    // Leading spaces are skipped and reading stops at the first non-digit. No digits, or a null
    // pointer, gives 0.
    EXPECT_EQ(my_atoi("  -42abc"), -42);
    EXPECT_EQ(my_atoi("abc"), 0);
    EXPECT_EQ(my_atoi(nullptr), 0);
    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(Int64ToString(-9223372036854775807LL - 1), "-9223372036854775808");
    // Only the run of digits at the very end is read: "1.2.37" gives 37, and text without trailing
    // digits gives 0.
    EXPECT_EQ(StringToIntTrailing("rc10"), 10);
    EXPECT_EQ(StringToIntTrailing("1.2.37"), 37);
    EXPECT_EQ(StringToIntTrailing("abc"), 0);
    EXPECT_EQ(StringToIntTrailing(""), 0);
    EXPECT_EQ(FormatNumberWithCommas(-1234567), "-1,234,567");
    EXPECT_EQ(FormatNumberWithCommas(100), "100");
    // The string form groups only the integer digits. It keeps "-$" in front and leaves ".891" as
    // it is.
    EXPECT_EQ(FormatNumberStringWithCommas("-$1234567.891"), "-$1,234,567.891");
    EXPECT_EQ(FormatNumberStringWithCommas("123456"), "123,456");
}

TEST(NumberText, CleaningNumberText)
{
    const struct {
        const char* text;
        bool commasOnly;
        const char* expected;
    } integers[] = {
        {"0012", false, "12"}, {" -0012", false, "-0012"},  {"1.5", false, "15"}, {"1,2", false, "12"},
        {"000", false, "0"},   {"1,234.5", true, "1234.5"}, {"", false, ""},
    };
    // Leading zeros go ("000" keeps one "0"), and points and commas are dropped, so "1.5" becomes
    // "15". A leading space is removed, but it stops the zero stripping: " -0012" gives "-0012".
    // With commasOnly set, only commas are removed.
    for (const auto& c : integers)
        EXPECT_EQ(CleanIntegerString(c.text, c.commasOnly), c.expected) << '"' << c.text << '"';

    const struct {
        const char* text;
        const char* expected;
    } decimals[] = {
        {"1.5e+00", "1.5"},      {"007", "7"},   {"00", "0"},    {"0.25", ".25"}, {" 007", "007"},
        {"+1,234.50", "1234.5"}, {"2.000", "2"}, {"100", "100"},
    };
    // A zero exponent is dropped, leading zeros before the point go ("0.25" gives ".25"), and
    // trailing decimal zeros go along with a bare point ("2.000" gives "2"). A plus sign and
    // commas are removed. Again, a leading space keeps the zeros.
    for (const auto& c : decimals)
        EXPECT_EQ(CleanDecimalString(c.text, false), c.expected) << '"' << c.text << '"';

    const struct {
        const char* text;
        const char* expected;
    } trailing[] = {
        {"1.500", "1.5"},
        {"100", "100"},
        {"2.000", "2"},
        {".000", ""},
    };
    for (const auto& c : trailing) {
        std::string text = c.text;
        // The text is edited in place, and the same result is returned. Text without a point
        // ("100") is untouched, and ".000" becomes empty.
        EXPECT_EQ(RemoveTrailingDecimalZeros(text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(text, c.expected) << '"' << c.text << '"';
    }

    std::string zeros = "0007";
    // With 1, at least one digit is kept, so "000" becomes "0", not "".
    RemoveLeadingZeros(zeros, 1);
    EXPECT_EQ(zeros, "7");
    zeros = "000";
    RemoveLeadingZeros(zeros, 1);
    EXPECT_EQ(zeros, "0");
}

TEST(NumberText, DoubleToString)
{
    const struct {
        double value;
        bool whole;
        bool fixed;
        int decimals;
        bool dollar;
        const char* expected;
    } cases[] = {
        {1e20, false, false, -1, false, "1.000000e+20"},
        {0.0, false, false, -1, false, "0"},
        {2.5, false, false, 2, true, "$2.50"},
        {1234.5, true, false, -1, false, "1234.5"},
        {2.0, true, false, -1, false, "2"},
        {3.0, false, true, -1, false, "3"},
        {0.5, false, true, -1, false, "0.5"},
        {1.0 / 3, false, true, -1, false, "0.33333333333333"},
        {1e16, false, true, -1, false, "10000000000000000"},
        {-0.0, false, true, -1, false, "-0"},
        {1e-19, false, true, -1, false, "1.000000e-19"},
        {0.1, false, false, -1, false, "0.1"},
        {1e10, true, false, -1, false, "10000000000"},  // beyond 32 bits: not written with %d
    };
    // With decimals at -1, fixed output gives 14 decimals with trailing zeros removed, so 1/3
    // gives "0.33333333333333". 1e16 is still written in full, while 1e20 and 1e-19 fall back to
    // %e. -0.0 keeps its sign. Two decimals with dollar give "$2.50", trailing zero kept.
    for (const auto& c : cases)
        EXPECT_EQ(DoubleToString(c.value, c.whole, c.fixed, c.decimals, c.dollar), c.expected) << c.value;
}

// The formatted forms agree with printf's for values of every size: the
// numbers of exported files must not change with the way they are written.
TEST(NumberText, DoubleToStringWritesWhatPrintfWrites)
{
    auto printed = [](const char* format, auto... values) {
        char buffer[512];
        // 512 bytes is enough for %.14lf of any value up to 1e16 in magnitude.
        std::snprintf(buffer, sizeof buffer, format, values...);
        return std::string(buffer);
    };
    // The list holds both sides of the 1e16 edge, the 1e-18 edge itself, signed zeros, NaN and
    // both infinities.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 2.675, 1e16, 9.999999999999999e15, 1e-18, 123456789.125,
                                  1.0 / 3, 0.1, 100.0, 1e15 + 0.3, std::nan(""), HUGE_VAL, -HUGE_VAL};
    // The fixed seed gives the same values on every run. ldexp spreads the magnitudes from about
    // 2^-70 to 2^63, covering both limits, and the second value is a multiple of 1/8, exact in
    // binary.
    std::mt19937_64 random(7);
    for (int i = 0; i < 3000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-10, 10)(random);
        values.push_back(std::ldexp(mantissa, std::uniform_int_distribution<int>(-70, 60)(random)));
        values.push_back(std::round(mantissa * 1000) / 8);
    }
    for (double value : values) {
        // Non-zero values above 1e16 or below 1e-18 in magnitude use %e in every mode; zero and
        // NaN never count as outside. Inside the range, the general form is %.14g and the fixed
        // form is %.14lf, each with trailing decimal zeros trimmed. The 2-decimal form is %.2lf,
        // left untrimmed.
        const bool outside = value != 0.0 && (std::fabs(value) > 1e16 || std::fabs(value) < 1e-18);
        std::string general = outside ? printed("%e", value) : printed("%.*g", 14, value);
        std::string fixed = outside ? printed("%e", value) : printed("%.*lf", 14, value);
        if (!outside) {
            RemoveTrailingDecimalZeros(fixed);
            if (general.find('e') == std::string::npos)
                RemoveTrailingDecimalZeros(general);
        }
        EXPECT_EQ(DoubleToString(value, false, false, -1, false), general) << value;
        EXPECT_EQ(DoubleToString(value, false, true, -1, false), fixed) << value;
        EXPECT_EQ(DoubleToString(value, false, false, 2, false), outside ? printed("%e", value)
                                                                       : printed("%.*lf", 2, value))
            << value;
    }
}

TEST(NumberText, NormalizeCoordinateString)
{
    const struct {
        const char* text;
        bool expected;
        const char* result;
    } cases[] = {
        {"45", true, "45"},
        {"45N", true, "45"},
        {"45S", true, "-45"},
        {"38 30 36", true, "38 30 36"},
        {"N45", false, "N45"},
        {"-77\xC2\xB0"
         "15.5'W",
         false,
         "-77\xC2\xB0"
         "15.5'W"},
        {"38.5\xC2\xB0N", true, "38.5"},
        {"77.25 W", true, "-77.25"},
        {"38\xC2\xB0"
         "30'36\"N",
         true, "38.510000"},
        {"-77\xC2\xB0"
         "15.5'",
         true, "-77.258333"},
        {"38\xB0"
         "30\xD5"
         "36\xD3",
         true, "38.510000"},  // Mac Roman marks
        {"38\xE2\x80\xB2"
         "30",
         false,
         "38\xE2\x80\xB2"
         "30"},  // minutes with no degrees
        {"38.30.36", false, "38.30.36"},
        {"38.30.36N", true, "38.510000"},
        {"", false, ""},
        {"abc", false, "abc"},
        // Fields are bounded: a long degree field once wrapped round to 40.
        {"4294967336\xC2\xB0"
         "30'N",
         false,
         "4294967336\xC2\xB0"
         "30'N"},
        {"4294967336.30.0N", false, "4294967336.30.0N"},
        {"180\xC2\xB0"
         "0'0\"W",
         true, "-180.000000"},
        {"181\xC2\xB0"
         "0'0\"",
         false,
         "181\xC2\xB0"
         "0'0\""},
        {"38\xC2\xB0"
         "59'59.5\"",
         true, "38.999861"},
        {"38\xC2\xB0"
         "60'0\"",
         false,
         "38\xC2\xB0"
         "60'0\""},
        {"38\xC2\xB0"
         "30'60\"",
         false,
         "38\xC2\xB0"
         "30'60\""},
        {"38\xC2\xB0"
         "130'",
         false,
         "38\xC2\xB0"
         "130'"},
        {"38\xC2\xB0"
         "inf'",
         false,
         "38\xC2\xB0"
         "inf'"},
        {"38\xC2\xB0"
         "30'nan\"",
         false,
         "38\xC2\xB0"
         "30'nan\""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The text is rewritten to decimal degrees only when true is returned; on false it stays
        // as given. A suffix N keeps the sign and S or W negates it, but a leading letter fails. A
        // single number with a suffix just loses the letter ("45N" gives "45"). Degrees, minutes
        // and seconds give six decimals: 38, 30 and 36 give 38 + 30/60 + 36/3600 = 38.510000. 180
        // is accepted and 181 is not. Minutes and seconds must stay below 60, so 59 and 59.5 give
        // 38.999861.
        EXPECT_EQ(NormalizeCoordinateString(&text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(text, c.result) << '"' << c.text << '"';
    }
}

TEST(NumberText, RandomHexText)
{
    // A length of zero or below gives the empty string.
    EXPECT_EQ(GenerateRandomHexString(0), "");
    EXPECT_EQ(GenerateRandomHexString(-3), "");
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string hex = GenerateRandomHexString(32);
        ASSERT_EQ(hex.size(), 32u);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
        seen.insert(hex);
        std::string extension = GetRandomUrlExtension();
        EXPECT_EQ(extension.size(), 13u);
        // The extension is "?rnd=" followed by eight more characters, 13 in all.
        EXPECT_EQ(extension.rfind("?rnd=", 0), 0u) << extension;
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(NumberText, VersionIsGreater)
{
    const struct {
        const char* first;
        const char* second;
        bool expected;
    } cases[] = {
        {"2.1.0", "2.0.9", true},        {"2.0.9", "2.1.0", false},    {"1.2.3.4", "1.2.3", true},
        {"1.2.3", "1.2.3.0", false},     {"1.2.3.b2", "1.2.3", false}, {"1.2.3.b2", "1.2.2", true},
        {"3.0.0", "PLACEHOLDER", false}, {"1.10.0", "1.9.9", true},    {"1.0", "0.9.9", false},
        {"1.2.3.4.5", "1.2.3", false},   {"1.2.3.", "1.2.2", false},   {"1.2.3", "1.2.3", false},
        {"1.2.3.10", "1.2.3.9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionIsGreater(c.first, c.second), c.expected) << c.first << " > " << c.second;
}
