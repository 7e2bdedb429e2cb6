// AmountCodesTest.cpp
//
// Amount-range codes by reporting year and the units of chemical amounts:
// which units compare, and conversions with their round trips.
#include "util/AmountCodes.h"

#include <gtest/gtest.h>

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
        int lower = -1;
        int upper = -1;
        GetAmountCodeRange(c.code, c.year, &lower, &upper);
        EXPECT_EQ(lower, c.lower) << '"' << c.code << "\" " << c.year;
        EXPECT_EQ(upper, c.upper) << '"' << c.code << "\" " << c.year;
    }
}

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
