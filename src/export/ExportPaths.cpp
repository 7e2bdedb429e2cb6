// ExportPaths.cpp
//
// Output path and component checks of the exports. The output path comes
// from the client, so it is resolved before the data folder test: a path that
// reaches the data folder through "..", a link (dangling or not) or a second
// hard link of one of its files is refused like a direct one.
#include "export/ExportPaths.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <Poco/Path.h>

#include "util/AtomicOutputFile.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"

namespace {

std::string ResolvedPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.empty())
        return false;
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// True when the existing file is also reachable under another name inside
// the folder: only a file with more than one link can be.
bool IsLinkedIntoFolder(const struct stat& file, const std::string& folder)
{
    if (!S_ISREG(file.st_mode) || file.st_nlink < 2)
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        struct stat info;
        if (::lstat(entry->path().c_str(), &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino)
            return true;
    }
    return false;
}

}  // namespace

std::string CheckExportFilePath(const std::string& path, const std::string& dataFolder)
{
    const std::string refused = "Could not open the export file: " + path;
    if (path.empty() || path[0] != '/' || path.back() == '/' || path.find('\0') != std::string::npos)
        return refused;
    Poco::Path target(path);
    const std::string name = target.getFileName();
    if (!IsPlainPathComponent(name))
        return refused;
    const std::string resolved = ResolveOutputPath(path);
    if (resolved.empty())
        return refused;
    const std::string folder = ResolvedPath(dataFolder);
    if (IsInsideFolder(resolved, folder))
        return refused;
    struct stat info;
    const bool exists = ::stat(resolved.c_str(), &info) == 0;
    // Refused before any work: a pipe would hold the operation in open()
    // until a reader came.
    if (exists && (!IsOutputFileType(info.st_mode) || IsLinkedIntoFolder(info, folder)))
        return refused;
    return "ok";
}

std::string CheckExportBuildFolderWritable(const std::string& dataFolder)
{
    for (std::string folder : {dataFolder, TmpFolderPath(dataFolder), ExportBuildFolderPath(dataFolder)}) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        struct stat info;
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            break;
        const std::string problem = FolderWriteProblem(folder);
        if (!problem.empty())
            return "ExportFile() cannot write to the folder " + folder + ": " + problem;
    }
    return "ok";
}
