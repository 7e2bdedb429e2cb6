// TextEncodingCutOff.cpp
//
// Tells an imported value that is UTF-8 cut off inside its last character
// from 8-bit text that only ends like it, by reading the value as UTF-8:
// where every character of that reading, the one its broken end begins
// included, is one that text holds where it stands, the value is UTF-8 cut
// off; elsewhere it is 8-bit text.
#include "util/TextEncodingCutOff.h"

#include "util/TextEncodings.h"

#include <algorithm>

namespace {

// The characters that tell text from 8-bit bytes read as UTF-8: letters by
// their script, combining marks, C1 controls and private use. Every character
// not listed (digits, punctuation, signs, symbols, emoji) may stand anywhere.
enum class CharacterKind { kLetter, kMark, kControl, kPrivateUse };

// Scripts that mix in one text, such as Chinese, Japanese and Korean, count as
// one.
enum class Script { kNone, kLatin, kGreek, kCyrillic, kArmenian, kHebrew, kArabic, kIndic, kThai, kEastAsian };

struct CharacterBlock {
    int first;
    int last;
    CharacterKind kind;
    Script script;  // of a letter
};

// In code point order.
constexpr CharacterBlock kCharacterBlocks[] = {
    {0x0041, 0x005A, CharacterKind::kLetter, Script::kLatin},
    {0x0061, 0x007A, CharacterKind::kLetter, Script::kLatin},
    {0x0080, 0x009F, CharacterKind::kControl, Script::kNone},
    {0x00C0, 0x00D6, CharacterKind::kLetter, Script::kLatin},
    {0x00D8, 0x00F6, CharacterKind::kLetter, Script::kLatin},
    {0x00F8, 0x02AF, CharacterKind::kLetter, Script::kLatin},  // Latin-1, Latin Extended-A and -B, IPA
    {0x0300, 0x036F, CharacterKind::kMark, Script::kNone},
    {0x0370, 0x03FF, CharacterKind::kLetter, Script::kGreek},
    {0x0400, 0x0482, CharacterKind::kLetter, Script::kCyrillic},
    {0x0483, 0x0489, CharacterKind::kMark, Script::kNone},  // Cyrillic combining marks
    {0x048A, 0x052F, CharacterKind::kLetter, Script::kCyrillic},
    {0x0530, 0x058F, CharacterKind::kLetter, Script::kArmenian},
    {0x0590, 0x05FF, CharacterKind::kLetter, Script::kHebrew},
    {0x0600, 0x06FF, CharacterKind::kLetter, Script::kArabic},
    {0x0900, 0x0DFF, CharacterKind::kLetter, Script::kIndic},  // Devanagari to Sinhala
    {0x0E00, 0x0E7F, CharacterKind::kLetter, Script::kThai},
    {0x1E00, 0x1EFF, CharacterKind::kLetter, Script::kLatin},      // Latin Extended Additional
    {0x1F00, 0x1FFF, CharacterKind::kLetter, Script::kGreek},      // Greek Extended
    {0x2E80, 0x9FFF, CharacterKind::kLetter, Script::kEastAsian},  // CJK, kana, Bopomofo, Hangul Jamo
    {0xAC00, 0xD7FF, CharacterKind::kLetter, Script::kEastAsian},  // Hangul syllables
    {0xE000, 0xF8FF, CharacterKind::kPrivateUse, Script::kNone},
    {0xF900, 0xFAFF, CharacterKind::kLetter, Script::kEastAsian},    // CJK compatibility ideographs
    {0x20000, 0x3FFFF, CharacterKind::kLetter, Script::kEastAsian},  // CJK beyond the first plane
    {0xF0000, 0x10FFFF, CharacterKind::kPrivateUse, Script::kNone},
};

// The block of the character, or null for one that may stand anywhere.
const CharacterBlock* BlockOfCharacter(int codePoint)
{
    const auto* end = std::end(kCharacterBlocks);
    const auto* block = std::lower_bound(std::begin(kCharacterBlocks), end, codePoint,
                                         [](const CharacterBlock& b, int c) { return b.last < c; });
    return block != end && block->first <= codePoint ? block : nullptr;
}

// The first character that the bytes of a broken end can begin: they are
// completed with the smallest continuation bytes that make a legal character.
// -1 where none does: C0, C1 and F5 and above begin none, nor do overlong or
// surrogate beginnings such as E0 80 or ED A0, nor F4 90 beyond U+10FFFF.
int FirstCharacterBegunBy(const unsigned char* end, size_t length)
{
    unsigned char bytes[4] = {end[0], 0x80, 0x80, 0x80};
    if (end[0] == 0xE0)
        bytes[1] = 0xA0;
    if (end[0] == 0xF0)
        bytes[1] = 0x90;
    std::copy(end, end + length, bytes);
    return ReadUtf8Character(bytes, sizeof bytes).codePoint;
}

// Whether the bytes that a value ends in begin a character that stands in any
// text: a sign of Latin-1 (C2), a letter of Latin-1 or Latin Extended-A
// (C3-C5) or of Latin Extended Additional (E1 B8-BB), punctuation, a currency
// sign, an arrow or another symbol (E2), an emoji (F0 alone, F0 9F). The
// letters that end Windows-1252 and Mac OS Roman words mostly begin other
// characters: the Windows-1252 "é" (E9) a CJK character, "á" (E1) a letter of
// one of many scripts, "É" (C9) an IPA letter, "Í" (CD) a combining mark.
bool BeginsCharacterOfAnyText(const unsigned char* end, size_t length)
{
    const int second = length > 1 ? end[1] : -1;
    switch (end[0]) {
    case 0xC2:
    case 0xC3:
    case 0xC4:
    case 0xC5:
    case 0xE2:
        return true;
    case 0xE1:
        return second >= 0xB8 && second <= 0xBB;
    case 0xF0:
        return second == -1 || second == 0x9F;
    default:
        return false;
    }
}

// What the UTF-8 reading of the text before a broken end shows.
struct TextBeforeTheCut {
    bool plausible = true;
    Script lastLetter = Script::kNone;  // the script of its last letter
};

// Reads the text as UTF-8 characters. It is implausible where a byte is not
// well-formed UTF-8, or a character is one that 8-bit bytes make and text
// does not hold: a C1 control, a private-use character, a combining mark
// that follows no letter, a letter of another script directly beside a
// Latin letter (Mac OS Roman's opening quotation mark and a capital read as
// a Cyrillic combining mark or a Cyrillic letter).
TextBeforeTheCut ReadTextBeforeTheCut(const unsigned char* bytes, size_t length)
{
    TextBeforeTheCut text;
    Script previous = Script::kNone;  // the script of the character before, when a letter or its mark
    for (size_t i = 0; i < length;) {
        const Utf8Character character = ReadUtf8Character(bytes + i, length - i);
        if (character.codePoint < 0)
            return {false, Script::kNone};
        i += character.length;
        const CharacterBlock* block = BlockOfCharacter(character.codePoint);
        if (block == nullptr) {
            previous = Script::kNone;
            continue;
        }
        switch (block->kind) {
        case CharacterKind::kControl:
        case CharacterKind::kPrivateUse:
            return {false, Script::kNone};
        case CharacterKind::kMark:
            if (previous == Script::kNone)
                return {false, Script::kNone};
            break;
        case CharacterKind::kLetter:
            if (previous != Script::kNone && (previous == Script::kLatin) != (block->script == Script::kLatin))
                return {false, Script::kNone};
            previous = block->script;
            text.lastLetter = block->script;
            break;
        }
    }
    return text;
}

}  // namespace

size_t JudgedUtf8CutOffLength(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t tail = StructuralUtf8CutOffLength(bytes, text.size());
    if (tail == 0)
        return 0;
    const unsigned char* end = bytes + text.size() - tail;
    const int cutCharacter = FirstCharacterBegunBy(end, tail);
    if (cutCharacter < 0)
        return 0;
    const TextBeforeTheCut before = ReadTextBeforeTheCut(bytes, text.size() - tail);
    if (!before.plausible)
        return 0;
    if (BeginsCharacterOfAnyText(end, tail))
        return tail;
    // A letter of another script than Latin continues a word or text of its
    // script. The Latin letters that other bytes begin are rare, and are
    // where Windows-1252 capitals such as "É" fall.
    const CharacterBlock* block = BlockOfCharacter(cutCharacter);
    const bool continuesItsScript = block != nullptr && block->kind == CharacterKind::kLetter &&
        block->script != Script::kLatin && block->script == before.lastLetter;
    return continuesItsScript ? tail : 0;
}
