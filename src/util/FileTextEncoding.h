// FileTextEncoding.h
//
// The encoding of the values of an imported CSV or MER file, which does not
// say its own: each value is judged by its own bytes, as UTF-8, UTF-8 cut
// off inside its last character, or 8-bit text in the encoding that the
// file's 8-bit values favour.
#pragma once

#include "util/TextEncodings.h"

#include <string>

// Converts one value of an imported file in place, judged by its own bytes,
// since one file may hold rows saved in different encodings. Well-formed
// UTF-8 stays. UTF-8 cut off inside its last character
// (JudgedUtf8CutOffLength) loses that character. Anything else is 8-bit text
// and is read whole in the given encoding, so a last letter such as the
// Windows-1252 "é" is kept.
void ConvertFileTextToUtf8(EightBitEncoding eightBitEncoding, std::string* text);

// The text is neither well-formed UTF-8 nor UTF-8 cut off inside its last
// character (JudgedUtf8CutOffLength).
bool StringIsEightBitText(const std::string& text);

// The 8-bit encoding that the values of 8-bit text of a CSV file favour,
// weighed over those values alone: one file may hold UTF-8 rows beside rows
// pasted from a file of 8-bit text, and UTF-8 read as 8-bit letters would
// only blur the choice. A value is taken to end at a comma, a quotation mark
// or a line end, quoted or not, which keeps the file's one reading as cheap
// as the detector: a quoted value holding one is weighed in pieces, each of
// them 8-bit text or UTF-8 as the value is. Mac OS Roman when the file
// cannot be read.
EightBitEncoding DetectEightBitEncodingOfCsvValues(const std::string& path);
