// TextCompare.h
//
// Comparisons and case folding of byte strings, and membership tests on
// vectors and sets of strings. "Ignoring case" always means ASCII case only:
// bytes of 0x80 and above compare as they stand.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// -1, 0 or 1 after ASCII folding; bytes compare as signed chars. With
// emptyLast an empty text sorts after every other.
int strcmpnocase(const char* a, const char* b, bool emptyLast = false);
int strncmpnocase(const char* a, const char* b, int n);
bool StringsAreEqualCaseInsensitive(const std::string& a, const std::string& b);
// Compares only the ASCII letters and digits of both texts, in order.
bool StringsAreEqualIgnoringPunctuation(const std::string& a, const std::string& b, bool caseInsensitive);

void StringToUpper(std::string* text);
void StringToLower(std::string* text);
std::string CopyStringToUpper(const std::string& text);
std::string CopyStringToLower(const std::string& text);

// Space, TAB and the ASCII punctuation bytes.
bool IsPunctuationCharacter(char c);

bool VectorContainsString(const std::vector<std::string>& items, std::string value, bool caseSensitive = true);
bool VectorContainsStringFast(const std::vector<std::string>* items, const std::string* value,
                              bool caseSensitive = true);
bool VectorContainsStringCharPointer(const std::vector<std::string>& items, const char* value,
                                     bool caseSensitive = true);
// Index of the first element equal to value, -1 when none.
int GetIndexOfStringInVector(const std::vector<std::string>& items, const char* value, bool caseSensitive = true);
// Index of the first element containing value, -1 when none.
int GetIndexOfPartialStringInVector(const std::vector<std::string>& items, const char* value,
                                    bool caseSensitive = true);

// Ordering, equality and hashing with ASCII case ignored, for maps keyed by
// record identifiers: the database compares every text column so (COLLATE
// NOCASE), and a child row may name its owner in another case.
struct AsciiCaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
struct AsciiCaseInsensitiveEqual {
    bool operator()(std::string_view a, std::string_view b) const;
};
struct AsciiCaseInsensitiveHash {
    size_t operator()(std::string_view text) const;
};

// Sets of record ids, and maps from record ids to other texts (their owners,
// their new ids), that find an id as the database does: ids that differ
// only in ASCII case are one id.
using RecordIdSet = std::set<std::string, AsciiCaseInsensitiveLess>;
using RecordIdMap = std::map<std::string, std::string, AsciiCaseInsensitiveLess>;
// The same, hashed, for collections that are only looked up.
using RecordIdLookup = std::unordered_set<std::string, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;
template <class Value>
using RecordIdLookupMap = std::unordered_map<std::string, Value, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;

// Both insert into out, which is not cleared first.
void IntersectStringSets(std::set<std::string>& a, std::set<std::string>& b, std::set<std::string>& out);
void DifferenceStringSets(std::set<std::string>& a, std::set<std::string>& b, std::set<std::string>& out);

// ASCII-only case folding of one byte.
inline char AsciiToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline char AsciiToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
