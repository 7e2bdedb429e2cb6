// TextHelpers.h
//
// Free functions over byte strings that normally hold UTF-8: building,
// splitting and joining, search and replace, trimming and simple tests.
// Comparisons, case folding and name helpers live in the two headers below.
#pragma once

#include <string>
#include <vector>
#include <set>

#include "util/TextCompare.h"
#include "util/TextNames.h"

// The concatenation of two to eleven strings, in order.
template <typename... Rest>
std::string AppendStrings(std::string a, std::string b, Rest... rest)
{
    static_assert(sizeof...(Rest) <= 9, "AppendStrings takes at most 11 strings");
    a += b;
    (a.append(rest), ...);
    return a;
}

// Appends to pieces the parts of text between exact occurrences of separator
// (which must not be empty); k separators always give k + 1 pieces.
void StringSplit(const std::string& text, std::vector<std::string>& pieces, const char* separator);

// Joins at most count items (-1: all) from index start. A separator goes before
// an item only when the output is not empty at that moment.
std::string StringJoin(const std::vector<std::string>& items, const char* separator, int start = 0, int count = -1);
void StringJoin2(const std::vector<std::string>& items, const char* separator, std::string* out, int start = 0,
                 int count = -1);

// Appends the items in set order; with a quote each is quoted, and a quote
// starting with an apostrophe doubles the apostrophes inside ('it''s').
void StringSetJoin2(const std::set<std::string>& items, const char* separator, std::string* out,
                    const char* quote = nullptr);

// Replaces at most maxCount (negative: all) occurrences of find, left to right,
// never searching inside an inserted replacement. An empty find changes nothing.
void ReplaceInString(std::string* text, const char* find, const char* replacement, int maxCount = -1,
                     bool caseSensitive = true);
std::string CopyReplaceInString(const std::string& text, const char* find, const char* replacement, int maxCount = -1,
                                bool caseSensitive = true);

// Non-overlapping occurrences of find; an empty find counts 0.
int StringCount(const std::string& text, const char* find);
bool StringContainsString(const std::string& text, const std::string& find, bool caseSensitive = true);
// First occurrence of find in text ignoring ASCII case; null when either is empty.
const char* strstrnocase(const char* text, const char* find);
bool StringStartsWith(const std::string& text, const char* prefix);
bool StringEndsWith(const std::string& text, const char* suffix);

// Trims TAB, LF, VT, FF, CR and space on both sides; a byte of 0x80 or above stops the trim.
std::string CopyAndTrimString(const std::string& text);
// The same trim done in place, without a copy.
void TrimStringInPlace(std::string& text);
// Empty or only spaces and TABs (read up to the first NUL).
bool StringIsEmptyOrWhitespace(const std::string& text);
bool StringIsNotAscii(const char* text);
// At most maxBytes of the text, cut before a split UTF-8 sequence: the quote
// of outside text in a message, so a huge input cannot fill the log.
std::string Utf8Prefix(const std::string& text, size_t maxBytes);
