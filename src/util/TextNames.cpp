// TextNames.cpp
//
// Safe file names, the XML 1.0 Name test for identifiers, and the folding of
// accented Latin letters. The XML test decodes UTF-8 through POCO's text
// converter; the folding knows only the two-byte characters led by 0xC3 and 0xC5.
#include "util/TextNames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <Poco/TextConverter.h>
#include <Poco/UTF16Encoding.h>
#include <Poco/UTF8Encoding.h>

#include "util/TextCompare.h"

namespace {

bool InRange(uint16_t unit, uint16_t low, uint16_t high)
{
    // Both bounds are inclusive.
    return unit >= low && unit <= high;
}

bool IsXmlNameStartUnit(uint16_t u)
{
    // Each test looks at one UTF-16 unit. Surrogate units 0xD800 to 0xDFFF match no range, so a
    // character outside the Basic Multilingual Plane fails.
    return u == ':' || u == '_' || InRange(u, 'A', 'Z') || InRange(u, 'a', 'z') || InRange(u, 0xC0, 0xD6) ||
        InRange(u, 0xD8, 0xF6) || InRange(u, 0xF8, 0x2FF) || InRange(u, 0x370, 0x37D) || InRange(u, 0x37F, 0x1FFF) ||
        InRange(u, 0x200C, 0x200D) || InRange(u, 0x2070, 0x218F) || InRange(u, 0x2C00, 0x2FEF) ||
        InRange(u, 0x3001, 0xD7FF) || InRange(u, 0xF900, 0xFDCF) || InRange(u, 0xFDF0, 0xFFFD);
}

bool IsXmlNameUnit(uint16_t u)
{
    // Beyond the start characters, these add digits, '-', '.', the middle dot U+00B7, the
    // combining marks U+0300 to U+036F, and U+203F to U+2040.
    return IsXmlNameStartUnit(u) || u == '-' || u == '.' || InRange(u, '0', '9') || u == 0xB7 ||
        InRange(u, 0x300, 0x36F) || InRange(u, 0x203F, 0x2040);
}

// What U+00C0 to U+00FF fold to, indexed by the second UTF-8 byte minus 0x80;
// "-" writes nothing, and the "s" of U+00DF is written "ss".
constexpr char kLatin1Folding[] = "AAAAA-ACEEEEIIII-NOOOOO--UUUUY-saaaaaa-ceeeeiiii-nooooo--uuuuy-y";
static_assert(sizeof(kLatin1Folding) == 65, "one entry per character U+00C0..U+00FF");

void AppendFoldedC3(unsigned char second, std::string& out)
{
    // Only a continuation byte indexes the table; any other byte after 0xC3 writes nothing.
    if (second < 0x80 || second > 0xBF)
        return;
    if (second == 0x9F) {  // sharp s
        out += "ss";
        return;
    }
    // Example: "é" is C3 A9, so the index is 0x29 = 41, which holds 'e'.
    const char folded = kLatin1Folding[second - 0x80];
    if (folded != '-')
        out += folded;
}

void AppendFoldedC5(unsigned char second, std::string& out)
{
    // Only these five pairs (Š, š, Ÿ, Ž, ž) fold; every other pair led by 0xC5 writes nothing.
    switch (second) {
    case 0xA0:
        out += 'S';
        break;
    case 0xA1:
        out += 's';
        break;
    case 0xB8:
        out += 'Y';
        break;
    case 0xBD:
        out += 'Z';
        break;
    case 0xBE:
        out += 'z';
        break;
    default:
        break;
    }
}

}  // namespace

std::string ConvertToSafeFileName(std::string* name, bool replaceSpaces, bool lowerCase)
{
    std::string safe;
    safe.reserve(name->size());
    for (size_t i = 0; i < name->size(); ++i) {
        const char c = (*name)[i];
        // Each byte is judged alone, so a two-byte UTF-8 character becomes two replacement bytes:
        // "é.txt" gives "x__txt".
        if (IsAsciiLetterOrDigit(c) || c == '_')
            safe += lowerCase ? AsciiToLower(c) : c;
        else if (c == ' ' && !replaceSpaces)
            safe += ' ';
        else
            safe += i == 0 ? 'x' : '_';
    }
    return safe;
}

bool StringIsValidXmlId(std::string& text)
{
    // The encodings and the converter are static: they are built once and reused by every call.
    static Poco::UTF8Encoding utf8;
    static Poco::UTF16Encoding utf16(Poco::UTF16Encoding::NATIVE_BYTE_ORDER);
    static Poco::TextConverter converter(utf8, utf16);

    // Plain ASCII is its own UTF-16: checked byte by byte without converting.
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
        for (size_t i = 0; i < text.size(); ++i) {
            const uint16_t unit = static_cast<unsigned char>(text[i]);
            if (!(i == 0 ? IsXmlNameStartUnit(unit) : IsXmlNameUnit(unit)))
                return false;
        }
        return true;
    }
    std::string converted;
    // convert returns its count of conversion errors, so malformed UTF-8 fails here. An empty text
    // skips the ASCII path, converts to nothing and is rejected by the size test.
    if (converter.convert(text, converted) != 0 || converted.size() < 2)
        return false;
    for (size_t i = 0; i + 1 < converted.size(); i += 2) {
        uint16_t unit;
        // memcpy reads each native-order unit without assuming the string data is aligned for
        // uint16_t.
        std::memcpy(&unit, converted.data() + i, sizeof unit);
        if (!(i == 0 ? IsXmlNameStartUnit(unit) : IsXmlNameUnit(unit)))
            return false;
    }
    return true;
}

void AppendWithoutDiacriticalMarks(const char* text, size_t length, std::string& out)
{
    for (size_t i = 0; i < length; ++i) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // A 0xC3 or 0xC5 as the very last byte has no second byte to fold with and is copied as it
        // is.
        if ((lead != 0xC3 && lead != 0xC5) || i + 1 == length) {
            out += text[i];
            continue;
        }
        // The byte after the lead is consumed whatever its value.
        const unsigned char second = static_cast<unsigned char>(text[++i]);
        if (lead == 0xC3)
            AppendFoldedC3(second, out);
        else
            AppendFoldedC5(second, out);
    }
}

std::string RemoveDiacriticalMarks(const std::string& text)
{
    // Text holding neither lead byte cannot change, so it is returned as a copy without a scan.
    if (text.find_first_of("\xC3\xC5") == std::string::npos)
        return text;
    std::string folded;
    folded.reserve(text.size());
    AppendWithoutDiacriticalMarks(text.data(), text.size(), folded);
    return folded;
}
