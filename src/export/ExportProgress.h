// ExportProgress.h
//
// The progress line of an export: shown in the operation's progress display
// and written to the log, so a run's steps can be followed afterwards; and
// the cancel check the export hands to the writers of its file.
#pragma once

#include <string>

#include "util/CancelCheck.h"

void ShowExportProgress(const std::string& opName, const std::string& message);

// The user's cancel of the running operation, for the copies and the commit
// that put an export's file in place.
CancelCheck ExportCancelCheck();
