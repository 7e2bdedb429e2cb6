// AtomicOutputFileTest.cpp
//
// What the exports and the other whole-file writes rely on in
// AtomicOutputFile, WriteWholeFile and CopyFileBlocks: a commit replaces the
// destination unless the caller's cancel check says stop, which leaves the
// previous bytes and no temporary file; only files and devices are outputs; a
// file whose writing failed part way is never put in place; links are
// followed 40 deep; a block copy asks the check before every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <Poco/File.h>

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "util/AtomicOutputFile.h"
#include "util/CancelCheck.h"

namespace {

std::vector<std::string> NamesInFolder(const std::string& folder)
{
    std::vector<std::string> names;
    Poco::File(folder).list(names);
    return names;
}

TEST(AtomicOutputFile, CommitReplacesTheFileUnlessTheCallerCanceled)
{
    const struct {
        const char* name;
        CancelCheck canceled;
        bool replaced;
    } cases[] = {
        {"no check", CancelCheck(), true},
        {"not canceled", [] { return false; }, true},
        {"canceled", [] { return true; }, false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = folder.Write("out.txt", "previous");
        AtomicOutputFile file;
        ASSERT_EQ(file.Open(path), "ok") << c.name;
        std::fputs("new", file.File());
        const WriteOutcome committed = file.Commit(c.canceled);
        EXPECT_EQ(committed.IsDone(), c.replaced) << c.name;
        EXPECT_EQ(committed.IsCanceled(), !c.replaced) << c.name;
        EXPECT_EQ(committed.Message(), "") << c.name;
        EXPECT_EQ(TempFolder::Read(path), c.replaced ? "new" : "previous") << c.name;
        EXPECT_EQ(NamesInFolder(folder.path), std::vector<std::string>{"out.txt"}) << c.name;
    }
}

// A pipe is refused even while it has a reader: without one, opening it
// would wait for one.
TEST(AtomicOutputFile, OnlyFilesAndDevicesAreOutputs)
{
    TempFolder folder;
    const std::string pipe = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string subfolder = folder.Path("folder");
    Poco::File(subfolder).createDirectories();
    const struct {
        std::string path;
        bool opens;
    } cases[] = {{"/dev/null", true}, {pipe, false}, {subfolder, false}};
    for (const auto& c : cases) {
        AtomicOutputFile file;
        EXPECT_EQ(file.Open(c.path) == "ok", c.opens) << c.path;
        if (!c.opens)
            continue;
        std::fputs("written", file.File());
        EXPECT_TRUE(file.Commit().IsDone()) << c.path;
    }
    ::close(reader);
    std::vector<std::string> names = NamesInFolder(folder.path);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "pipe"}));
}

// The writer of the files made whole in memory (the configuration, the map
// style, the reference files, the import reports): any bytes, none included,
// replace the file with no temporary file left; a failed write is reported.
TEST(AtomicOutputFile, WriteWholeFileReplacesTheFileOrReportsWhy)
{
    TempFolder folder;
    const std::string path = folder.Write("config.json", "previous");
    for (const std::string& bytes : {std::string("{\"new\": true}"), std::string("a\0b", 3), std::string()}) {
        EXPECT_EQ(WriteWholeFile(path, bytes), "ok") << bytes.size();
        EXPECT_EQ(TempFolder::Read(path), bytes) << bytes.size();
        EXPECT_EQ(NamesInFolder(folder.path), std::vector<std::string>{"config.json"}) << bytes.size();
    }
    const struct {
        std::string path;
        std::string message;
    } failures[] = {
        {folder.Path("missing/config.json"),
         "AtomicOutputFile::Open() cannot resolve the folder of " + folder.Path("missing/config.json")},
        {"/dev/full", "AtomicOutputFile::Commit() could not write /dev/full: "},
    };
    for (const auto& c : failures) {
        const std::string status = WriteWholeFile(c.path, std::string(1 << 16, 'x'));
        EXPECT_EQ(status.rfind(c.message, 0), 0u) << c.path << ": " << status;
    }
    EXPECT_EQ(NamesInFolder(folder.path), std::vector<std::string>{"config.json"});
}

// A write that fails part way (here at a file size limit, as at a full
// disk) leaves the stream's error set while nothing is left to flush: the
// commit still fails, and the previous file stays whole.
TEST(AtomicOutputFile, FileCutShortIsNeverPutInPlace)
{
    TempFolder folder;
    const std::string path = folder.Write("out.txt", "previous");
    AtomicOutputFile file;
    ASSERT_EQ(file.Open(path), "ok");
    const std::string bytes(1 << 16, 'x');
    size_t written = 0;
    WriteOutcome committed = WriteOutcome::Done();
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.IsSet());
        written = std::fwrite(bytes.data(), 1, bytes.size(), file.File());
        committed = file.Commit();
    }
    EXPECT_LT(written, bytes.size());
    EXPECT_TRUE(committed.IsFailed());
    const std::string& message = committed.Message();
    EXPECT_EQ(message.rfind("AtomicOutputFile::Commit() could not write " + path + ": ", 0), 0u) << message;
    EXPECT_EQ(TempFolder::Read(path), "previous");
    EXPECT_EQ(NamesInFolder(folder.path), std::vector<std::string>{"out.txt"});
}

// A chosen path is followed through as many symbolic links as the system
// follows in a path (40), the last naming the file in its folder; one more
// is refused.
TEST(AtomicOutputFile, ResolveOutputPathFollowsFortyLinksAndNoMore)
{
    TempFolder folder;
    char real[PATH_MAX];
    ASSERT_NE(::realpath(folder.path.c_str(), real), nullptr);
    const std::string target = std::string(real) + "/target.txt";
    // link-0 -> link-1 -> ... -> link-41 -> target.txt
    constexpr int kLinks = 42;
    for (int i = 0; i < kLinks; ++i) {
        const std::string to = i + 1 < kLinks ? "link-" + std::to_string(i + 1) : "target.txt";
        ASSERT_EQ(::symlink(to.c_str(), folder.Path("link-" + std::to_string(i)).c_str()), 0) << i;
    }
    const struct {
        int links;
        bool resolved;
    } cases[] = {{0, true}, {1, true}, {39, true}, {40, true}, {41, false}, {42, false}};
    for (const auto& c : cases) {
        const std::string path =
            c.links == 0 ? folder.Path("target.txt") : folder.Path("link-" + std::to_string(kLinks - c.links));
        EXPECT_EQ(ResolveOutputPath(path), c.resolved ? target : "") << c.links << " links";
    }
}

// The copy's outcome says which end it came to: the end of its input, a
// cancel (asked before every block), or the sink's failure, which stops it.
TEST(CopyFileBlocks, AsksTheCheckBeforeEveryBlockAndSaysHowItEnded)
{
    TempFolder folder;
    const std::string bytes(3 * (1 << 20) + 100, 'x');
    const std::string path = folder.Write("in", bytes);
    enum End { done, canceled, failed };
    const struct {
        int checksBeforeCancel;  // -1: never canceled
        int failingBlock;        // -1: the sink takes every block
        size_t copied;
        End end;
    } cases[] = {
        {0, -1, 0, canceled},
        {2, -1, 2 << 20, canceled},
        {3, -1, 3 << 20, canceled},
        {-1, -1, bytes.size(), done},
        {-1, 0, 0, failed},
        {-1, 3, 3 << 20, failed},
    };
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.checksBeforeCancel) + "/" + std::to_string(c.failingBlock);
        FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        int checks = 0;
        int blocks = 0;
        std::string copied;
        const WriteOutcome outcome = CopyFileBlocks(
            in, path,
            [&](const unsigned char* data, size_t size) {
                if (blocks++ == c.failingBlock)
                    return std::string("the sink is full");
                copied.append(reinterpret_cast<const char*>(data), size);
                return std::string("ok");
            },
            [&] { return checks++ == c.checksBeforeCancel; });
        std::fclose(in);
        EXPECT_EQ(outcome.IsDone(), c.end == done) << where;
        EXPECT_EQ(outcome.IsCanceled(), c.end == canceled) << where;
        EXPECT_EQ(outcome.IsFailed(), c.end == failed) << where;
        EXPECT_EQ(outcome.Message(), c.end == failed ? "the sink is full" : "") << where;
        EXPECT_EQ(copied.size(), c.copied) << where;
        EXPECT_EQ(copied, bytes.substr(0, copied.size())) << where;
    }
}

}  // namespace
