// FileRequests.cpp
//
// Serving the user interface's files from the html folder and attachments
// from the data folder's "attachments" store. The path is normalised and then
// resolved with symlinks followed, and a file outside its folder is refused.
// Files are streamed by the library, never read whole into memory.
#include "app/FileRequests.h"

#include "app/ApplicationHooks.h"
#include "app/HttpServer.h"
#include "app/ZorvanApplication.h"
#include "util/DataFolderPaths.h"

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <cstdlib>
#include <sys/stat.h>

std::string NormaliseRequestPath(const std::string& decodedPath)
{
    std::vector<std::string> kept;
    size_t start = 0;
    while (start <= decodedPath.size()) {
        size_t end = decodedPath.find('/', start);
        if (end == std::string::npos)
            end = decodedPath.size();
        std::string segment = decodedPath.substr(start, end - start);
        if (segment == "..") {
            if (!kept.empty())
                kept.pop_back();
        } else if (!segment.empty() && segment != ".") {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string path;
    for (const std::string& segment : kept)
        path += "/" + segment;
    return path.empty() ? "/" : path;
}

namespace {

std::string RealPath(const std::string& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return "";
    std::string result(resolved);
    std::free(resolved);
    return result;
}

}  // namespace

std::string ResolveFileInsideFolder(const std::string& folder, const std::string& relativePath)
{
    if (relativePath.find('\0') != std::string::npos)
        return "";
    const std::string root = RealPath(folder);
    const std::string file = RealPath(folder + relativePath);
    if (root.empty() || file.empty())
        return "";
    const std::string rootPrefix = root == "/" ? root : root + "/";
    if (file.compare(0, rootPrefix.size(), rootPrefix) != 0)
        return "";
    struct stat info;
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return "";
    return file;
}

std::string HandleApplicationFileRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response,
                                         std::vector<std::string>& segments, GenericTreeElement& actions)
{
    const std::string decoded = Poco::URI(request.getURI()).getPath();
    const std::string path = NormaliseRequestPath(decoded);

    // Attachments are the only files served from the data folder, and only
    // from its "attachments" store.
    std::string folder = gZorvanApplication._htmlFilePath;
    std::string relative = path;
    if (decoded.compare(0, 12, "/attachments") == 0) {
        folder = AttachmentsFolderPath(gZorvanApplication._dataFilePath);
        relative = path.compare(0, 13, "/attachments/") == 0 ? path.substr(12) : "/";
    }
    const std::string requested = folder + relative;
    const std::string file = ResolveFileInsideFolder(folder, relative);
    if (file.empty())
        throw Poco::FileNotFoundException(requested);

    std::string name = requested.substr(requested.rfind('/') + 1);
    size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : Poco::toLower(name.substr(dot + 1));

    if (requested.find("Help") != std::string::npos)
        response.set("Cache-Control", "no-cache");
    response.sendFile(file, HttpServer::GetMimeTypeFromExtension(extension));
    return "";
}
