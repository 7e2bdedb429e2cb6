// UnicodeLetters.h
//
// The letters of every script that Unicode names, as runs of code points of
// one script. The table is generated from the Unicode Character Database by
// tools/make_unicode_letters.py (UnicodeLettersTable.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

// Consecutive letters of one script. Each script has a number of its own,
// except that Han, Hiragana, Katakana, Bopomofo, Hangul and the fullwidth
// Latin letters, which Chinese, Japanese and Korean text mix, share one. The
// ideographic planes (U+20000 to U+3FFFF) are Han throughout, so that
// ideographs added after the table was made count too.
struct LetterRange {
    int32_t first;
    int32_t last;
    uint8_t script;
};

constexpr uint8_t kNoScript = 0;
constexpr uint8_t kLatinScript = 1;

// In code point order, none overlapping.
extern const LetterRange kLetterRanges[];
extern const size_t kLetterRangeCount;
