// TextCompare.cpp
//
// Comparisons ignoring ASCII case or punctuation, case folding, and
// membership tests on vectors and sets of strings. Nothing here allocates
// except the folded copies the Copy... functions return.
#include "util/TextCompare.h"

#include <cstdint>
#include <cstring>

#include "util/TextHelpers.h"

namespace {

// Bytes compare as signed 8-bit values, so every byte of 0x80 and above sorts
// before the ASCII bytes, whatever the platform's char signedness.
int CompareFolded(char a, char b)
{
    // Folding comes before the cast, so 'A' and 'a' both become 97 and compare equal; 'B' against
    // 'a' gives 98 against 97 and returns 1.
    const signed char foldedA = static_cast<signed char>(AsciiToLower(a));
    const signed char foldedB = static_cast<signed char>(AsciiToLower(b));
    if (foldedA == foldedB)
        return 0;
    return foldedA > foldedB ? 1 : -1;
}

// Goes through c_str(), so a std::string with an embedded NUL is compared only up to that byte,
// and two empty strings are equal.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return strcmpnocase(a.c_str(), b.c_str(), false) == 0;
}

}  // namespace

int strcmpnocase(const char* a, const char* b, bool emptyLast)
{
    // A null pointer counts as an empty text, so null and "" compare equal.
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    if (emptyLast) {
        if (*a == '\0' && *b == '\0')
            return 0;
        if (*a == '\0')
            return 1;
        if (*b == '\0')
            return -1;
    } else if (*a == '\0') {
        return *b == '\0' ? 0 : -1;
    }
    // The end of b is checked first, so texts that end together return 0. A longer a returns 1 and
    // a shorter one -1: "ab" against "AB" gives 0, and "abc" against "AB" gives 1. Each result is
    // -1, 0 or 1.
    for (;; ++a, ++b) {
        if (*b == '\0')
            return *a == '\0' ? 0 : 1;
        if (*a == '\0')
            return -1;
        const int difference = CompareFolded(*a, *b);
        if (difference != 0)
            return difference;
    }
}

int strncmpnocase(const char* a, const char* b, int n)
{
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    if (n < 0)
        return *b == '\0' ? 0 : -1;
    // At most n bytes are compared, so n of 0 returns 0. "abcX" against "ABCy" with n of 3 also
    // returns 0.
    for (int i = 0; i < n; ++i, ++a, ++b) {
        if (*a == '\0')
            return *b == '\0' ? 0 : -1;
        if (*b == '\0')
            return 1;
        const int difference = CompareFolded(*a, *b);
        if (difference != 0)
            return difference;
    }
    return 0;
}

bool StringsAreEqualCaseInsensitive(const std::string& a, const std::string& b)
{
    // The sizes are compared first, so bytes after an embedded NUL still count here, unlike in
    // EqualIgnoringCase.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiToLower(a[i]) != AsciiToLower(b[i]))
            return false;
    return true;
}

bool AsciiCaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const
{
    // As NOCASE orders: folded bytes compared unsigned, a prefix first. Ids
    // mostly share their case, so equal bytes are passed without folding.
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        // Equal bytes always fold equal, so skipping them changes no result.
        if (a[i] == b[i])
            continue;
        // Compared unsigned, so a byte such as 0xC3 sorts after 'z' here, while strcmpnocase sorts
        // it before 'a'.
        const unsigned char foldedA = static_cast<unsigned char>(AsciiToLower(a[i]));
        const unsigned char foldedB = static_cast<unsigned char>(AsciiToLower(b[i]));
        if (foldedA != foldedB)
            return foldedA < foldedB;
    }
    // When every common byte folds equal, the shorter text comes first: "ab" sorts before "ABc".
    return a.size() < b.size();
}

bool AsciiCaseInsensitiveEqual::operator()(std::string_view a, std::string_view b) const
{
    // Two texts are equal here exactly when neither is less than the other under
    // AsciiCaseInsensitiveLess, so the hashed and ordered containers agree.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && AsciiToLower(a[i]) != AsciiToLower(b[i]))
            return false;
    return true;
}

size_t AsciiCaseInsensitiveHash::operator()(std::string_view text) const
{
    // Eight bytes at a time, their ASCII capitals made small all at once: a
    // byte below 0x80 is a capital when adding 0x3F sets its top bit and
    // adding 0x25 does not.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // Texts that are equal under AsciiCaseInsensitiveEqual have the same size. They split into the
    // same words and tail, and each path folds the same bytes, so they hash alike.
    uint64_t hash = text.size() * kMultiplier;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        // Clearing each top bit keeps the additions inside their byte: 0x7F + 0x3F is 0xBE, so
        // there is no carry into the next byte.
        const uint64_t low = word & (0x7F * kOnes);
        // The ~word term drops bytes of 0x80 and above, which are never folded.
        const uint64_t capitals =
            (low + (0x80 - 'A') * kOnes) & ~(low + (0x80 - 'Z' - 1) * kOnes) & ~word & (0x80 * kOnes);
        // Shifting 0x80 right by 2 gives 0x20, the lowercase bit: 'A' (0x41) becomes 0x61, the
        // same as 'a'.
        hash = (hash ^ (word | capitals >> 2)) * kMultiplier;
        hash ^= hash >> 32;
    }
    for (; i < text.size(); ++i) {
        hash = (hash ^ static_cast<unsigned char>(AsciiToLower(text[i]))) * kMultiplier;
        hash ^= hash >> 32;
    }
    return static_cast<size_t>(hash);
}

bool RecordIdPairLess::operator()(const RecordIdPair& a, const RecordIdPair& b) const
{
    const AsciiCaseInsensitiveLess less;
    // Pairs are ordered by first, then by second, both folded: ("A", "x") and ("a", "X") are one
    // pair.
    if (less(a.first, b.first))
        return true;
    if (less(b.first, a.first))
        return false;
    return less(a.second, b.second);
}

bool StringsAreEqualIgnoringPunctuation(const std::string& a, const std::string& b, bool caseInsensitive)
{
    size_t i = 0, j = 0;
    for (;; ++i, ++j) {
        // Bytes of 0x80 and above are skipped as well, so "café" and "caf" compare equal.
        while (i < a.size() && !IsAsciiLetterOrDigit(a[i]))
            ++i;
        while (j < b.size() && !IsAsciiLetterOrDigit(b[j]))
            ++j;
        // Once either text runs out, they are equal only if both did: "a-b" against "ab" gives
        // true, and "ab" against "a" gives false.
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        const char x = caseInsensitive ? AsciiToLower(a[i]) : a[i];
        const char y = caseInsensitive ? AsciiToLower(b[j]) : b[j];
        if (x != y)
            return false;
    }
}

void StringToUpper(std::string* text)
{
    for (char& c : *text)
        c = AsciiToUpper(c);
}

void StringToLower(std::string* text)
{
    for (char& c : *text)
        c = AsciiToLower(c);
}

std::string CopyStringToUpper(const std::string& text)
{
    std::string copy(text);
    StringToUpper(&copy);
    return copy;
}

std::string CopyStringToLower(const std::string& text)
{
    std::string copy(text);
    StringToLower(&copy);
    return copy;
}

bool IsPunctuationCharacter(char c)
{
    // These ranges are the printable ASCII bytes that are not letters or digits; '-' (0x2D) falls
    // in the first. A byte of 0x80 and above never matches.
    return c == ' ' || c == '\t' || (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
        (c >= 0x7B && c <= 0x7E);
}

bool VectorContainsString(const std::vector<std::string>& items, std::string value, bool caseSensitive)
{
    // The value is taken by value and then passed on by address to the pointer version.
    return VectorContainsStringFast(&items, &value, caseSensitive);
}

bool VectorContainsStringFast(const std::vector<std::string>* items, const std::string* value, bool caseSensitive)
{
    for (const std::string& item : *items)
        if (caseSensitive ? item == *value : EqualIgnoringCase(item, *value))
            return true;
    return false;
}

bool VectorContainsStringCharPointer(const std::vector<std::string>& items, const char* value, bool caseSensitive)
{
    for (const std::string& item : items)
        if (caseSensitive ? item == value : strcmpnocase(item.c_str(), value, false) == 0)
            return true;
    return false;
}

int GetIndexOfStringInVector(const std::vector<std::string>& items, const char* value, bool caseSensitive)
{
    const std::string wanted(value);
    for (size_t i = 0; i < items.size(); ++i)
        if (caseSensitive ? items[i] == wanted : StringsAreEqualCaseInsensitive(items[i], wanted))
            return static_cast<int>(i);
    return -1;
}

int GetIndexOfPartialStringInVector(const std::vector<std::string>& items, const char* value, bool caseSensitive)
{
    for (size_t i = 0; i < items.size(); ++i) {
        // Returns the first element that contains value anywhere, not the best match.
        const bool found = caseSensitive ? items[i].find(value) != std::string::npos
                                         : strstrnocase(items[i].c_str(), value) != nullptr;
        if (found)
            return static_cast<int>(i);
    }
    return -1;
}

void IntersectStringSets(std::set<std::string>& a, std::set<std::string>& b, std::set<std::string>& out)
{
    for (const std::string& item : a)
        if (b.count(item) != 0)
            out.insert(item);
}

void DifferenceStringSets(std::set<std::string>& a, std::set<std::string>& b, std::set<std::string>& out)
{
    for (const std::string& item : a)
        if (b.count(item) == 0)
            out.insert(item);
}
