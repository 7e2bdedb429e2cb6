// ExportProgress.h
//
// The progress line of an export: shown in the operation's progress display
// and written to the log, so a run's steps can be followed afterwards.
#pragma once

#include <string>

void ShowExportProgress(const std::string& opName, const std::string& message);
