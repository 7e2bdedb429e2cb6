// DataFolderFiles.h
//
// Whole-file reads of the files the server keeps in its data folder (the
// configuration, updated reference files, the map style), and their paths.
// They are replaced with WriteWholeFile (util/AtomicOutputFile.h).
#pragma once

#include <string>

// The file's bytes as stored; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The data folder joined with a file name.
std::string DataFolderFilePath(const std::string& dataFolder, const std::string& name);
