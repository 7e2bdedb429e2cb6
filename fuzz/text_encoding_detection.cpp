// text_encoding_detection.cpp
//
// Fuzz target for EightBitEncodingDetector. The first byte seeds how the text
// is cut into pieces, the rest is the text. Any text is judged the same whole,
// byte by byte and in the seeded pieces; plain ASCII is judged Mac OS Roman;
// the text converted by the judged encoding is well-formed UTF-8. The text is
// also read as code points and written as UTF-8, so that every input gives
// one well-formed text of 2-, 3- and 4-byte characters, which must be judged
// alike however it is cut and converted unchanged.
// Libraries: util

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <Poco/UTF8Encoding.h>

#include "util/FileTextEncoding.h"
#include "util/TextEncodingDetection.h"
#include "FuzzSupport.h"

namespace {

// The encoding judged for the text added in pieces of at most maxPiece bytes
// (0 included), their sizes drawn from seed.
EightBitEncoding EncodingInPieces(const std::string& text, uint32_t seed, size_t maxPiece)
{
    EightBitEncodingDetector detector;
    size_t at = 0;
    while (at < text.size()) {
        seed = seed * 1664525u + 1013904223u;
        const size_t piece = std::min<size_t>((seed >> 8) % (maxPiece + 1), text.size() - at);
        detector.Add(text.data() + at, piece);
        at += piece;
    }
    return detector.Encoding();
}

void CheckJudgedAlike(const std::string& text, uint8_t seed, EightBitEncoding whole)
{
    Check(EncodingInPieces(text, seed, 1) == whole, "the same encoding fed byte by byte");
    // 1 to 128 bytes a piece at most, so that pieces end inside characters and beside them.
    Check(EncodingInPieces(text, seed, size_t(1) << (seed % 8)) == whole, "the same encoding fed in pieces");
}

bool HasByteAboveAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return true;
    return false;
}

// The bytes as characters: one below 0x80 stands for itself, one above takes
// the next two bytes with it to make a code point from U+0080 to U+10FFFF
// (surrogates moved out of the way).
std::string AsUtf8Characters(const std::string& bytes)
{
    static const Poco::UTF8Encoding utf8;
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            text += static_cast<char>(c);
            continue;
        }
        int codePoint = c & 0x7F;
        for (int k = 0; k < 2 && i + 1 < bytes.size(); ++k)
            codePoint = (codePoint << 8) | static_cast<unsigned char>(bytes[++i]);
        codePoint = 0x80 + codePoint % (0x110000 - 0x80);
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
            codePoint += 0x800;
        unsigned char encoded[4];
        const int length = utf8.convert(codePoint, encoded, sizeof encoded);
        text.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t seed = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const EightBitEncoding whole = DetectEightBitEncoding(text);
    CheckJudgedAlike(text, seed, whole);
    if (!HasByteAboveAscii(text))
        Check(whole == EightBitEncoding::kMacRoman, "plain ASCII is judged Mac OS Roman");

    size_t characters = 0;
    std::string converted = text;
    ConvertFileTextToUtf8(whole, &converted);
    Check(IsUtf8(converted, &characters), "the text converted by its encoding is UTF-8");
    if (IsUtf8(text, &characters))
        Check(converted == text, "well-formed UTF-8 is not converted");

    const std::string utf8 = AsUtf8Characters(text);
    Check(IsUtf8(utf8, &characters), "the characters written as UTF-8 are well-formed");
    CheckJudgedAlike(utf8, seed, DetectEightBitEncoding(utf8));
    std::string unchanged = utf8;
    ConvertFileTextToUtf8(DetectEightBitEncoding(utf8), &unchanged);
    Check(unchanged == utf8, "well-formed UTF-8 stays as it is");
    return 0;
}
