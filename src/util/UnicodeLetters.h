// UnicodeLetters.h
//
// The letters of every script that Unicode names, as runs of code points of
// one script, and the blocks of the symbols that East Asian text holds beside
// its letters. The tables are generated from the Unicode Character Database
// by tools/make_unicode_letters.py (UnicodeLettersTable.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// Consecutive code points of one script. Each script has a number of its own,
// except that Han, Hiragana, Katakana, Bopomofo, Hangul and the fullwidth
// Latin letters, which Chinese, Japanese and Korean text mix, share one. The
// ideographic planes (U+20000 to U+3FFFF) are Han throughout, so that
// ideographs added after the table was made count too.
struct ScriptRange {
    int32_t first;
    int32_t last;
    uint8_t script;
};

constexpr uint8_t kNoScript = 0;
constexpr uint8_t kLatinScript = 1;

// The letters, in code point order, none overlapping.
extern const ScriptRange kLetterRanges[];
extern const size_t kLetterRangeCount;

// Whole blocks of symbols that are no letters but end names of the script
// they are numbered with, the East Asian one: the company signs ㈱, ㈜ and ㍿,
// closing brackets, fullwidth parentheses. In code point order; they overlap
// letters of the same script (々 and the fullwidth letters lie in them).
extern const ScriptRange kSymbolBlocks[];
extern const size_t kSymbolBlockCount;
