// TextHelpersTest.cpp
//
// Tests of the text helpers: splitting and joining, search and replace, the
// case-insensitive and punctuation-blind comparisons, trimming, membership
// tests, safe file names, the XML identifier test and accent folding.
#include <gtest/gtest.h>

#include <set>

#include <sqlite3.h>

#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

// Split wraps StringSplit so that each case starts from an empty vector; StringSplit itself
// appends, as the last check of the next test shows.
std::vector<std::string> Split(const std::string& text, const char* separator)
{
    std::vector<std::string> pieces;
    StringSplit(text, pieces, separator);
    return pieces;
}

}  // namespace

// A trailing separator yields a final empty piece, and empty text yields one empty piece. A
// separator longer than one byte is matched left to right without overlap: in "a::::b" the first
// "::" takes bytes 1 and 2 and the second takes bytes 3 and 4, leaving "a", "", "b".
TEST(TextHelpers, StringSplitKeepsEveryEmptyPiece)
{
    using Pieces = std::vector<std::string>;
    const struct {
        const char* text;
        const char* separator;
        Pieces expected;
    } cases[] = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {",a", ",", {"", "a"}},
        {"a:b::c", "::", {"a:b", "c"}},
        {"a::::b", "::", {"a", "", "b"}},
        {"abc", ",", {"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.text, c.separator), c.expected) << '"' << c.text << "\" at \"" << c.separator << '"';

    // Starting from a non-empty vector proves that StringSplit only appends, so a caller that
    // reuses a vector must clear it first.
    std::vector<std::string> pieces{"kept"};
    StringSplit("x", pieces, ",");
    EXPECT_EQ(pieces, (Pieces{"kept", "x"})) << "pieces is appended to, not cleared";
}

// The range is given as a start index and an end index. The end index is exclusive, and -1 means
// to the end of the items.
TEST(TextHelpers, StringJoinSkipsSeparatorWhileOutputIsEmpty)
{
    const std::vector<std::string> items{"", "a", "", "b"};
    // The leading empty item adds neither text nor a separator because the output is still empty.
    // The inner empty item comes after "a", so its separator is written: "a" then ", " then ""
    // then ", b".
    EXPECT_EQ(StringJoin(items, ", ", 0, -1), "a, , b");
    EXPECT_EQ(StringJoin(items, ", ", 0, 2), "a");
    // Items 2 and 3 are "" and "b". The empty one is skipped while the output is empty, so no
    // separator precedes "b".
    EXPECT_EQ(StringJoin(items, ", ", 2, -1), "b");
    EXPECT_EQ(StringJoin(items, ", ", 0, 0), "");
    // A start index equal to the item count selects nothing and gives "".
    EXPECT_EQ(StringJoin(items, ", ", 4, -1), "");

    // StringJoin2 appends to the text already in out. That text counts as output, so a separator
    // goes before "a", giving "x,a,b".
    std::string out = "x";
    StringJoin2({"a", "b"}, ",", &out, 0, -1);
    EXPECT_EQ(out, "x,a,b");
}

// With an apostrophe as the quote, each item is wrapped and its inner apostrophes are doubled, as
// an SQL string literal needs: it's becomes 'it''s'.
TEST(TextHelpers, StringSetJoin2QuotesForSql)
{
    std::string out;
    StringSetJoin2({"it's", "x"}, ",", &out, "'");
    EXPECT_EQ(out, "'it''s','x'");

    out.clear();
    // The input is a set, so items come out sorted. A null quote writes them bare.
    StringSetJoin2({"b", "a"}, "|", &out, nullptr);
    EXPECT_EQ(out, "a|b");

    out.clear();
    StringSetJoin2({"it's"}, ",", &out, "\"");
    EXPECT_EQ(out, "\"it's\"") << "only an apostrophe quote doubles apostrophes";

    // An empty set leaves out exactly as it was, with no quotes or separator added.
    out = "keep";
    StringSetJoin2({}, ",", &out, "'");
    EXPECT_EQ(out, "keep");
}

// Matches do not overlap and replaced text is not searched again. "aaaa" has two "aa" matches,
// each becoming "a", and "x" to "xx" stops after one pass. A maxCount of 0 replaces nothing, any
// negative count means no limit, and an empty search text leaves the text unchanged.
TEST(TextHelpers, ReplaceInString)
{
    const struct {
        const char* text;
        const char* find;
        const char* replacement;
        int maxCount;
        bool caseSensitive;
        const char* expected;
    } cases[] = {
        {"aaaa", "aa", "a", -1, true, "aa"},   {"abAB", "AB", "x", -1, false, "xx"},
        {"abAB", "AB", "x", -1, true, "abx"},  {"a.a.a", ".", "-", 1, true, "a-a.a"},
        {"a.a.a", ".", "-", 0, true, "a.a.a"}, {"a.a.a", ".", "-", -5, true, "a-a-a"},
        {"x", "x", "xx", -1, true, "xx"},      {"Hello hello", "HELLO", "Bye", -1, false, "Bye Bye"},
        {"abc", "", "z", -1, true, "abc"},     {"", "a", "b", -1, true, ""},
        {"a'b", "'", "''", -1, true, "a''b"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceInString(&text, c.find, c.replacement, c.maxCount, c.caseSensitive);
        EXPECT_EQ(text, c.expected) << '"' << c.text << "\" find \"" << c.find << "\" max " << c.maxCount;
        // The copying form must give the same result as the in-place form for every case.
        EXPECT_EQ(CopyReplaceInString(c.text, c.find, c.replacement, c.maxCount, c.caseSensitive), c.expected);
    }
}

// StringCount counts matches that do not overlap, so "aaaa" holds "aa" twice and "aaa" once. An
// empty pattern counts 0.
TEST(TextHelpers, SearchAndCount)
{
    EXPECT_EQ(StringCount("a@b@c", "@"), 2);
    EXPECT_EQ(StringCount("aaaa", "aa"), 2);
    EXPECT_EQ(StringCount("aaa", "aa"), 1);
    EXPECT_EQ(StringCount("abc", ""), 0);

    EXPECT_TRUE(StringContainsString("Hello", "ELL", false));
    EXPECT_FALSE(StringContainsString("Hello", "ELL", true));
    // An empty text contains the empty string in both case modes, yet strstrnocase returns null
    // for an empty needle further down.
    EXPECT_TRUE(StringContainsString("", "", false));
    EXPECT_TRUE(StringContainsString("", "", true));
    EXPECT_FALSE(StringContainsString("", "a", false));

    const char* text = "aaab";
    // The result points into the searched text at the first match. "AAB" folds to "aab", which
    // starts at index 1 of "aaab", so the result is text + 1.
    EXPECT_EQ(strstrnocase(text, "AAB"), text + 1);
    EXPECT_EQ(strstrnocase(text, "x"), nullptr);
    EXPECT_EQ(strstrnocase(text, ""), nullptr);
    EXPECT_EQ(strstrnocase("", "a"), nullptr);

    EXPECT_TRUE(StringStartsWith("abc", "ab"));
    EXPECT_TRUE(StringStartsWith("abc", ""));
    EXPECT_FALSE(StringStartsWith("abc", "AB"));
    EXPECT_FALSE(StringStartsWith("a", "ab"));
    EXPECT_TRUE(StringEndsWith("file.csv", ".csv"));
    EXPECT_TRUE(StringEndsWith("file.csv", ""));
    EXPECT_FALSE(StringEndsWith("csv", "a.csv"));
    // The embedded NUL at index 2 ends the text at "ab", so the suffix check sees only those two
    // bytes.
    EXPECT_TRUE(StringEndsWith(std::string("ab\0cd", 5), "ab")) << "the text is read up to its first NUL";
}

// emptyLast decides only where an empty string sorts against a non-empty one. When true, "" comes
// after "x" (1); when false, before (-1). Two empty strings are equal either way.
TEST(TextHelpers, strcmpnocaseOrdersEmptyAndHighBytes)
{
    const struct {
        const char* a;
        const char* b;
        bool emptyLast;
        int expected;
    } cases[] = {
        {"abc", "ABD", false, -1},
        {"ABC", "abc", false, 0},
        {"abd", "ABC", false, 1},
        {"", "x", true, 1},
        {"", "x", false, -1},
        {"x", "", true, -1},
        {"x", "", false, 1},
        {"", "", true, 0},
        {"", "", false, 0},
        {"\xC3\xA9t\xC3\xA9", "abc", false, -1},  // bytes of 0x80 and above sort before ASCII
        {"ab", "abc", false, -1},
        {"abc", "ab", false, 1},
        {"[", "a", false, -1},  // '[' (0x5B) sorts before 'a' once 'A'..'Z' fold to lower case
    };
    for (const auto& c : cases)
        EXPECT_EQ(strcmpnocase(c.a, c.b, c.emptyLast), c.expected)
            << '"' << c.a << "\" vs \"" << c.b << "\" emptyLast " << c.emptyLast;

    // At most n bytes are compared. With n = 3, "abcX" and "ABCY" stop before X and Y and compare
    // equal; with n = 4, x against y gives -1. With n = 5 the shorter "ab" sorts before "abc", and
    // n = 0 always gives 0.
    const struct {
        const char* a;
        const char* b;
        int n;
        int expected;
    } bounded[] = {
        {"abcX", "ABCY", 3, 0}, {"abcX", "ABCY", 4, -1}, {"ab", "abc", 5, -1}, {"ab", "ab", 5, 0},
        {"abc", "ab", 5, 1},    {"a", "b", 0, 0},        {"a", "b", -1, -1},   {"a", "", -1, 0},
    };
    for (const auto& c : bounded)
        EXPECT_EQ(strncmpnocase(c.a, c.b, c.n), c.expected) << '"' << c.a << "\" vs \"" << c.b << "\" n " << c.n;
}

// Only ASCII letters fold, so the two-byte capital and small é differ.
TEST(TextHelpers, EqualityIgnoringCaseOrPunctuation)
{
    EXPECT_TRUE(StringsAreEqualCaseInsensitive("AbC", "aBc"));
    EXPECT_TRUE(StringsAreEqualCaseInsensitive("", ""));
    EXPECT_FALSE(StringsAreEqualCaseInsensitive("abc", "abcd"));
    EXPECT_FALSE(StringsAreEqualCaseInsensitive("\xC3\x89", "\xC3\xA9")) << "only ASCII letters fold";

    // Punctuation is dropped from both sides before comparing, so "A.B. Smith" equals "AB Smith"
    // and "..." equals "". The last case shows that the two bytes of é are skipped as well, so
    // "Café" matches "Caf".
    const struct {
        const char* a;
        const char* b;
        bool caseInsensitive;
        bool expected;
    } cases[] = {
        {"O'Hare Rd.", "OHare Rd", true, true},
        {"A.B. Smith", "AB Smith", false, true},
        {"ab", "abc", true, false},
        {"ab", "AB", false, false},
        {"ab", "AB", true, true},
        {"...", "", true, true},
        {"Caf\xC3\xA9", "Caf", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringsAreEqualIgnoringPunctuation(c.a, c.b, c.caseInsensitive), c.expected)
            << '"' << c.a << "\" vs \"" << c.b << '"';
}

// The key functors of identifier maps match and order texts as SQLite's
// NOCASE does: ASCII letters fold, every other byte (the ones next to the
// letters, 0x80 and above) stands, in each place of an eight-byte word.
TEST(TextHelpers, IdentifierKeysMatchAndOrderAsNoCase)
{
    // Each byte from 1 to 255 is inserted at offsets 0, 7, 8 and 12 of a 16-byte base. Offsets 7
    // and 8 sit on either side of the first eight-byte boundary, and 12 lies inside the second
    // word. Each result is 17 bytes long, so one byte also falls past two whole words.
    std::vector<std::string> texts = {"", "a", "A", "ab", "aB", "Ab", "abc", "ABD"};
    for (int byte = 1; byte < 256; ++byte)
        for (size_t at : {0, 7, 8, 12}) {
            std::string text = "Facility-0000000";
            text.insert(at, 1, static_cast<char>(byte));
            texts.push_back(text);
        }
    const AsciiCaseInsensitiveEqual equal;
    const AsciiCaseInsensitiveHash hash;
    const AsciiCaseInsensitiveLess less;
    for (const std::string& text : texts) {
        // A text and its lower-case and upper-case copies must be equal, hash alike, and neither
        // may order before the other.
        for (const std::string& variant : {CopyStringToLower(text), CopyStringToUpper(text)}) {
            EXPECT_TRUE(equal(text, variant)) << text;
            EXPECT_EQ(hash(text), hash(variant)) << text;
            EXPECT_FALSE(less(text, variant) || less(variant, text)) << text;
        }
    }

    // An in-memory SQLite table with NOCASE collation serves as the reference order the functors
    // must reproduce.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE t ( x TEXT COLLATE NOCASE )", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES ( ? )", -1, &insert, nullptr);
    for (const std::string& text : texts) {
        // SQLITE_STATIC means SQLite does not copy the bytes. The strings in texts outlive the
        // statement, which is finalized a few lines below. The explicit length keeps any byte from
        // being cut off.
        sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // In SQLite's order each text follows the one before it, or equals it.
    sqlite3_stmt* select = nullptr;
    // The second column is 1 where a row equals the row before it under NOCASE, 0 where it does
    // not, and NULL for the first row, which the loop skips.
    sqlite3_prepare_v2(db, "SELECT x, x = lag(x) OVER (ORDER BY x) FROM t ORDER BY x", -1, &select, nullptr);
    std::string previous;
    for (bool first = true; sqlite3_step(select) == SQLITE_ROW; first = false) {
        // The value is read as a blob with its byte count, so every stored byte comes back
        // unchanged.
        const std::string text(reinterpret_cast<const char*>(sqlite3_column_blob(select, 0)),
                               static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        if (!first) {
            // Between neighbours in SQLite's order, the functors must find them equal exactly
            // where SQLite does, and otherwise strictly ordered previous-first, never the reverse.
            const bool same = sqlite3_column_int(select, 1) == 1;
            EXPECT_EQ(equal(previous, text), same) << '"' << previous << "\" vs \"" << text << '"';
            EXPECT_EQ(less(previous, text), !same) << '"' << previous << "\" vs \"" << text << '"';
            EXPECT_FALSE(less(text, previous)) << '"' << previous << "\" vs \"" << text << '"';
        }
        previous = text;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// A pair of ids is one pair however its ids are spelled, and two pairs
// whose ids would run together alike stay two.
TEST(TextHelpers, RecordIdPairsCompareAsTheirIds)
{
    // Ids are matched without regard to ASCII case, but the order within a pair counts:
    // "F-1","K-1" is a new pair. The two "|" pairs stay distinct, so the ids are compared one by
    // one and not as one joined text. That leaves 5 pairs.
    RecordIdPairSet pairs;
    EXPECT_TRUE(pairs.insert({"K-1", "F-1"}).second);
    EXPECT_FALSE(pairs.insert({"k-1", "f-1"}).second);
    EXPECT_TRUE(pairs.insert({"F-1", "K-1"}).second);
    EXPECT_TRUE(pairs.insert({"A|B", "C"}).second);
    EXPECT_TRUE(pairs.insert({"A", "B|C"}).second);
    EXPECT_TRUE(pairs.insert({"K-1", "F-10"}).second);
    EXPECT_EQ(pairs.size(), 5u);
}

TEST(TextHelpers, CaseFoldingAndCharacterClasses)
{
    // Only ASCII letters change case; the bytes of é, the hyphen and the digit pass through
    // unchanged.
    EXPECT_EQ(CopyStringToUpper("abz\xC3\xA9-1"), "ABZ\xC3\xA9-1");
    EXPECT_EQ(CopyStringToLower("ABZ\xC3\x89-1"), "abz\xC3\x89-1");

    // Space and tab count as punctuation here, while newline, carriage return, DEL and bytes of
    // 0x80 and above do not.
    for (char c : std::string(" \t!/:@[`{~"))
        EXPECT_TRUE(IsPunctuationCharacter(c)) << int(c);
    for (char c : std::string("aZ09\n\r\x7F\xC3"))
        EXPECT_FALSE(IsPunctuationCharacter(c)) << int(c);
}

// Every byte against the classes written out in full, so that each edge of
// each range is met from both sides: the letters next to the punctuation
// ("@" A Z "[" "`" a z "{"), the digits next to "/" and ":", and the bytes
// beyond ASCII, which belong to no class and keep their case.
TEST(TextHelpers, EveryByteInItsCharacterClass)
{
    // The 32 printable ASCII punctuation marks plus space and tab make 34. The assertion catches a
    // mark dropped from the string, which would otherwise quietly change what the loop expects.
    const std::string punctuation = " \t!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string small = "abcdefghijklmnopqrstuvwxyz";
    const std::string digits = "0123456789";
    ASSERT_EQ(punctuation.size(), 34u);
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // The same index links a capital to its small letter. 'C' is found at index 2 of capitals,
        // so AsciiToLower must return small[2], which is 'c'. A byte found in neither string must
        // come back unchanged.
        const size_t capital = capitals.find(c), letter = small.find(c);
        const bool isPunctuation = punctuation.find(c) != std::string::npos;
        EXPECT_EQ(IsPunctuationCharacter(c), isPunctuation) << "byte " << byte;
        EXPECT_EQ(IsAsciiLetterOrDigit(c),
                  capital != std::string::npos || letter != std::string::npos || digits.find(c) != std::string::npos)
            << "byte " << byte;
        EXPECT_EQ(AsciiToLower(c), capital != std::string::npos ? small[capital] : c) << "byte " << byte;
        EXPECT_EQ(AsciiToUpper(c), letter != std::string::npos ? capitals[letter] : c) << "byte " << byte;
    }
}

TEST(TextHelpers, TrimmingAndWhitespaceTests)
{
    // Tab, carriage return and newline are trimmed from both ends, as are the vertical tab and
    // form feed in the next case.
    EXPECT_EQ(CopyAndTrimString("\ta b\r\n"), "a b");
    EXPECT_EQ(CopyAndTrimString(" \v\f "), "");
    EXPECT_EQ(CopyAndTrimString(""), "");
    EXPECT_EQ(CopyAndTrimString(" \xC2\xA0x\xC2\xA0 "), "\xC2\xA0x\xC2\xA0") << "non-ASCII bytes are never space";

    // StringIsEmptyOrWhitespace accepts only spaces and tabs, so a lone newline is not whitespace
    // here, although the trimming above removes it.
    EXPECT_TRUE(StringIsEmptyOrWhitespace(""));
    EXPECT_TRUE(StringIsEmptyOrWhitespace(" \t "));
    EXPECT_FALSE(StringIsEmptyOrWhitespace("\n"));
    EXPECT_FALSE(StringIsEmptyOrWhitespace(" x"));
    EXPECT_TRUE(StringIsEmptyOrWhitespace(std::string(" \0x", 3))) << "read up to the first NUL";

    // DEL (0x7F) is still ASCII; only a byte of 0x80 or above makes a text count as not ASCII.
    EXPECT_TRUE(StringIsNotAscii("caf\xC3\xA9"));
    EXPECT_FALSE(StringIsNotAscii("cafe\x7F"));
}

TEST(TextHelpers, VectorAndSetMembership)
{
    const std::vector<std::string> items{"x", "hello", "", "Hello"};
    // The result is the index of the first item containing the fragment, or -1 if none does.
    // Ignoring case, "ELL" first appears in "hello" at index 1.
    EXPECT_EQ(GetIndexOfPartialStringInVector(items, "ELL", false), 1);
    EXPECT_EQ(GetIndexOfPartialStringInVector(items, "ELL", true), -1);
    // An empty fragment behaves differently in the two modes: the case-sensitive search matches
    // the first item, index 0, while the case-insensitive search matches none.
    EXPECT_EQ(GetIndexOfPartialStringInVector(items, "", true), 0);
    EXPECT_EQ(GetIndexOfPartialStringInVector(items, "", false), -1);
    EXPECT_EQ(GetIndexOfStringInVector(items, "HELLO", false), 1);
    EXPECT_EQ(GetIndexOfStringInVector(items, "Hello", true), 3);
    EXPECT_EQ(GetIndexOfStringInVector(items, "hell", false), -1);
    // An exact search for "" finds the empty item at index 2.
    EXPECT_EQ(GetIndexOfStringInVector(items, "", true), 2);

    EXPECT_TRUE(VectorContainsString(items, "HELLO", false));
    EXPECT_FALSE(VectorContainsString(items, "HELLO", true));
    EXPECT_TRUE(VectorContainsString(items, "", true));
    EXPECT_TRUE(VectorContainsStringCharPointer(items, "X", false));
    EXPECT_FALSE(VectorContainsStringCharPointer({}, "x", false));

    // IntersectStringSets adds to out without clearing it, so the earlier "0" remains; out is
    // cleared before the difference is taken.
    std::set<std::string> a{"1", "2", "3"}, b{"2", "3", "4"}, out{"0"};
    IntersectStringSets(a, b, out);
    EXPECT_EQ(out, (std::set<std::string>{"0", "2", "3"}));
    out.clear();
    DifferenceStringSets(a, b, out);
    EXPECT_EQ(out, (std::set<std::string>{"1"}));
}

// The result is a new name and the argument stays as it was. Parentheses and dots become "_", and
// spaces become "_" only when replaceSpaces is set. Each byte of a non-ASCII character becomes
// "_", so é gives "__". A name that does not begin with a letter gets its first byte replaced by
// "x": "(a)" becomes "xa_" and "été" becomes "x_t__".
TEST(TextHelpers, ConvertToSafeFileName)
{
    const struct {
        const char* name;
        bool replaceSpaces;
        bool lowerCase;
        const char* expected;
    } cases[] = {
        {"My File (2).txt", false, false, "My File _2__txt"},
        {"My File (2).txt", true, false, "My_File__2__txt"},
        {"My File.TXT", true, true, "my_file_txt"},
        {"(a)", false, false, "xa_"},
        {"caf\xC3\xA9", false, false, "caf__"},
        {"\xC3\xA9t\xC3\xA9", false, false, "x_t__"},
        {"", false, false, ""},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(ConvertToSafeFileName(&name, c.replaceSpaces, c.lowerCase), c.expected) << '"' << c.name << '"';
        EXPECT_EQ(name, c.name) << "the argument is not changed";
    }
}

// A name may start with a letter, "_", ":" or an allowed non-ASCII character; digits, "-", "." and
// the middle dot are allowed only after that. A character outside the Basic Multilingual Plane, a
// lone lead byte and the byte 0xFF each make the name invalid.
TEST(TextHelpers, StringIsValidXmlId)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"_a-1.b", true},
        {"\xC3\xA9"
         "1",
         true},
        {"a:b", true},
        {"A\xC2\xB7"
         "b",
         true},
        {"1abc", false},
        {"-a", false},
        {"", false},
        {"a b", false},
        {".a", false},
        {"\xF0\x9F\x98\x80", false},  // outside the Basic Multilingual Plane
        {"a\xC3", false},             // not UTF-8
        {"a\xFF"
         "b",
         false},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(StringIsValidXmlId(text), c.expected) << '"' << c.text << '"';
    }
}

// Each edge of the XML 1.0 Name character ranges, the character alone
// (where a name starts) and after "a" (inside a name): the first and last
// character of every range and the one past each end. xmllint gives the same
// answers for an element of that name.
TEST(TextHelpers, StringIsValidXmlIdAtEveryRangeEdge)
{
    const struct {
        char32_t code;
        bool starts, continues;
    } cases[] = {
        {U',', false, false},   {U'-', false, true},    {U'.', false, true},    {U'/', false, false},
        {U'0', false, true},    {U'9', false, true},    {U':', true, true},     {U';', false, false},
        {U'@', false, false},   {U'A', true, true},     {U'Z', true, true},     {U'[', false, false},
        {U'^', false, false},   {U'_', true, true},     {U'`', false, false},   {U'a', true, true},
        {U'z', true, true},     {U'{', false, false},   {0xB6, false, false},   {0xB7, false, true},
        {0xB8, false, false},   {0xBF, false, false},   {0xC0, true, true},     {0xD6, true, true},
        {0xD7, false, false},   {0xD8, true, true},     {0xF6, true, true},     {0xF7, false, false},
        {0xF8, true, true},     {0x2FF, true, true},    {0x300, false, true},   {0x36F, false, true},
        {0x370, true, true},    {0x37D, true, true},    {0x37E, false, false},  {0x37F, true, true},
        {0x1FFF, true, true},   {0x2000, false, false}, {0x200B, false, false}, {0x200C, true, true},
        {0x200D, true, true},   {0x200E, false, false}, {0x203E, false, false}, {0x203F, false, true},
        {0x2040, false, true},  {0x2041, false, false}, {0x206F, false, false}, {0x2070, true, true},
        {0x218F, true, true},   {0x2190, false, false}, {0x2BFF, false, false}, {0x2C00, true, true},
        {0x2FEF, true, true},   {0x2FF0, false, false}, {0x3000, false, false}, {0x3001, true, true},
        {0xD7FF, true, true},   {0xF8FF, false, false}, {0xF900, true, true},   {0xFDCF, true, true},
        {0xFDD0, false, false}, {0xFDEF, false, false}, {0xFDF0, true, true},   {0xFFFD, true, true},
        {0xFFFE, false, false},
    };
    for (const auto& c : cases) {
        std::string character;
        // Each code point is encoded to UTF-8 by hand; every code in the table is below 0x10000,
        // so three bytes are enough. For 0xB7, the two-byte form is 0xC0|2 = C2, then 0x80|0x37 =
        // B7.
        if (c.code < 0x80) {
            character = std::string(1, static_cast<char>(c.code));
        } else if (c.code < 0x800) {
            character = {static_cast<char>(0xC0 | (c.code >> 6)), static_cast<char>(0x80 | (c.code & 0x3F))};
        } else {
            character = {static_cast<char>(0xE0 | (c.code >> 12)), static_cast<char>(0x80 | ((c.code >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (c.code & 0x3F))};
        }
        std::string alone = character;
        EXPECT_EQ(StringIsValidXmlId(alone), c.starts) << std::hex << "U+" << static_cast<uint32_t>(c.code);
        // The leading "a" puts the character in a continuing position, which the XML Name rules
        // allow for more characters than a first position.
        std::string inside = "a" + character;
        EXPECT_EQ(StringIsValidXmlId(inside), c.continues) << std::hex << "a U+" << static_cast<uint32_t>(c.code);
    }
}

// Accented letters lose their marks and ß becomes "ss", while some letters are dropped entirely,
// such as Å in "Ångström". The euro sign has no mapping and is kept as it is.
TEST(TextHelpers, RemoveDiacriticalMarks)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Caf\xC3\xA9 Stra\xC3\x9F"
         "e",
         "Cafe Strasse"},
        {"\xC3\x85ngstr\xC3\xB6m", "ngstrom"},
        {"\xC3\xA5\xC3\x86\xC3\xA6", "aA"},
        {"\xC5\x92uvre", "uvre"},
        {"\xC5\xA0\xC5\xA1\xC5\xB8\xC5\xBD\xC5\xBE", "SsYZz"},
        {"\xC3\xBF\xC3\xBD\xC3\x97\xC3\xB7", "yy"},
        {"abc\xC3", "abc\xC3"},
        {"\xC3"
         "A",
         ""},
        {"plain", "plain"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveDiacriticalMarks(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextHelpers, AppendStringsTakesTwoToElevenStrings)
{
    // AppendStrings accepts a mix of C strings and std::string arguments, up to eleven in one
    // call.
    EXPECT_EQ(AppendStrings("a", std::string("b")), "ab");
    EXPECT_EQ(AppendStrings("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"), "1234567891011");
}

// The prefix stops at the last whole character that fits in maxBytes. In "abéz" with 3 bytes, é
// occupies bytes 2 and 3, so only "ab" fits. Two euro signs take 6 bytes, so a limit of 5 keeps
// one, and a 4-byte emoji under a limit of 2 leaves "".
TEST(TextHelpers, Utf8PrefixNeverSplitsACharacter)
{
    const struct {
        const char* text;
        size_t maxBytes;
        const char* prefix;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"ab\xC3\xA9z", 3, "ab"},  // é would be cut after its first byte
        {"ab\xC3\xA9z", 4, "ab\xC3\xA9"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},  // the second € would be cut
        {"\xF0\x9F\x98\x80", 2, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8Prefix(c.text, c.maxBytes), c.prefix) << c.text << " / " << c.maxBytes;
}
