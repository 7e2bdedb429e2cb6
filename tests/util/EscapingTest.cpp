// EscapingTest.cpp
//
// The escaped forms of text values for XML markup and element text, JSON
// strings, and CSV and MER fields, byte for byte.

#include <gtest/gtest.h>

#include "util/Escaping.h"

TEST(Escaping, XmlEncodeString)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"it's", "it&#39;s"},
        {"a & b", "a &amp; b"},
        {"<a href=\"x\">", "&lt;a href=&quot;x&quot;&gt;"},
        {std::string("plain\x01\xc3\xa9", 8), std::string("plain\x01\xc3\xa9", 8)},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        XmlEncodeString(text);
        EXPECT_EQ(text, c.expected) << '"' << c.text << '"';
    }
}

TEST(Escaping, XmlEncodeTextString)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a\x01"
         "b",
         "a.b"},
        {"x > y \"q\" 'a' & z < w", "x > y \"q\" 'a' &amp; z &lt; w"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"tab\there\nline\rend", "tab\there\nline\rend"},
        {"bad \xff byte", "bad . byte"},
        {"\xef\xbf\xbe", "."},  // U+FFFE is not an XML character
        {"\xf0\x9f\x98\x80 & <", "\xf0\x9f\x98\x80 &amp; &lt;"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        XmlEncodeTextString(text);
        EXPECT_EQ(text, c.expected) << '"' << c.text << '"';
    }
}

TEST(Escaping, JsonEncodeString)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"C:\\Users\\me", "C:\\\\Users\\\\me"},
        {"\x0b", "\\u000b"},
        {"\x1f", "\\u001f"},
        {std::string("\0", 1), "\\u0000"},
        {"line\nquote\"", "line\\nquote\\\""},
        {"\b\t\f\r", "\\b\\t\\f\\r"},
        {"caf\xc3\xa9 / \x7f", "caf\xc3\xa9 / \x7f"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonEncodeString(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Escaping, CsvAndMerFields)
{
    const struct {
        std::string text;
        std::string csv;
        std::string mer;
    } cases[] = {
        {"word", "word", "\"word\""},
        {"", "", "\"\""},
        {"a,b", "\"a,b\"", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"one\r\ntwo", "\"one\r\ntwo\"", "\"one\x0btwo\""},
        {"one\ntwo\nthree", "\"one\ntwo\nthree\"", "\"one\x0btwo\x0bthree\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetEscapedCsvString(c.text), c.csv) << '"' << c.text << '"';
        EXPECT_EQ(GetEscapedMerString(c.text), c.mer) << '"' << c.text << '"';
    }
}

// Each character that ends a line, alone and at either end of a value, and
// a quote at the very start, at the very end and as the whole value: the
// CSV field is quoted for any of them (and only for them), the MER field
// drops every CR and turns every LF into a vertical tab. Spaces, TABs,
// other control bytes and non-ASCII text stand as they are.
TEST(Escaping, CsvAndMerFieldsAtEveryLineEndAndQuotePlace)
{
    const struct {
        std::string text;
        std::string csv;
        std::string mer;
    } cases[] = {
        {"\r", "\"\r\"", "\"\""},
        {"\n", "\"\n\"", "\"\x0b\""},
        {"\r\n", "\"\r\n\"", "\"\x0b\""},
        {"\n\r", "\"\n\r\"", "\"\x0b\""},
        {"a\rb", "\"a\rb\"", "\"ab\""},
        {"a\nb", "\"a\nb\"", "\"a\x0b"
                             "b\""},
        {"\rab", "\"\rab\"", "\"ab\""},
        {"ab\r", "\"ab\r\"", "\"ab\""},
        {"\nab", "\"\nab\"", "\"\x0b"
                             "ab\""},
        {"ab\n", "\"ab\n\"", "\"ab\x0b\""},
        {"a\n\nb", "\"a\n\nb\"", "\"a\x0b\x0b"
                                 "b\""},
        {"\"", "\"\"\"\"", "\"\"\"\""},
        {"\"\"", "\"\"\"\"\"\"", "\"\"\"\"\"\""},
        {"\"a", "\"\"\"a\"", "\"\"\"a\""},
        {"a\"", "\"a\"\"\"", "\"a\"\"\""},
        {"\"a\"", "\"\"\"a\"\"\"", "\"\"\"a\"\"\""},
        {"a\"\r", "\"a\"\"\r\"", "\"a\"\"\""},
        {",", "\",\"", "\",\""},
        {",a,", "\",a,\"", "\",a,\""},
        {" a ", " a ", "\" a \""},
        {"\ta\t", "\ta\t", "\"\ta\t\""},
        {"a\x0b"
         "b",
         "a\x0b"
         "b",
         "\"a\x0b"
         "b\""},
        {"\x01\x1f\x7f", "\x01\x1f\x7f", "\"\x01\x1f\x7f\""},
        {"Cr\xc3\xa8me \xe2\x80\x9c" "br\xc3\xbbl\xc3\xa9" "e\xe2\x80\x9d",
         "Cr\xc3\xa8me \xe2\x80\x9c" "br\xc3\xbbl\xc3\xa9" "e\xe2\x80\x9d",
         "\"Cr\xc3\xa8me \xe2\x80\x9c" "br\xc3\xbbl\xc3\xa9" "e\xe2\x80\x9d\""},
        {"caf\xe9", "caf\xe9", "\"caf\xe9\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetEscapedCsvString(c.text), c.csv) << '"' << c.text << '"';
        EXPECT_EQ(GetEscapedMerString(c.text), c.mer) << '"' << c.text << '"';
    }
}

// Every byte that can stand in XML element text, at the edges of the ranges
// XML 1.0 allows: those outside become ".", the first and last allowed of
// each range stay, and only & and < are escaped, at either end of the text.
TEST(Escaping, XmlTextKeepsEveryAllowedCharacterAndNoOther)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"\x08", "."},
        {"\x09", "\x09"},
        {"\x0a", "\x0a"},
        {"\x0b", "."},
        {"\x0c", "."},
        {"\x0d", "\x0d"},
        {"\x0e", "."},
        {"\x1f", "."},
        {"\x20", "\x20"},
        {"\x7f", "\x7f"},
        {"\xc2\x80", "\xc2\x80"},
        {"\xed\x9f\xbf", "\xed\x9f\xbf"},       // U+D7FF
        {"\xee\x80\x80", "\xee\x80\x80"},       // U+E000
        {"\xef\xbf\xbd", "\xef\xbf\xbd"},       // U+FFFD
        {"\xef\xbf\xbf", "."},                  // U+FFFF
        {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},  // U+10000
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},  // U+10FFFF
        {"\x0b"
         "a\x0b",
         ".a."},
        {"&a<", "&amp;a&lt;"},
        {"<&", "&lt;&amp;"},
        {"\x01&", ".&amp;"},
        {"\"'>", "\"'>"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        XmlEncodeTextString(text);
        EXPECT_EQ(text, c.expected) << "hex of input: " << [&] {
            std::string hex;
            for (unsigned char b : c.text)
                hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
            return hex;
        }();
    }
}

// Every ASCII byte in a JSON string: the control bytes below the space are
// escaped (by their short form where JSON has one), a quote and a backslash
// are escaped at the start, the end or alone, and nothing else is touched.
TEST(Escaping, JsonStringEscapesEveryControlByteAndNothingElse)
{
    const char* shortForms[0x20] = {};
    shortForms['\b'] = "\\b";
    shortForms['\t'] = "\\t";
    shortForms['\n'] = "\\n";
    shortForms['\f'] = "\\f";
    shortForms['\r'] = "\\r";
    for (int byte = 0; byte < 0x80; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        std::string expected = text;
        if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            expected = shortForms[byte] ? shortForms[byte] : escape;
        } else if (byte == '"') {
            expected = "\\\"";
        } else if (byte == '\\') {
            expected = "\\\\";
        }
        EXPECT_EQ(JsonEncodeString(text), expected) << "byte " << byte;
        EXPECT_EQ(JsonEncodeString("a" + text), "a" + expected) << "byte " << byte << " at the end";
        EXPECT_EQ(JsonEncodeString(text + "a"), expected + "a") << "byte " << byte << " at the start";
    }
}
