// AmountCodes.cpp
//
// Amount-range codes by reporting year, and chemical units recognised by the
// start of their text. The conversion factors are fixed rounded literals;
// each pair uses one literal both ways so that a round trip is exact enough.
#include "util/AmountCodes.h"

#include "util/TextHelpers.h"

#include <cstdlib>

namespace {

struct AmountRange {
    const char* text;
    int lower;
    int upper;
};

// Upper bound of each table's open-ended top row.
constexpr int kLargestInt32 = 2147483647;

// Row n (counting from 1) is amount code n: 11 rows for reporting years up to 2012.
const AmountRange kRangesPre2013[] = {
    {"(0-99 pounds)", 0, 99},
    {"(100-999 pounds)", 100, 999},
    {"(1,000-9,999 pounds)", 1000, 9999},
    {"(10,000-99,999 pounds)", 10000, 99999},
    {"(100,000-999,999 pounds)", 100000, 999999},
    {"(1,000,000-9,999,999 pounds)", 1000000, 9999999},
    {"(10,000,000-49,999,999 pounds)", 10000000, 49999999},
    {"(50,000,000-99,999,999 pounds)", 50000000, 99999999},
    {"(100,000,000-499,999,999 pounds)", 100000000, 499999999},
    {"(500,000,000-999,999,999 pounds)", 500000000, 999999999},
    {"(1 billion+ pounds)", 1000000000, kLargestInt32},
};

// The same kind of table for 2013 and later, with 13 rows.
const AmountRange kRanges2013OrLater[] = {
    {"(0-99 pounds)", 0, 99},
    {"(100-499 pounds)", 100, 499},
    {"(500-999 pounds)", 500, 999},
    {"(1,000-4,999 pounds)", 1000, 4999},
    {"(5,000-9,999 pounds)", 5000, 9999},
    {"(10,000-24,999 pounds)", 10000, 24999},
    {"(25,000-49,999 pounds)", 25000, 49999},
    {"(50,000-74,999 pounds)", 50000, 74999},
    {"(75,000-99,999 pounds)", 75000, 99999},
    {"(100,000-499,999 pounds)", 100000, 499999},
    {"(500,000-999,999 pounds)", 500000, 999999},
    {"(1,000,000-9,999,999 pounds)", 1000000, 9999999},
    {"(10 million+ pounds)", 10000000, kLargestInt32},
};

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The row of the code in the table of the reporting year, or null. A code is
// digits with spaces anywhere (1 to 19 digits), read as a decimal number.
const AmountRange* FindAmountRange(const std::string& code, int reportingYear)
{
    if (code.empty())
        return nullptr;
    int digits = 0;
    for (char c : code) {
        if (c == ' ')
            continue;
        if (!IsAsciiDigit(c))
            return nullptr;
        ++digits;
    }
    // Spaces don't count, so " " alone fails here, as does a code of 20 or more digits.
    if (digits < 1 || digits > 19)
        return nullptr;
    int n = static_cast<int>(std::strtoll(code.c_str(), nullptr, 10));
    // For example, code "3" gives "(1,000-9,999 pounds)" for 2012 but "(500-999 pounds)" for 2013.
    // A code of 12 or 13 finds a row only in the later table.
    if (reportingYear <= 2012) {
        constexpr int rows = sizeof kRangesPre2013 / sizeof kRangesPre2013[0];
        return n >= 1 && n <= rows ? &kRangesPre2013[n - 1] : nullptr;
    }
    constexpr int rows = sizeof kRanges2013OrLater / sizeof kRanges2013OrLater[0];
    return n >= 1 && n <= rows ? &kRanges2013OrLater[n - 1] : nullptr;
}

enum class Unit { kUnknown, kPound, kKilogram, kTon, kMetricTon, kGallon, kLiter, kBarrel };

Unit RecogniseUnit(const std::string& text)
{
    struct Prefix {
        const char* start;
        Unit unit;
    };
    // "ton" also takes "tonne": a metric ton must be written "metric ton...".
    static const Prefix prefixes[] = {
        {"pound", Unit::kPound},         {"kilogram", Unit::kKilogram}, {"ton", Unit::kTon},
        {"metric to", Unit::kMetricTon}, {"gallon", Unit::kGallon},     {"liter", Unit::kLiter},
        {"barrel", Unit::kBarrel},
    };
    // Matching ignores case, and the first prefix in table order wins. For example, "Kilograms" is
    // a kilogram and "tonnes" is a ton. Text starting any other way, such as "lbs", is unknown.
    std::string lower = CopyStringToLower(text);
    for (const auto& prefix : prefixes) {
        if (lower.compare(0, std::string(prefix.start).size(), prefix.start) == 0)
            return prefix.unit;
    }
    return Unit::kUnknown;
}

bool IsMassUnit(Unit unit)
{
    return unit == Unit::kPound || unit == Unit::kKilogram || unit == Unit::kTon || unit == Unit::kMetricTon;
}

bool IsVolumeUnit(Unit unit)
{
    return unit == Unit::kGallon || unit == Unit::kLiter || unit == Unit::kBarrel;
}

}  // namespace

bool IsValidAmountCodeString(std::string code, bool allowOneDigit)
{
    // A single digit is accepted only when allowOneDigit is set. "07" is accepted as 7, while "3a"
    // and "123" are rejected.
    bool oneDigit = allowOneDigit && code.size() == 1 && IsAsciiDigit(code[0]);
    bool twoDigits = code.size() == 2 && IsAsciiDigit(code[0]) && IsAsciiDigit(code[1]);
    if (!oneDigit && !twoDigits)
        return false;
    int n = std::atoi(code.c_str());
    // 13 is the row count of the 2013-or-later table, whatever the year.
    return n >= 1 && n <= 13;
}

std::string GetAmountCodeString(std::string code, int reportingYear)
{
    const AmountRange* range = FindAmountRange(code, reportingYear);
    // An unknown code gives the empty string.
    return range ? range->text : "";
}

void GetAmountCodeRange(std::string code, int reportingYear, int* lower, int* upper)
{
    *lower = 0;
    *upper = 0;
    const AmountRange* range = FindAmountRange(code, reportingYear);
    // An unknown code leaves both outputs at 0.
    if (!range)
        return;
    *lower = range->lower;
    *upper = range->upper;
}

bool ChemicalUnitsAreCompatible(const std::string& unitA, const std::string& unitB)
{
    // Identical text is compatible even when the unit isn't recognised. Two different texts need
    // two recognised units of the same kind.
    if (unitA == unitB)
        return true;
    if (unitA.empty() || unitB.empty())
        return false;
    Unit a = RecogniseUnit(unitA);
    Unit b = RecogniseUnit(unitB);
    if (IsMassUnit(a))
        return IsMassUnit(b);
    if (IsVolumeUnit(a))
        return IsVolumeUnit(b);
    return false;
}

double ConvertChemicalUnits(double amount, const std::string& fromUnit, const std::string& toUnit)
{
    // The same unit, or an empty unit on either side, returns the amount unchanged.
    if (fromUnit == toUnit || fromUnit.empty() || toUnit.empty())
        return amount;
    struct Factor {
        Unit from;
        Unit to;
        double factor;
        bool multiply;
    };
    // Each pair uses one literal both ways: the forward direction multiplies and the reverse
    // divides. For example, 4.5359237 kilograms ÷ 0.45359237 = 10 pounds.
    static const Factor factors[] = {
        {Unit::kPound, Unit::kKilogram, 0.45359237, true},
        {Unit::kPound, Unit::kTon, 0.0005, true},
        {Unit::kPound, Unit::kMetricTon, 0.00045359237, true},
        {Unit::kKilogram, Unit::kPound, 0.45359237, false},
        {Unit::kKilogram, Unit::kTon, 0.0011023113, true},
        {Unit::kKilogram, Unit::kMetricTon, 0.001, true},
        {Unit::kTon, Unit::kPound, 0.0005, false},
        {Unit::kTon, Unit::kKilogram, 0.0011023113, false},
        {Unit::kTon, Unit::kMetricTon, 0.90718474, true},
        {Unit::kMetricTon, Unit::kPound, 0.00045359237, false},
        {Unit::kMetricTon, Unit::kKilogram, 0.001, false},
        {Unit::kMetricTon, Unit::kTon, 0.90718474, false},
        {Unit::kGallon, Unit::kLiter, 3.7854118, true},
        {Unit::kGallon, Unit::kBarrel, 0.02380952, true},
        {Unit::kLiter, Unit::kGallon, 3.7854118, false},
        {Unit::kLiter, Unit::kBarrel, 0.0062898108, true},
        {Unit::kBarrel, Unit::kGallon, 0.02380952, false},
        {Unit::kBarrel, Unit::kLiter, 0.0062898108, false},
    };
    Unit from = RecogniseUnit(fromUnit);
    Unit to = RecogniseUnit(toUnit);
    for (const auto& f : factors) {
        if (f.from == from && f.to == to)
            return f.multiply ? amount * f.factor : amount / f.factor;
    }
    // An unrecognised unit, or a pair not listed, such as a mass to a volume, returns the amount
    // unchanged.
    return amount;
}
