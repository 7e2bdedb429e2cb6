// ExportOutputPath.cpp
//
// The checks on an export's output path and the selection of its records,
// shared by the PDF report and the KML map.

#include "export/ExportOutputPath.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "export/ExportFiles.h"

namespace {

// The folder with symbolic links and ".." resolved; empty when it does not exist.
std::string RealFolder(const std::string& folder)
{
    char resolved[PATH_MAX];
    if (folder.empty() || !realpath(folder.c_str(), resolved))
        return "";
    std::string text(resolved);
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

}  // namespace

std::string CheckExportOutputPath(const std::string& path)
{
    const std::string failure = "Could not open the export file: " + path;
    if (path.empty() || path[0] != '/' || path.back() == '/')
        return failure;
    Poco::Path file(path);
    const std::string parent = RealFolder(file.parent().toString());
    if (parent.empty())
        return failure;
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return failure;
    const std::string dataFolder = RealFolder(gZorvanApplication._dataFilePath);
    if (!dataFolder.empty() && parent.compare(0, dataFolder.size(), dataFolder) == 0)
        return failure;
    return "ok";
}

void RemoveIncompleteExportFile(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        std::remove(path.c_str());
}

bool GetExportSelection(const ExportOptions& options, const std::string& module,
                        std::set<std::string>& ids)
{
    ids.clear();
    if (options.selectionType == "all")
        return true;
    if (!options.detailRecordId.empty()) {
        ids.insert(options.detailRecordId);
        return false;
    }
    const bool selectedOnly = options.selectionType == "selected";
    for (const ListedRecord& listed : gQVF.GetListedRecords(module))
        if (!selectedOnly || listed.recordIsSelected)
            ids.insert(listed.recordId);
    return false;
}
