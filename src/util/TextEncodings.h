// TextEncodings.h
//
// Text inside the server is UTF-8. Imported 8-bit text is read as Mac OS Roman,
// or as Windows-1252 where the 8-bit text of its file reads better so
// (well-formed UTF-8 is left alone), and the PDF writer's text is converted
// to Windows-1252.
#pragma once

#include <cstddef>
#include <string>

// Leaves well-formed UTF-8 unchanged, drops a UTF-8 sequence cut off at the
// end, and otherwise reads every byte of 0x80 or above as Mac OS Roman.
// Callers pass false as the flag; true is not supported and acts as false.
void ConvertToUtf8(std::string* text, bool flag = false);

// The same with the 8-bit encoding named: "macRoman", or anything else for
// Windows-1252.
void ConvertToUtf8(const std::string& encodingName, std::string* text, bool flag = false);

// Length of the UTF-8 sequence a byte opens: 2, 3 or 4 for a lead byte, else 0.
int Utf8SequenceLength(unsigned char byte);

// The code point of a byte read as Mac OS Roman or as Windows-1252; bytes
// below 0x80 as they are. The five bytes Windows-1252 leaves undefined keep
// their C1 control code points so that no byte is lost.
int MacRomanCodePoint(unsigned char byte);
int Windows1252CodePoint(unsigned char byte);

// The UTF-8 form of the byte read as Mac OS Roman; bytes below 0x80 as they are.
std::string ConvertMacRomanCharacterToUtf8(unsigned char byte);

// Appends the Windows-1252 form of utf8 to *out; characters that code page
// lacks and invalid sequences become "?". Returns the number of invalid
// UTF-8 sequences met.
int ConvertUtf8ToWindows1252(const std::string& utf8, std::string* out);

// Chooses the encoding of a file's 8-bit text from all of its bytes of 0x80
// and above at once. Each byte is read both ways: accented letters whose case
// fits the letters around them and quotation marks at the edges of words
// count for an encoding; symbols inside words, letters of the wrong case and
// bytes the code page leaves undefined count against it. The text may come
// in pieces of any size.
class EightBitEncodingDetector {
public:
    void Add(const char* bytes, size_t length);
    // "windows1252" when Windows-1252 reads the text better, else "macRoman"
    // (also for a text without such bytes and where both read equally well).
    std::string EightBitEncoding() const;

private:
    int _before = -1;   // the byte before the one awaiting its neighbour, -1 at the start
    int _pending = -1;  // the last byte added, -1 before the first
    long long _macRoman = 0;
    long long _windows1252 = 0;
};

// The encoding the detector names for the whole text.
std::string DetectEightBitEncoding(const std::string& text);

// How many bytes at the end of a text of at least 3 bytes begin a character
// cut off there: a lone lead byte, a 3- or 4-byte lead with one continuation
// byte, or a 4-byte lead with two; 0 where the end does not look so.
size_t Utf8CutOffEndLength(const unsigned char* bytes, size_t length);

// The length of that end where an imported value is UTF-8 cut off inside its
// last character, else 0. It is cut off where the rest is well-formed UTF-8
// (plain ASCII included) and the value's UTF-8 reading makes sense: the rest
// holds no C1 control, private-use character, combining mark after no letter
// nor letter of another script directly beside a Latin letter, and its end
// begins a character that stands in any text (a Latin-1 sign or letter, a
// letter of Latin Extended-A or Latin Extended Additional, punctuation, a
// currency sign or another symbol, an emoji) or a letter of the script of the
// last letter before it. The ends of Windows-1252 and Mac OS Roman values
// rarely read so: "Café" saved as Windows-1252 ends in the start of a CJK
// character.
size_t CutOffUtf8TailLength(const std::string& text);

// Converts one value of an imported file in place, judged by its own bytes,
// since one file may hold rows saved in different encodings. Well-formed
// UTF-8 stays. UTF-8 cut off inside its last character (CutOffUtf8TailLength)
// loses that character. Anything else is 8-bit text and is read whole in the
// named encoding ("windows1252", else Mac OS Roman), so a last letter such as
// the Windows-1252 "é" is kept.
void ConvertFileTextToUtf8(const std::string& eightBitEncoding, std::string* text);
// Every byte of the text is part of well-formed UTF-8 (plain ASCII included).
bool StringIsWellFormedUtf8(const std::string& text);
// The text is neither well-formed UTF-8 nor UTF-8 cut off inside its last
// character (CutOffUtf8TailLength).
bool StringIsEightBitText(const std::string& text);

// The 8-bit encoding, "windows1252" or "macRoman", that the values of 8-bit
// text of a CSV file favour, weighed over those values alone: one file may
// hold UTF-8 rows beside rows pasted from a file of 8-bit text, and UTF-8
// read as 8-bit letters would only blur the choice. A value is taken to end
// at a comma, a quotation mark or a line end, quoted or not, which keeps the
// file's one reading as cheap as the detector: a quoted value holding one is
// weighed in pieces, each of them 8-bit text or UTF-8 as the value is.
// "macRoman" when the file cannot be read.
std::string DetectEightBitEncodingOfCsvValues(const std::string& path);
