// TextEncodingCutOff.cpp
//
// Tells an imported value that is UTF-8 cut off inside its last character
// from 8-bit text that only ends like it, by reading the value as UTF-8:
// where every character of that reading, the one its broken end begins
// included, is one that text holds where it stands, the value is UTF-8 cut
// off; elsewhere it is 8-bit text.
#include "util/TextEncodingCutOff.h"

#include "util/TextEncodings.h"
#include "util/UnicodeLetters.h"

#include <algorithm>

namespace {

// What tells text from 8-bit bytes read as UTF-8: letters by their script,
// combining marks, C1 controls and private use. Every other character
// (digits, punctuation, signs, symbols, emoji) may stand anywhere.
enum class CharacterKind { kOther, kLetter, kMark, kControl, kPrivateUse };

struct NonLetterBlock {
    int first;
    int last;
    CharacterKind kind;
};

// The characters other than letters that text does not hold where 8-bit
// bytes read as UTF-8 put them. In code point order.
constexpr NonLetterBlock kNonLetterBlocks[] = {
    {0x0080, 0x009F, CharacterKind::kControl},
    {0x0300, 0x036F, CharacterKind::kMark},
    {0x0483, 0x0489, CharacterKind::kMark},  // Cyrillic combining marks
    {0xE000, 0xF8FF, CharacterKind::kPrivateUse},
    {0xF0000, 0x10FFFF, CharacterKind::kPrivateUse},
};

struct CharacterClass {
    CharacterKind kind;
    uint8_t script;  // of a letter
};

// The first run of letters that ends at or after the code point.
const ScriptRange* FirstLetterRangeFrom(int codePoint)
{
    return std::lower_bound(kLetterRanges, kLetterRanges + kLetterRangeCount, codePoint,
                            [](const ScriptRange& range, int c) { return range.last < c; });
}

CharacterClass ClassOfCharacter(int codePoint)
{
    for (const NonLetterBlock& block : kNonLetterBlocks)
        if (block.first <= codePoint && codePoint <= block.last)
            return {block.kind, kNoScript};
    const ScriptRange* range = FirstLetterRangeFrom(codePoint);
    if (range != kLetterRanges + kLetterRangeCount && range->first <= codePoint)
        return {CharacterKind::kLetter, range->script};
    return {CharacterKind::kOther, kNoScript};
}

// Whether a code point from first to last is a letter of the script, or a
// symbol that its text holds beside its letters (the sign ㈱ after a
// Japanese name).
bool RangeHoldsCharacterOfScript(int first, int last, uint8_t script)
{
    const ScriptRange* end = kLetterRanges + kLetterRangeCount;
    for (const ScriptRange* range = FirstLetterRangeFrom(first); range != end && range->first <= last; ++range)
        if (range->script == script)
            return true;
    for (size_t i = 0; i < kSymbolBlockCount; ++i)
        if (kSymbolBlocks[i].script == script && kSymbolBlocks[i].first <= last && first <= kSymbolBlocks[i].last)
            return true;
    return false;
}

// The code points from first to last; none where first > last.
struct CodePointRange {
    int first;
    int last;
};

// The characters that the bytes of a broken end can begin: the end completed
// with the smallest continuation bytes that make a legal character, and with
// the largest. None where no completion is legal: C0, C1 and F5 and above
// begin no character, nor do overlong or surrogate beginnings such as E0 80
// or ED A0, nor F4 90 beyond U+10FFFF.
CodePointRange CodePointsBegunBy(const unsigned char* end, size_t length)
{
    unsigned char smallest[4] = {end[0], 0x80, 0x80, 0x80};
    unsigned char largest[4] = {end[0], 0xBF, 0xBF, 0xBF};
    // After these leads the second byte's range is narrower.
    if (end[0] == 0xE0)
        smallest[1] = 0xA0;
    if (end[0] == 0xF0)
        smallest[1] = 0x90;
    if (end[0] == 0xED)
        largest[1] = 0x9F;
    if (end[0] == 0xF4)
        largest[1] = 0x8F;
    std::copy(end, end + length, smallest);
    std::copy(end, end + length, largest);
    const Utf8Character first = ReadUtf8Character(smallest, sizeof smallest);
    const Utf8Character last = ReadUtf8Character(largest, sizeof largest);
    if (first.codePoint < 0 || last.codePoint < 0)
        return {0, -1};
    return {first.codePoint, last.codePoint};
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
    uint8_t lastLetter = kNoScript;  // the script of its last letter
};

// Reads the text as UTF-8 characters. It is implausible where a byte is not
// well-formed UTF-8, or a character is one that 8-bit bytes make and text
// does not hold: a C1 control, a private-use character, a combining mark
// that follows no letter, a letter of another script directly beside a
// Latin letter (Mac OS Roman's opening quotation mark and a capital read as
// a Cyrillic combining mark or a Cyrillic letter).
TextBeforeTheCut ReadTextBeforeTheCut(const unsigned char* bytes, size_t length)
{
    const TextBeforeTheCut implausible{false, kNoScript};
    TextBeforeTheCut text;
    uint8_t previous = kNoScript;  // the script of the character before, when a letter or its mark
    for (size_t i = 0; i < length;) {
        const Utf8Character character = ReadUtf8Character(bytes + i, length - i);
        if (character.codePoint < 0)
            return implausible;
        i += character.length;
        const CharacterClass found = ClassOfCharacter(character.codePoint);
        switch (found.kind) {
        case CharacterKind::kOther:
            previous = kNoScript;
            break;
        case CharacterKind::kControl:
        case CharacterKind::kPrivateUse:
            return implausible;
        case CharacterKind::kMark:
            if (previous == kNoScript)
                return implausible;
            break;
        case CharacterKind::kLetter:
            if (previous != kNoScript && (previous == kLatinScript) != (found.script == kLatinScript))
                return implausible;
            previous = found.script;
            text.lastLetter = found.script;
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
    const CodePointRange begun = CodePointsBegunBy(end, tail);
    if (begun.first > begun.last)
        return 0;
    const TextBeforeTheCut before = ReadTextBeforeTheCut(bytes, text.size() - tail);
    if (!before.plausible)
        return 0;
    if (BeginsCharacterOfAnyText(end, tail))
        return tail;
    // A letter of another script than Latin, or a symbol of its text such as
    // the company signs that end East Asian names, continues a word or text
    // of its script, whichever of them the end begins. The Latin letters that
    // other bytes begin are rare, and are where Windows-1252 capitals such as
    // "É" fall.
    const bool continuesItsScript = before.lastLetter != kNoScript && before.lastLetter != kLatinScript &&
        RangeHoldsCharacterOfScript(begun.first, begun.last, before.lastLetter);
    return continuesItsScript ? tail : 0;
}
