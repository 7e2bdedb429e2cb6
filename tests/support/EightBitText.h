// EightBitText.h
//
// Words with accents and quotation marks, and the bytes that a Windows or a
// Mac spreadsheet saves for them, for the tests of reading 8-bit text.
#pragma once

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

// The bytes of the word in the encoding named as the detector names it.
inline std::string Bytes(const std::string& utf8, const std::string& encoding)
{
    return encoding == "macRoman" ? MacRomanBytes(utf8) : Windows1252Bytes(utf8);
}

}  // namespace eightbit
