// ZipArchives.h
//
// Listing, unpacking and creating zip archives. Listing reads the central
// directory with libzip; unpacking and packing use POCO Zip. Unpacking refuses
// archives whose entries could write outside the target folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One node of an archive listing: "root" at the top, else one path component.
// A listing can be as deep as an entry name is long (tens of thousands of
// levels): it is destroyed without recursion, and moved, never copied.
struct ZipTreeElement {
    ZipTreeElement() = default;
    ~ZipTreeElement();
    ZipTreeElement(ZipTreeElement&&) = default;
    ZipTreeElement& operator=(ZipTreeElement&&) = default;
    ZipTreeElement(const ZipTreeElement&) = delete;
    ZipTreeElement& operator=(const ZipTreeElement&) = delete;

    std::string name;
    bool isDirectory = false;
    std::vector<ZipTreeElement> children;  // in the order first met in the archive
};

// Lists the archive's files (folders and "__MACOSX" entries left out) as a
// tree; "ok" or "The ZIP file is not valid.".
std::string GetZipArchiveTree(const char* archivePath, ZipTreeElement& root);
// The same for an archive held in memory.
std::string GetZipArchiveTreeFromBuffer(const void* data, size_t length, ZipTreeElement& root);

// True when an entry name stays inside the folder it is unpacked to: not
// empty, relative, no ".." component, no backslash, no drive letter, no
// leading "~" folder.
bool ZipEntryNameIsSafe(const std::string& name);

// Extracts every entry below folder, keeping the archive's folders. Before
// anything is written it refuses, from the archive's directory, an entry
// name that could leave the folder, has more than 32 levels or is longer
// than the file system takes, a symbolic link, an entry declaring 2 GiB or
// more, and entries declaring more than 4 GiB together. Returns "ok"; every
// failure (unreadable or unsafe archive, an entry that failed) is thrown as
// std::runtime_error, and the folder is then removed with whatever was
// unpacked into it.
std::string UnzipZipArchiveToDirectory(const char* archivePath, const char* folder);

// Writes the folder's contents (not the folder itself) into a new archive,
// with an entry for every sub-folder; "ok" or a message.
std::string ZipDirectoryToZipArchive(const char* folder, const char* archivePath);
