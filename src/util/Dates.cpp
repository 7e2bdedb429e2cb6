// Dates.cpp
//
// Recognising and converting the text forms of dates. The normalisers only
// reorder and pad what they recognise and return anything else unchanged:
// validation judges the result, so nothing typed by the user is lost here.
#include "util/Dates.h"

#include "util/NumberText.h"
#include "util/TextHelpers.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

bool IsAsciiDigit(char c)
{
    // Compares against the ASCII range directly, so the result does not depend on the locale, and
    // a byte of 0x80 or above (a negative char) is simply rejected.
    return c >= '0' && c <= '9';
}

// An optional sign and 1 to 19 digits, spaces ignored: the shape that the
// date parts must have before they are read as numbers.
bool IsDatePartInteger(const std::string& part)
{
    return IsIntegerString(part, true, false, 19);
}

std::string FormatStorageDate(int year, int month, int day)
{
    char buffer[64];
    // The year is padded to at least four digits and the month and day to two: (2024, 3, 5) gives
    // "2024-03-05", and year 5 gives "0005".
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

std::string FormatDisplayDate(int month, int day, int year)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d/%d/%d", month, day, year);
    return buffer;
}

std::string FormatLocalTime(std::time_t seconds, const char* format)
{
    std::tm local{};
    // localtime_r fills the caller's struct rather than a shared static one, so concurrent calls
    // do not overwrite each other's result.
    localtime_r(&seconds, &local);
    char buffer[255];
    // strftime returns 0 when the text would not fit in 255 bytes, so an overlong result comes
    // back as an empty string rather than as unterminated bytes.
    size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

}  // namespace

bool IsDateInStorageFormat(const std::string& text, const char* separators)
{
    // The length is checked first so that every index read below lies within the text.
    if (text.size() != 10)
        return false;
    auto isSeparator = [separators](char c) {
        // The NUL test is needed because strchr also finds the terminator, which would otherwise
        // make an embedded NUL count as a separator.
        return c == '-' || (separators && c != '\0' && std::strchr(separators, c) != nullptr);
    };
    for (size_t i = 0; i < 10; ++i) {
        // In "2024-03-05", positions 4 and 7 hold the separators and the other eight positions
        // must be digits.
        bool ok = (i == 4 || i == 7) ? isSeparator(text[i]) : IsAsciiDigit(text[i]);
        if (!ok)
            return false;
    }
    return true;
}

bool IsDateInDisplayFormat(const std::string& text, const char* separators)
{
    std::string separator = "/";
    if (separators) {
        for (const char* s = separators; *s; ++s) {
            // The first separator character, in the order given, that occurs anywhere in the text
            // is used to split it: with separators ".-", the text "3.5.2024" splits on ".".
            if (text.find(*s) != std::string::npos) {
                separator = std::string(1, *s);
                break;
            }
        }
    }
    std::vector<std::string> parts;
    StringSplit(text, parts, separator.c_str());
    if (parts.size() != 3)
        return false;
    for (const auto& part : parts) {
        if (!IsDatePartInteger(part))
            return false;
    }
    const std::string& month = parts[0];
    const std::string& day = parts[1];
    const std::string& year = parts[2];
    // Leading zeros are refused, so "03/5/2024" fails, and the year must be exactly four
    // characters.
    if (month.size() > 2 || month[0] == '0' || day.size() > 2 || day[0] == '0' || year.size() != 4)
        return false;
    int m = my_atoi(month.c_str());
    int d = my_atoi(day.c_str());
    int y = my_atoi(year.c_str());
    // The day is not checked against the month, so "2/31/2024" is accepted.
    return m >= 1 && m <= 12 && d >= 1 && d <= 31 && y >= 1900 && y <= 2200;
}

bool IsDateInFlexibleFormat(const std::string& text, const char* separators)
{
    if (text.empty())
        return false;
    if (!separators)
        separators = "/-";
    std::vector<size_t> groupLengths;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (IsAsciiDigit(c)) {
            // A digit at the start or after a non-digit opens a new group, and a fourth group ends
            // the test at once.
            if (i == 0 || !IsAsciiDigit(text[i - 1])) {
                if (groupLengths.size() == 3)
                    return false;
                groupLengths.push_back(0);
            }
            ++groupLengths.back();
            continue;
        }
        // A separator never stands last and never doubles.
        if (c == '\0' || std::strchr(separators, c) == nullptr)
            return false;
        if (i + 1 >= text.size() || !IsAsciiDigit(text[i + 1]))
            return false;
    }
    if (groupLengths.size() != 3 || groupLengths[1] < 1 || groupLengths[1] > 2)
        return false;
    size_t first = groupLengths[0];
    size_t last = groupLengths[2];
    // "3/5/24" and "12/5/2024" are month first, "2024-3-5" is year first and "05-03-4" is day
    // first with a one-digit year. Four digits at both ends, as in "2024-3-2024", match no shape.
    bool monthFirst = (first == 1 || first == 2) && (last == 2 || last == 4);
    bool yearFirst = first == 4 && (last == 1 || last == 2);
    bool dayFirstShortYear = first == 2 && last == 1;
    return monthFirst || yearFirst || dayFirstShortYear;
}

int StringToContemporaryYear(const std::string& text)
{
    int year = my_atoi(text.c_str());
    // 24 gives 2024 and 75 gives 1975. 1941 and later come back as they are, and so do negative
    // values.
    if (year >= 0 && year <= 39)
        return year + 2000;
    if (year >= 40 && year <= 99)
        return year + 1900;
    if (year >= 1900 && year <= 1940)
        return year + 100;
    return year;
}

std::string NormalizeDateStringForStorage(const std::string& text)
{
    // Text already in storage form comes back exactly as given, without trimming.
    if (text.empty() || IsDateInStorageFormat(text, nullptr))
        return text;
    std::string trimmed = CopyAndTrimString(text);

    std::vector<std::string> parts;
    StringSplit(trimmed, parts, "-");
    if (parts.size() == 3 && IsDatePartInteger(parts[0]) && IsDatePartInteger(parts[1]) &&
        IsDatePartInteger(parts[2])) {
        bool allShort = parts[0].size() < 3 && parts[1].size() < 3 && parts[2].size() < 3;
        if (allShort)  // 3-5-24: month, day, year
            return FormatStorageDate(StringToContemporaryYear(parts[2]), my_atoi(parts[0].c_str()),
                                     my_atoi(parts[1].c_str()));
        // Otherwise the first part is the year, so "2024-3-5" gives "2024-03-05".
        return FormatStorageDate(StringToContemporaryYear(parts[0]), my_atoi(parts[1].c_str()),
                                 my_atoi(parts[2].c_str()));
    }

    parts.clear();
    StringSplit(trimmed, parts, "/");
    // Without three slash-separated parts, the original untrimmed text comes back. The parts are
    // not checked as integers on this path.
    if (parts.size() != 3)
        return text;
    // "3/5/24" gives "2024-03-05".
    return FormatStorageDate(StringToContemporaryYear(parts[2]), my_atoi(parts[0].c_str()), my_atoi(parts[1].c_str()));
}

std::string NormalizeDateStringForDisplay(const std::string& text)
{
    if (text.empty() || IsDateInDisplayFormat(text, nullptr))
        return text;
    std::string trimmed = CopyAndTrimString(text);

    std::vector<std::string> parts;
    StringSplit(trimmed, parts, "-");
    if (parts.size() == 3)  // a storage date keeps its year as written
        return FormatDisplayDate(my_atoi(parts[1].c_str()), my_atoi(parts[2].c_str()), my_atoi(parts[0].c_str()));

    parts.clear();
    StringSplit(trimmed, parts, "/");
    if (parts.size() != 3)
        return text;
    return FormatDisplayDate(my_atoi(parts[0].c_str()), my_atoi(parts[1].c_str()), StringToContemporaryYear(parts[2]));
}

std::string NormalizeDateTimeStringForDisplay(const std::string& text)
{
    // Sixteen characters is the shortest text that holds "YYYY-MM-DD HH:MM", so the offsets read
    // below exist.
    if (text.size() < 16)
        return text;
    // The hour is read at offset 11 and the minutes are copied from offset 14: "2024-03-05
    // 14:07:33.120" gives hour 14, "pm" and then "3/5/2024 2:07 pm".
    int hour = my_atoi(text.c_str() + 11);
    const char* suffix = hour < 12 ? " am" : " pm";
    // Midnight shows as 12 am, and noon stays 12 pm because the suffix was chosen before this
    // adjustment.
    if (hour == 0)
        hour = 12;
    else if (hour > 12)
        hour -= 12;
    return NormalizeDateStringForDisplay(text.substr(0, 10)) + " " + std::to_string(hour) + ":" + text.substr(14, 2) +
        suffix;
}

std::string FlattenDateTime(const std::string& text)
{
    std::string flat = text;
    for (char& c : flat) {
        // Spaces are kept: "2024-03-05 14:07" becomes "2024_03_05 14_07".
        if (c == '-' || c == ':' || c == '.')
            c = '_';
    }
    return flat;
}

std::string AddMillisecondsToDateTime(const std::string& text)
{
    // Only the length is looked at: 16 characters gain ":00.000" and 19 gain ".000".
    if (text.size() == 16)
        return text + ":00.000";
    if (text.size() == 19)
        return text + ".000";
    return text;
}

std::string GetFormattedDateTime(const std::string& format)
{
    return FormatLocalTime(std::time(nullptr), format.c_str());
}

std::string GetCurrentDateStringForStorage()
{
    return GetFormattedDateTime("%Y-%m-%d");
}

std::string GetCurrentDateTimeStringForStorage()
{
    // Seconds and milliseconds come from one reading of the clock, so that
    // stamps taken in a row never go backwards across a second boundary.
    auto now = std::chrono::system_clock::now();
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Integer division truncates toward zero, so a time before 1970 leaves a negative remainder,
    // which is corrected just below.
    std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    int milliseconds = static_cast<int>(sinceEpoch % 1000);
    // The borrow works like this: -1500 ms gives seconds -1 and remainder -500, which becomes
    // seconds -2 and 500 ms, the same instant.
    if (milliseconds < 0) {
        milliseconds += 1000;
        seconds -= 1;
    }
    return FormatLocalTime(seconds, "%Y-%m-%d %H:%M:%S") + "." + GetPaddedIntString(milliseconds, 3, '0');
}
