// TextEncodingDetection.h
//
// Chooses between the two 8-bit encodings for a text by how its bytes of
// 0x80 and above read in each.
#pragma once

#include "util/TextEncodings.h"

#include <cstddef>

// Chooses the encoding of a text's 8-bit bytes from all of its bytes of 0x80
// and above at once. Each byte is read both ways: accented letters whose case
// fits the letters around them and quotation marks at the edges of words
// count for an encoding; symbols inside words, letters of the wrong case and
// bytes the code page leaves undefined count against it. The text may come
// in pieces of any size.
class EightBitEncodingDetector {
public:
    void Add(const char* bytes, size_t length);
    // Windows-1252 when it reads the text better, else Mac OS Roman (also for
    // a text without such bytes and where both read equally well).
    EightBitEncoding Encoding() const;

private:
    int _before = -1;   // the byte before the one awaiting its neighbour, -1 at the start
    int _pending = -1;  // the last byte added, -1 before the first
    long long _macRoman = 0;
    long long _windows1252 = 0;
};

// The encoding the detector names for the whole text.
EightBitEncoding DetectEightBitEncoding(const std::string& text);
