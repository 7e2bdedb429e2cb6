// DataFolderFiles.h
//
// Whole-file reads and replacements for the files the server keeps in its
// data folder (the configuration, updated reference files, the map style).
// A replacement is written beside the target and renamed over it, so a
// failed write never leaves a half-written file behind.
#pragma once

#include <string>

// The file's bytes as stored; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Writes the bytes to a temporary file in the same folder and renames it
// over path; "ok" or the message.
std::string ReplaceFileContents(const std::string& path, const std::string& bytes);
// The data folder joined with a file name.
std::string DataFolderFilePath(const std::string& dataFolder, const std::string& name);
