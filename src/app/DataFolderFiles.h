// DataFolderFiles.h
//
// Whole-file reads of the files the server keeps at the top of its data
// folder (the configuration, updated reference files, the map style); their
// paths come from DataFolderFilePath and they are replaced with WriteWholeFile.
#pragma once

#include <string>

// The file's bytes as stored; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
