// ExportOutputPath.h
//
// Where an export may write its file and which records it takes: the rules
// for the user's chosen output path, and the selection of an export request.
#pragma once

#include <set>
#include <string>

class ExportOptions;

// CheckExportFilePath against the running data folder: an export must never
// overwrite the database or its working files.
std::string CheckExportOutputPath(const std::string& path);

// The records of `module` the request selects: true for "all" (ids left
// empty); else false with the one detail record, or the module's listed
// records (only the selected ones for "selected").
bool GetExportSelection(const ExportOptions& options, const std::string& module, std::set<std::string>& ids);
