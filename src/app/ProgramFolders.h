// ProgramFolders.h
//
// The shared root folder that holds the location file's folder and the shared
// default data folder, and the paths built below it.
#pragma once

#include <string>

// INVORA_SHARED_FOLDER, else $XDG_DATA_HOME, else ~/.local/share; no trailing "/".
std::string GetSharedRootFolder();
// "<root>/Invora 2024 Data" (with the name extension when it is not empty).
std::string GetSharedDefaultDataFolder();
// "<root>/Invora 2024 Data/port.txt", whichever data folder is in use.
std::string GetPortOverrideFilePath();
