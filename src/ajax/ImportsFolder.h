// ImportsFolder.h
//
// The data folder's "imports" folder, where the import operations keep each
// import's log, issues report and summary.
#pragma once

#include <string>

std::string ImportsFolderPath();
// Creates the folder when missing; true when it is there afterwards.
bool EnsureImportsFolder();
