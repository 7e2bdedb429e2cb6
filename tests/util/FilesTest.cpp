// FilesTest.cpp
//
// Tests of the file system helpers on a real temporary folder: the writable
// test, deleting trees (and never following a symbolic link out of them),
// listing a folder and reading a binary file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "util/Files.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

namespace {

std::string CapturedStdout(const std::function<void()>& work)
{
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

// Runs as the unprivileged user "nobody" while it lives when the test runs
// as root, who is refused nothing a permission bit forbids; Active is false
// when the switch failed. A user other than root stays who it is.
class UnprivilegedUser {
public:
    static constexpr uid_t kNobody = 65534;
    UnprivilegedUser()
    {
        if (::geteuid() != 0)
            return;
        _switched = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
        _active = _switched;
    }
    ~UnprivilegedUser()
    {
        if (!_switched)
            return;
        (void)!::seteuid(0);
        (void)!::setegid(0);
    }
    UnprivilegedUser(const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;
    bool Active() const { return _active; }

private:
    bool _switched = false;
    bool _active = true;
};

}  // namespace

TEST(Files, CanWriteToFolderCreatesItAndLeavesNoCheckFile)
{
    TempFolder temp;
    const std::string folder = temp.Path("new/deeper");
    EXPECT_TRUE(CanWriteToFolder(folder));
    EXPECT_TRUE(TempFolder::Exists(folder));
    EXPECT_FALSE(TempFolder::Exists(folder + "/check_writable.txt"));
}

TEST(Files, MyRemoveDeletesATreeAndLogsOnce)
{
    TempFolder temp;
    Poco::File(temp.Path("tree/sub/deeper")).createDirectories();
    temp.Write("tree/a.txt", "a");
    temp.Write("tree/.hidden", "h");
    temp.Write("tree/sub/deeper/b.txt", "b");

    const std::string log = CapturedStdout([&] { my_remove(Poco::Path(temp.Path("tree"))); });
    EXPECT_FALSE(TempFolder::Exists(temp.Path("tree")));
    EXPECT_NE(log.find("deleted the file " + temp.Path("tree")), std::string::npos) << log;
    EXPECT_EQ(log.find("deleted the file "), log.rfind("deleted the file ")) << log;

    const std::string nothing = CapturedStdout([&] { my_remove(Poco::Path(temp.Path("missing"))); });
    EXPECT_EQ(nothing, "");
}

TEST(Files, DeletingNeverFollowsSymbolicLinks)
{
    TempFolder temp;
    Poco::File(temp.Path("outside")).createDirectories();
    temp.Write("outside/keep.txt", "keep");
    Poco::File(temp.Path("tree")).createDirectories();
    ASSERT_EQ(::symlink(temp.Path("outside").c_str(), temp.Path("tree/folder-link").c_str()), 0);
    ASSERT_EQ(::symlink(temp.Path("outside/keep.txt").c_str(), temp.Path("tree/file-link").c_str()), 0);
    ASSERT_EQ(::symlink(temp.Path("nowhere").c_str(), temp.Path("tree/dangling").c_str()), 0);

    CapturedStdout([&] { my_remove(Poco::Path(temp.Path("tree"))); });
    EXPECT_FALSE(TempFolder::Exists(temp.Path("tree")));
    EXPECT_EQ(TempFolder::Read(temp.Path("outside/keep.txt")), "keep");

    // A link given directly is removed itself, also with a trailing slash.
    ASSERT_EQ(::symlink(temp.Path("outside").c_str(), temp.Path("link").c_str()), 0);
    EXPECT_EQ(my_recursive_delete(Poco::Path(temp.Path("link") + "/")), "ok");
    EXPECT_EQ(TempFolder::Read(temp.Path("outside/keep.txt")), "keep");
}

TEST(Files, RemoveMessages)
{
    TempFolder temp;
    const std::string missing = temp.Path("missing.txt");
    CapturedStdout([&] {
        EXPECT_EQ(my_remove_file(Poco::Path(missing)).rfind("could not remove the file " + missing + " errno = ", 0),
                  0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(my_remove_directory(Poco::Path(missing)), "unable to remove directory " + missing + "\n");
        testing::internal::GetCapturedStderr();
    });
    temp.Write("f.txt", "x");
    EXPECT_EQ(my_remove_file(Poco::Path(temp.Path("f.txt"))), "ok");
    Poco::File(temp.Path("empty")).createDirectories();
    EXPECT_EQ(my_remove_directory(Poco::Path(temp.Path("empty"))), "ok");
}

// A link in a folder the user cannot write is not removed, and the retry
// that makes a file writable must not reach the link's target, which would
// lose its permissions.
TEST(Files, RemovingALinkRefusedLeavesItsTargetAlone)
{
    TempFolder temp;
    ASSERT_EQ(::chmod(temp.path.c_str(), 0755), 0);
    const std::string target = temp.Write("target.txt", "keep");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const std::string link = temp.Path("locked/link");
    Poco::File(temp.Path("locked")).createDirectories();
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::chmod(temp.Path("locked").c_str(), 0555), 0);
    // The target is the user's own, so that a change of its mode would not be refused.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(target.c_str(), UnprivilegedUser::kNobody, UnprivilegedUser::kNobody), 0);
    }
    std::string status;
    CapturedStdout([&] {
        UnprivilegedUser user;
        status = user.Active() ? my_remove_file(Poco::Path(link)) : "";
    });
    if (status.empty())
        GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(status, "could not remove the file " + link + " errno = " + std::to_string(EACCES));
    struct stat info;
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(TempFolder::Read(target), "keep");
    ::chmod(temp.Path("locked").c_str(), 0755);
}

TEST(Files, EnumerateFilesInDirectorySeparatesFiles)
{
    TempFolder temp;
    temp.Write("a.txt", "");
    temp.Write(".hidden", "");
    Poco::File(temp.Path("sub")).createDirectories();
    ASSERT_EQ(::symlink(temp.Path("nowhere").c_str(), temp.Path("dangling").c_str()), 0);

    std::vector<std::string> files{"kept"}, others;
    EnumerateFilesInDirectory(Poco::Path(temp.path), files, others);
    std::sort(files.begin(), files.end());
    std::sort(others.begin(), others.end());
    EXPECT_EQ(files, (std::vector<std::string>{".hidden", "a.txt", "kept"}));
    EXPECT_EQ(others, (std::vector<std::string>{"dangling", "sub"}));
}

TEST(Files, ReadBinaryFileIntoBufferAndSizes)
{
    TempFolder temp;
    const std::string bytes("\x00\x01\xFFxyz", 6);
    const std::string path = temp.Write("data.bin", bytes);
    int size = -1;
    unsigned char* data = ReadBinaryFileIntoBuffer(path.c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(size)), bytes);
    std::free(data);
    EXPECT_EQ(GetFileSize(path.c_str()), 6);

    size = -1;
    EXPECT_EQ(ReadBinaryFileIntoBuffer(temp.Path("missing").c_str(), &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetFileSize(temp.Path("missing").c_str()), 0);

    data = ReadBinaryFileIntoBuffer(temp.Write("empty.bin", "").c_str(), &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    std::free(data);
}

TEST(Files, OpeningAMissingFileFails)
{
    TempFolder temp;
    EXPECT_FALSE(OpenFileWithDefaultApplication(Poco::Path(temp.Path("missing.pdf"))));
}

// One look-up, and many through one FolderEntriesIgnoringCase, which lists
// the folder once: the same answers, in any order of the names.
TEST(Files, FindEntryIgnoringCasePrefersTheExactNameAndRefusesPaths)
{
    TempFolder temp;
    temp.Write("TIER2FACILITIES.CSV", "x");
    temp.Write("Epcra_Tier2_Data.XML", "x");
    temp.Write("epcra_tier2_data.XML", "x");
    // Spellings of one name written in no order: the first in byte order is found.
    for (const char* spelling : {"plan.PDF", "Plan.pdf", "PLAN.pdf", "plan.pdf", "pLan.pdf", "PLAN.PDF", "PlAn.pdf"})
        temp.Write(spelling, "x");
    Poco::File(temp.Path("sitePlansTemp")).createDirectories();
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"missing.csv", ""},
        {"tier2facilities.csv", "TIER2FACILITIES.CSV"},
        {"SitePlansTemp", "sitePlansTemp"},
        {"epcra_tier2_data.XML", "epcra_tier2_data.XML"},  // exact wins
        {"EPCRA_TIER2_DATA.xml", "Epcra_Tier2_Data.XML"},  // else the first in byte order
        {"plan.PDF", "plan.PDF"},
        {"plan.Pdf", "PLAN.PDF"},
        {"../TIER2FACILITIES.CSV", ""},
        {"..", ""},
        {"", ""},
    };
    FolderEntriesIgnoringCase entries;
    for (const auto& c : cases) {
        EXPECT_EQ(FindEntryIgnoringCase(temp.path, c.name), c.found) << c.name;
        EXPECT_EQ(entries.Find(temp.path, c.name), c.found) << c.name;
    }
    EXPECT_EQ(FindEntryIgnoringCase(temp.Path("no such folder"), "x"), "");
    EXPECT_EQ(entries.Find(temp.Path("no such folder"), "x"), "");
}

TEST(Files, CopyRegularFileKeepsOrReplacesAsAsked)
{
    TempFolder temp;
    const std::string source = temp.Write("source.txt", "new bytes");
    const struct {
        const char* name;
        const char* from;
        const char* before;  // null: no destination yet
        ExistingCopyTarget existing;
        bool copied;
        const char* after;  // null: no destination afterwards
    } cases[] = {
        {"fresh", "source.txt", nullptr, ExistingCopyTarget::kRefuse, true, "new bytes"},
        {"refused", "source.txt", "old", ExistingCopyTarget::kRefuse, false, "old"},
        {"replaced", "source.txt", "old", ExistingCopyTarget::kReplace, true, "new bytes"},
        {"missing source", "absent.txt", "old", ExistingCopyTarget::kReplace, false, "old"},
        {"folder source", ".", nullptr, ExistingCopyTarget::kReplace, false, nullptr},
    };
    for (const auto& c : cases) {
        const std::string destination = temp.Path(std::string(c.name) + ".copy");
        if (c.before)
            temp.Write(std::string(c.name) + ".copy", c.before);
        const std::string status = CopyRegularFile(temp.Path(c.from), destination, c.existing);
        EXPECT_EQ(status == "ok", c.copied) << c.name << ": " << status;
        EXPECT_EQ(TempFolder::Exists(destination), c.after != nullptr) << c.name;
        if (c.after) {
            EXPECT_EQ(TempFolder::Read(destination), c.after) << c.name;
        }
    }
}

TEST(Files, CopyRegularFileLeavesNoPartialCopy)
{
    TempFolder temp;
    const std::string source = temp.Write("big.bin", std::string(64 * 1024, 'x'));
    const std::string destination = temp.Path("big.copy");
    // A file size limit makes the copy fail part way, as a full disk would.
    std::string status;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.IsSet());
        status = CopyRegularFile(source, destination, ExistingCopyTarget::kReplace);
    }
    EXPECT_NE(status, "ok");
    EXPECT_FALSE(TempFolder::Exists(destination));
}
