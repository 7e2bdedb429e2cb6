// NumberText.h
//
// Numbers to text and back: integer and decimal tests, tidying typed number
// text before it is stored, amounts with commas or a dollar sign, typed
// coordinates to decimal degrees, random hex text and dotted version compares.
#pragma once

#include <string>
#include <vector>

// The number stored for an unset numeric field (integer or double), and its
// text form; both are SQL NULL in the database.
constexpr int EMPTY_NUMERIC_VALUE = -1000000;
constexpr char kEmptyNumericText[] = "-1000000";

// Integers.
int my_atoi(const char* text);
std::string IntToString(long value);
std::string Int64ToString(long long value);
std::string GetPaddedIntString(int value, int width, char pad);
std::string FormatNumberWithCommas(int value);
int StringToIntTrailing(const std::string& text);
bool IsIntegerString(const std::string& text, bool allowSign, bool allowDecimalZeros, int maxDigits);
std::string CleanIntegerString(const std::string& text, bool commasOnly);
void RemoveLeadingZeros(std::string& text, int minLength);

// Decimals.
bool IsDecimalString(const std::string& text, bool allowNegative);
std::string RemoveTrailingDecimalZeros(std::string& text);
std::string CleanDecimalString(const std::string& text, bool flag);
std::string DoubleToString(double value, bool wholeAsInteger, bool fixedNotation, int decimals, bool dollarSign);
std::string FormatNumberStringWithCommas(const std::string& text);
bool NormalizeCoordinateString(std::string* text);

// Random text and versions. The random digits come from the system's random
// source (std::random_device), never from a generator seeded by the clock.
std::string GenerateRandomHexString(int length);
std::string GetRandomUrlExtension();
bool IsVersionStringValid(const std::vector<std::string>& parts);
bool VersionIsGreater(const std::string& first, const std::string& second);
