// ExportArchive.h
//
// The last steps of an XML or CSV export: copying a facility's attachment
// into the build folder and zipping the folder into the chosen file.
#pragma once

#include <string>

class EpcraAttachment;

// Copies the attachment's file from the data folder's store into
// SitePlansTemp/<facility>/<name> of the build folder. A name or facility id
// that is not one plain component, or a source that is not a regular file,
// counts as missing (missing is increased when not null) and is no failure;
// a copy that fails is. "ok" or the message.
std::string CopyExportAttachment(const EpcraAttachment& attachment, const std::string& dataFolder,
                                 const std::string& buildFolder, int* missing);

// Zips the build folder's content into an archive beside it, then puts a
// copy at outputPath whole or not at all. "ok", or a message when the archive
// cannot be made or written in full (the previous file is then untouched).
std::string ZipExportFolder(const std::string& buildFolder, const std::string& outputPath);
