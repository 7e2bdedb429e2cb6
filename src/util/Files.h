// Files.h
//
// File system work of the whole server: the writable-folder test, deleting
// files and folder trees with retries, the file copies, listing a folder,
// reading a small binary file, and showing or opening a file through the
// platform layer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <Poco/Path.h>

#include "util/CancelCheck.h"
#include "util/TextCompare.h"
#include "util/WriteOutcome.h"

// Creates the folder (and its parents) when missing, then tries to write
// "check_writable.txt" in it and deletes it again.
bool CanWriteToFolder(const std::string& folder);
// Empty when "check_writable.txt" can be created and deleted in the existing
// folder; otherwise the system's reason.
std::string FolderWriteProblem(const std::string& folder);

// Deletes a file or a whole folder tree, retrying for up to ten seconds, then
// confirms it is gone; reports only through the log. Symbolic links are
// removed themselves, never followed.
void my_remove(const Poco::Path& path);
// One attempt at deleting a file or folder tree; "ok" or a message.
std::string my_recursive_delete(const Poco::Path& path);
std::string my_remove_file(const Poco::Path& path);
// Removes one empty folder; "ok" or the logged message (ending in a line feed).
std::string my_remove_directory(const Poco::Path& path);

// True when the name can stand as one path component or zip entry name:
// not empty, not "." or "..", and without "/", "\" or NUL. Names taken from
// records or requests become paths only when they pass.
bool IsPlainPathComponent(const std::string& name);
// True when the path names a regular file (a symbolic link is not one).
bool IsRegularFile(const std::string& path);

enum class ExistingCopyTarget { kRefuse, kReplace };
// The one file copy: the regular file at source to destination, "ok" or a
// message. An existing destination is refused or replaced as asked. A copy
// that fails part way is removed, so no half-copied file stays behind.
std::string CopyRegularFile(const std::string& source, const std::string& destination, ExistingCopyTarget existing);
// The name of the folder's entry that is name: the exact name when there is
// one, else the first in byte order that equals it apart from ASCII case; empty
// when none, or when name is not a plain path component. Files written on a
// case-insensitive system keep whatever case their program gave them.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name);
// FindEntryIgnoringCase for many names sought in folders that do not change
// meanwhile: a folder is listed once, when a name is first not found in it
// exactly, rather than once for every such name.
class FolderEntriesIgnoringCase {
public:
    std::string Find(const std::string& folder, const std::string& name);

private:
    // Per folder listed: each entry's name, compared without regard to
    // ASCII case, to the entry that FindEntryIgnoringCase would pick for it.
    std::map<std::string, std::map<std::string, std::string, AsciiCaseInsensitiveLess>> _listed;
};

// Takes one block of a copy: "ok" or the message of its failure.
using BlockSink = std::function<std::string(const unsigned char* data, size_t size)>;

// The one block copy that a cancel stops: reads in from where it stands to
// its end, handing each block of 1 MiB to sink and asking canceled before
// each block, so a large copy stops within a block of a cancel. Done when
// the end was reached, canceled when the check stopped the copy, failed
// with the sink's message or one naming what when a read failed.
WriteOutcome CopyFileBlocks(FILE* in, const std::string& what, const BlockSink& sink, const CancelCheck& canceled);

FILE* my_fopen(const char* path, const char* mode);
// Size in bytes, 0 when the path cannot be examined.
int64_t GetFileSize(const char* path);
// The whole file in a malloc'd buffer the caller frees, or null (size 0) when
// it cannot be opened or is 2 GiB or more.
unsigned char* ReadBinaryFileIntoBuffer(const char* path, int* size);

// Appends the names of the folder's regular files to files and of every other
// entry to others. A folder that cannot be listed throws POCO's exception.
void EnumerateFilesInDirectory(const Poco::Path& folder, std::vector<std::string>& files,
                               std::vector<std::string>& others);

// Shows the file in a file manager window; nothing is reported.
void ShowFileInExplorerOrFinderFolder(const Poco::Path& path);
bool OpenFileWithDefaultApplication(const Poco::Path& path);
