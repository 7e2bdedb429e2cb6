// ExportPaths.h
//
// Where an export may write and what it may copy: the checks on the chosen
// output path, the export's own build folder under the data folder's "tmp",
// and the test that a stored name is one plain path component.
#pragma once

#include <string>

// "ok" when path is absolute, names no folder, its parent folder exists and
// it does not lie inside the data folder; else "Could not open the export
// file: <path>".
std::string CheckExportFilePath(const std::string& path, const std::string& dataFolder);
// <data folder>/tmp/export: the folder an export fills and zips. Exports never
// touch the rest of "tmp", where an import may be staged for review.
std::string ExportBuildFolder(const std::string& dataFolder);
// True when the name can be used as one path component or zip entry name:
// not empty, not "." or "..", and without "/", "\" or NUL.
bool IsPlainPathComponent(const std::string& name);
// True when the path names a regular file (a symbolic link is not one).
bool IsRegularFile(const std::string& path);
