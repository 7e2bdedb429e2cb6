// AtomicOutputFile.h
//
// A file written whole or not at all: the bytes go to a new file in the
// destination's folder, which is flushed to disk and renamed over the
// destination only when the writer commits. Anything else (an error, a
// cancel, a crashed process) leaves the previous file untouched; where the
// file system allows, the new file has no name until the commit, so that a
// crashed process leaves nothing beside it either.
#pragma once

#include <string>
#include <sys/types.h>

#include "util/CancelCheck.h"
#include "util/ChunkedFile.h"
#include "util/WriteOutcome.h"

// The name a write to path creates or replaces: symbolic links followed to
// their last target, whose folder is resolved. Empty when that folder does not
// exist, the links loop, or the name is not a plain file name.
std::string ResolveOutputPath(const std::string& path);

// Whether an existing file of this mode can take an output: a regular file,
// which is replaced, or a character device (/dev/null), which is written
// directly. Anything else is refused: opening a pipe that has no reader
// waits for one without end.
bool IsOutputFileType(mode_t mode);

class AtomicOutputFile {
public:
    // Where the new file waits for the commit. unnamedWhereSupported: an
    // unnamed file in the destination's folder (O_TMPFILE), which vanishes
    // with the process unless the commit names it; where the file system or
    // the system cannot make one, and always with hiddenPartFile, a hidden
    // ".<name>.<random>.part" beside the destination, which a crashed
    // process leaves behind.
    enum class Staging { unnamedWhereSupported, hiddenPartFile };

    explicit AtomicOutputFile(Staging staging = Staging::unnamedWhereSupported) : _staging(staging) {}
    // Discards whatever was written when Commit was not reached.
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    // Creates the new file in the resolved destination's folder; it takes the
    // permissions of the file it will replace, or those of a new file
    // (0666 less the umask). A destination that is a character device is
    // opened and written directly, as it cannot be replaced; one that exists
    // and is not IsOutputFileType is refused at once. "ok" or the message
    // naming destination.
    std::string Open(const std::string& destination);
    // The stream to write to; its handle is null when nothing is open.
    TextFileObject& Stream() { return _stream; }
    FILE* File() const { return _stream.file; }
    // Flushes and syncs the stream, then puts the file in place unless
    // canceled says the user canceled just before: an unnamed file is given
    // a hidden name beside the destination, which is renamed over it, and
    // the folder is synced. Done when the new bytes are at the destination
    // (renamed over it, or written to the device); canceled when the new
    // file was dropped instead, which is no failure; failed with the
    // message. After a failure or a cancel a file destination is as it was
    // (a device has taken what was written to it) and no new file is left.
    WriteOutcome Commit(const CancelCheck& canceled = CancelCheck());
    // Closes the stream and removes the new file, if any.
    void Discard();

private:
    std::string OpenDevice(const std::string& destination);
    // The descriptor of a new file for _destination, unnamed or hidden; -1
    // with errno set when neither could be made.
    int CreateNewFile();
    // Discards the new file after the commit failed with the error: the
    // failure naming the destination and the system's reason.
    WriteOutcome FailCommit(int error);

    const Staging _staging;
    std::string _destination;  // the resolved name the commit replaces
    // The new file's name beside the destination: the hidden part file made
    // by Open, or the name an unnamed file gets in Commit; empty otherwise.
    std::string _temporary;
    bool _unnamed = false;  // the open stream is an unnamed file
    TextFileObject _stream;
};

// The bytes as the whole new content of path, through an AtomicOutputFile:
// for the files written at once from memory (the configuration, the map
// style, the reference files, the import reports). "ok" or the message.
std::string WriteWholeFile(const std::string& path, const std::string& bytes);
