// DataFolderPaths.cpp
//
// Builds the paths of the data folder's files and folders from the folder the
// server was given, with or without its trailing separator. Only the path of
// an attachment's file looks at the store, for its owner's folder.

#include "util/DataFolderPaths.h"

#include <filesystem>

#include "util/TextCompare.h"

namespace {

std::string JoinDataFolderPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::string DataFolderFilePath(const std::string& dataFolder, const std::string& name)
{
    return JoinDataFolderPath(dataFolder, name);
}

std::string MainDatabasePath(const std::string& dataFolder)
{
    return JoinDataFolderPath(dataFolder, kMainDatabaseFileName);
}

std::string ArchiveDatabasePath(const std::string& dataFolder)
{
    return JoinDataFolderPath(dataFolder, kArchiveDatabaseFileName);
}

std::string AttachmentsFolderPath(const std::string& dataFolder)
{
    return JoinDataFolderPath(dataFolder, "attachments");
}

std::string FacilityAttachmentsFolderPath(const std::string& dataFolder, const std::string& facilityId)
{
    return JoinDataFolderPath(AttachmentsFolderPath(dataFolder), facilityId);
}

std::string AttachmentFilePath(const std::string& dataFolder, const std::string& facilityId,
                               const std::string& fileName)
{
    const std::string exact = JoinDataFolderPath(FacilityAttachmentsFolderPath(dataFolder, facilityId), fileName);
    std::error_code error;
    if (fileName.empty() || std::filesystem::exists(exact, error))
        return exact;
    // Record ids compare without ASCII case everywhere else, and a store
    // written where file names ignore case holds a facility's folder in
    // whichever case first made it.
    const std::string store = AttachmentsFolderPath(dataFolder);
    std::string found;
    for (std::filesystem::directory_iterator it(store, error), end; !error && it != end; it.increment(error)) {
        const std::string folder = it->path().filename().string();
        const std::string path = JoinDataFolderPath(JoinDataFolderPath(store, folder), fileName);
        std::error_code missing;
        if (AsciiCaseInsensitiveEqual()(folder, facilityId) && (found.empty() || path < found) &&
            std::filesystem::exists(path, missing))
            found = path;
    }
    return found.empty() ? exact : found;
}

std::string DeletedAttachmentsFolderPath(const std::string& dataFolder)
{
    return JoinDataFolderPath(dataFolder, "attachments_deleted");
}

std::string ImportLogsFolderPath(const std::string& dataFolder)
{
    return JoinDataFolderPath(dataFolder, "imports");
}

std::string TmpFolderPath(const std::string& dataFolder)
{
    return JoinDataFolderPath(dataFolder, "tmp");
}

std::string StagingDatabasePath(const std::string& dataFolder)
{
    return JoinDataFolderPath(TmpFolderPath(dataFolder), kStagingDatabaseFileName);
}

std::string ImportUnzipFolderPath(const std::string& dataFolder)
{
    return JoinDataFolderPath(TmpFolderPath(dataFolder), "unzip");
}

std::string StagedAttachmentsFolderPath(const std::string& dataFolder)
{
    return JoinDataFolderPath(TmpFolderPath(dataFolder), "attachments");
}

std::string IntegratingAttachmentsFolderPath(const std::string& dataFolder)
{
    return JoinDataFolderPath(TmpFolderPath(dataFolder), "attachments_integrating");
}

std::string ExportBuildFolderPath(const std::string& dataFolder)
{
    return JoinDataFolderPath(TmpFolderPath(dataFolder), "export");
}
