// EightBitText.h
//
// Words with accents and quotation marks, and the bytes that a Windows or a
// Mac spreadsheet saves for them, for the tests of reading 8-bit text; names
// in UTF-8 to paste such bytes among.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <Poco/UTF8Encoding.h>

#include "util/TextEncodings.h"

namespace eightbit {

// UTF-8 words whose every character exists in both 8-bit encodings.
inline const std::vector<std::string>& Words()
{
    static const std::vector<std::string> words = {
        "Caf\xC3\xA9",    // Café
        "M\xC3\xBCller",  // Müller
        "Se\xC3\xB1or",   // Señor
        "\xC3\x87"
        "a",                               // Ça
        "na\xC3\xAFve",                    // naïve
        "\xE2\x80\x9CQuote\xE2\x80\x9D",   // “Quote”
        "\xE2\x80\x98single\xE2\x80\x99",  // ‘single’
    };
    return words;
}

inline std::string Windows1252Bytes(const std::string& utf8)
{
    std::string out;
    ConvertUtf8ToWindows1252(utf8, &out);
    return out;
}

inline std::string MacRomanBytes(const std::string& utf8)
{
    std::string out;
    Poco::UTF8Encoding encoding;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        const int length = encoding.sequenceLength(bytes + i, static_cast<int>(utf8.size() - i));
        const int codePoint = encoding.queryConvert(bytes + i, length);
        for (int byte = 0; byte < 256; ++byte)
            if (MacRomanCodePoint(static_cast<unsigned char>(byte)) == codePoint)
                out += static_cast<char>(byte);
        i += static_cast<size_t>(length > 0 ? length : 1);
    }
    return out;
}

// UTF-8 city names, one character beyond ASCII each: five of them make a
// file that holds up to four stray bytes UTF-8 by its bytes as a whole.
inline const std::vector<std::string>& Utf8Cities()
{
    static const std::vector<std::string> cities = {"Z\xC3\xBCrich", "S\xC3\xA3o Paulo", "M\xC3\xA1laga",
                                                    "Krak\xC3\xB3w", "G\xC3\xB6teborg"};
    return cities;
}

// UTF-8 names in scripts whose letters lie beyond the first character that
// a broken end of theirs can begin.
inline const std::string kBangkok = "\xE0\xB8\x81\xE0\xB8\xA3\xE0\xB8\xB8\xE0\xB8\x87\xE0\xB9\x80\xE0\xB8\x97\xE0\xB8\x9E";
inline const std::string kDelhi = "\xE0\xA4\xA6\xE0\xA4\xBF\xE0\xA4\xB2\xE0\xA5\x8D\xE0\xA4\xB2\xE0\xA5\x80";
inline const std::string kKorea = "\xEB\x8C\x80\xED\x95\x9C\xEB\xAF\xBC\xEA\xB5\xAD";
inline const std::string kAthens = "\xE1\xBC\x88\xCE\xB8\xE1\xBF\x86\xCE\xBD\xCE\xB1\xCE\xB9";  // polytonic
inline const std::string kYerevan = "\xD4\xB5\xD5\x90\xD4\xB5\xD5\x8E\xD4\xB1\xD5\x86";      // capitals
inline const std::string kTbilisi = "\xE1\x83\x97\xE1\x83\x91\xE1\x83\x98\xE1\x83\x9A\xE1\x83\x98\xE1\x83\xA1\xE1\x83\x98";

// The bytes as hexadecimal pairs, to print a text that is not UTF-8.
inline std::string Hex(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
        hex += ' ';
    }
    return hex;
}

// The bytes of the word in the encoding.
inline std::string Bytes(const std::string& utf8, EightBitEncoding encoding)
{
    return encoding == EightBitEncoding::kMacRoman ? MacRomanBytes(utf8) : Windows1252Bytes(utf8);
}

inline const char* Name(EightBitEncoding encoding)
{
    return encoding == EightBitEncoding::kMacRoman ? "Mac OS Roman" : "Windows-1252";
}

}  // namespace eightbit

// How GoogleTest prints an encoding in a failed expectation.
inline void PrintTo(EightBitEncoding encoding, std::ostream* out)
{
    *out << eightbit::Name(encoding);
}
