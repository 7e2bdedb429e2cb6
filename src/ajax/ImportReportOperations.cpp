// ImportReportOperations.cpp
//
// The import's reports: "SaveImportHtml" stores the issues report the user
// interface rendered and folds the import log into it, "SaveImportSummaryHtml"
// adds the summary of the whole import. Both write only report files of the
// data folder's "imports" folder, whatever paths the request names.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "ajax/AjaxOperations.h"
#include "ajax/ImportsFolder.h"
#include "app/AjaxActions.h"
#include "util/ApplicationServices.h"
#include "util/AtomicOutputFile.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/Dates.h"
#include "util/Escaping.h"
#include "util/Files.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

const char kLogHeading[] = "<br /><br /><h1>Import Issues (Complete Log)</h1><br /><div style=\"white-space: "
                           "pre-wrap; word-break: keep-all;\">";
const char kTimePlaceholder[] = "FILE_PROCESSED_TIME_PLACEHOLDER";

std::string Text(GenericTreeElement& request, const char* key)
{
    return request.O(key).GetAsString(true);
}

// True when path names an entry directly in the imports folder whose name
// starts with prefix, holds infix after it and ends with suffix, and which is
// a regular file when it exists. Request paths are written only when they pass.
bool IsImportsFolderFile(const std::string& path, const std::string& prefix, const std::string& infix,
                         const std::string& suffix)
{
    if (path.find('\0') != std::string::npos)
        return false;
    const fs::path file(path);
    const std::string name = file.filename().string();
    if (!IsPlainPathComponent(name) || name.size() < prefix.size() + infix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        name.find(infix, prefix.size()) == std::string::npos)
        return false;
    std::error_code error;
    const fs::path folder = fs::canonical(file.parent_path(), error);
    if (error)
        return false;
    const fs::path imports = fs::canonical(ImportsFolderPath(), error);
    if (error || folder != imports)
        return false;
    const fs::file_status status = fs::symlink_status(file, error);
    return !fs::exists(status) || fs::is_regular_file(status);
}

// The file's text as the log reader delivers it; empty when it cannot be read.
std::string ReadWholeText(const std::string& path)
{
    ChunkedFile file("", 4096);
    file.Open(path.c_str());
    return file.IsOpen() ? file.ReadEntireFileAsString() : std::string();
}

}  // namespace

std::string ImportsFolderPath()
{
    return ImportLogsFolderPath(GetApplicationServices().DataFolderPath());
}

bool EnsureImportsFolder()
{
    try {
        Poco::File(ImportsFolderPath()).createDirectories();
    } catch (...) {
    }
    // isDirectory() throws for a path that is not there: a data folder that
    // cannot be written leaves it missing.
    const Poco::File folder(ImportsFolderPath());
    return folder.exists() && folder.isDirectory();
}

bool HandleSaveImportHtml(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    std::string html = Text(request, "html");
    const std::string issuesPath = Text(request, "issuesPath");
    const std::string stamp = Text(request, "importDateTimeStamp");
    if (!IsImportsFolderFile(issuesPath, "import_" + FlattenDateTime(stamp) + "_log_", "", ".html")) {
        AddShowErrorAction(
            actions, "The import report can only be saved as an import report in the imports folder: " + issuesPath,
            nullptr, true);
        return false;
    }
    const std::string logPath = issuesPath.substr(0, issuesPath.size() - 4) + "txt";
    const bool logExists = IsRegularFile(logPath);
    const std::string logText = logExists ? ReadWholeText(logPath) : std::string();

    ReplaceInString(&html, kTimePlaceholder, ("File processed " + NormalizeDateTimeStringForDisplay(stamp)).c_str());
    if (!logText.empty()) {
        std::string escaped = logText;
        XmlEncodeString(escaped);
        html += kLogHeading + escaped + "<br /></div>";
    }
    const std::string status = WriteWholeFile(issuesPath, html);
    if (status != "ok") {
        // The log stays: it is the only copy of the import's issues.
        AddShowErrorAction(actions, "The import report could not be saved: " + status, nullptr, false);
        return false;
    }
    if (logExists)
        my_remove(Poco::Path(logPath));
    return true;
}

bool HandleSaveImportSummaryHtml(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string html = Text(request, "html");
    const std::string htmlNoHeader = Text(request, "htmlNoHeader");
    const std::string importFilePath = Text(request, "importFilePath");
    std::vector<std::string> reportPaths;
    request.O("htmlFilePaths").GetAsStringArray(reportPaths);
    const std::string stamp = Text(request, "importDateTimeStamp");

    std::vector<std::string> failures;
    bool taken = false;
    for (const std::string& path : reportPaths) {
        if (!IsImportsFolderFile(path, "import_", "_log_", ".html")) {
            PrintError("HandleSaveImportSummaryHtml() not an import report in the imports folder: " + path);
            continue;
        }
        if (!IsRegularFile(path))
            continue;
        std::string text = ReadWholeText(path);
        if (text.empty())
            continue;
        const size_t firstLineEnd = text.find('\n');
        if (firstLineEnd != std::string::npos)
            text.replace(firstLineEnd, 1, "\n<h1>Import Summary</h1>" + htmlNoHeader + "\n<br />\n");
        const std::string status = WriteWholeFile(path, text);
        if (status != "ok")
            failures.push_back(status);
        taken = true;
    }
    if (!taken) {
        const std::string base = importFilePath.empty() ? "" : "_" + Poco::Path(importFilePath).getBaseName();
        const std::string name = "import_" + FlattenDateTime(stamp) + "_summary" + base + ".html";
        if (!IsPlainPathComponent(name))
            failures.push_back("not a file name: " + name);
        else if (!EnsureImportsFolder())
            failures.push_back("could not create " + ImportsFolderPath());
        else {
            const std::string status = WriteWholeFile(ImportsFolderPath() + "/" + name, html);
            if (status != "ok")
                failures.push_back(status);
        }
    }
    if (!failures.empty()) {
        AddShowErrorAction(actions, "The import summary could not be saved: " + failures.front(), nullptr, false);
        return false;
    }
    return true;
}
