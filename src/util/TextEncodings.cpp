// TextEncodings.cpp
//
// 8-bit text to UTF-8 (Mac OS Roman, or Windows-1252 by name) and UTF-8 to
// Windows-1252 for the PDF writer. A text that is already well-formed UTF-8 is
// never touched; one that is well-formed but cut off inside its last
// character loses only that broken character.
#include "util/TextEncodings.h"

#include "util/TextHelpers.h"

#include <Poco/UTF8Encoding.h>
#include <Poco/Windows1252Encoding.h>

#include <algorithm>
#include <array>
#include <map>

namespace {

// Mac OS Roman 0x80-0xFF as Apple publishes the mapping: the euro sign at
// 0xDB, the Apple logo as the private-use U+F8FF at 0xF0, no-break space at 0xCA.
const unsigned short kMacRomanCodePoints[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

std::string EncodeUtf8(int codePoint)
{
    unsigned char bytes[4];
    static Poco::UTF8Encoding utf8;
    int length = utf8.convert(codePoint, bytes, sizeof bytes);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Well-formed UTF-8 of the first length bytes: no stray continuation bytes,
// no overlong forms, surrogates or code points above U+10FFFF.
bool IsWellFormedUtf8(const unsigned char* bytes, size_t length)
{
    size_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        int sequence = Utf8SequenceLength(bytes[i]);
        if (sequence == 0 || i + sequence > length || !Poco::UTF8Encoding::isLegal(bytes + i, sequence))
            return false;
        i += sequence;
    }
    return true;
}

// How many bytes at the end form the start of a character that was cut off:
// a lone lead byte, a 3- or 4-byte lead with one continuation byte, or a
// 4-byte lead with two. 0 when the end does not look cut off.
size_t CutOffTailLength(const unsigned char* bytes, size_t length)
{
    if (length < 3)
        return 0;
    unsigned char last = bytes[length - 1];
    unsigned char secondLast = bytes[length - 2];
    unsigned char thirdLast = bytes[length - 3];
    if (Utf8SequenceLength(last) != 0)
        return 1;
    if (Utf8SequenceLength(secondLast) >= 3 && IsContinuationByte(last))
        return 2;
    if (Utf8SequenceLength(thirdLast) == 4 && IsContinuationByte(secondLast) && IsContinuationByte(last))
        return 3;
    return 0;
}

// The length of CutOffTailLength when the rest of the text is well-formed
// UTF-8 with a character beyond ASCII, else 0: in plain ASCII a last lead
// byte is as likely an 8-bit letter as a character cut off.
size_t CutOffUtf8TailLength(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t tail = CutOffTailLength(bytes, text.size());
    const size_t rest = text.size() - tail;
    if (tail == 0 || !IsWellFormedUtf8(bytes, rest))
        return 0;
    return std::any_of(bytes, bytes + rest, [](unsigned char byte) { return byte >= 0x80; }) ? tail : 0;
}

std::string DecodeMacRoman(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (unsigned char byte : text)
        out += ConvertMacRomanCharacterToUtf8(byte);
    return out;
}

std::string DecodeWindows1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (unsigned char byte : text)
        out += byte < 0x80 ? std::string(1, static_cast<char>(byte)) : EncodeUtf8(Windows1252CodePoint(byte));
    return out;
}

}  // namespace

int Utf8SequenceLength(unsigned char byte)
{
    if ((byte & 0xE0) == 0xC0)
        return 2;
    if ((byte & 0xF0) == 0xE0)
        return 3;
    if ((byte & 0xF8) == 0xF0)
        return 4;
    return 0;
}

int Windows1252CodePoint(unsigned char byte)
{
    static const Poco::Windows1252Encoding encoding;
    int codePoint = encoding.characterMap()[byte];
    return codePoint >= 0 ? codePoint : byte;
}

int MacRomanCodePoint(unsigned char byte)
{
    return byte < 0x80 ? byte : kMacRomanCodePoints[byte - 0x80];
}

std::string ConvertMacRomanCharacterToUtf8(unsigned char byte)
{
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> utf8;
        for (size_t i = 0; i < utf8.size(); ++i)
            utf8[i] = EncodeUtf8(kMacRomanCodePoints[i]);
        return utf8;
    }();
    if (byte < 0x80)
        return std::string(1, static_cast<char>(byte));
    return table[byte - 0x80];
}

void ConvertToUtf8(std::string* text, bool flag)
{
    ConvertToUtf8("macRoman", text, flag);
}

void ConvertToUtf8(const std::string& encodingName, std::string* text, bool flag)
{
    if (text->empty())
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text->data());
    size_t length = text->size();
    if (IsWellFormedUtf8(bytes, length))
        return;

    // A well-formed text cut off inside its last character (a field truncated
    // to a byte limit) loses only that character. When the rest is not UTF-8
    // either, the text is 8-bit as a whole and is converted whole, so the
    // result is always UTF-8.
    size_t tail = CutOffTailLength(bytes, length);
    if (tail > 0 && IsWellFormedUtf8(bytes, length - tail)) {
        text->resize(length - tail);
        return;
    }

    if (StringsAreEqualCaseInsensitive(encodingName, "macRoman"))
        *text = DecodeMacRoman(*text);
    else
        *text = DecodeWindows1252(*text);
}

bool StringIsWellFormedUtf8(const std::string& text)
{
    return IsWellFormedUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

bool StringIsEightBitText(const std::string& text)
{
    return !StringIsWellFormedUtf8(text) && CutOffUtf8TailLength(text) == 0;
}

void ConvertFileTextToUtf8(const std::string& eightBitEncoding, std::string* text)
{
    if (StringIsWellFormedUtf8(*text))
        return;
    const size_t tail = CutOffUtf8TailLength(*text);
    if (tail > 0) {
        text->resize(text->size() - tail);
        return;
    }
    *text = eightBitEncoding == "windows1252" ? DecodeWindows1252(*text) : DecodeMacRoman(*text);
}

int ConvertUtf8ToWindows1252(const std::string& utf8, std::string* out)
{
    static const std::map<int, char> windows1252ByCodePoint = [] {
        static const Poco::Windows1252Encoding encoding;
        std::map<int, char> bytes;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            int codePoint = encoding.characterMap()[byte];
            if (codePoint >= 0)  // the five undefined bytes have no character
                bytes[codePoint] = static_cast<char>(byte);
        }
        return bytes;
    }();

    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t length = utf8.size();
    int invalid = 0;
    size_t i = 0;
    while (i < length) {
        unsigned char byte = bytes[i];
        if (byte < 0x80) {
            *out += static_cast<char>(byte);
            ++i;
            continue;
        }
        int sequence = Utf8SequenceLength(byte);
        if (sequence == 0 || i + sequence > length || !Poco::UTF8Encoding::isLegal(bytes + i, sequence)) {
            // One "?" for the broken sequence: its lead byte and the
            // continuation bytes that follow it, never the next character.
            ++invalid;
            *out += '?';
            ++i;
            for (int k = 1; sequence > 0 && k < sequence && i < length && IsContinuationByte(bytes[i]); ++k)
                ++i;
            continue;
        }
        static const Poco::UTF8Encoding utf8Encoding;
        int codePoint = utf8Encoding.queryConvert(bytes + i, sequence);
        auto found = windows1252ByCodePoint.find(codePoint);
        *out += found != windows1252ByCodePoint.end() ? found->second : '?';
        i += sequence;
    }
    return invalid;
}
