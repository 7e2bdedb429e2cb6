// TextEncodings.cpp
//
// 8-bit text to UTF-8 (Mac OS Roman, or Windows-1252 by name) and UTF-8 to
// Windows-1252 for the PDF writer. A text that is already well-formed UTF-8 is
// never touched; one that is well-formed but cut off inside its last
// character loses only that broken character.
#include "util/TextEncodings.h"

#include "util/TextHelpers.h"

#include <Poco/MacRomanEncoding.h>
#include <Poco/UTF8Encoding.h>
#include <Poco/Windows1252Encoding.h>

#include <array>
#include <map>

namespace {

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

size_t Utf8CutOffEndLength(const unsigned char* bytes, size_t length)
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

// POCO's table is Apple's published mapping: the euro sign at 0xDB, the
// Apple logo as the private-use U+F8FF at 0xF0, no-break space at 0xCA. It
// leaves the control codes unmapped (-1); they read as themselves. Copied
// once, as the encoding detection asks for every byte.
int MacRomanCodePoint(unsigned char byte)
{
    static const std::array<int, 256> table = [] {
        const Poco::MacRomanEncoding encoding;
        std::array<int, 256> codePoints;
        for (size_t i = 0; i < codePoints.size(); ++i)
            codePoints[i] = i < 0x80 ? static_cast<int>(i) : encoding.characterMap()[i];
        return codePoints;
    }();
    return table[byte];
}

std::string ConvertMacRomanCharacterToUtf8(unsigned char byte)
{
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> utf8;
        for (size_t i = 0; i < utf8.size(); ++i)
            utf8[i] = EncodeUtf8(MacRomanCodePoint(static_cast<unsigned char>(0x80 + i)));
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
    size_t tail = Utf8CutOffEndLength(bytes, length);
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
