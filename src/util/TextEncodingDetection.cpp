// TextEncodingDetection.cpp
//
// Chooses between Mac OS Roman and Windows-1252 for a text. Each byte of 0x80
// and above is read both ways and weighed with its two neighbours: the
// encoding whose characters look like the words around them wins.
#include "util/TextEncodingDetection.h"

#include <initializer_list>

namespace {

// Weights of what a character is seen doing beside its neighbours.
constexpr int kFits = 2;          // a letter of the right case inside a word, a quote at a word's edge
constexpr int kFitsLoosely = 1;   // a letter at a word's edge, a lesser-used quotation mark
constexpr int kOutOfPlace = -1;   // a dash between letters, a capital after a capital before small letters
constexpr int kImplausible = -2;  // a small-letter word's capital, a symbol inside a word, a rare sign
constexpr int kUndefined = -10;   // a control character or a byte the code page leaves undefined

constexpr int kBoundary = -1;  // the start or end of the text as a neighbour

bool IsUpperLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || c == 0x152 || c == 0x160 || c == 0x178 ||
        c == 0x17D;
}

bool IsLowerLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || c == 0x153 || c == 0x161 || c == 0x17E;
}

bool IsLetter(int c)
{
    return IsUpperLetter(c) || IsLowerLetter(c);
}

bool IsWordCharacter(int c)
{
    return IsLetter(c) || (c >= '0' && c <= '9');
}

// Space, a line end, the text's edge or a CSV separator: what stands
// before an opening quotation mark and after a closing one.
bool IsSeparator(int c)
{
    return c == kBoundary || c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' ||
        c == '"' || c == '(' || c == ')' || c == 0xA0;
}

bool IsAnyOf(int c, std::initializer_list<int> set)
{
    for (int member : set)
        if (c == member)
            return true;
    return false;
}

// Signs that ordinary text uses; anything else above 0x7F that is not a
// letter or a quotation mark is rare in the data this program reads.
bool IsCommonSign(int c)
{
    return IsAnyOf(c, {0x20AC, 0x2026, 0x2022, 0x00B7, 0x00A9, 0x00AE, 0x00B0, 0x2122, 0x00A3,
                       0x00A2, 0x00A5, 0x00A7, 0x00B6, 0x00B1, 0x00B5, 0x00BF, 0x00A1, 0x00A0,
                       0x00BC, 0x00BD, 0x00BE, 0x00B2, 0x00B3, 0x00B9, 0x00D7, 0x00F7});
}

int ScoreLowerLetter(int before, int after)
{
    if (IsLowerLetter(before) || IsLowerLetter(after))
        return IsLetter(before) && IsLetter(after) ? kFits : kFitsLoosely;
    // Beside capitals only ("ìQuote", "CAFé") a small letter is out of place.
    return IsUpperLetter(before) || IsUpperLetter(after) ? kOutOfPlace : kFitsLoosely;
}

int ScoreUpperLetter(int before, int after)
{
    if (IsLowerLetter(before))
        return kImplausible;  // "CafÈ"
    if (IsUpperLetter(after))
        return kFits;  // a word in capitals
    if (IsLowerLetter(after))
        return IsLetter(before) ? kOutOfPlace : kFits;  // "Ça", but not "MŸller"
    return kFitsLoosely;
}

// Opening marks stand before a word, closing ones after one; the right
// single mark is also the apostrophe inside a word.
int ScoreQuotationMark(int c, int before, int after)
{
    const bool opening = IsAnyOf(c, {0x201C, 0x2018, 0x201E, 0x201A, 0x00AB, 0x2039});
    const int weight = IsAnyOf(c, {0x201C, 0x201D, 0x2018, 0x2019}) ? kFits : kFitsLoosely;
    if (opening)
        return IsSeparator(before) && !IsSeparator(after) ? weight : 0;
    if (c == 0x2019 && IsLetter(before) && IsLetter(after))
        return kFits;
    return !IsSeparator(before) && !IsWordCharacter(after) ? weight : 0;
}

int ScoreCharacter(int c, int before, int after)
{
    if (c < 0xA0)
        return kUndefined;
    if (IsLowerLetter(c) && c != 0xDF)
        return ScoreLowerLetter(before, after);
    if (c == 0xDF)  // the sharp s only follows a letter
        return IsLetter(before) ? kFits : kImplausible;
    if (IsUpperLetter(c))
        return ScoreUpperLetter(before, after);
    if (IsAnyOf(c, {0x201C, 0x201D, 0x2018, 0x2019, 0x201E, 0x201A, 0x00AB, 0x00BB, 0x2039, 0x203A}))
        return ScoreQuotationMark(c, before, after);
    const bool insideWord = IsLetter(before) && IsLetter(after);
    if (c == 0x2013 || c == 0x2014)
        return insideWord ? kOutOfPlace : 0;
    if (IsCommonSign(c))
        return insideWord ? kImplausible : 0;
    return kImplausible;
}

// A neighbour read in the encoding of the character it stands beside.
int Neighbour(int byte, int (*codePoint)(unsigned char))
{
    return byte < 0 ? kBoundary : codePoint(static_cast<unsigned char>(byte));
}

int Score(int before, int byte, int after, int (*codePoint)(unsigned char))
{
    return ScoreCharacter(codePoint(static_cast<unsigned char>(byte)), Neighbour(before, codePoint),
                          Neighbour(after, codePoint));
}

}  // namespace

void EightBitEncodingDetector::Add(const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        const int byte = static_cast<unsigned char>(bytes[i]);
        if (_pending >= 0x80) {
            _macRoman += Score(_before, _pending, byte, MacRomanCodePoint);
            _windows1252 += Score(_before, _pending, byte, Windows1252CodePoint);
        }
        _before = _pending;
        _pending = byte;
    }
}

EightBitEncoding EightBitEncodingDetector::Encoding() const
{
    long long macRoman = _macRoman;
    long long windows1252 = _windows1252;
    if (_pending >= 0x80) {
        macRoman += Score(_before, _pending, kBoundary, MacRomanCodePoint);
        windows1252 += Score(_before, _pending, kBoundary, Windows1252CodePoint);
    }
    return windows1252 > macRoman ? EightBitEncoding::kWindows1252 : EightBitEncoding::kMacRoman;
}

EightBitEncoding DetectEightBitEncoding(const std::string& text)
{
    EightBitEncodingDetector detector;
    detector.Add(text.data(), text.size());
    return detector.Encoding();
}
