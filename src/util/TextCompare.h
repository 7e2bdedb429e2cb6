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
#include <utility>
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

// Ordering, equality and hashing with ASCII case ignored, ordered as SQLite's
// NOCASE collation orders the text columns. Containers of record ids take
// them through the names below; other texts compared so use them directly.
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

// Record ids as one record names another (a child row's parentRecordId, a
// link's contact and facility, a reference in an imported file): the name
// finds the record whose id it equals without regard to ASCII case, as the
// id columns compare (COLLATE NOCASE), so two spellings of an id are one id.
// Every collection keyed by such names is one of the types below, so no use
// can forget the rule. Older builds and hand edits can leave twins, records
// whose own ids differ only in case: where a record is meant as itself (a
// selection, the records a reply names), its id is compared exactly, in a
// plain std::set<std::string> that says so where it is declared.
inline bool RecordIdsAreEqual(std::string_view a, std::string_view b)
{
    return AsciiCaseInsensitiveEqual()(a, b);
}
// Ordered as the id columns are; found by a std::string_view as well.
using RecordIdSet = std::set<std::string, AsciiCaseInsensitiveLess>;
template <class Value>
using RecordIdMapOf = std::map<std::string, Value, AsciiCaseInsensitiveLess>;
// From record ids to other texts (their owners, their new ids).
using RecordIdMap = RecordIdMapOf<std::string>;
// Keeps twins side by side under the one key.
template <class Value>
using RecordIdMultimap = std::multimap<std::string, Value, AsciiCaseInsensitiveLess>;
// Hashed, for collections that are only looked up.
using RecordIdLookup = std::unordered_set<std::string, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;
template <class Value>
using RecordIdLookupMap = std::unordered_map<std::string, Value, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;
// Hashed over views of ids held elsewhere for longer (an arena, a set), so
// that an id a row holds is looked up without copying it.
using RecordIdViewLookup = std::unordered_set<std::string_view, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;
template <class Value>
using RecordIdViewLookupMap =
    std::unordered_map<std::string_view, Value, AsciiCaseInsensitiveHash, AsciiCaseInsensitiveEqual>;
// For the hundreds of thousands of ids of one import or pass, with their
// texts kept in blocks: RecordIdIndex, RecordIdTableSet and RecordIdTableMap
// of IdentifierTable.h, which hash and compare as the lookups above.
// Two ids named together (a link's contact and facility): pairs are ordered
// and equal as their ids are, so a pair spelled two ways is one pair.
using RecordIdPair = std::pair<std::string, std::string>;
struct RecordIdPairLess {
    bool operator()(const RecordIdPair& a, const RecordIdPair& b) const;
};
using RecordIdPairSet = std::set<RecordIdPair, RecordIdPairLess>;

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
