// ImportRecognition.cpp
//
// Tells, for each path the user chose to import, what it holds, whether it
// can be imported and which reader takes it ("xml", "csv" or "mer"). A loose
// CSV or MER file stands for the whole file set of its folder, so the set's
// other files are listed only once. Every finding goes into the description:
// nothing here fails, writes or unpacks.
#include "import/ImportRecognition.h"

#include <sys/stat.h>

#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/TextCompare.h"

namespace {

const char* const kImportExtensions[] = {"zip", "qvf", "xml", "mer", "csv"};

bool IsImportExtension(const std::string& extension)
{
    for (const char* known : kImportExtensions)
        if (extension == known)
            return true;
    return false;
}

// The text by which the paths of one call are compared: absolute, with "."
// and ".." resolved, lower-cased. Both the chosen paths and the members of a
// file set are formed here, so they meet whatever form the client sent.
std::string MemberPathKey(const Poco::Path& path)
{
    return CopyStringToLower(Poco::Path(path).makeAbsolute().toString());
}

// A loose XML, CSV or MER file: the attachments folder and, for a CSV or
// MER file, the other files of its set are found from its folder's listing.
void ExamineLooseImportFile(const std::string& path, const std::string& extension, ImportRecognitionState& state,
                            std::string& description, std::set<std::string>& memberPaths)
{
    state.firstKind = extension;
    const std::string kindText = CopyStringToUpper(extension);
    description = "Individual " + kindText + " file";
    const Poco::Path folder = Poco::Path(path).makeAbsolute().parent();
    std::vector<std::string> files;
    std::vector<std::string> others;
    try {
        EnumerateFilesInDirectory(folder, files, others);
    } catch (const std::exception& error) {
        // The file itself was found; without its folder's listing it stands alone.
        PrintError("CheckImportFile() unable to list the folder " + folder.toString() + ": " + error.what());
    }
    for (const std::string& name : others)
        if (StringsAreEqualCaseInsensitive(name, "SitePlansTemp"))
            state.attachments = true;
    if (extension != "mer" && extension != "csv")
        return;

    description = "Unzipped " + kindText + " file set";
    state.looseFolderIsQuenta = true;
    // The folder listing's order decides which of two files of one group counts.
    for (const std::string& name : files) {
        if (!InvoraApplication::IsAQuentaImportFile(name))
            state.looseFolderIsQuenta = false;
        const std::string lowerName = CopyStringToLower(name);
        const ImportFileName parts = SplitImportFileName(lowerName);
        if (parts.extension != extension)
            continue;
        const int group = FindImportFileGroup(merCsvPrefixes, parts.baseName);
        if (group < 0 || !state.groupsFound.insert(group).second)
            continue;
        Poco::Path member(folder);
        member.setFileName(lowerName);
        memberPaths.insert(MemberPathKey(member));
    }
}

// The verdict once the path has been examined without a refusal.
void DecideImportability(bool archive, const std::string& extension, const ImportRecognitionState& state,
                         std::string& description, std::string& kind, bool& importable)
{
    const bool fileSet = state.firstKind == "csv" || state.firstKind == "mer";
    if (fileSet && state.groupsFound.size() < merCsvPrefixes.size()) {
        if (!archive && state.looseFolderIsQuenta) {
            description = "The file set cannot be imported because it appears to be compatible with Quenta Keeper, "
                          "not with Invora.";
            return;
        }
        if (state.firstKind == "csv") {
            description = "One or more of the required files in the CSV file set was missing.";
            return;
        }
        // The MER reader takes an incomplete set: what is missing stays empty.
        importable = true;
        kind = "mer";
        return;
    }
    if (state.firstKind.empty()) {
        description = "The ." + extension + " file did not contain an XML file.";
        return;
    }
    if (state.attachments)
        description += archive ? ", including an attachments folder" : ", including an attachments folder (SitePlansTemp)";
    importable = true;
    kind = state.firstKind;
}

}  // namespace

std::string InvoraApplication::CheckImportFiles(std::vector<std::string>& paths, std::vector<std::string>& descriptions,
                                                std::vector<std::string>& kinds, std::vector<bool>& importable)
{
    std::set<std::string> memberPaths;
    size_t i = 0;
    while (i < paths.size()) {
        if (memberPaths.count(MemberPathKey(Poco::Path(paths[i]))) != 0) {
            paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        std::string description;
        std::string kind;
        bool canImport = false;
        const std::string status = CheckImportFile(paths[i], description, kind, canImport, memberPaths);
        if (status != "ok")
            return status;
        descriptions.push_back(description);
        kinds.push_back(kind);
        importable.push_back(canImport);
        ++i;
    }
    return "ok";
}

std::string InvoraApplication::CheckImportFile(const std::string& path, std::string& description, std::string& kind,
                                               bool& importable, std::set<std::string>& memberPaths)
{
    importable = false;
    struct stat info;
    // A NUL inside the text would make the system look at a shorter path than the one examined here.
    if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) {
        description = "The file could not be found.";
        kind = "???";
        return "ok";
    }
    const size_t slash = path.rfind('/');
    const ImportFileName name = SplitImportFileName(slash == std::string::npos ? path : path.substr(slash + 1));
    kind = CopyStringToLower(name.extension);
    if (!IsImportExtension(kind)) {
        description = "Unknown file extension. Import files usually end with .zip or .qvf.";
        return "ok";
    }
    // A folder named like an import file would otherwise pass as a loose XML
    // file, and the staging pass would then try to read a folder.
    if (!S_ISREG(info.st_mode)) {
        description = "The path names a folder, not a file that can be imported.";
        return "ok";
    }

    const std::string extension = kind;
    ImportRecognitionState state;
    const bool archive = extension == "zip" || extension == "qvf";
    if (archive) {
        const std::string refusal = ExamineImportArchive(path, extension, state, description);
        if (!refusal.empty()) {
            description = refusal;
            return "ok";
        }
    } else {
        ExamineLooseImportFile(path, extension, state, description, memberPaths);
    }
    DecideImportability(archive, extension, state, description, kind, importable);
    return "ok";
}
