// TextEncodings.h
//
// Text inside the server is UTF-8. The ground the other encoding files stand
// on: the one reader of UTF-8 characters, the two 8-bit encodings that text
// which is not UTF-8 is read in, the structural repair of UTF-8 cut off at
// its end, and the PDF writer's Windows-1252.
#pragma once

#include <cstddef>
#include <string>

// The 8-bit encodings that text which is not UTF-8 is read in.
enum class EightBitEncoding { kMacRoman, kWindows1252 };

// One character read from UTF-8.
struct Utf8Character {
    int codePoint;  // -1 where the bytes are not a well-formed character
    // The bytes it takes. A broken character takes its lead byte and the
    // continuation bytes after it that its length allows, never a byte of
    // the next character; a stray byte takes itself.
    size_t length;
};

// Reads the character at the start of bytes (length > 0). Well-formed is the
// Unicode standard's: a lead byte with as many continuation bytes as it
// announces, no overlong form, surrogate or code point above U+10FFFF.
Utf8Character ReadUtf8Character(const unsigned char* bytes, size_t length);

// Every byte of the text is part of well-formed UTF-8 (plain ASCII included).
bool StringIsWellFormedUtf8(const std::string& text);

// By the shape of its bytes alone, how many bytes at the end of a text of at
// least 3 bytes begin a character cut off there: a lone lead byte, a 3- or
// 4-byte lead with one continuation byte, or a 4-byte lead with two; 0 where
// the end is not so shaped. Whether they can begin a legal character, and
// what the text before them reads as, is not asked.
size_t StructuralUtf8CutOffLength(const unsigned char* bytes, size_t length);

// The code point of a byte read as Mac OS Roman or as Windows-1252; bytes
// below 0x80 as they are. The five bytes Windows-1252 leaves undefined keep
// their C1 control code points so that no byte is lost.
int MacRomanCodePoint(unsigned char byte);
int Windows1252CodePoint(unsigned char byte);

// The UTF-8 form of the byte read as Mac OS Roman; bytes below 0x80 as they are.
std::string ConvertMacRomanCharacterToUtf8(unsigned char byte);

// The text read whole in the 8-bit encoding, every byte of 0x80 or above one
// character, also bytes that belong to well-formed UTF-8 elsewhere in it.
std::string DecodeEightBitText(EightBitEncoding encoding, const std::string& text);

// Leaves well-formed UTF-8 unchanged, drops the end of a text that is
// well-formed UTF-8 but for a structurally cut-off last character
// (StructuralUtf8CutOffLength), and otherwise reads the text whole as 8-bit
// text, in Mac OS Roman unless named. Callers pass false as the flag; true is
// not supported and acts as false.
//
// This is the rule of the XML and map exports, which pass every stored value
// through it. Stored values are UTF-8 already: the import converted each
// value of its files when it stored it, and the user interface sends UTF-8.
// For a value that is not, left by an older version or another program,
// export has no file whose 8-bit values could tell its encoding, so it does
// not judge the value as the import does; the structural cut keeps the
// written file valid and the same as before for the same records.
void ConvertToUtf8(std::string* text, bool flag = false);
void ConvertToUtf8(EightBitEncoding encoding, std::string* text, bool flag = false);

// Appends the Windows-1252 form of utf8 to *out; characters that code page
// lacks and invalid sequences become "?". Returns the number of invalid
// UTF-8 sequences met.
int ConvertUtf8ToWindows1252(const std::string& utf8, std::string* out);
