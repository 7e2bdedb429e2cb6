// TextEncodingCutOff.h
//
// Whether a value that is UTF-8 but for a broken end is UTF-8 cut off inside
// its last character, judged by what its UTF-8 reading shows.
#pragma once

#include <cstddef>
#include <string>

// The length of the structurally cut-off end (StructuralUtf8CutOffLength)
// where the value's UTF-8 reading makes it UTF-8 cut off inside its last
// character, else 0. It is so where the rest is well-formed UTF-8 (plain
// ASCII included) and reads as text: no C1 control, private-use character,
// combining mark after no letter, nor letter of another script directly
// beside a Latin letter; and where the end can begin a legal character that
// stands in any text (a Latin-1 sign or letter, a letter of Latin Extended-A
// or Latin Extended Additional, punctuation, a currency sign or another
// symbol, an emoji) or some letter of the script of the last letter before
// it, or a symbol its text holds beside its letters (the company signs ㈱ and
// ㍿ after Chinese, Japanese or Korean). The ends of Windows-1252 and Mac OS
// Roman values rarely read so: "Café" saved as Windows-1252 ends in the start
// of a CJK character after a Latin letter.
size_t JudgedUtf8CutOffLength(const std::string& text);
