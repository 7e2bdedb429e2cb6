// TextEncodings.cpp
//
// UTF-8 read one character at a time, 8-bit text (Mac OS Roman or
// Windows-1252) to UTF-8, the structural repair of UTF-8 cut off at its end,
// and UTF-8 to Windows-1252 for the PDF writer. Every walk over UTF-8 in the
// encoding files goes through ReadUtf8Character.
#include "util/TextEncodings.h"

#include <Poco/MacRomanEncoding.h>
#include <Poco/UTF8Encoding.h>
#include <Poco/Windows1252Encoding.h>

#include <array>
#include <map>

namespace {

// The UTF-8 byte layout: a byte below 0x80 stands alone; 110xxxxx, 1110xxxx
// and 11110xxx lead sequences of 2, 3 and 4 bytes; 10xxxxxx continues one.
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

bool IsUtf8ContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool IsWellFormedUtf8(const unsigned char* bytes, size_t length)
{
    for (size_t i = 0; i < length;) {
        const Utf8Character character = ReadUtf8Character(bytes + i, length - i);
        if (character.codePoint < 0)
            return false;
        i += character.length;
    }
    return true;
}

std::string EncodeUtf8(int codePoint)
{
    unsigned char bytes[4];
    static const Poco::UTF8Encoding utf8;
    int length = utf8.convert(codePoint, bytes, sizeof bytes);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// The UTF-8 form of each byte from 0x80 to 0xFF read in the encoding.
using HighByteTable = std::array<std::string, 128>;

HighByteTable MakeHighByteTable(int (*codePoint)(unsigned char))
{
    HighByteTable utf8;
    for (size_t i = 0; i < utf8.size(); ++i)
        utf8[i] = EncodeUtf8(codePoint(static_cast<unsigned char>(0x80 + i)));
    return utf8;
}

const HighByteTable& HighBytesAsUtf8(EightBitEncoding encoding)
{
    static const HighByteTable macRoman = MakeHighByteTable(MacRomanCodePoint);
    static const HighByteTable windows1252 = MakeHighByteTable(Windows1252CodePoint);
    return encoding == EightBitEncoding::kWindows1252 ? windows1252 : macRoman;
}

}  // namespace

Utf8Character ReadUtf8Character(const unsigned char* bytes, size_t length)
{
    if (bytes[0] < 0x80)
        return {bytes[0], 1};
    const size_t sequence = static_cast<size_t>(Utf8SequenceLength(bytes[0]));
    if (sequence == 0)
        return {-1, 1};
    if (sequence <= length && Poco::UTF8Encoding::isLegal(bytes, static_cast<int>(sequence))) {
        int codePoint = bytes[0] & (0x7F >> sequence);
        for (size_t i = 1; i < sequence; ++i)
            codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
        return {codePoint, sequence};
    }
    size_t broken = 1;
    while (broken < sequence && broken < length && IsUtf8ContinuationByte(bytes[broken]))
        ++broken;
    return {-1, broken};
}

bool StringIsWellFormedUtf8(const std::string& text)
{
    return IsWellFormedUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

size_t StructuralUtf8CutOffLength(const unsigned char* bytes, size_t length)
{
    if (length < 3)
        return 0;
    unsigned char last = bytes[length - 1];
    unsigned char secondLast = bytes[length - 2];
    unsigned char thirdLast = bytes[length - 3];
    if (Utf8SequenceLength(last) != 0)
        return 1;
    if (Utf8SequenceLength(secondLast) >= 3 && IsUtf8ContinuationByte(last))
        return 2;
    if (Utf8SequenceLength(thirdLast) == 4 && IsUtf8ContinuationByte(secondLast) && IsUtf8ContinuationByte(last))
        return 3;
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
    if (byte < 0x80)
        return std::string(1, static_cast<char>(byte));
    return HighBytesAsUtf8(EightBitEncoding::kMacRoman)[byte - 0x80];
}

std::string DecodeEightBitText(EightBitEncoding encoding, const std::string& text)
{
    const HighByteTable& highBytes = HighBytesAsUtf8(encoding);
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (unsigned char byte : text) {
        if (byte < 0x80)
            out += static_cast<char>(byte);
        else
            out += highBytes[byte - 0x80];
    }
    return out;
}

void ConvertToUtf8(std::string* text, bool flag)
{
    ConvertToUtf8(EightBitEncoding::kMacRoman, text, flag);
}

void ConvertToUtf8(EightBitEncoding encoding, std::string* text, bool)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text->data());
    if (IsWellFormedUtf8(bytes, text->size()))
        return;

    // A well-formed text cut off inside its last character (a field truncated
    // to a byte limit) loses only that character. When the rest is not UTF-8
    // either, the text is 8-bit as a whole and is converted whole, so the
    // result is always UTF-8.
    const size_t tail = StructuralUtf8CutOffLength(bytes, text->size());
    if (tail > 0 && IsWellFormedUtf8(bytes, text->size() - tail)) {
        text->resize(text->size() - tail);
        return;
    }
    *text = DecodeEightBitText(encoding, *text);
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
    int invalid = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Character character = ReadUtf8Character(bytes + i, utf8.size() - i);
        i += character.length;
        if (character.codePoint < 0) {
            ++invalid;
            *out += '?';
        } else if (character.codePoint < 0x80) {
            *out += static_cast<char>(character.codePoint);
        } else {
            auto found = windows1252ByCodePoint.find(character.codePoint);
            *out += found != windows1252ByCodePoint.end() ? found->second : '?';
        }
    }
    return invalid;
}
