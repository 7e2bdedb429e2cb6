// NumberText.cpp
//
// Numbers to text and back. Everything here works on bytes and looks at ASCII
// only: a digit is 0 to 9, a byte of 0x80 or above is never a digit.

#include "util/NumberText.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "util/TextHelpers.h"

namespace {

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// printf into a std::string of whatever length the result needs.
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[0], out.size(), format, args);
        out.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return out;
}

// The value as printf's format (taking the precision, but "%e") writes it.
// std::to_chars is specified to write the same text for a finite value in
// one pass, where printf takes several: exports write millions of numbers.
std::string FormatDouble(double value, std::chars_format form, int precision, const char* format)
{
    char buffer[128];
    if (std::isfinite(value)) {
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, form, precision);
        if (result.ec == std::errc())
            return std::string(buffer, result.ptr);
    }
    return form == std::chars_format::scientific ? Format(format, value) : Format(format, precision, value);
}

void RemoveAll(std::string& text, char c)
{
    std::string out;
    out.reserve(text.size());
    for (char t : text)
        if (t != c)
            out += t;
    text.swap(out);
}

// Minutes and seconds take the sign of negative degrees: -77 15 30 is -(77 + 15/60 + 30/3600).
double SignedPart(int degrees, double part)
{
    return degrees < 0 ? -part : part;
}

// Degrees of a latitude or longitude lie within 180 either way; minutes and
// seconds from 0 to below 60. False for NaN, whose comparisons all fail.
bool CoordinatePartsInRange(int degrees, double minutes, double seconds)
{
    return degrees >= -180 && degrees <= 180 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60;
}

}  // namespace

int my_atoi(const char* text)
{
    if (!text)
        return 0;
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

std::string IntToString(long value)
{
    return Format("%ld", value);
}

std::string Int64ToString(long long value)
{
    return Format("%lld", value);
}

std::string GetPaddedIntString(int value, int width, char pad)
{
    std::string text = Format("%d", value);
    if (width > 0 && text.size() < static_cast<size_t>(width))
        text.insert(0, static_cast<size_t>(width) - text.size(), pad);
    return text;
}

std::string FormatNumberWithCommas(int value)
{
    return FormatNumberStringWithCommas(Format("%d", value));
}

int StringToIntTrailing(const std::string& text)
{
    size_t start = text.size();
    while (start > 0 && IsAsciiDigit(text[start - 1]))
        --start;
    if (start == text.size())
        return 0;
    return static_cast<int>(std::strtol(text.c_str() + start, nullptr, 10));
}

bool IsIntegerString(const std::string& text, bool allowSign, bool allowDecimalZeros, int maxDigits)
{
    const char* p = text.c_str();  // read up to the first NUL, as the stored texts are C strings
    if (*p == '\0')
        return false;
    if (allowSign && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    for (; *p; ++p) {
        if (*p == ' ')
            continue;
        if (IsAsciiDigit(*p)) {
            ++digits;
            continue;
        }
        if (allowDecimalZeros && *p == '.') {
            for (++p; *p; ++p)
                if (*p != '0')
                    return false;
            break;
        }
        return false;
    }
    return digits > 0 && (maxDigits == -1 || digits <= maxDigits);
}

std::string CleanIntegerString(const std::string& text, bool commasOnly)
{
    std::string out;
    if (commasOnly) {
        out = text;
        RemoveAll(out, ',');
        return out;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (out.empty() && c == '0' && i + 1 < text.size())
            continue;
        if (IsAsciiDigit(c) || (c == '-' && out.empty()))
            out += c;
    }
    return out;
}

void RemoveLeadingZeros(std::string& text, int minLength)
{
    size_t keep = minLength > 0 ? static_cast<size_t>(minLength) : 0;
    size_t drop = 0;
    while (text.size() - drop > keep && text[drop] == '0')
        ++drop;
    text.erase(0, drop);
}

bool IsDecimalString(const std::string& text, bool allowNegative)
{
    const std::string s(text.c_str());
    if (s.empty())
        return false;
    char first = s[0];
    if (!IsAsciiDigit(first) && first != '+' && first != '-' && first != '.' && first != ' ')
        return false;
    if (first == '-' && !allowNegative)
        return false;
    if (s.size() == 1)
        return IsAsciiDigit(first);

    int points = first == '.' ? 1 : 0;
    int digits = IsAsciiDigit(first) ? 1 : 0;
    int exponentLetters = 0;
    int exponentDigits = 0;
    const size_t last = s.size() - 1;
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == ' ')
            continue;
        if (IsAsciiDigit(c)) {
            ++digits;
            if (exponentLetters > 0)
                ++exponentDigits;
        } else if (c == '.') {
            if (exponentLetters > 0)
                return false;
            ++points;
            if (i != last && !IsAsciiDigit(s[i + 1]))
                return false;
        } else if (c == 'e' || c == 'E') {
            if (i == last)
                return false;
            ++exponentLetters;
            if (s[i + 1] == '+' || s[i + 1] == '-')
                ++i;
            else if (!IsAsciiDigit(s[i + 1]))
                return false;
        } else {
            return false;
        }
    }
    return points <= 1 && digits > 0 && (exponentLetters == 0 || (exponentLetters == 1 && exponentDigits > 0));
}

std::string RemoveTrailingDecimalZeros(std::string& text)
{
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::string CleanDecimalString(const std::string& text, bool /*flag*/)
{
    std::string out = text;
    RemoveTrailingDecimalZeros(out);
    // An exponent whose digits were all zeros ("1.5e+00") lost them above; drop the "e+" too.
    if (out.size() >= 2) {
        std::string tail = out.substr(out.size() - 2);
        if (tail == "e+" || tail == "E+") {
            size_t pos = out.find("e+");
            size_t upper = out.find("E+");
            if (upper < pos)
                pos = upper;
            out.erase(pos, 2);
        }
    }
    size_t zeros = 0;
    while (out.size() - zeros >= 2 && out[zeros] == '0')
        ++zeros;
    out.erase(0, zeros);
    RemoveAll(out, ' ');
    if (!out.empty() && out[0] == '+')
        out.erase(0, 1);
    RemoveAll(out, ',');
    return out;
}

std::string DoubleToString(double value, bool wholeAsInteger, bool fixedNotation, int decimals, bool dollarSign)
{
    std::string text;
    // The range test keeps the int conversion defined for huge values and NaN.
    if (wholeAsInteger && value >= INT_MIN && value <= INT_MAX &&
        value == static_cast<double>(static_cast<int>(value))) {
        text = std::to_string(static_cast<int>(value));
    } else if (value != 0.0 && (std::fabs(value) > 1e16 || std::fabs(value) < 1e-18)) {
        text = FormatDouble(value, std::chars_format::scientific, 6, "%e");
    } else {
        int precision = decimals == -1 ? 14 : decimals;
        if (decimals != -1 || fixedNotation)
            text = FormatDouble(value, std::chars_format::fixed, precision, "%.*lf");
        else
            text = FormatDouble(value, std::chars_format::general, precision, "%.*g");
        // %g never pads its fraction with zeros, and stripping would eat the
        // exponent's digits ("1.5e-10" is not "1.5e-1").
        if (decimals == -1 && text.find('e') == std::string::npos)
            RemoveTrailingDecimalZeros(text);
    }
    if (dollarSign)
        text.insert(0, "$");
    return text;
}

std::string FormatNumberStringWithCommas(const std::string& text)
{
    std::string digits = text;
    bool negative = false;
    bool dollar = false;
    if (!digits.empty() && digits[0] == '-') {
        negative = true;
        digits.erase(0, 1);
    }
    if (!digits.empty() && digits[0] == '$') {
        dollar = true;
        digits.erase(0, 1);
    }
    size_t integerEnd = digits.find('.');
    if (integerEnd == std::string::npos)
        integerEnd = digits.size();
    for (size_t pos = integerEnd; pos > 3; pos -= 3)
        digits.insert(pos - 3, ",");
    if (dollar)
        digits.insert(0, "$");
    if (negative)
        digits.insert(0, "-");
    return digits;
}

bool NormalizeCoordinateString(std::string* text)
{
    if (!text || text->empty())
        return false;
    const std::string& original = *text;
    char first = original[0];
    if (!IsAsciiDigit(first) && first != '+' && first != '-')
        return false;

    char hemisphere = std::strchr("NESWnesw", original.back()) ? original.back() : '\0';
    static const char* const kMarks[] = {
        "\xB0",         "\xA0",         "\x92",         "\x94",         "\xD3", "\xD5",
        "\xE2\x80\xB2", "\xE2\x80\xB3", "\xE2\x80\x99", "\xE2\x80\x9D", "'",    "\"",
    };
    bool hasMarks = false;
    for (const char* mark : kMarks)
        if (original.find(mark) != std::string::npos)
            hasMarks = true;
    if (!hasMarks && hemisphere == '\0')
        return IsDecimalString(original, true);

    std::string copy = original;
    if (hemisphere != '\0') {
        copy.pop_back();
        if (hemisphere == 'S' || hemisphere == 's' || hemisphere == 'W' || hemisphere == 'w')
            copy.insert(0, "-");
    }
    // The order matters: U+2032 and friends are replaced before the single
    // bytes that also occur inside other characters' UTF-8 forms.
    static const struct {
        const char* find;
        const char* replacement;
    } kReplacements[] = {
        {"\xC2", ""},          {"\xB0", "D"},
        {"\xA0", "D"},         {"\xE2\x80\xB2", "M"},
        {"\xE2\x80\x99", "M"}, {"\x92", "M"},
        {"\xD5", "M"},         {"'", "M"},
        {"\xE2\x80\xB3", "S"}, {"\xE2\x80\x9D", "S"},
        {"\xD3", "S"},         {"\x94", "S"},
        {"\"", "S"},           {" ", ""},
    };
    for (const auto& r : kReplacements)
        ReplaceInString(&copy, r.find, r.replacement, -1, true);
    if (!copy.empty() && copy.back() == 'D')
        copy.pop_back();

    if (IsDecimalString(copy, true)) {
        *text = copy;
        return true;
    }
    // The widths keep a long run of digits from overflowing the integers (an
    // unbounded %d wrapped 4294967336 round to 40); the ranges refuse what no
    // coordinate holds, among them "inf" and "nan", which %lf also reads.
    int degrees = 0;
    int minutes = 0;
    double seconds = 0.0;
    double result = 0.0;
    if (std::sscanf(copy.c_str(), "%4dD%2dM%lfS", &degrees, &minutes, &seconds) == 3 ||
        std::sscanf(copy.c_str(), "%4d.%2d.%lf", &degrees, &minutes, &seconds) == 3) {
        if (!CoordinatePartsInRange(degrees, minutes, seconds))
            return false;
        result = degrees + SignedPart(degrees, minutes / 60.0) + SignedPart(degrees, seconds / 3600.0);
    } else {
        double decimalMinutes = 0.0;
        if (std::sscanf(copy.c_str(), "%4dD%lfM", &degrees, &decimalMinutes) != 2 ||
            !CoordinatePartsInRange(degrees, decimalMinutes, 0.0))
            return false;
        result = degrees + SignedPart(degrees, decimalMinutes / 60.0);
    }
    *text = Format("%lf", result);
    return true;
}

std::string GenerateRandomHexString(int length)
{
    // The installation GUID comes from here: a generator seeded from the
    // clock gave two installations started in the same second the same one,
    // so every digit is drawn from the system's random source instead.
    static const char kHexDigits[] = "0123456789abcdef";
    thread_local std::random_device source;
    std::string out;
    uint32_t bits = 0;
    for (int i = 0; i < length; ++i) {
        if (i % 8 == 0)
            bits = source();
        out += kHexDigits[bits & 0x0F];
        bits >>= 4;
    }
    return out;
}

std::string GetRandomUrlExtension()
{
    return "?rnd=" + GenerateRandomHexString(8);
}

bool IsVersionStringValid(const std::vector<std::string>& parts)
{
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (!IsIntegerString(parts[i], true, false, 19))
            return false;
    if (parts.size() == 4 && (parts[3].empty() || !IsAsciiDigit(parts[3].back())))
        return false;
    return true;
}

bool VersionIsGreater(const std::string& first, const std::string& second)
{
    if (second == "PLACEHOLDER")
        return false;
    std::vector<std::string> a;
    std::vector<std::string> b;
    StringSplit(first, a, ".");
    StringSplit(second, b, ".");
    if (!IsVersionStringValid(a) || !IsVersionStringValid(b))
        return false;
    for (size_t i = 0; i < 3; ++i) {
        long long x = std::strtoll(a[i].c_str(), nullptr, 10);
        long long y = std::strtoll(b[i].c_str(), nullptr, 10);
        if (x != y)
            return x > y;
    }
    if (a.size() == 4 && !IsIntegerString(a[3], true, false, 19))
        return false;
    if (b.size() == 4 && !IsIntegerString(b[3], true, false, 19))
        return false;
    int fourthA = a.size() == 4 ? StringToIntTrailing(a[3]) : 0;
    int fourthB = b.size() == 4 ? StringToIntTrailing(b[3]) : 0;
    return fourthA > fourthB;
}
