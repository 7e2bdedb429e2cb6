// Utilities_linux.h
//
// The few platform services the server needs, as plain functions over UTF-8
// standard strings: a non-blocking alert, fresh UUIDs, the bundle path,
// opening or revealing a file with the desktop's default handler (xdg-open),
// and how many processors the process may use.
#pragma once

#include <string>

// Writes the title and text to standard error and the log; never blocks.
// Returns 0, the code of the "OK" button.
int MacOsAlert(const std::string& title, const std::string& text);

// Opens the folder that contains the file in the desktop's file manager.
// Returns "ok" or "error" (file missing, xdg-open absent or failed to start).
std::string RevealFileInFolder(const std::string& path);

// How many processors the process may run on, as its affinity allows (at
// least 1): work shared out to more threads than that only takes turns.
unsigned ProcessorsAvailable();

class MacSystemUtilities {
public:
    // A new random UUID: 36 characters, upper-case hexadecimal, 8-4-4-4-12.
    static std::string GenerateUuid();

    // The application bundle: the folder above Contents/MacOS that holds the
    // running executable (taken from /proc/self/exe).
    static std::string GetPathToThisExecutable();

    // "ok" when xdg-open was started on the existing file, otherwise "error".
    static std::string OpenMacFileWithDefaultApplication(const std::string& path);
};
