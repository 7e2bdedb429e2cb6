// TextEncodings.h
//
// Text inside the server is UTF-8. Imported 8-bit text is read as Mac OS Roman
// (well-formed UTF-8 is left alone), and the PDF writer's text is converted to
// Windows-1252.
#pragma once

#include <string>

// Leaves well-formed UTF-8 unchanged, drops a UTF-8 sequence cut off at the
// end, and otherwise reads every byte of 0x80 or above as Mac OS Roman.
// Callers pass false as the flag; true is not supported and acts as false.
void ConvertToUtf8(std::string* text, bool flag = false);

// The same with the 8-bit encoding named: "macRoman", or anything else for
// Windows-1252.
void ConvertToUtf8(const std::string& encodingName, std::string* text, bool flag = false);

// The UTF-8 form of the byte read as Mac OS Roman; bytes below 0x80 as they are.
std::string ConvertMacRomanCharacterToUtf8(unsigned char byte);

// Appends the Windows-1252 form of utf8 to *out; characters that code page
// lacks and invalid sequences become "?". Returns the number of invalid
// UTF-8 sequences met.
int ConvertUtf8ToWindows1252(const std::string& utf8, std::string* out);
