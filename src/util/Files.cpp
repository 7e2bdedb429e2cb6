// Files.cpp
//
// Deleting files and folder trees with retries, the file copies, listing
// folders, reading small binary files and the writable-folder test. Deletion
// looks at a path with lstat, so a symbolic link is removed itself and never
// followed out of the tree being deleted.
#include "util/Files.h"

#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>

#include "util/ChunkedFile.h"
#include "util/Log.h"
#include "util/TextCompare.h"
#include "util/Utilities_linux.h"

namespace {

constexpr int kDeleteAttempts = 10;
constexpr int kRetryMilliseconds = 1000;
// The block of CopyFileBlocks: large enough that a copy of hundreds of
// megabytes takes few calls, small enough that a cancel is seen within
// milliseconds.
constexpr size_t kCopyBlock = 1 << 20;

// The path as text without trailing slashes: "link/" would make lstat follow a link.
std::string PathText(const Poco::Path& path)
{
    std::string text = path.toString();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool PathExists(const std::string& text)
{
    struct stat info;
    return ::lstat(text.c_str(), &info) == 0;
}

bool IsRealFolder(const std::string& text)
{
    struct stat info;
    return ::lstat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const std::string& text)
{
    struct stat info;
    return ::lstat(text.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Poco::Path ChildPath(const Poco::Path& folder, const std::string& name)
{
    Poco::Path child(folder);
    child.makeDirectory();
    child.setFileName(name);
    return child;
}

// One rmdir; on failure error holds its errno and the result is the logged message.
std::string RemoveEmptyFolder(const std::string& text, int& error)
{
    if (::rmdir(text.c_str()) == 0)
        return "ok";
    error = errno;
    return PrintError("unable to remove directory " + text);
}

std::string LoggedMessage(const std::string& message)
{
    PrintMessage(message, 0);
    return message;
}

// Deleting attempts: true when the path was gone after one of them.
bool TryToDelete(const Poco::Path& path, const std::string& text)
{
    for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        try {
            if (PathExists(text))
                my_recursive_delete(path);
            if (!PathExists(text))
                return true;
        } catch (const std::exception& e) {
            PrintMessage("my_remove() error trying to delete file " + text + ": " + e.what(), 0);
        }
        my_sleep(kRetryMilliseconds);
    }
    return false;
}

// Confirming passes: true when the path is gone.
bool ConfirmDeleted(const Poco::Path& path, const std::string& text)
{
    for (int pass = 0; pass < kDeleteAttempts; ++pass) {
        try {
            if (!PathExists(text))
                return true;
            my_recursive_delete(path);
        } catch (...) {
        }
        my_sleep(kRetryMilliseconds);
    }
    return !PathExists(text);
}

}  // namespace

bool CanWriteToFolder(const std::string& folder)
{
    Poco::File(folder).createDirectories();
    return FolderWriteProblem(folder).empty();
}

std::string FolderWriteProblem(const std::string& folder)
{
    const std::string check = PathText(ChildPath(Poco::Path::forDirectory(folder), "check_writable.txt"));
    ::unlink(check.c_str());  // one left behind by a killed process
    const int fd = ::open(check.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    if (::unlink(check.c_str()) != 0)
        return std::strerror(errno);
    return "";
}

void my_remove(const Poco::Path& path)
{
    const std::string text = PathText(path);
    if (!PathExists(text))
        return;
    const bool deleted = TryToDelete(path, text);
    const bool gone = ConfirmDeleted(path, text);
    if (!deleted)
        PrintError("unabled to delete the file " + text);
    else if (gone)
        PrintMessage("deleted the file " + text, 0);
    else
        PrintError("unabled to confirm the file was gone " + text);
}

std::string my_recursive_delete(const Poco::Path& path)
{
    const std::string text = PathText(path);
    if (!IsRealFolder(text)) {  // a file, a symbolic link or anything else that is not a folder
        const std::string status = my_remove_file(path);
        if (status == "ok")
            return status;
        return LoggedMessage("could not remove the file " + text + "error = " + status);
    }

    std::vector<std::string> files, others;
    EnumerateFilesInDirectory(path, files, others);
    files.insert(files.end(), others.begin(), others.end());
    for (const std::string& name : files) {
        const std::string status = my_recursive_delete(ChildPath(path, name));
        if (status != "ok")
            return status;
    }

    int error = 0;
    std::string status = RemoveEmptyFolder(text, error);
    if (status == "ok")
        return status;
    if (error != EACCES)
        return LoggedMessage("could not remove the folder " + text + "error = " + status);
    const int permissionResult = ::chmod(text.c_str(), S_IWUSR);
    const int permissionError = errno;
    status = RemoveEmptyFolder(text, error);
    if (status != "ok")
        return LoggedMessage("could not remove the folder " + text + "error = " + status);
    if (permissionResult != 0)
        return LoggedMessage("could not remove the folder " + text + " errno = " + std::to_string(permissionError));
    return "ok";
}

std::string my_remove_file(const Poco::Path& path)
{
    const std::string text = PathText(path);
    if (std::remove(text.c_str()) == 0)
        return "ok";
    // Changing the permissions of a link would change its target's: only a real file gets chmod.
    if (errno == EACCES && !IsSymbolicLink(text) && ::chmod(text.c_str(), S_IWUSR) == 0 &&
        std::remove(text.c_str()) == 0)
        return "ok";
    return LoggedMessage("could not remove the file " + text + " errno = " + std::to_string(errno));
}

std::string my_remove_directory(const Poco::Path& path)
{
    int error = 0;
    return RemoveEmptyFolder(PathText(path), error);
}

FILE* my_fopen(const char* path, const char* mode)
{
    return std::fopen(path, mode);
}

int64_t GetFileSize(const char* path)
{
    struct stat info;
    if (::stat(path, &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_size);
}

unsigned char* ReadBinaryFileIntoBuffer(const char* path, int* size)
{
    *size = 0;
    TextFileObject file;
    file.OpenFile(path, "rb");
    if (file.file == nullptr)
        return nullptr;
    if (::fseeko(file.file, 0, SEEK_END) != 0)
        return nullptr;
    const off_t length = ::ftello(file.file);
    if (length < 0 || length >= INT_MAX || ::fseeko(file.file, 0, SEEK_SET) != 0)
        return nullptr;
    // The caller owns the buffer and frees it with free().
    auto* data = static_cast<unsigned char*>(std::malloc(length > 0 ? static_cast<size_t>(length) : 1));
    if (data == nullptr)
        return nullptr;
    *size = static_cast<int>(std::fread(data, 1, static_cast<size_t>(length), file.file));
    return data;
}

void EnumerateFilesInDirectory(const Poco::Path& folder, std::vector<std::string>& files,
                               std::vector<std::string>& others)
{
    const Poco::DirectoryIterator end;
    for (Poco::DirectoryIterator it(folder); it != end; ++it) {
        struct stat info;
        const bool regularFile = ::stat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode);
        (regularFile ? files : others).push_back(it.name());
    }
}

void ShowFileInExplorerOrFinderFolder(const Poco::Path& path)
{
    RevealFileInFolder(path.toString());
}

bool OpenFileWithDefaultApplication(const Poco::Path& path)
{
    return MacSystemUtilities::OpenMacFileWithDefaultApplication(path.toString()) == "ok";
}

bool IsPlainPathComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
        name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string CopyRegularFile(const std::string& source, const std::string& destination, ExistingCopyTarget existing)
{
    namespace fs = std::filesystem;
    const fs::copy_options option =
        existing == ExistingCopyTarget::kReplace ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    const std::string names = source + " to " + destination;
    std::error_code error;
    // Checked first so that a copy that cannot start never touches the destination.
    if (!fs::is_regular_file(source, error))
        return "CopyRegularFile() could not copy " + names + ": the source is not a regular file";
    if (existing == ExistingCopyTarget::kRefuse && fs::exists(fs::symlink_status(destination, error)))
        return "CopyRegularFile() could not copy " + names + ": the destination exists";
    if (fs::copy_file(source, destination, option, error))
        return "ok";
    // A copy refused because the destination appeared meanwhile leaves that
    // file alone; any other failure may have left a partial copy.
    if (error != std::errc::file_exists) {
        std::error_code ignored;
        fs::remove(destination, ignored);
    }
    return "CopyRegularFile() could not copy " + names + ": " + error.message();
}

WriteOutcome CopyFileBlocks(FILE* in, const std::string& what, const BlockSink& sink, const CancelCheck& canceled)
{
    // One buffer for the whole copy, the check asked before every read.
    std::vector<unsigned char> block(kCopyBlock);
    while (!IsCanceled(canceled)) {
        const size_t got = std::fread(block.data(), 1, block.size(), in);
        if (got > 0) {
            const std::string status = sink(block.data(), got);
            if (status != "ok")
                return WriteOutcome::Failed(status);
        }
        if (got == block.size())
            continue;
        if (std::ferror(in))
            return WriteOutcome::Failed("CopyFileBlocks() could not read " + what + ": " + std::strerror(errno));
        return WriteOutcome::Done();
    }
    return WriteOutcome::Canceled();
}

std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name)
{
    return FolderEntriesIgnoringCase().Find(folder, name);
}

std::string FolderEntriesIgnoringCase::Find(const std::string& folder, const std::string& name)
{
    if (!IsPlainPathComponent(name))
        return "";
    if (PathExists(folder + "/" + name))
        return name;
    const auto listed = _listed.try_emplace(folder);
    auto& entries = listed.first->second;
    if (listed.second) {
        // Of the entries that equal one name apart from ASCII case, the first
        // in byte order is the one found.
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string entry = it->path().filename().string();
            std::string& kept = entries[entry];
            if (kept.empty() || entry < kept)
                kept = entry;
        }
    }
    const auto found = entries.find(name);
    return found == entries.end() ? "" : found->second;
}
