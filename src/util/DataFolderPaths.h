// DataFolderPaths.h
//
// The layout of the data folder, named in one place: the user's and the
// archive database, the attachment stores, the import logs, the "tmp"
// folder where imports are staged and exports are built, and the files kept
// at its top (the configuration, the map style, the reference files). Folder
// paths come back without a trailing separator.
#pragma once

#include <string>

constexpr char kMainDatabaseFileName[] = "data.db3";
constexpr char kArchiveDatabaseFileName[] = "data_deleted.db3";
constexpr char kStagingDatabaseFileName[] = "import.db3";

// <data>/<name>: a file at the top of the data folder.
std::string DataFolderFilePath(const std::string& dataFolder, const std::string& name);

// <data>/data.db3 and <data>/data_deleted.db3.
std::string MainDatabasePath(const std::string& dataFolder);
std::string ArchiveDatabasePath(const std::string& dataFolder);

// <data>/attachments, and one facility's folder and file in it.
std::string AttachmentsFolderPath(const std::string& dataFolder);
std::string FacilityAttachmentsFolderPath(const std::string& dataFolder, const std::string& facilityId);
// The file of an attachment, for reading it: in the folder named by the
// facility's id, or where that folder lacks the file, in the folder named by
// the id in capitals, then in small letters, as record ids match without
// ASCII case everywhere else; the path in the exactly named folder when none
// holds the file.
std::string AttachmentFilePath(const std::string& dataFolder, const std::string& facilityId,
                               const std::string& fileName);
// <data>/attachments_deleted: facility folders moved aside when a facility is deleted.
std::string DeletedAttachmentsFolderPath(const std::string& dataFolder);

// <data>/imports: the logs of earlier imports.
std::string ImportLogsFolderPath(const std::string& dataFolder);

// <data>/tmp and what lives in it: the staging database of an import, the
// folder a zipped import is unpacked in, the attachments it brought, the ones
// being moved into the store, and the export's build folder, which an export
// fills and clears; exports never touch the rest of "tmp", where an import
// may be staged for review.
std::string TmpFolderPath(const std::string& dataFolder);
std::string StagingDatabasePath(const std::string& dataFolder);
std::string ImportUnzipFolderPath(const std::string& dataFolder);
std::string StagedAttachmentsFolderPath(const std::string& dataFolder);
std::string IntegratingAttachmentsFolderPath(const std::string& dataFolder);
std::string ExportBuildFolderPath(const std::string& dataFolder);
