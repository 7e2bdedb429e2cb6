// ExportPaths.h
//
// Where an export may write: the checks on the chosen output path and the
// export's own build folder under the data folder's "tmp".
#pragma once

#include <string>

// "ok" when path is absolute, names no folder, its parent folder exists and
// it does not lie inside the data folder; else "Could not open the export
// file: <path>".
std::string CheckExportFilePath(const std::string& path, const std::string& dataFolder);
// <data folder>/tmp/export: the folder an export fills and zips. Exports never
// touch the rest of "tmp", where an import may be staged for review.
std::string ExportBuildFolder(const std::string& dataFolder);
