// ZipStreamWriterTest.cpp
//
// Archives written by ZipStreamWriter with entries deflated by DeflateStream:
// unzip and Python's zipfile must read them back byte for byte, across many
// chunks of the parallel deflate and past the 65,535 entries that need the
// zip64 end records; each entry's time, taken from a clock the test sets,
// is the same in its local header and the central directory and reads back
// through libzip as the time it was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "util/FileHandle.h"
#include "util/ParallelDeflate.h"
#include "util/ZipStreamWriter.h"
#include "support/CheckedZipArchive.h"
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

// Writes a folder and two deflated entries of text, their times from clock.
void WriteSmallArchive(const std::string& path, const ZipStreamWriter::Clock& clock)
{
    FileHandle out(std::fopen(path.c_str(), "wb"));
    ASSERT_NE(out, nullptr) << path;
    DeflatePool pool(1);
    ZipStreamWriter zip(out.get(), clock);
    ASSERT_EQ(zip.AddFolder("folder/"), "ok");
    for (const char* name : {"folder/a.txt", "b.txt"}) {
        ASSERT_EQ(zip.BeginEntry(name), "ok");
        DeflateStream stream(
            pool, [&zip](const unsigned char* data, size_t size) { return zip.WriteEntryBytes(data, size); }, 3);
        const std::string text = Lines(5000);
        ASSERT_EQ(stream.Write(text.data(), text.size()), "ok");
        ASSERT_EQ(stream.Finish(), "ok");
        ASSERT_EQ(zip.EndEntry(stream.Crc(), stream.Size(), stream.CompressedSize()), "ok");
    }
    ASSERT_EQ(zip.Finish(), "ok");
    ASSERT_EQ(std::fflush(out.get()), 0);
}

uint32_t Read16(const std::string& bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

uint32_t Read32(const std::string& bytes, size_t at)
{
    return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

// An entry's DOS time and date, (date << 16) | time, as its central directory
// entry and its local header give them.
struct HeaderTimes {
    std::string name;
    uint32_t central = 0;
    uint32_t local = 0;
};

// Every entry's times, read from the archive's bytes (no zip64 records).
std::vector<HeaderTimes> EntryHeaderTimes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string bytes = read.str();
    std::vector<HeaderTimes> entries;
    const size_t end = bytes.rfind("PK\5\6");
    if (end == std::string::npos || end + 22 > bytes.size())
        return entries;
    size_t at = Read32(bytes, end + 16);
    for (uint32_t i = 0, count = Read16(bytes, end + 10); i < count && at + 46 <= end; ++i) {
        HeaderTimes entry;
        const uint32_t nameLength = Read16(bytes, at + 28);
        entry.name = bytes.substr(at + 46, nameLength);
        entry.central = Read32(bytes, at + 12);
        const uint32_t local = Read32(bytes, at + 42);
        if (local + 14 <= end)
            entry.local = Read32(bytes, local + 10);
        entries.push_back(entry);
        at += 46 + nameLength + Read16(bytes, at + 30) + Read16(bytes, at + 32);
    }
    return entries;
}

std::string LocalTimeText(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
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

// Names of attachment files come from the user's disk and may hold anything
// but a slash. libzip refuses the whole archive when a name flagged as UTF-8
// is not well-formed or holds a control character, so only the names it
// takes as UTF-8 carry the flag; the rest are read in the old code page.
TEST(ZipStreamWriter, EveryNameKeepsTheArchiveReadable)
{
    const struct {
        const char* name;
        bool readBackAsWritten;
    } cases[] = {
        {"plan.pdf", true},
        {"Caf\xC3\xA9 plan.pdf", true},
        {"tab\tin name.pdf", true},
        {"Caf\xC3\xA9\x01.pdf", false},
        {"plan\xE9.pdf", false},
        {"cut\xC3.pdf", false},
        {"ctrl\x1F.pdf", false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string archive = folder.Path("names.zip");
        {
            FileHandle out(std::fopen(archive.c_str(), "wb"));
            ASSERT_NE(out, nullptr);
            ZipStreamWriter zip(out.get());
            ASSERT_EQ(zip.BeginEntry(c.name), "ok") << c.name;
            ASSERT_EQ(zip.EndEntry(0, 0, 0), "ok") << c.name;
            ASSERT_EQ(zip.Finish(), "ok") << c.name;
        }
        const CheckedZipArchive checked(archive);
        ASSERT_NE(checked.archive, nullptr) << c.name << ": " << checked.failure;
        ASSERT_EQ(zip_get_num_entries(checked.archive, 0), 1) << c.name;
        const char* read = zip_get_name(checked.archive, 0, ZIP_FL_ENC_GUESS);
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(std::string(read) == c.name, c.readBackAsWritten) << c.name << " read back as " << read;
    }
}

// Each call of the clock is two seconds after the one before, so every read
// of it falls in a later DOS tick: an entry whose time was read again for
// the central directory would get a second, different time there, which
// libzip's consistency check refuses.
TEST(ZipStreamWriter, EntryTimeIsTheSameInLocalHeaderAndCentralDirectory)
{
    TempFolder folder;
    const std::string archive = folder.Path("ticks.zip");
    std::tm start{};
    start.tm_year = 2024 - 1900;
    start.tm_mon = 5;
    start.tm_mday = 14;
    start.tm_hour = 9;
    start.tm_isdst = -1;
    std::time_t next = std::mktime(&start);
    ASSERT_NO_FATAL_FAILURE(WriteSmallArchive(archive, [&next] {
        const std::time_t now = next;
        next += 2;
        return now;
    }));

    const std::vector<HeaderTimes> entries = EntryHeaderTimes(archive);
    ASSERT_EQ(entries.size(), 3u);
    for (const HeaderTimes& entry : entries)
        EXPECT_EQ(entry.central, entry.local) << entry.name;
    const CheckedZipArchive checked(archive);
    EXPECT_NE(checked.archive, nullptr) << checked.failure;
}

// The written time reads back through libzip as the local time of writing,
// its seconds rounded down to DOS's 2-second steps: one case in every month,
// on each month's last day, at hours no change of daylight saving time
// comes near.
TEST(ZipStreamWriter, EntryTimesReadBackAsTheTimeOfWriting)
{
    const struct {
        int year, month, day, hour, minute, second;
        const char* expected;
    } cases[] = {
        {2024, 1, 31, 23, 59, 59, "2024-01-31 23:59:58"},  // the last second before midnight
        {2024, 2, 29, 12, 0, 1, "2024-02-29 12:00:00"},
        {2025, 3, 31, 10, 30, 31, "2025-03-31 10:30:30"},
        {2025, 4, 30, 11, 11, 11, "2025-04-30 11:11:10"},
        {1980, 5, 31, 8, 0, 0, "1980-05-31 08:00:00"},  // the first year DOS dates hold
        {2030, 6, 30, 16, 45, 2, "2030-06-30 16:45:02"},
        {2024, 7, 31, 13, 14, 15, "2024-07-31 13:14:14"},
        {2024, 8, 31, 21, 0, 59, "2024-08-31 21:00:58"},
        {2024, 9, 30, 7, 59, 58, "2024-09-30 07:59:58"},
        {2021, 10, 31, 18, 20, 21, "2021-10-31 18:20:20"},
        {2023, 11, 30, 6, 7, 8, "2023-11-30 06:07:08"},
        {2107, 12, 31, 23, 59, 59, "2107-12-31 23:59:58"},  // the last year DOS dates hold
    };
    TempFolder folder;
    for (const auto& c : cases) {
        std::tm written{};
        written.tm_year = c.year - 1900;
        written.tm_mon = c.month - 1;
        written.tm_mday = c.day;
        written.tm_hour = c.hour;
        written.tm_min = c.minute;
        written.tm_sec = c.second;
        written.tm_isdst = -1;
        const std::time_t when = std::mktime(&written);
        const std::string archive = folder.Path("month-" + std::to_string(c.month) + ".zip");
        ASSERT_NO_FATAL_FAILURE(WriteSmallArchive(archive, [when] { return when; })) << c.expected;

        const CheckedZipArchive checked(archive);
        ASSERT_NE(checked.archive, nullptr) << c.expected << ": " << checked.failure;
        ASSERT_EQ(zip_get_num_entries(checked.archive, 0), 3) << c.expected;
        for (zip_uint64_t i = 0; i < 3; ++i) {
            zip_stat_t stat;
            ASSERT_EQ(zip_stat_index(checked.archive, i, 0, &stat), 0) << c.expected;
            ASSERT_TRUE(stat.valid & ZIP_STAT_MTIME) << c.expected;
            EXPECT_EQ(LocalTimeText(stat.mtime), c.expected) << stat.name;
        }
    }
}

}  // namespace
