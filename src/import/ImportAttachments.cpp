// ImportAttachments.cpp
//
// Copies the attachment file that an imported attachment record names from
// the import's "SitePlansTemp" folder into tmp/attachments/<facility id>.
// Names from the file become path components only one plain name at a time,
// and every path is resolved and must stay inside its folder.
#include "import/ImportAttachmentSources.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/Escaping.h"
#include "util/Files.h"
#include "util/TextHelpers.h"

namespace fs = std::filesystem;

namespace {

// The folder listings of the innermost open reader's scope; null outside one.
FolderEntriesIgnoringCase* gOpenSourceEntries = nullptr;

std::string FindEntry(const std::string& folder, const std::string& name)
{
    return gOpenSourceEntries ? gOpenSourceEntries->Find(folder, name) : FindEntryIgnoringCase(folder, name);
}

// The folders of the import folder in which attachment files are sought.
const std::vector<std::string>& AttachmentFolderNames()
{
    static const std::vector<std::string> folderNames = {"SitePlansTemp"};
    return folderNames;
}

std::string HtmlText(const std::string& text)
{
    std::string escaped = text;
    XmlEncodeString(escaped);
    return escaped;
}

// True when the resolved path lies inside the resolved folder.
bool StaysInside(const fs::path& folder, const fs::path& path)
{
    std::error_code error;
    const fs::path base = fs::canonical(folder, error);
    if (error)
        return false;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        return false;
    auto baseEnd = base.end();
    auto it = resolved.begin();
    for (auto part = base.begin(); part != baseEnd; ++part, ++it)
        if (it == resolved.end() || *it != *part)
            return false;
    return it != resolved.end();
}

// The path below folder named by the components, each matched as one plain
// name (ignoring case when no exact name exists); empty when one is missing.
fs::path FindBelow(const fs::path& folder, const std::vector<std::string>& components)
{
    fs::path current = folder;
    for (const std::string& component : components) {
        const std::string actual = FindEntry(current.string(), component);
        if (actual.empty())
            return fs::path();
        current /= actual;
    }
    return current;
}

// The source file of the attachment, or an empty path when none exists
// inside an attachment folder of the import.
fs::path FindAttachmentSource(const std::string& importFolder, const std::string& fileName,
                              const std::string& originalFacilityRecordId)
{
    std::vector<std::string> components;
    if (fileName.find('/') == std::string::npos && fileName.find('\\') == std::string::npos) {
        components = {originalFacilityRecordId, fileName};
    } else {
        // A backslash is no separator here: it stays in its component, which
        // then cannot be a plain name and is not found.
        StringSplit(fileName, components, "/");
    }
    for (const std::string& folderName : AttachmentFolderNames()) {
        const fs::path folder = FindBelow(fs::path(importFolder), {folderName});
        if (folder.empty())
            continue;
        const fs::path candidate = FindBelow(folder, components);
        if (!candidate.empty() && StaysInside(folder, candidate))
            return candidate;
    }
    return fs::path();
}

// The name the copy gets: the text after the first "/" (or, without one, the
// first backslash), else the whole name.
std::string TargetFileName(const std::string& fileName)
{
    size_t separator = fileName.find('/');
    if (separator == std::string::npos)
        separator = fileName.find('\\');
    return separator == std::string::npos ? fileName : fileName.substr(separator + 1);
}

void WriteLogLine(TextFileObject* log, const std::string& message, const std::string& facilityName,
                  const std::string& facilityRecordId, bool blankLineAfter)
{
    if (log == nullptr || log->file == nullptr)
        return;
    std::fprintf(log->file, blankLineAfter ? "%s, %s (Facility ID: %s)\n\n" : "%s, %s (Facility ID: %s)\n",
                 message.c_str(), facilityName.c_str(), facilityRecordId.c_str());
}

// Copies source to the facility's staging folder; true when the target file
// is there afterwards (also when an earlier copy of the same name is).
bool CopyToStagingFolder(const fs::path& source, const std::string& facilityRecordId, const std::string& fileName)
{
    const std::string targetName = TargetFileName(fileName);
    if (!IsPlainPathComponent(facilityRecordId) || !IsPlainPathComponent(targetName))
        return false;
    const fs::path attachments(StagedAttachmentsFolderPath(GetApplicationServices().DataFolderPath()));
    const fs::path folder = attachments / facilityRecordId;
    const fs::path target = folder / targetName;
    std::error_code error;
    fs::create_directories(folder, error);
    if (!StaysInside(attachments, target))
        return false;
    if (fs::is_regular_file(source, error))
        CopyRegularFile(source.string(), target.string(), ExistingCopyTarget::kReplace);
    return IsRegularFile(target.string());
}

}  // namespace

ImportAttachmentSourceScope::ImportAttachmentSourceScope() : _outer(gOpenSourceEntries)
{
    gOpenSourceEntries = &_entries;
}

ImportAttachmentSourceScope::~ImportAttachmentSourceScope()
{
    gOpenSourceEntries = _outer;
}

void InvoraApplication::CopyImportAttachment(const std::string& importFolder, const std::string& fileName,
                                             const std::string& originalFacilityRecordId,
                                             const std::string& facilityRecordId, const std::string& facilityName,
                                             const Poco::Path&, int line, int column, TextFileObject* log)
{
    ImportProblem problem;
    problem.lineNumber = line;
    problem.columnNumber = column;
    if (fileName.empty()) {
        problem.text =
            "<b>attachment for facility " + HtmlText(originalFacilityRecordId) + " did not contain a fileName</b>";
        AddImportProblem(kImportProblemAttachmentMissing, problem);
        WriteLogLine(log, "attachment for facility " + originalFacilityRecordId + " did not contain a fileName",
                     facilityName, originalFacilityRecordId, false);
        return;
    }
    const fs::path source = FindAttachmentSource(importFolder, fileName, originalFacilityRecordId);
    if (source.empty()) {
        problem.text = "<b>attachment file could not be found: " + HtmlText(fileName) + "</b>";
        AddImportProblem(kImportProblemAttachmentMissing, problem);
        WriteLogLine(log, "attachment file could not be found: " + fileName, facilityName, originalFacilityRecordId,
                     true);
        return;
    }
    if (CopyToStagingFolder(source, facilityRecordId, fileName))
        return;
    problem.text = "<b>attachment file could not be copied: " + HtmlText(fileName) + "</b>";
    AddImportProblem(kImportProblemAttachmentNotCopied, problem);
    WriteLogLine(log, "attachment file could not be copied: " + fileName, facilityName, originalFacilityRecordId,
                 false);
}
