// TextNames.h
//
// Texts made fit for a purpose: safe file names, the XML 1.0 Name test used
// for identifiers, and the folding of accented Latin letters in UTF-8.
#pragma once

#include <string>

// Keeps ASCII letters, digits and "_" (and spaces unless replaceSpaces); every
// other byte becomes "_", or "x" when it is the first byte. name is not changed.
std::string ConvertToSafeFileName(std::string* name, bool replaceSpaces, bool lowerCase);

// True when the UTF-8 text is an XML 1.0 Name of Basic Multilingual Plane characters.
bool StringIsValidXmlId(std::string& text);

// Folds the accented letters U+00C0..U+00FF and a few of U+0160..U+017E to
// plain ASCII ("Straße" -> "Strasse"); other two-byte pairs led by 0xC3 or 0xC5 are dropped.
std::string RemoveDiacriticalMarks(const std::string& text);
// The same folding appended to out, for callers that reuse one buffer.
void AppendWithoutDiacriticalMarks(const char* text, size_t length, std::string& out);
