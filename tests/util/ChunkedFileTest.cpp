// ChunkedFileTest.cpp
//
// Tests of line reading through ChunkedFile (line ends, byte-order marks,
// UTF-16, NUL bytes, lines longer than the buffer, characters split between
// reads) and of the FILE owner TextFileObject, on real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "util/ChunkedFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path, int chunkSize = 4096)
{
    ChunkedFile file(path.c_str(), chunkSize);
    std::vector<std::string> lines;
    while (!file.IsEof())
        lines.push_back(file.ReadLine());
    return lines;
}

// UTF-16 bytes of ASCII text (and of any unit given as \uXXXX by the caller).
std::string Utf16(const std::u16string& text, bool littleEndian)
{
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

}  // namespace

TEST(ChunkedFile, LineEnds)
{
    using Lines = std::vector<std::string>;
    const struct {
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r", {"a"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"", {}},
        {"\n", {""}},
        {std::string("a\0b\n", 4), {"a b"}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.Write("lines.txt", c.bytes);
        EXPECT_EQ(ReadLines(path), c.expected) << testing::PrintToString(c.bytes);
        EXPECT_EQ(ReadLines(path, 16), c.expected) << testing::PrintToString(c.bytes) << " with a 16-byte buffer";
    }
}

TEST(ChunkedFile, EmptyFileAndEndOfFile)
{
    TempFolder folder;
    ChunkedFile file(folder.Write("empty.txt", "").c_str(), 4096);
    EXPECT_TRUE(file.IsEof());
    EXPECT_EQ(file.ReadLine(), "");

    ChunkedFile oneLine(folder.Write("one.txt", "x\n").c_str(), 4096);
    EXPECT_EQ(oneLine.ReadLine(), "x");
    EXPECT_TRUE(oneLine.IsEof());
    EXPECT_EQ(oneLine.ReadLine(), "");
    EXPECT_EQ(oneLine.position, 2);
}

TEST(ChunkedFile, MissingFileReadsAsEmpty)
{
    TempFolder folder;
    ChunkedFile file(folder.Path("missing.txt").c_str(), 4096);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.IsEof());
    EXPECT_EQ(file.ReadLine(), "");
    EXPECT_EQ(file.ReadEntireFileAsString(), "");

    ChunkedFile later("", 4096);
    EXPECT_TRUE(later.IsEof());
    later.Open(folder.Write("later.txt", "opened\nlater").c_str());
    EXPECT_EQ(later.ReadLine(), "opened");
    EXPECT_EQ(later.ReadLine(), "later");
}

TEST(ChunkedFile, ByteOrderMarks)
{
    TempFolder folder;
    ChunkedFile utf8(folder
                         .Write("utf8.txt",
                                "\xEF\xBB\xBF"
                                "caf\xC3\xA9\nx")
                         .c_str(),
                     4096);
    EXPECT_TRUE(utf8.utf8Mark);
    EXPECT_EQ(utf8.size, 7);
    EXPECT_EQ(utf8.ReadLine(), "caf\xC3\xA9");
    EXPECT_EQ(utf8.ReadLine(), "x");
    EXPECT_TRUE(utf8.IsEof());

    for (bool littleEndian : {true, false}) {
        const std::string path = folder.Write("utf16.txt", Utf16(u"ab\r\nc\u00e9\u20ac", littleEndian));
        ChunkedFile file(path.c_str(), 4096);
        EXPECT_EQ(file.utf16LittleEndian, littleEndian);
        EXPECT_EQ(file.utf16BigEndian, !littleEndian);
        EXPECT_EQ(file.ReadLine(), "ab");
        EXPECT_EQ(file.ReadLine(), "c\xC3\xA9\xE2\x82\xAC");
        EXPECT_TRUE(file.IsEof());
        EXPECT_EQ(file.errorText, "");
    }

    ChunkedFile shortFile(folder.Write("short.txt", "\xEF\xBB").c_str(), 4096);
    EXPECT_EQ(shortFile.ReadEntireFileAsString(), "\xEF\xBB") << "two bytes are too short for the UTF-8 mark";
}

TEST(ChunkedFile, Utf16CharacterSplitBetweenReadsStaysWhole)
{
    // With a 16-byte buffer each read takes 8 bytes; placing the surrogate
    // pair of U+1F600 at every offset makes one of them straddle two reads.
    TempFolder folder;
    for (size_t padding = 0; padding < 6; ++padding) {
        std::u16string text(padding, u'x');
        text += u"\U0001F600\u00e9\n";
        const std::string path = folder.Write("split.txt", Utf16(text, true));
        ChunkedFile file(path.c_str(), 16);
        EXPECT_EQ(file.ReadLine(), std::string(padding, 'x') + "\xF0\x9F\x98\x80\xC3\xA9") << "padding " << padding;
        EXPECT_EQ(file.errorText, "") << "padding " << padding;
    }

    const std::string broken = folder.Write("broken.txt",
                                            Utf16(u"a\xD800"
                                                  u"b",
                                                  true) +
                                                "z");
    ChunkedFile file(broken.c_str(), 4096);
    EXPECT_EQ(file.ReadEntireFileAsString(), "a??");
    EXPECT_EQ(file.errorText, "error converting from UTF-16 to UTF-8");
}

// A file that another program shortens after it was opened is read up to
// where its bytes now end: nothing is delivered for the bytes it lost, and
// the reading ends instead of waiting for them. The cut lies beyond what the
// standard library buffers at the opening, inside one of the reads or
// exactly at the end of one (with 16-byte and 4096-byte buffers alike).
TEST(ChunkedFile, FileShortenedAfterOpeningEndsWhereItsBytesEnd)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    const std::u16string wide(text.begin(), text.end());
    const struct {
        const char* name;
        std::string bytes;
        size_t kept;           // bytes of the file left after the cut
        std::string expected;  // everything read after the cut
    } cases[] = {
        {"8-bit", text, 65537, text.substr(0, 65537)},
        {"8-bit at a read's end", text, 65536, text.substr(0, 65536)},
        {"UTF-16 LE", Utf16(wide, true), 2 + 2 * 40001, text.substr(0, 40001)},
        {"UTF-16 BE", Utf16(wide, false), 2 + 2 * 40001, text.substr(0, 40001)},
        {"UTF-16 at a read's end", Utf16(wide, true), 2 + 65536, text.substr(0, 32768)},
        {"UTF-16 with an odd byte", Utf16(wide, false), 2 + 2 * 40001 + 1, text.substr(0, 40001) + "?"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        for (int chunkSize : {16, 4096}) {
            const std::string path = folder.Write("shortened.txt", c.bytes);
            ChunkedFile file(path.c_str(), chunkSize);
            std::filesystem::resize_file(path, c.kept);
            const std::string read = file.ReadEntireFileAsString();
            EXPECT_TRUE(read == c.expected) << c.name << ", chunk " << chunkSize << ": " << read.size()
                                            << " bytes read, ending "
                                            << testing::PrintToString(read.substr(read.size() < 8 ? 0 : read.size() - 8));
            EXPECT_TRUE(file.IsEof()) << c.name << ", chunk " << chunkSize;
        }
    }
}

TEST(ChunkedFile, LongLinesAndWholeFile)
{
    TempFolder folder;
    const std::string longLine(10000, 'q');
    const std::string bytes = longLine + "\r\n" + std::string("a\0b", 3) + "\r";
    const std::string path = folder.Write("long.txt", bytes);
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{longLine, "a b"}));

    ChunkedFile file(path.c_str(), 4096);
    EXPECT_EQ(file.ReadLine(), longLine);
    EXPECT_EQ(file.ReadEntireFileAsString(), "a b\r") << "the rest, NUL delivered as a space";
    EXPECT_TRUE(file.IsEof());
}

TEST(TextFileObject, WritesReadsAndCloses)
{
    TempFolder folder;
    const Poco::Path path(folder.Path("out.txt"));
    {
        TextFileObject file(path, "w");
        ASSERT_NE(file.file, nullptr);
        std::string text = std::string("one\0two", 7);
        EXPECT_EQ(file.WriteEntireFile(text), "ok");
    }
    {
        TextFileObject file(path, "a");
        std::fprintf(file.file, "%s\n", "three");
    }
    TextFileObject file(path, "rb");
    EXPECT_EQ(file.size, 13);
    std::vector<unsigned char> bytes{'o', 'l', 'd'};
    EXPECT_EQ(file.ReadEntireFile(bytes), "ok");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("one\0twothree\n", 13));
    file.Close();
    EXPECT_EQ(file.file, nullptr);
    file.Close();

    TextFileObject missing(Poco::Path(folder.Path("no/such/file.txt")), "r");
    EXPECT_EQ(missing.file, nullptr);
    EXPECT_NE(missing.ReadEntireFile(bytes), "ok");
    EXPECT_TRUE(bytes.empty());
    std::string text = "x";
    EXPECT_NE(missing.WriteEntireFile(text), "ok");
}

// A write past a file size limit fails as on a full disk.
TEST(TextFileObject, ReportsAFailedWrite)
{
    TempFolder folder;
    TextFileObject full(Poco::Path(folder.Path("full.txt")), "w");
    ASSERT_NE(full.file, nullptr);
    std::string text(100, 'x');
    FileSizeLimit limit(16);
    ASSERT_TRUE(limit.IsSet());
    EXPECT_EQ(full.WriteEntireFile(text),
              "TextFileObject::WriteEntireFile() could not write every byte (File too large)");
}
