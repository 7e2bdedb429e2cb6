// ExportPaths.h
//
// Where an export may write: the checks on the chosen output path and on the
// export's own build folder under the data folder's "tmp".
#pragma once

#include <string>

// "ok" when path is absolute, names no folder, its parent folder exists, and
// the file it writes (links followed) neither lies inside the data folder nor
// is one of its files under another name, nor exists as anything but a file
// or a device (IsOutputFileType); else "Could not open the export file: <path>".
std::string CheckExportFilePath(const std::string& path, const std::string& dataFolder);
// "ok" when files can be created and removed in the data folder, its "tmp"
// and the export's build folder (ExportBuildFolderPath; those that exist);
// else the message naming the first folder that cannot be written.
std::string CheckExportBuildFolderWritable(const std::string& dataFolder);
