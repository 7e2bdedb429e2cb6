// TextEncodingsTest.cpp
//
// 8-bit text to UTF-8 (Mac OS Roman or Windows-1252), the repair of
// UTF-8 cut off at the end, the choice of encoding for 8-bit text and for
// one value of an imported file, and UTF-8 to Windows-1252 for the PDF writer.
#include "util/TextEncodings.h"

#include "util/FileTextEncoding.h"
#include "util/TextEncodingDetection.h"

#include "support/EightBitText.h"
#include "support/TempFolder.h"

#include <Poco/MacRomanEncoding.h>
#include <Poco/UTF8Encoding.h>
#include <gtest/gtest.h>

namespace {

constexpr EightBitEncoding kMacRoman = EightBitEncoding::kMacRoman;
constexpr EightBitEncoding kWindows1252 = EightBitEncoding::kWindows1252;

std::string Converted(std::string text, EightBitEncoding encoding = kMacRoman)
{
    ConvertToUtf8(encoding, &text, false);
    return text;
}

using eightbit::Hex;
using eightbit::kAthens;
using eightbit::kBangkok;
using eightbit::kDelhi;
using eightbit::kKorea;
using eightbit::kTbilisi;
using eightbit::kYerevan;

bool IsUtf8(const std::string& text)
{
    Poco::UTF8Encoding utf8;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        int length = bytes[i] < 0x80 ? 1 : (bytes[i] >= 0xF0 ? 4 : bytes[i] >= 0xE0 ? 3 : 2);
        if (i + length > text.size() || !utf8.isLegal(bytes + i, length))
            return false;
        i += length;
    }
    return true;
}

}  // namespace

TEST(TextEncodings, ConvertToUtf8)
{
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"ASCII", "plain text", "plain text"},
        {"empty", "", ""},
        {"UTF-8 umlaut", "M\xC3\xBCller", "M\xC3\xBCller"},
        {"UTF-8 euro", "5 \xE2\x82\xAC", "5 \xE2\x82\xAC"},
        {"UTF-8 emoji", "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
        {"Mac Roman e acute", "caf\x8E!", "caf\xC3\xA9!"},
        {"Windows e acute read as Mac Roman", "x\xE9y", "x\xC3\x88y"},
        {"0x80", "\x80xy", "\xC3\x84xy"},
        {"cut-off lead byte", "abc\xC3", "abc"},
        {"cut-off 3-byte sequence", "abc\xE2\x82", "abc"},
        {"cut-off 4-byte sequence", "ab\xF0\x9F\x98", "ab"},
        {"shortest repaired lead byte", "ab\xC3", "ab"},
        {"shortest repaired 4-byte sequence", "\xF0\x9F\x98", ""},
        {"too short to repair", "a\xC3", "a\xE2\x88\x9A"},
        {"UTF-8 and a stray byte", "\xC3\xA9 \x8E", "\xE2\x88\x9A\xC2\xA9 \xC3\xA9"},
        {"overlong form", "x\xC0\xAFy", "x\xC2\xBF\xC3\x98y"},
        {"surrogate", "\xED\xA0\x80z", "\xC3\x8C\xE2\x80\xA0\xC3\x84z"},
        {"Mac Roman marks", "\xDB\xF0\xCA", "\xE2\x82\xAC\xEF\xA3\xBF\xC2\xA0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Converted(c.text)), Hex(c.expected)) << c.name;
}

// An 8-bit text that merely ends in a lead byte is converted whole, so the
// result is UTF-8 and keeps its last character.
TEST(TextEncodings, EightBitTextEndingInLeadByteIsConvertedWhole)
{
    std::string result = Converted("\x8E"
                                   "abc\xC3");
    EXPECT_EQ(Hex(result),
              Hex("\xC3\xA9"
                  "abc\xE2\x88\x9A"));
    EXPECT_TRUE(IsUtf8(result));
}

TEST(TextEncodings, EveryMacRomanByteGivesOneCharacter)
{
    for (int byte = 0; byte < 256; ++byte) {
        std::string utf8 = ConvertMacRomanCharacterToUtf8(static_cast<unsigned char>(byte));
        ASSERT_TRUE(IsUtf8(utf8)) << byte;
        if (byte < 0x80)
            EXPECT_EQ(utf8, std::string(1, static_cast<char>(byte))) << byte;
        else
            EXPECT_GE(utf8.size(), 2u) << byte;
    }
    std::string all;
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    std::string converted = all;
    ConvertToUtf8(&converted);
    EXPECT_TRUE(IsUtf8(converted));
    EXPECT_EQ(ConvertMacRomanCharacterToUtf8(0xDB), "\xE2\x82\xAC");  // euro
    EXPECT_EQ(ConvertMacRomanCharacterToUtf8(0xF0), "\xEF\xA3\xBF");  // U+F8FF
    EXPECT_EQ(ConvertMacRomanCharacterToUtf8(0xCA), "\xC2\xA0");      // no-break space
    EXPECT_EQ(ConvertMacRomanCharacterToUtf8(0xFF), "\xCB\x87");      // caron
}

// Mac OS Roman as POCO maps it, byte for byte: stored text was decoded with
// this table. POCO leaves the control codes below 0x80 unmapped (-1); they
// read as themselves.
TEST(TextEncodings, MacRomanIsPocosMapping)
{
    const Poco::MacRomanEncoding macRoman;
    const Poco::TextEncoding::CharacterMap& map = macRoman.characterMap();
    for (int byte = 0; byte < 256; ++byte) {
        if (map[byte] < 0) {
            EXPECT_LT(byte, 0x80) << "POCO maps no character to the byte 0x" << std::hex << byte;
        }
        const int expected = map[byte] < 0 ? byte : map[byte];
        EXPECT_EQ(MacRomanCodePoint(static_cast<unsigned char>(byte)), expected) << "byte 0x" << std::hex << byte;
    }
}

TEST(TextEncodings, ConvertToUtf8AsWindows1252)
{
    EXPECT_EQ(Hex(Converted("caf\xE9 \x80", kWindows1252)), Hex("caf\xC3\xA9 \xE2\x82\xAC"));
    // A byte the code page leaves undefined is kept as its C1 control.
    EXPECT_EQ(Hex(Converted("\x81"
                            "ab",
                            kWindows1252)),
              Hex("\xC2\x81"
                  "ab"));
}

TEST(TextEncodings, ConvertUtf8ToWindows1252)
{
    const struct {
        std::string utf8;
        std::string expected;
        int invalid;
    } cases[] = {
        {"\xE2\x82\xAC", "\x80", 0},  // euro sign
        {"\xCE\xA9", "?", 0},         // omega: not in the code page
        {"\xFF", "?", 1},             // not UTF-8
        {"caf\xC3\xA9", "caf\xE9", 0},
        {"\xC3"
         "A",
         "?A", 1},  // a broken sequence never takes the next letter
        {"\xE2\x82"
         "B",
         "?B", 1},
        {"a\x80\x80"
         "b",
         "a??b", 2},
        {"\xC5\x93\xE2\x80\x9C", "\x9C\x93", 0},
        {"", "", 0},
        // Broken sequences whose continuation bytes stop early or run on: a
        // sequence cut off by the end of the text, on either side of its
        // last byte, and an overlong form followed by one byte too many.
        {"z\xC3", "z?", 1},
        {"ab\xE2\x82", "ab?", 1},
        {"x\xF0\x9F\x98", "x?", 1},
        {"\xF0\x9F\x98\x80", "?", 0},
        {"\xE0\x80\x80\x80", "??", 2},
        // A text held on the heap with no room to spare, cut off two bytes
        // into a 4-byte sequence: nothing past its end is looked at.
        {"A value long enough for the heap \xF0\x9F", "A value long enough for the heap ?", 1},
    };
    for (const auto& c : cases) {
        std::string out;
        int invalid = ConvertUtf8ToWindows1252(c.utf8, &out);
        EXPECT_EQ(Hex(out), Hex(c.expected)) << Hex(c.utf8);
        EXPECT_EQ(invalid, c.invalid) << Hex(c.utf8);
    }
    std::string appended = "x";
    ConvertUtf8ToWindows1252("y", &appended);
    EXPECT_EQ(appended, "xy");
}

// A word saved by either kind of spreadsheet is read back as written: the
// detector names the encoding that saved it, and converting with that name
// gives the word again.
TEST(TextEncodings, EightBitEncodingDetection)
{
    std::vector<std::string> words = eightbit::Words();
    words.push_back("Stra\xC3\x9F" "e");                                 // Straße
    words.push_back("\xC3\x89" "COLE");                                  // ÉCOLE
    words.push_back("the \xE2\x80\x9C" "best\xE2\x80\x9D caf\xC3\xA9");  // the “best” café
    for (const std::string& word : words) {
        for (EightBitEncoding encoding : {kMacRoman, kWindows1252}) {
            SCOPED_TRACE(word + " as " + eightbit::Name(encoding));
            std::string bytes = eightbit::Bytes(word, encoding);
            ASSERT_NE(bytes, word);
            EXPECT_EQ(DetectEightBitEncoding(bytes), encoding);
            ConvertFileTextToUtf8(DetectEightBitEncoding(bytes), &bytes);
            EXPECT_EQ(bytes, word);
        }
    }
}

// Mac OS Roman stays where nothing speaks for Windows-1252, and a byte that
// Windows-1252 leaves undefined speaks against it; a file is weighed whole.
TEST(TextEncodings, EightBitEncodingDetectionKeepsMacRomanWhereBothFit)
{
    const struct {
        const char* name;
        std::string bytes;
        EightBitEncoding expected;
    } cases[] = {
        {"no high bytes", "plain, text", kMacRoman},
        {"empty", "", kMacRoman},
        {"apostrophe or i acute: either reads", "don\x92t", kMacRoman},
        {"undefined in Windows-1252", "\x81" "Caf\xE9", kMacRoman},
        {"two Windows-1252 words outweigh one doubtful", "Caf\xE9,M\xFCller,don\x92t", kWindows1252},
        {"as much 8-bit as UTF-8", "Caf\x8E,Z\xC3\xBCrich", kMacRoman},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectEightBitEncoding(c.bytes), c.expected) << c.name;

    EightBitEncodingDetector pieces;
    for (char byte : std::string("Se\xF1or,na\xEFve"))
        pieces.Add(&byte, 1);
    EXPECT_EQ(pieces.Encoding(), kWindows1252);
}

// The choice between the 8-bit encodings is made however much UTF-8 the text
// holds beside its stray bytes, for the values of 8-bit text of a file that
// is mostly UTF-8.
TEST(TextEncodings, EightBitChoiceBesideUtf8)
{
    const struct {
        std::string bytes;
        EightBitEncoding eightBit;
    } cases[] = {
        {"Caf\xC3\xA9,Fianc\xC3\xA9,na\xEFve", kWindows1252},
        {"Caf\xC3\xA9,Fianc\xC3\xA9,na\x95ve", kMacRoman},
    };
    for (const auto& c : cases) {
        EightBitEncodingDetector detector;
        detector.Add(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(detector.Encoding(), c.eightBit) << Hex(c.bytes);
    }
}

// One value of an imported file is judged by its own bytes: well-formed UTF-8
// stays; UTF-8 cut off inside its last character loses that character where
// its UTF-8 reading makes sense, whatever the file's 8-bit encoding; anything
// else is 8-bit text, read whole in the encoding given. What a broken end
// begins decides where the rest is plausible: a Latin-1 sign or letter, a
// letter of Latin Extended-A or Latin Extended Additional, punctuation, a
// currency sign, an emoji, any letter of the script before it, or a symbol of
// that script's text (㈱ after a Japanese name). The ends of 8-bit words begin
// other characters: the Windows-1252 "é", "á", "ñ" a CJK character, a letter
// of many scripts, and a Hangul syllable or surrogate, "É" an IPA letter, "Í"
// and Mac OS Roman "Ã" a combining mark, "Ó", "Ú" and the Mac OS Roman closing
// quotation marks and euro sign a Cyrillic, Arabic, Armenian or Hebrew letter
// after a Latin one or none. And what the rest reads as decides too: a C1
// control, a private-use character, a combining mark after no letter or a
// letter of another script beside a Latin one make it 8-bit text.
TEST(TextEncodings, ConvertFileTextToUtf8)
{
    const struct {
        EightBitEncoding encoding;
        std::string value;
        bool eightBit;  // StringIsEightBitText
        std::string expected;
    } cases[] = {
        {kWindows1252, "plain", false, "plain"},
        {kWindows1252, "M\xC3\xBCller", false, "M\xC3\xBCller"},
        {kMacRoman, "M\xC3\xBCller", false, "M\xC3\xBCller"},
        {kWindows1252, "M\xC3\xBCller Stra\xC3", false, "M\xC3\xBCller Stra"},
        {kMacRoman, "M\xC3\xBCller Stra\xC3", false, "M\xC3\xBCller Stra"},
        {kMacRoman, "5 \xE2\x82\xAC or 6 \xE2\x82", false, "5 \xE2\x82\xAC or 6 "},
        {kWindows1252, "\xC3\xA9 \xF0\x9F\x98", false, "\xC3\xA9 "},
        {kWindows1252, "\xC3", true, "\xC3\x83"},
        // Cut off after plain ASCII.
        {kMacRoman, "abc\xC3", false, "abc"},
        {kWindows1252, "abc\xE2\x82", false, "abc"},
        {kWindows1252, "ab\xF0\x9F\x98", false, "ab"},
        {kWindows1252, "abc \xC2", false, "abc "},
        {kMacRoman, "Lot 5 \xC3", false, "Lot 5 "},  // the cost: a Mac OS Roman square root
        {kWindows1252, "Vi\xE1\xBB", false, "Vi"},
        {kMacRoman, "Pr\xC3\xA9 \xF0", false, "Pr\xC3\xA9 "},
        // A letter of the script of the letter before it, spaces between.
        {kWindows1252, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0", false, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD "},
        {kWindows1252, "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83", false, "\xE6\x9D\xB1\xE4\xBA\xAC"},
        {kWindows1252, "\xEC\x84\x9C\xEC\x9A\xB8 \xED", false, "\xEC\x84\x9C\xEC\x9A\xB8 "},
        // Any letter of that script, not only the first character the end
        // can begin: Thai and Devanagari after E0 (first Samaritan), Hangul
        // after EA (first Yi), polytonic Greek after E1 (first Myanmar), an
        // Armenian capital after D4 (first Cyrillic), Georgian after E1 83.
        {kMacRoman, kBangkok + "\xE0", false, kBangkok},
        {kWindows1252, kDelhi + "\xE0", false, kDelhi},
        {kWindows1252, kKorea + "\xEA", false, kKorea},
        {kWindows1252, kAthens + "\xE1", false, kAthens},
        {kMacRoman, kYerevan + "\xD4", false, kYerevan},
        {kWindows1252, kTbilisi + "\xE1\x83", false, kTbilisi},
        // Fullwidth Latin letters stand in Japanese text, and the ideographic
        // planes hold ideographs of later Unicode versions.
        {kWindows1252, "\xEF\xBC\xAA\xEF\xBC\xB2\xE6\x9D\xB1\xE6\x97\xA5\xE6\x9C\xAC\xE6\x9D", false,
         "\xEF\xBC\xAA\xEF\xBC\xB2\xE6\x9D\xB1\xE6\x97\xA5\xE6\x9C\xAC"},
        {kWindows1252, "\xE6\x9D\xB1\xE4\xBA\xAC\xF0\xB2\x80", false, "\xE6\x9D\xB1\xE4\xBA\xAC"},
        // Chinese, Japanese and Korean names end in symbols of their own
        // blocks, which are not letters: トヨタ自動車 cut inside ㈱ (E3 88 B1),
        // 北京化工 inside a circled ideograph (E3 8A), 東京 inside ㏍ (E3 8F 8D).
        {kWindows1252, "\xE3\x83\x88\xE3\x83\xA8\xE3\x82\xBF\xE8\x87\xAA\xE5\x8B\x95\xE8\xBB\x8A\xE3\x88", false,
         "\xE3\x83\x88\xE3\x83\xA8\xE3\x82\xBF\xE8\x87\xAA\xE5\x8B\x95\xE8\xBB\x8A"},
        {kMacRoman, "\xE5\x8C\x97\xE4\xBA\xAC\xE5\x8C\x96\xE5\xB7\xA5\xE3\x8A", false,
         "\xE5\x8C\x97\xE4\xBA\xAC\xE5\x8C\x96\xE5\xB7\xA5"},
        {kWindows1252, "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x8F", false, "\xE6\x9D\xB1\xE4\xBA\xAC"},
        // The same ends after Latin letters are 8-bit text.
        {kWindows1252, "Caf\xC3\xA9 \xE0", true, "Caf\xC3\x83\xC2\xA9 \xC3\xA0"},
        {kWindows1252, "voc\xEA", true, "voc\xC3\xAA"},
        {kMacRoman, "MART\xEA", true, "MART\xC3\x8D"},
        {kWindows1252, "AV\xD4", true, "AV\xC3\x94"},
        {kWindows1252, "abc\xE1\x83", true, "abc\xC3\xA1\xC6\x92"},
        {kWindows1252, "abc\xE3\x88", true, "abc\xC3\xA3\xCB\x86"},
        {kMacRoman, "Caf\xC3\xA9 \xE3\x8A", true, "Caf\xE2\x88\x9A\xC2\xA9 \xE2\x80\x9E\xC3\xA4"},
        {kMacRoman, "Er sagte \xE3\x8F", true, "Er sagte \xE2\x80\x9E\xC3\xA8"},
        // The last letter of 8-bit text.
        {kWindows1252, "Caf\xE9", true, "Caf\xC3\xA9"},
        {kWindows1252, "Bogot\xE1", true, "Bogot\xC3\xA1"},
        {kWindows1252, "Ma\xF1", true, "Ma\xC3\xB1"},
        {kWindows1252, "Pa\xED", true, "Pa\xC3\xAD"},
        {kWindows1252, "JOS\xC9", true, "JOS\xC3\x89"},
        {kWindows1252, "MART\xCD", true, "MART\xC3\x8D"},
        {kMacRoman, "IRM\xCC", true, "IRM\xC3\x83"},
        {kWindows1252, "PER\xDA", true, "PER\xC3\x9A"},
        {kWindows1252, "voil\xE0", true, "voil\xC3\xA0"},
        {kMacRoman, "5 \xDB", true, "5 \xE2\x82\xAC"},
        {kMacRoman, "Quote\xD3", true, "Quote\xE2\x80\x9D"},
        {kMacRoman,
         "\xD2\x83"
         "clair\xD3",
         true,
         "\xE2\x80\x9C\xC3\x89"
         "clair\xE2\x80\x9D"},
        {kMacRoman,
         "Depot \xD4\x86"
         "ber\xD5",
         true,
         "Depot \xE2\x80\x98\xC3\x9C"
         "ber\xE2\x80\x99"},
        {kWindows1252, "\xC2\xA9 Caf\xE9", true, "\xC3\x82\xC2\xA9 Caf\xC3\xA9"},
        // Bytes that begin no character: C0 and C1, overlong (E0 90 would be
        // a Cyrillic letter after one), surrogate and beyond U+10FFFF.
        {kWindows1252, "CITT\xC0", true, "CITT\xC3\x80"},
        {kWindows1252, "abc\xE0\x82", true, "abc\xC3\xA0\xE2\x80\x9A"},
        {kWindows1252, "\xD0\x98\xD0\xB2 \xE0\x90", true, "\xC3\x90\xCB\x9C\xC3\x90\xC2\xB2 \xC3\xA0\xC2\x90"},
        {kWindows1252, "abc\xED\xA0", true, "abc\xC3\xAD\xC2\xA0"},
        {kWindows1252, "abc\xF4\x90", true, "abc\xC3\xB4\xC2\x90"},
        {kWindows1252, "abc\xF0\x90\x80", true, "abc\xC3\xB0\xC2\x90\xE2\x82\xAC"},
        // What the rest reads as, where the end would begin a character of
        // any text: a combining mark after a letter, a Greek letter apart
        // from Latin ones; a combining mark after no letter, a Cyrillic
        // letter beside a Latin one on either side, a C1 control, private use.
        {kWindows1252, "Cafe\xCC\x81 Stra\xC3", false, "Cafe\xCC\x81 Stra"},
        {kWindows1252, "\xCE\xA9 5 Stra\xC3", false, "\xCE\xA9 5 Stra"},
        {kMacRoman,
         "\xD2\x83"
         "clair \xC5",
         true,
         "\xE2\x80\x9C\xC3\x89"
         "clair \xE2\x89\x88"},
        {kMacRoman,
         "Depot \xD4\x86"
         "ber \xC5",
         true,
         "Depot \xE2\x80\x98\xC3\x9C"
         "ber \xE2\x89\x88"},
        {kWindows1252, "Ab\xD0\x98 Stra\xC3", true, "Ab\xC3\x90\xCB\x9C Stra\xC3\x83"},
        {kWindows1252, "\xC2\x85 Stra\xC3", true, "\xC3\x82\xE2\x80\xA6 Stra\xC3\x83"},
        {kMacRoman, "\xEE\x80\x80 Stra\xC3", true, "\xC3\x93\xC3\x84\xC3\x84 Stra\xE2\x88\x9A"},
        // A stray byte before the end: the value is not UTF-8 cut off, and
        // is read whole, its UTF-8 part with it.
        {kMacRoman, "\xC3\xA9 \x8E", true, "\xE2\x88\x9A\xC2\xA9 \xC3\xA9"},
        {kWindows1252, "\xE9 M\xC3\xBCller Stra\xC3", true, "\xC3\xA9 M\xC3\x83\xC2\xBCller Stra\xC3\x83"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(eightbit::Name(c.encoding)) + " " + Hex(c.value));
        std::string text = c.value;
        EXPECT_EQ(StringIsEightBitText(text), c.eightBit);
        ConvertFileTextToUtf8(c.encoding, &text);
        EXPECT_EQ(Hex(text), Hex(c.expected));
    }
}

// The 8-bit encoding of a CSV file is weighed over its values of 8-bit text
// alone: UTF-8 values and UTF-8 cut off at a value's end would tip it the
// other way. A value that the reading buffer cuts is weighed whole: in two
// pieces the i diaeresis would be a capital O circumflex at a word's start.
TEST(TextEncodings, EightBitEncodingOfCsvValues)
{
    const struct {
        const char* name;
        std::string text;
        EightBitEncoding wholeText;  // the detector over all of the file's bytes
        EightBitEncoding values;
    } cases[] = {
        {"UTF-8 values", "\xC3\x81lvaro,\xC3\x8Dtaca\nCaf\xE9,na\xEFve\n", kMacRoman, kWindows1252},
        {"UTF-8 cut off", "M\xC3\xBCller Stra\xC3,Z\xC3\xBCrich Stra\xC3,S\xC3\xA3o Paulo,Krak\xC3\xB3w\n\"Caf\x8E\"\n",
         kWindows1252, kMacRoman},
        {"a quoted value in pieces", "\"Caf\xE9, na\xEFve\",x\n", kWindows1252, kWindows1252},
        {"a value across the buffer", std::string(65533, 'x') + ",na\xEFve", kWindows1252, kWindows1252},
        {"Mac OS Roman quotes around capitals",
         "\"\xD2\x83"
         "clair\xD3\",Depot \xD4\x86"
         "ber\xD5\nCr\x8Fme br\x9El\x8E"
         "e\n",
         kMacRoman, kMacRoman},
        {"Mac OS Roman quotes around a capital, alone",
         "Plant,\xD2\x83"
         "clair\xD3\n",
         kMacRoman, kMacRoman},
        {"a Windows-1252 sign after a capital, alone", "\xC2\xA9 Caf\xE9\n", kWindows1252, kWindows1252},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectEightBitEncoding(c.text), c.wholeText);
        EXPECT_EQ(DetectEightBitEncodingOfCsvValues(folder.Write("values.csv", c.text)), c.values);
    }
    EXPECT_EQ(DetectEightBitEncodingOfCsvValues(folder.Path("missing.csv")), kMacRoman);
}
