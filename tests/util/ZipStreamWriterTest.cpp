// ZipStreamWriterTest.cpp
//
// Archives written by ZipStreamWriter with entries deflated by DeflateStream:
// unzip and Python's zipfile must read them back byte for byte, across many
// chunks of the parallel deflate and past the 65,535 entries that need the
// zip64 end records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "util/ParallelDeflate.h"
#include "util/ZipStreamWriter.h"
#include "support/TempFolder.h"

namespace {

int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Text that deflates like export lines but never repeats exactly.
std::string Lines(size_t bytes)
{
    std::string text;
    for (unsigned i = 0; text.size() < bytes; ++i)
        text += "\t\t<chemical recordid=\"C-" + std::to_string(i * 2654435761u % 1000003u) + "\">Name " +
            std::to_string(i) + "</chemical>\n";
    text.resize(bytes);
    return text;
}

TEST(ZipStreamWriter, ArchivesReadBackByteForByte)
{
    const struct {
        const char* label;
        size_t textBytes;  // one deflated entry of this size
        size_t folders;    // folder entries before it
        unsigned threads;
    } cases[] = {
        {"empty entry", 0, 0, 2},
        {"one chunk", 1000, 1, 1},
        {"many chunks on several threads", 5 * 1024 * 1024 + 17, 2, 4},
        {"more entries than 16 bits count", 3000, 70000, 2},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string archive = folder.Path("a.zip");
        const std::string text = Lines(c.textBytes);
        FILE* out = std::fopen(archive.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        {
            DeflatePool pool(c.threads);
            ZipStreamWriter zip(out);
            for (size_t i = 0; i < c.folders; ++i)
                ASSERT_EQ(zip.AddFolder("f" + std::to_string(i) + "/"), "ok") << c.label;
            ASSERT_EQ(zip.BeginEntry("dir/text é.xml"), "ok") << c.label;
            DeflateStream stream(
                pool, [&zip](const unsigned char* data, size_t size) { return zip.WriteEntryBytes(data, size); }, 3);
            for (size_t at = 0; at < text.size(); at += 70001)
                ASSERT_EQ(stream.Write(text.data() + at, std::min<size_t>(70001, text.size() - at)), "ok");
            ASSERT_EQ(stream.Finish(), "ok") << c.label;
            EXPECT_EQ(stream.Size(), text.size()) << c.label;
            ASSERT_EQ(zip.EndEntry(stream.Crc(), stream.Size(), stream.CompressedSize()), "ok") << c.label;
            ASSERT_EQ(zip.Finish(), "ok") << c.label;
        }
        ASSERT_EQ(std::fclose(out), 0);
        std::string output;
        EXPECT_EQ(RunCommand("unzip -tq '" + archive + "'", output), 0) << c.label << output;
        const std::string script = folder.Write("read.py", "import sys,zipfile\n"
                                                          "z=zipfile.ZipFile(sys.argv[1])\n"
                                                          "assert z.testzip() is None\n"
                                                          "sys.stdout.buffer.write(z.read('dir/text \\u00e9.xml'))\n");
        EXPECT_EQ(RunCommand("python3 '" + script + "' '" + archive + "'", output), 0) << c.label;
        EXPECT_TRUE(output == text) << c.label << ": " << output.size() << " bytes read back of " << text.size();
    }
}

}  // namespace
