// CsvLineSplitTest.cpp
//
// Splitting CSV and MER records: quoting and escaped quotes, white space,
// records that run over several lines, bracketed number lists, and the
// marker byte.
#include "util/ChunkedFile.h"
#include "util/CsvLineSplit.h"
#include "util/Escaping.h"

#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

struct SplitResult {
    std::vector<std::string> fields;
    int lineCounter = 0;
    std::string nextLine;  // what the caller reads after the record
};

// Writes the file, reads its first line as the caller does, splits the
// record that starts there.
SplitResult Split(const std::string& content, int expectedFieldCount, bool bracketMode = false, char separator = ',')
{
    Poco::TemporaryFile temporary;
    {
        std::ofstream out(temporary.path(), std::ios::binary);
        out << content;
    }
    ChunkedFile file(temporary.path().c_str(), 4096);
    SplitResult result;
    std::string first = file.ReadLine();
    SplitCsvLine(first, separator, file, &result.lineCounter, expectedFieldCount, result.fields, bracketMode);
    result.nextLine = file.ReadLine();
    return result;
}

using Fields = std::vector<std::string>;

std::string Show(const Fields& fields)
{
    std::string text = "[";
    for (const auto& f : fields)
        text += "<" + f + ">";
    return text + "]";
}

}  // namespace

TEST(CsvLineSplit, SingleLineRecords)
{
    const struct {
        const char* line;
        Fields expected;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,b,", {"a", "b", ""}},
        {"", {}},
        {"   ", {}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"a,\"\",c", {"a", "", "c"}},
        {"\"say \"\"hi\"\"\",b", {"say \"hi\"", "b"}},
        {"ab\"\"c,d", {"ab\"c", "d"}},
        {"\"\"\"abc\"\"\",x", {"abc", "x"}},
        {"x,\"\"\"abc\"\"\"", {"x", "abc"}},
        {"x, \"\"\"abc\"\"\"", {"x", "abc"}},
        {"x,\"\"\"\"", {"x", ""}},
        {"ab\"c,d", {"ab\"c", "d"}},
        {"a,b\"", {"a", "b\""}},
        {"a,b\"\"", {"a", "b\""}},
        {"  a,\tb , c d ", {"a", "b", "c d"}},
        {"\"line1\x0Bline2\",x", {"line1\nline2", "x"}},
        {"\x01,a\x01"
         "b",
         {"", "a\"b"}},
        {"  \"quoted\"  ,b", {"quoted", "b"}},
        // The shortest quoted field, two quotes made of escaped ones, is empty.
        {"\x01\x01,b", {"", "b"}},
    };
    for (const auto& c : cases) {
        SplitResult result = Split(c.line, -1);
        EXPECT_EQ(Show(result.fields), Show(c.expected)) << '"' << c.line << '"';
        EXPECT_EQ(result.lineCounter, 0) << '"' << c.line << '"';
    }
}

TEST(CsvLineSplit, RecordsAcrossLines)
{
    const struct {
        const char* content;
        int expected;
        Fields fields;
        int lines;
        const char* next;
    } cases[] = {
        // A quoted field over two lines keeps an LF at the break.
        {"a,\"one\ntwo\",c\nnext", 3, {"a", "one\ntwo", "c"}, 1, "next"},
        // A blank line inside the field is skipped.
        {"a,\"one\n\n  \ntwo\",c\nnext", 3, {"a", "one\ntwo", "c"}, 3, "next"},
        // Three fields, then two on the next line, make one record of five.
        {"a,b,c\nd,e\nnext", 5, {"a", "b", "c", "d", "e"}, 1, "next"},
        // With -1 the second line is left for the caller.
        {"a,b,c\nd,e\n", -1, {"a", "b", "c"}, 0, "d,e"},
        // An empty line with a larger count gives one empty field and goes on.
        {"\nx,y\nnext", 3, {"", "x", "y"}, 1, "next"},
        // A record that stays short at the end of the file keeps its fields.
        {"a,b\n", 5, {"a", "b"}, 0, ""},
        // Quotes that never close: the open field is lost at the end of the file.
        {"a,\"open\nmore\n", 3, {"a"}, 1, ""},
        // CR LF line ends, doubled quotes on a continuation line.
        {"a,\"x\r\n\"\"y\"\"\",c\r\nnext", 3, {"a", "x\n\"y\"", "c"}, 1, "next"},
    };
    for (const auto& c : cases) {
        SplitResult result = Split(c.content, c.expected);
        EXPECT_EQ(Show(result.fields), Show(c.fields)) << '"' << c.content << '"';
        EXPECT_EQ(result.lineCounter, c.lines) << '"' << c.content << '"';
        EXPECT_EQ(result.nextLine, c.next) << '"' << c.content << '"';
    }
}

TEST(CsvLineSplit, BracketMode)
{
    const struct {
        const char* line;
        bool bracketMode;
        Fields expected;
    } cases[] = {
        {"(1.5, -80.25),x", true, {"(1.5, -80.25)", "x"}},
        {"[1e5,[2,3]],x", true, {"[1e5,[2,3]]", "x"}},
        {"(ab, cd),x", true, {"(ab", "cd)", "x"}},
        {"(1.5, -80.25),x", false, {"(1.5", "-80.25)", "x"}},
        {"a(1,2)", true, {"a(1", "2)"}},  // brackets count only at a field's start
        {"\"(1,2)\",x", true, {"(1,2)", "x"}},
    };
    for (const auto& c : cases) {
        SplitResult result = Split(c.line, -1, c.bracketMode);
        EXPECT_EQ(Show(result.fields), Show(c.expected)) << '"' << c.line << "\" brackets " << c.bracketMode;
    }
}

TEST(CsvLineSplit, OtherSeparators)
{
    SplitResult tabs = Split("a\tb c\t\"d\te\"", -1, false, '\t');
    EXPECT_EQ(Show(tabs.fields), Show({"a", "b c", "d\te"}));
    SplitResult semicolons = Split("(1;2);x,y", -1, true, ';');
    EXPECT_EQ(Show(semicolons.fields), Show({"(1", "2)", "x,y"}));
}

TEST(CsvLineSplit, LongLineIsSplitWhole)
{
    std::string line;
    std::string value(50000, 'v');
    line = value + ",\"" + value + "\"";
    testing::internal::CaptureStdout();
    SplitResult result = Split(line, -1);
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result.fields.size(), 2u);
    EXPECT_EQ(result.fields[0], value);
    EXPECT_EQ(result.fields[1], value);
    EXPECT_NE(log.find("SplitCsvLine() 100000"), std::string::npos);
}

// What the CSV and MER writers escape reads back as it was written, for the
// values a user can type. Three kinds of value do not survive, on purpose:
// files written by programs that quote a value twice must read as their
// values, so a field that begins and ends with a quote loses those quotes
// ("abc" reads abc) and a field of one quote (four quotes when written) reads
// empty; white space around a value is trimmed, and a TAB reads as a space.
TEST(CsvLineSplit, EscapedFieldsReadBack)
{
    const char* values[] = {
        "plain",   "",    "a,b", "say \"hi\" now", "x,\"\"y",      "x, \"\"y", "a, \"\"\"b", "x,\"", "\",b",
        "\"\"\",", "a\"", "\"a", "two\nlines",     "1,\"\"\"\",2",
    };
    for (const char* value : values) {
        for (bool mer : {false, true}) {
            const std::string escaped = mer ? GetEscapedMerString(value) : GetEscapedCsvString(value);
            SplitResult result = Split("before," + escaped + ",after\nnext", 3);
            const Fields expected = {"before", value, "after"};
            EXPECT_EQ(Show(result.fields), Show(expected)) << (mer ? "MER " : "CSV ") << escaped;
            EXPECT_EQ(result.nextLine, "next") << escaped;
            // The value as the record's first field takes the line-start rule.
            SplitResult first = Split(escaped + ",after\n", 2);
            EXPECT_EQ(Show(first.fields), Show({value, "after"})) << (mer ? "MER " : "CSV ") << escaped;
        }
    }
    // The kept exceptions.
    EXPECT_EQ(Show(Split("a," + GetEscapedCsvString("\"abc\""), -1).fields), Show({"a", "abc"}));
    EXPECT_EQ(Show(Split("a," + GetEscapedCsvString("\""), -1).fields), Show({"a", ""}));
    EXPECT_EQ(Show(Split("a," + GetEscapedCsvString(" b "), -1).fields), Show({"a", "b"}));
    EXPECT_EQ(Show(Split("a," + GetEscapedCsvString("b\tc"), -1).fields), Show({"a", "b c"}));
}
