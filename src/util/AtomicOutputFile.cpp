// AtomicOutputFile.cpp
//
// Writing a file through a new sibling and rename(2), so the destination
// always holds either its previous bytes or the complete new file. The
// sibling is unnamed (O_TMPFILE) until the commit links it to a hidden name
// from /proc/self/fd, or, where that cannot be, hidden from the start.
#include "util/AtomicOutputFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "util/TextHelpers.h"

namespace {

constexpr int kMaxLinkHops = 40;
constexpr int kCreateAttempts = 100;
// Bytes of the destination's name kept in the temporary name, so that the
// temporary name stays within the 255 bytes of a file name.
constexpr size_t kTemporaryNameKeep = 200;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

std::string RandomSuffix()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator(std::random_device{}());
    std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 10; ++i)
        suffix += kLetters[pick(generator)];
    return suffix;
}

// Calls claim with hidden names ".<name>.<random>.part" beside destination
// until one is not taken: what claim returned last (a descriptor or 0, or
// -1 with errno set), with path the name it was given. A long name is cut
// between characters: a file system that takes only UTF-8 names (the
// Mac's) refuses a character cut in two.
int ClaimHiddenName(const std::string& destination, std::string& path, const std::function<int(const char*)>& claim)
{
    const std::string folder = FolderOf(destination);
    const std::string name = Utf8Prefix(NameOf(destination), kTemporaryNameKeep);
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        path = Joined(folder, "." + name + "." + RandomSuffix() + ".part");
        const int result = claim(path.c_str());
        if (result >= 0 || errno != EEXIST)
            return result;
    }
    errno = EEXIST;
    return -1;
}

// The name through which an open file, unnamed or not, can be linked.
std::string DescriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// An unnamed, empty file in folder, or -1 where none can be made: a file
// system without O_TMPFILE (EOPNOTSUPP), a kernel that does not know it
// (EISDIR, EINVAL), or no /proc through which Commit could name it.
int OpenUnnamed(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0 && ::access(DescriptorPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string ResolveOutputPath(const std::string& path)
{
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        if (hop == kMaxLinkHops)
            return "";
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<size_t>(length) >= target.size())
            return "";
        target.resize(static_cast<size_t>(length));
        current = target[0] == '/' ? target : Joined(FolderOf(current), target);
    }
    const std::string name = NameOf(current);
    if (name.empty() || name == "." || name == "..")
        return "";
    char folder[PATH_MAX];
    struct stat info;
    if (!::realpath(FolderOf(current).c_str(), folder) || ::stat(folder, &info) != 0 || !S_ISDIR(info.st_mode))
        return "";
    return Joined(folder, name);
}

bool IsOutputFileType(mode_t mode)
{
    return S_ISREG(mode) || S_ISCHR(mode);
}

AtomicOutputFile::~AtomicOutputFile()
{
    Discard();
}

std::string AtomicOutputFile::Open(const std::string& destination)
{
    Discard();
    _destination = ResolveOutputPath(destination);
    if (_destination.empty())
        return "AtomicOutputFile::Open() cannot resolve the folder of " + destination;
    struct stat existing;
    const bool exists = ::stat(_destination.c_str(), &existing) == 0;
    if (exists && S_ISCHR(existing.st_mode))
        return OpenDevice(destination);
    if (exists && !IsOutputFileType(existing.st_mode))
        return "AtomicOutputFile::Open() cannot write to " + destination + ": it is neither a file nor a device";
    const int fd = CreateNewFile();
    if (fd < 0) {
        const int error = errno;
        _temporary.clear();
        return "AtomicOutputFile::Open() cannot create a file in the folder of " + destination + ": " +
            ErrnoText(error);
    }
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777);  // the replacement keeps the old file's permissions
    _stream.file = ::fdopen(fd, "wb");
    if (!_stream.file) {
        const int error = errno;
        ::close(fd);
        Discard();
        return "AtomicOutputFile::Open() cannot open a stream for " + destination + ": " + ErrnoText(error);
    }
    return "ok";
}

int AtomicOutputFile::CreateNewFile()
{
    if (_staging == Staging::unnamedWhereSupported) {
        const int fd = OpenUnnamed(FolderOf(_destination));
        _unnamed = fd >= 0;
        if (_unnamed)
            return fd;
    }
    // Whatever kept the unnamed file from being made, a named one either
    // works or fails for the same reason, which is then reported.
    return ClaimHiddenName(_destination, _temporary, [](const char* path) {
        return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
}

std::string AtomicOutputFile::OpenDevice(const std::string& destination)
{
    // Opened without waiting, as a device that is not ready (a serial line
    // without carrier) would hold the operation in open(); the writes then
    // wait as usual.
    const int fd = ::open(_destination.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return "AtomicOutputFile::Open() cannot open " + destination + ": " + ErrnoText(errno);
    struct stat opened;
    // The name may have been replaced between the look and the open.
    const bool device = ::fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (!device || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return "AtomicOutputFile::Open() cannot open " + destination + " as a device";
    }
    _stream.file = ::fdopen(fd, "wb");
    if (!_stream.file) {
        const int error = errno;
        ::close(fd);
        return "AtomicOutputFile::Open() cannot open a stream for " + destination + ": " + ErrnoText(error);
    }
    return "ok";
}

WriteOutcome AtomicOutputFile::Commit(const CancelCheck& canceled)
{
    FILE* file = _stream.file;
    if (!file)
        return WriteOutcome::Failed("AtomicOutputFile::Commit() no file is open for " + _destination);
    const bool replaces = _unnamed || !_temporary.empty();  // else a device, written directly
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file))
        return FailCommit(errno ? errno : EIO);
    if (replaces && ::fsync(::fileno(file)) != 0)
        return FailCommit(errno);
    // The last moment a cancel can keep the previous file; after the rename
    // the new one is the user's.
    if (IsCanceled(canceled)) {
        Discard();
        return WriteOutcome::Canceled();
    }
    // An unnamed file is named while its descriptor still holds it: a name
    // of its own first, as linkat never replaces the destination.
    if (_unnamed) {
        const std::string unnamed = DescriptorPath(::fileno(file));
        if (ClaimHiddenName(_destination, _temporary, [&unnamed](const char* path) {
                return ::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
            }) != 0) {
            const int error = errno;
            _temporary.clear();
            return FailCommit(error);
        }
    }
    _stream.file = nullptr;
    if (std::fclose(file) != 0)
        return FailCommit(errno);
    if (replaces && ::rename(_temporary.c_str(), _destination.c_str()) != 0)
        return FailCommit(errno);
    if (replaces)
        SyncFolder(FolderOf(_destination));
    _temporary.clear();
    _unnamed = false;
    return WriteOutcome::Done();
}

WriteOutcome AtomicOutputFile::FailCommit(int error)
{
    Discard();
    return WriteOutcome::Failed("AtomicOutputFile::Commit() could not write " + _destination + ": " + ErrnoText(error));
}

void AtomicOutputFile::Discard()
{
    // An unnamed file goes with its descriptor.
    _stream.Close();
    if (!_temporary.empty())
        ::unlink(_temporary.c_str());
    _temporary.clear();
    _unnamed = false;
}

std::string WriteWholeFile(const std::string& path, const std::string& bytes)
{
    AtomicOutputFile file;
    const std::string status = file.Open(path);
    if (status != "ok")
        return status;
    // A short write sets the stream's error, which Commit reports.
    std::fwrite(bytes.data(), 1, bytes.size(), file.File());
    const WriteOutcome written = file.Commit();
    return written.IsFailed() ? written.Message() : "ok";
}
