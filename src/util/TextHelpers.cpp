// TextHelpers.cpp
//
// Splitting, joining, search and replace, trimming and simple tests of byte
// strings. Everything works on single bytes; nothing here decodes UTF-8.
#include "util/TextHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

// Compares two bytes after ASCII lower-casing. It is the predicate that the case-blind searches
// below pass to std::search.
bool FoldedBytesEqual(char a, char b)
{
    return AsciiToLower(a) == AsciiToLower(b);
}

// The six ASCII space characters: TAB, LF, VT, FF, CR and the space.
bool IsAsciiSpace(char c)
{
    // '\t' to '\r' are the five codes 0x09 to 0x0D. Where char is signed, a byte of 0x80 or above
    // is negative here and never counts as space.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void StringSplit(const std::string& text, std::vector<std::string>& pieces, const char* separator)
{
    const size_t separatorLength = std::strlen(separator);
    if (separatorLength == 0) {  // no place to split: the whole text is the one piece
        pieces.push_back(text);
        return;
    }
    size_t start = 0;
    // Each search starts just past the previous separator, so two separators in a row give an
    // empty piece: "a,,b" split on "," gives "a", "", "b".
    for (size_t found; (found = text.find(separator, start, separatorLength)) != std::string::npos;
         start = found + separatorLength)
        pieces.push_back(text.substr(start, found - start));
    // The text after the last separator is always appended, and it is empty when the text ends
    // with a separator.
    pieces.push_back(text.substr(start));
}

void StringJoin2(const std::vector<std::string>& items, const char* separator, std::string* out, int start, int count)
{
    if (count == 0 || start < 0)
        return;
    // The count is taken as unsigned, so -1 means every item.
    size_t remaining = static_cast<unsigned int>(count);
    // The loop stops at the end of items whatever count remains, so a start past the end appends
    // nothing.
    for (size_t i = static_cast<size_t>(start); i < items.size() && remaining > 0; ++i, --remaining) {
        // The test looks at out, not at i. Text already in out therefore gets a separator before
        // the first item, and an empty first item gets none before the second: {"", "b"} joined
        // with "," gives "b".
        if (!out->empty())
            out->append(separator);
        out->append(items[i]);
    }
}

std::string StringJoin(const std::vector<std::string>& items, const char* separator, int start, int count)
{
    std::string out;
    StringJoin2(items, separator, &out, start, count);
    return out;
}

void StringSetJoin2(const std::set<std::string>& items, const char* separator, std::string* out, const char* quote)
{
    // Only a quote whose first byte is an apostrophe doubles the apostrophes inside items. Any
    // other quote is just written around each item.
    const bool doubleApostrophes = quote != nullptr && quote[0] == '\'';
    for (const std::string& item : items) {
        if (!out->empty())
            out->append(separator);
        if (quote == nullptr) {
            out->append(item);
            continue;
        }
        out->append(quote);
        out->append(doubleApostrophes ? CopyReplaceInString(item, "'", "''", -1, true) : item);
        out->append(quote);
    }
}

void ReplaceInString(std::string* text, const char* find, const char* replacement, int maxCount, bool caseSensitive)
{
    const size_t findLength = std::strlen(find);
    if (maxCount == 0 || findLength == 0)
        return;
    // A case-insensitive search runs on lower-cased copies. The search resumes
    // after each match in the unchanged text, which is the same as resuming
    // after the inserted replacement, so the result is built in one pass.
    std::string lowerText, lowerFind;
    // Match positions found in the lower-cased copy are used to copy from the original text, which
    // relies on the lowering keeping each byte at its offset. Example: "aXa", find "x",
    // replacement "yy", case-insensitive: the match is at 1, "a" and "yy" are appended, copied
    // becomes 2, and the tail "a" gives "ayya".
    if (!caseSensitive) {
        lowerText = CopyStringToLower(*text);
        lowerFind = CopyStringToLower(find);
    }
    const std::string& haystack = caseSensitive ? *text : lowerText;
    const char* needle = caseSensitive ? find : lowerFind.c_str();

    std::string result;
    size_t copied = 0;
    while (maxCount != 0) {
        const size_t found = haystack.find(needle, copied, findLength);
        if (found == std::string::npos)
            break;
        result.append(*text, copied, found - copied);
        result.append(replacement);
        copied = found + findLength;
        // A negative maxCount is never decremented, so the loop runs until no match is left.
        if (maxCount > 0)
            --maxCount;
    }
    // Since findLength is at least 1, copied stays 0 only when nothing matched. The text is then
    // left untouched, with no swap.
    if (copied == 0)
        return;
    result.append(*text, copied, std::string::npos);
    text->swap(result);
}

std::string CopyReplaceInString(const std::string& text, const char* find, const char* replacement, int maxCount,
                                bool caseSensitive)
{
    std::string copy(text);
    ReplaceInString(&copy, find, replacement, maxCount, caseSensitive);
    return copy;
}

int StringCount(const std::string& text, const char* find)
{
    const size_t findLength = std::strlen(find);
    if (findLength == 0)
        return 0;
    int count = 0;
    // Resuming at at + findLength keeps matches from overlapping: "aaaa" searched for "aa" counts
    // 2, not 3.
    for (size_t at = text.find(find, 0, findLength); at != std::string::npos;
         at = text.find(find, at + findLength, findLength))
        ++count;
    return count;
}

bool StringContainsString(const std::string& text, const std::string& find, bool caseSensitive)
{
    if (caseSensitive)
        return text.find(find) != std::string::npos;
    // For an empty find, std::search returns the start of text, which equals end when text is
    // empty too. The find.empty() test makes an empty find count as contained in every text.
    return std::search(text.begin(), text.end(), find.begin(), find.end(), FoldedBytesEqual) != text.end() ||
        find.empty();
}

const char* strstrnocase(const char* text, const char* find)
{
    if (text == nullptr || find == nullptr || *text == '\0' || *find == '\0')
        return nullptr;
    const char* textEnd = text + std::strlen(text);
    const char* findEnd = find + std::strlen(find);
    // The result points into text itself, not into a copy.
    const char* found = std::search(text, textEnd, find, findEnd, FoldedBytesEqual);
    return found == textEnd ? nullptr : found;
}

bool StringStartsWith(const std::string& text, const char* prefix)
{
    // An empty prefix compares zero bytes and always matches.
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool StringEndsWith(const std::string& text, const char* suffix)
{
    // The length is measured up to the first NUL, so bytes after an embedded NUL are never
    // compared as the suffix.
    const size_t textLength = std::strlen(text.c_str());
    const size_t suffixLength = std::strlen(suffix);
    if (suffixLength > textLength)
        return false;
    return std::memcmp(text.c_str() + textLength - suffixLength, suffix, suffixLength) == 0;
}

std::string CopyAndTrimString(const std::string& text)
{
    std::string trimmed = text;
    TrimStringInPlace(trimmed);
    return trimmed;
}

void TrimStringInPlace(std::string& text)
{
    // The back is scanned first. An all-space text ends with end at 0, so the front loop does
    // nothing and the erases leave an empty string.
    size_t end = text.size();
    while (end > 0 && IsAsciiSpace(text[end - 1]))
        --end;
    size_t first = 0;
    while (first < end && IsAsciiSpace(text[first]))
        ++first;
    // Erasing the tail before the head keeps end a valid offset for the first erase.
    text.erase(end);
    text.erase(0, first);
}

bool StringIsEmptyOrWhitespace(const std::string& text)
{
    // Only space and TAB count here, unlike the trim, so a text holding a newline returns false.
    for (const char* p = text.c_str(); *p != '\0'; ++p)
        if (*p != ' ' && *p != '\t')
            return false;
    return true;
}

bool StringIsNotAscii(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return true;
    return false;
}

std::string Utf8Prefix(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[maxBytes] is the first byte left out. Stepping back while it is a continuation byte
    // moves the cut to the lead byte of a split sequence. Example: "é" (C3 A9) with maxBytes 1:
    // text[1] is A9, so end becomes 0 and the result is empty.
    size_t end = maxBytes;
    // Back up over continuation bytes to the start of the cut sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}
