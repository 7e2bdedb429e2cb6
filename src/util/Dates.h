// Dates.h
//
// Dates and date-times kept as text: the storage forms (2024-03-05 and
// 2024-03-05 14:07:33.120), the display forms (3/5/2024 and 3/5/2024 2:07 pm),
// the conversions between them and the current local date and time.
#pragma once

#include <string>

// Exactly ten characters: four digits, separator, two digits, separator, two
// digits. A separator is "-" or any character of separators. Values are not
// range-checked.
bool IsDateInStorageFormat(const std::string& text, const char* separators = nullptr);

// month/day/year without leading zeros, month 1-12, day 1-31, year 1900-2200.
// The first character of separators found in the text replaces "/".
bool IsDateInDisplayFormat(const std::string& text, const char* separators = nullptr);

// Three groups of digits joined by single characters of separators (null
// means "/-"), in month-day-year, year-month-day or day-month-year shape.
bool IsDateInFlexibleFormat(const std::string& text, const char* separators = "/-");

// The leading integer of the text, with two-digit years and 1900-1940 moved
// into the present era (5 -> 2005, 40 -> 1940, 1930 -> 2030).
int StringToContemporaryYear(const std::string& text);

// A typed date in storage form, or the text unchanged when not recognised.
std::string NormalizeDateStringForStorage(const std::string& text);

// A date in display form, or the text unchanged when not recognised.
std::string NormalizeDateStringForDisplay(const std::string& text);

// A storage date-time in display form ("3/5/2024 2:07 pm"); shorter texts
// come back unchanged.
std::string NormalizeDateTimeStringForDisplay(const std::string& text);

// Every "-", ":" and "." replaced by "_", for use in file names.
std::string FlattenDateTime(const std::string& text);

// Completes "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" to the storage
// date-time form; any other text comes back unchanged.
std::string AddMillisecondsToDateTime(const std::string& text);

// The current local time written by strftime with the format.
std::string GetFormattedDateTime(const std::string& format);

// Today's local date as "YYYY-MM-DD".
std::string GetCurrentDateStringForStorage();

// The current local time as "YYYY-MM-DD HH:MM:SS.mmm".
std::string GetCurrentDateTimeStringForStorage();
