// AtomicOutputFileTest.cpp
//
// What the exports and the other whole-file writes rely on in
// AtomicOutputFile, WriteWholeFile and CopyFileBlocks: a commit replaces the
// destination unless the caller's cancel check says stop, which leaves the
// previous bytes and no new file; until the commit the new file has no name,
// or a hidden one where it cannot be unnamed, also beside a name of 255
// bytes; a replaced file keeps its permissions and a new one takes the
// umask; only files and devices are outputs; a file whose writing failed
// part way is never put in place; links are followed 40 deep; a block copy
// asks the check before every block.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <Poco/File.h>

#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "support/TestDevices.h"
#include "util/AtomicOutputFile.h"
#include "util/CancelCheck.h"
#include "util/Files.h"

namespace {

using Staging = AtomicOutputFile::Staging;

// Every test of a file destination runs with both ways a new file waits.
const struct {
    Staging staging;
    const char* name;
} kStagings[] = {
    {Staging::unnamedWhereSupported, "unnamed"},
    {Staging::hiddenPartFile, "hidden part file"},
};

std::vector<std::string> NamesInFolder(const std::string& folder)
{
    std::vector<std::string> names;
    Poco::File(folder).list(names);
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : static_cast<mode_t>(-1);
}

// The process's umask while the object lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : _saved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(_saved); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t _saved;
};

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// While the new bytes are written, the folder holds the previous file and,
// only for the hidden part file, ".out.txt.<random>.part": a process killed
// then leaves nothing else. Then a commit replaces the file unless the
// caller's check says stop; a cancel, or no commit at all, leaves the
// previous bytes and no new file. A destination whose name is as long as
// the file system allows (255 bytes) works the same: the hidden name keeps
// at most the first 200 bytes of it, in whole characters, as a file system
// that takes only UTF-8 names (the Mac's) refuses a character cut in two.
TEST(AtomicOutputFile, NewFileWaitsUnnamedOrHiddenAndIsPutInPlaceUnlessCanceled)
{
    enum Ending { committed, canceled, neverCommitted };
    const struct {
        const char* name;
        CancelCheck check;
        Ending ending;
    } cases[] = {
        {"no check", CancelCheck(), committed},
        {"not canceled", [] { return false; }, committed},
        {"canceled", [] { return true; }, canceled},
        {"no commit", CancelCheck(), neverCommitted},
    };
    const struct {
        std::string file;
        std::string hiddenStart;  // of the part file's name, before its random letters
    } names[] = {
        {"out.txt", ".out.txt."},
        {std::string(251, 'n') + ".txt", "." + std::string(200, 'n') + "."},
        {"x" + Repeated("\xC3\xA9", 127), ".x" + Repeated("\xC3\xA9", 99) + "."},
    };
    for (const auto& staging : kStagings) {
        for (const auto& c : cases) {
            for (const auto& n : names) {
                const std::string where = std::string(staging.name) + ", " + c.name + ", a name of " +
                    std::to_string(n.file.size()) + " bytes";
                TempFolder folder;
                const std::string path = folder.Write(n.file, "previous");
                {
                    AtomicOutputFile file(staging.staging);
                    ASSERT_EQ(file.Open(path), "ok") << where;
                    ASSERT_EQ(std::fputs("new", file.File()), 1) << where;
                    ASSERT_EQ(std::fflush(file.File()), 0) << where;
                    const std::vector<std::string> writing = NamesInFolder(folder.path);
                    if (staging.staging == Staging::unnamedWhereSupported) {
                        EXPECT_EQ(writing, std::vector<std::string>{n.file}) << where;
                    } else {
                        ASSERT_EQ(writing.size(), 2u) << where;
                        const std::string& hidden = writing[0];
                        EXPECT_EQ(hidden.rfind(n.hiddenStart, 0), 0u) << where << ": " << hidden;
                        EXPECT_TRUE(std::regex_match(hidden.substr(std::min(n.hiddenStart.size(), hidden.size())),
                                                     std::regex("[a-z0-9]{10}\\.part")))
                            << where << ": " << hidden;
                        EXPECT_EQ(writing[1], n.file) << where;
                    }
                    if (c.ending != neverCommitted) {
                        const WriteOutcome outcome = file.Commit(c.check);
                        EXPECT_EQ(outcome.IsDone(), c.ending == committed) << where;
                        EXPECT_EQ(outcome.IsCanceled(), c.ending == canceled) << where;
                        EXPECT_EQ(outcome.Message(), "") << where;
                    }
                }
                EXPECT_EQ(TempFolder::Read(path), c.ending == committed ? "new" : "previous") << where;
                EXPECT_EQ(NamesInFolder(folder.path), std::vector<std::string>{n.file}) << where;
            }
        }
    }
}

// A replaced file keeps every permission bit of the file it replaces, the
// set-user-ID, set-group-ID and sticky bits included, whatever the umask; a
// new file gets 0666 less the umask, as a file made by open(2); a file
// reached through a symbolic link is replaced and the link stays.
TEST(AtomicOutputFile, ReplacedFileKeepsItsPermissionsAndNewFileTakesTheUmask)
{
    constexpr int kNone = -1;
    const struct {
        mode_t umask;
        int previous;  // the replaced file's mode; kNone: no file
        mode_t expected;
    } cases[] = {
        {022, kNone, 0644},  {027, kNone, 0640},  {077, kNone, 0600}, {0, kNone, 0666},    {0777, kNone, 0},
        {022, 0600, 0600},   {077, 0644, 0644},   {022, 0640, 0640},  {022, 0755, 0755},   {0, 0777, 0777},
        {022, 0444, 0444},   {022, 0400, 0400},   {0, 0, 0},          {022, 04755, 04755}, {022, 02750, 02750},
        {022, 01644, 01644}, {077, 07777, 07777},
    };
    for (const auto& staging : kStagings) {
        for (const auto& c : cases) {
            const std::string where = std::string(staging.name) + ", umask " + std::to_string(c.umask) + ", previous " +
                std::to_string(c.previous);
            for (const bool throughLink : {false, true}) {
                TempFolder folder;
                const std::string target = folder.Path("out.txt");
                if (c.previous != kNone) {
                    folder.Write("out.txt", "previous");
                    ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.previous)), 0) << where;
                }
                const std::string link = folder.Path("link.txt");
                if (throughLink) {
                    ASSERT_EQ(::symlink("out.txt", link.c_str()), 0) << where;
                }
                {
                    ScopedUmask mask(c.umask);
                    AtomicOutputFile file(staging.staging);
                    ASSERT_EQ(file.Open(throughLink ? link : target), "ok") << where;
                    std::fputs("new", file.File());
                    ASSERT_TRUE(file.Commit().IsDone()) << where;
                }
                EXPECT_EQ(ModeOf(target), c.expected) << where << (throughLink ? ", through a link" : "");
                EXPECT_EQ(TempFolder::Read(target), "new") << where;
                if (throughLink) {
                    char linked[PATH_MAX] = {};
                    EXPECT_EQ(::readlink(link.c_str(), linked, sizeof linked - 1), 7) << where;
                    EXPECT_STREQ(linked, "out.txt") << where;
                }
            }
        }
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
    PseudoTerminal terminal;
    ASSERT_NE(terminal.Path(), "");
    const struct {
        std::string path;
        bool opens;
    } cases[] = {{terminal.Path(), true}, {pipe, false}, {subfolder, false}};
    for (const auto& staging : kStagings) {
        for (const auto& c : cases) {
            AtomicOutputFile file(staging.staging);
            EXPECT_EQ(file.Open(c.path) == "ok", c.opens) << staging.name << ", " << c.path;
            if (!c.opens)
                continue;
            std::fputs("written\n", file.File());
            EXPECT_TRUE(file.Commit().IsDone()) << staging.name << ", " << c.path;
        }
    }
    ::close(reader);
    // The device took the bytes as they were written, the line feeds unchanged.
    EXPECT_EQ(terminal.Written(), "written\nwritten\n");
    EXPECT_EQ(NamesInFolder(folder.path), (std::vector<std::string>{"folder", "pipe"}));
}

// The writer of the files made whole in memory (the configuration, the map
// style, the reference files, the import reports): any bytes, none included,
// replace the file with no temporary file left; a failed write is reported.
TEST(AtomicOutputFile, WriteWholeFileReplacesTheFileOrReportsWhy)
{
    TempFolder folder;
    TempFolder devices;
    const MemoryDevice full(MemoryDevice::Kind::full, devices.path);
    if (full.Path().empty())
        GTEST_SKIP() << "no device node can be made here";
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
        {full.Path(), "AtomicOutputFile::Commit() could not write " + full.Path() + ": "},
    };
    for (const auto& c : failures) {
        const std::string status = WriteWholeFile(c.path, std::string(1 << 16, 'x'));
        EXPECT_EQ(status.rfind(c.message, 0), 0u) << c.path << ": " << status;
    }
    EXPECT_EQ(NamesInFolder(folder.path), std::vector<std::string>{"config.json"});
    EXPECT_TRUE(full.AreStillDevices());
}

// A write that fails part way (here at a file size limit, as at a full
// disk) leaves the stream's error set while nothing is left to flush: the
// commit still fails, and the previous file stays whole.
TEST(AtomicOutputFile, FileCutShortIsNeverPutInPlace)
{
    for (const auto& staging : kStagings) {
        TempFolder folder;
        const std::string path = folder.Write("out.txt", "previous");
        AtomicOutputFile file(staging.staging);
        ASSERT_EQ(file.Open(path), "ok") << staging.name;
        const std::string bytes(1 << 16, 'x');
        size_t written = 0;
        WriteOutcome committed = WriteOutcome::Done();
        {
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.IsSet());
            written = std::fwrite(bytes.data(), 1, bytes.size(), file.File());
            committed = file.Commit();
        }
        EXPECT_LT(written, bytes.size()) << staging.name;
        EXPECT_TRUE(committed.IsFailed()) << staging.name;
        const std::string& message = committed.Message();
        EXPECT_EQ(message.rfind("AtomicOutputFile::Commit() could not write " + path + ": ", 0), 0u)
            << staging.name << ": " << message;
        EXPECT_EQ(TempFolder::Read(path), "previous") << staging.name;
        EXPECT_EQ(NamesInFolder(folder.path), std::vector<std::string>{"out.txt"}) << staging.name;
    }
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
        {0, -1, 0, canceled},         {2, -1, 2 << 20, canceled}, {3, -1, 3 << 20, canceled},
        {-1, -1, bytes.size(), done}, {-1, 0, 0, failed},         {-1, 3, 3 << 20, failed},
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
