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
