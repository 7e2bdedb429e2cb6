// ExportPaths.cpp
//
// Output path and component checks of the exports. The output path comes
// from the client, so it is resolved before the data folder test: a path that
// reaches the data folder through ".." or a link is refused like a direct one.
#include "export/ExportPaths.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include <Poco/Path.h>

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
    const std::string parent = ResolvedPath(target.parent().toString());
    struct stat info;
    if (parent.empty() || ::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return refused;
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return refused;
    const std::string existing = ResolvedPath(path);
    const std::string resolved = existing.empty() ? parent + "/" + name : existing;
    if (IsInsideFolder(resolved, ResolvedPath(dataFolder)))
        return refused;
    return "ok";
}

std::string ExportBuildFolder(const std::string& dataFolder)
{
    Poco::Path folder(dataFolder);
    folder.makeDirectory();
    folder.pushDirectory("tmp");
    folder.pushDirectory("export");
    return folder.toString();
}
