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
    // whichever case first made it. Ids are made in capitals and other
    // programs write them in small letters: those two spellings are tried,
    // so a lookup costs a few checks however large the store is.
    for (const std::string& spelling : {CopyStringToUpper(facilityId), CopyStringToLower(facilityId)}) {
        const std::string path = JoinDataFolderPath(FacilityAttachmentsFolderPath(dataFolder, spelling), fileName);
        if (spelling != facilityId && std::filesystem::exists(path, error))
            return path;
    }
    return exact;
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
