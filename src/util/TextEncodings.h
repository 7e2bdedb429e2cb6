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

// Counts a text's well-formed multi-byte UTF-8 sequences against its bytes of
// 0x80 and above that belong to none (a sequence broken off or cut off at the
// end counts its bytes so). The text may come in pieces of any size.
class Utf8SequenceTally {
public:
    void Add(unsigned char byte);
    // More well-formed sequences than stray bytes, those of a sequence still
    // open at the end included.
    bool Favoured() const;

private:
    unsigned char _sequence[4] = {};  // the UTF-8 sequence being read
    int _sequenceBytes = 0;           // bytes of it read so far, 0 outside one
    long long _utf8Sequences = 0;     // well-formed multi-byte sequences
    long long _strayBytes = 0;        // bytes of 0x80 and above in none
};

// How a file's text that is not well-formed UTF-8 is read, decided once for
// the whole file.
struct FileTextEncoding {
    // The file's text favours UTF-8 (Utf8SequenceTally): a value cut off
    // inside its last character loses only that character. Elsewhere such a
    // value is 8-bit text like any other.
    bool favoursUtf8 = false;
    // "windows1252" or "macRoman": the encoding of its 8-bit text.
    std::string eightBit = "macRoman";
};

// Decides how a file's bytes of 0x80 and above are read, from all of them at
// once. Mostly well-formed UTF-8 sequences make it a UTF-8 file. Otherwise it
// holds 8-bit text, and each byte is read both ways: accented letters whose
// case fits the letters around them and quotation marks at the edges of words
// count for an encoding; symbols inside words, letters of the wrong case and
// bytes the code page leaves undefined count against it. The text may come
// in pieces of any size.
class EightBitEncodingDetector {
public:
    void Add(const char* bytes, size_t length);
    // Weighs also the text another detector was given, as a text of its own.
    void AddWeighingOf(const EightBitEncodingDetector& other);
    // "utf8"; else "windows1252" when Windows-1252 reads the text better;
    // else "macRoman" (also for a text without such bytes and where both read
    // equally well).
    std::string Encoding() const;
    // The choice between the two 8-bit encodings alone, however many UTF-8
    // sequences the text holds: "windows1252" or "macRoman" as above.
    std::string EightBitEncoding() const;
    // Both answers, for converting the text with ConvertFileTextToUtf8.
    FileTextEncoding FileEncoding() const;

private:
    // How much better Windows-1252 reads the text than Mac OS Roman, the
    // last byte weighed at the end of the text.
    long long Windows1252Lead() const;

    int _before = -1;   // the byte before the one awaiting its neighbour, -1 at the start
    int _pending = -1;  // the last byte added, -1 before the first
    long long _macRoman = 0;
    long long _windows1252 = 0;
    Utf8SequenceTally _utf8;
};

// The encoding the detector names for the whole text.
std::string DetectEightBitEncoding(const std::string& text);

// Converts one value of an imported file in place, judged by its own bytes,
// since one file may hold rows saved in different encodings. Well-formed
// UTF-8 stays. Where the file favours UTF-8, UTF-8 cut off inside its last
// character, as StringIsEightBitText tells it, loses that character. Anything
// else is 8-bit text and is read whole in the file's 8-bit encoding, so a
// last letter such as the Windows-1252 "é" is kept, and so is a Mac OS Roman
// closing quotation mark after an opening one and a capital that together
// look like a UTF-8 character.
void ConvertFileTextToUtf8(const FileTextEncoding& encoding, std::string* text);
// Every byte of the text is part of well-formed UTF-8 (plain ASCII included).
bool StringIsWellFormedUtf8(const std::string& text);
// The text is neither well-formed UTF-8 nor UTF-8 cut off inside its last
// character. Only a text whose rest is well-formed and holds a character
// beyond ASCII counts as cut off: plain ASCII ending in one byte of 0x80 or
// above ("Caf" and the Windows-1252 "é") is taken for 8-bit text.
bool StringIsEightBitText(const std::string& text);

// How the values of a CSV file that are not well-formed UTF-8 are read,
// weighed over the file's values alone. They favour UTF-8 as a text does
// (Utf8SequenceTally), counted over every value beyond ASCII. Their 8-bit
// encoding, "windows1252" or "macRoman", is the one their values of 8-bit
// text favour: one file may hold UTF-8 rows beside rows pasted from a file of
// 8-bit text, and UTF-8 read as 8-bit letters would only blur the choice. In
// a file that does not favour UTF-8, values that merely look like UTF-8 cut
// off are 8-bit text and are weighed too. A value is taken to end at a comma,
// a quotation mark or a line end, quoted or not, which keeps the file's one
// reading as cheap as the detector: a quoted value holding one is weighed in
// pieces, each of them 8-bit text or UTF-8 as the value is. Mac OS Roman and
// no UTF-8 when the file cannot be read.
FileTextEncoding DetectEncodingOfCsvValues(const std::string& path);
