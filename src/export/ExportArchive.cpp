// ExportArchive.cpp
//
// The export's archive: entries deflated by a DeflatePool into a
// ZipStreamWriter over an AtomicOutputFile. No uncompressed copy of the
// export's text is kept anywhere; text written beside the first entry waits
// compressed in an unnamed spill file until that entry is complete.
#include "export/ExportArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <Poco/Path.h>

#include "records/EpcraAttachment.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/Files.h"
#include "util/FileHandle.h"
#include "util/Log.h"

namespace {

// A read-write file without a name in folder, gone when closed.
FileHandle OpenSpillFile(const std::string& folder)
{
    // O_TMPFILE makes a file with no name in folder; where that open fails, mkostemp makes a
    // uniquely named one that is unlinked at once, so the open descriptor is its only reference
    // either way.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string path = folder + "/spill-XXXXXX";
        fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(path.c_str());
    }
    // Both attempts failed: the caller sees a null handle and reports errno.
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, "w+b");
    // fdopen failed, so the descriptor is closed here; the handle built from the null FILE* is
    // null and the caller reports the failure.
    if (!file)
        ::close(fd);
    return FileHandle(file);
}

std::string ErrnoText()
{
    return std::strerror(errno);
}

}  // namespace

// One per OpenEntry, kept in _entries in the order opened; the spill file and the stream live
// until AddTextEntries has copied and ended the entry.
struct ExportArchive::Entry {
    std::string name;
    FileHandle spill;  // null for the entry written straight into the archive
    std::unique_ptr<DeflateStream> stream;
};

ExportArchive::ExportArchive(DeflatePool& pool) : _pool(pool) {}
ExportArchive::~ExportArchive() = default;

// Must succeed before OpenEntry or Commit, which both refuse to run without _zip; the zip writer
// writes into the file _output holds, not into outputPath itself.
std::string ExportArchive::Open(const std::string& outputPath, const std::string& spillFolder)
{
    _outputPath = outputPath;
    _spillFolder = spillFolder;
    const std::string status = _output.Open(outputPath);
    if (status != "ok")
        return PrintError("Could not open the export file: " + outputPath + " (" + status + ")");
    _zip = std::make_unique<ZipStreamWriter>(_output.File());
    return "ok";
}

std::string ExportArchive::OpenEntry(const std::string& name, TextFileObject& file)
{
    if (!_zip)
        return PrintError("ExportArchive::OpenEntry() the archive is not open");
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    DeflateStream::Sink sink;
    // The first entry is begun in the archive now and stays open until AddTextEntries ends it, so
    // entries opened after it cannot be written into the archive meanwhile and are deflated into
    // spill files instead.
    if (_entries.empty()) {
        if (_zip->BeginEntry(name) != "ok")
            return PrintError("Could not save the export file " + _outputPath + ": " + _zip->Status());
        sink = [this](const unsigned char* data, size_t size) { return _zip->WriteEntryBytes(data, size); };
    } else {
        entry->spill = OpenSpillFile(_spillFolder);
        if (!entry->spill)
            return PrintError("ExportArchive::OpenEntry() could not create a file in " + _spillFolder + ": " +
                              ErrnoText());
        FILE* spill = entry->spill.get();
        // The lambda captures the raw FILE* and a copy of name; the Entry owns the handle and is
        // kept until the stream has finished writing to it.
        sink = [spill, name](const unsigned char* data, size_t size) -> std::string {
            if (std::fwrite(data, 1, size, spill) != size)
                return "ExportArchive could not keep the text of " + name + ": " + ErrnoText();
            return "ok";
        };
    }
    // The stream deflates on the pool and hands compressed bytes to the sink, holding at most
    // PendingChunks chunks.
    entry->stream = std::make_unique<DeflateStream>(_pool, std::move(sink), PendingChunks());
    // Any file already open on the object is closed before it is pointed at the stream.
    file.Close();
    file.file = entry->stream->OpenFile();
    if (!file.file)
        return PrintError("ExportArchive::OpenEntry() could not open a stream for " + name);
    // Kept only once the stream's file opened; on an earlier return the entry, its spill file and
    // its stream are destroyed here.
    _entries.push_back(std::move(entry));
    return "ok";
}

// With a pool of 4 threads, 6 chunks may be pending per stream.
size_t ExportArchive::PendingChunks() const
{
    // Every stream may keep all threads busy; the pool bounds the text they
    // hold together, and a compressed chunk waiting for its turn is small.
    return _pool.Threads() + 2;
}

// The same facility and file name noted twice gives one entry; the repeat is neither added again
// nor counted as missing.
void ExportArchive::AddAttachment(const EpcraAttachment& attachment, const std::string& dataFolder, int& missing)
{
    const std::string& facility = attachment.parentRecordId;
    const std::string& name = attachment.fileName;
    std::string source;
    // When either part fails the test, source stays empty and the attachment counts as missing
    // without touching the file system.
    if (IsPlainPathComponent(facility) && IsPlainPathComponent(name)) {
        source = AttachmentFilePath(dataFolder, facility, name);
    }
    if (source.empty() || !IsRegularFile(source)) {
        ++missing;
        return;
    }
    const std::string entryName = "SitePlansTemp/" + facility + "/" + name;
    if (_attachmentNames.insert(entryName).second)
        _attachments.push_back({entryName, facility, source});
}

WriteOutcome ExportArchive::AddFileEntry(const std::string& name, const std::string& sourcePath,
                                         const CancelCheck& canceled)
{
    // The source is opened before BeginEntry, so an unreadable file fails before any entry is
    // started in the archive.
    FileHandle in(std::fopen(sourcePath.c_str(), "rb"));
    if (!in)
        return WriteOutcome::Failed("cannot read " + sourcePath + ": " + ErrnoText());
    if (_zip->BeginEntry(name) != "ok")
        return WriteOutcome::Failed(_zip->Status());
    DeflateStream stream(
        _pool, [this](const unsigned char* data, size_t size) { return _zip->WriteEntryBytes(data, size); },
        PendingChunks());
    const WriteOutcome copied = CopyFileBlocks(
        in.get(), sourcePath, [&stream](const unsigned char* data, size_t size) { return stream.Write(data, size); },
        canceled);
    // Waits for the chunks under way also after a failure or a cancel.
    const std::string finished = stream.Finish();
    // The copy's outcome comes first: a cancel or a read failure is returned even when Finish also
    // failed.
    if (!copied.IsDone())
        return copied;
    if (finished != "ok")
        return WriteOutcome::Failed(finished);
    // The CRC and both sizes are known only once the stream has finished, so they are given when
    // the entry ends.
    const std::string ended = _zip->EndEntry(stream.Crc(), stream.Size(), stream.CompressedSize());
    return ended == "ok" ? WriteOutcome::Done() : WriteOutcome::Failed(ended);
}

WriteOutcome ExportArchive::AddAttachmentEntries(const CancelCheck& canceled)
{
    // Each folder entry is added once, before the first file under it; two files of facility F1
    // add "SitePlansTemp/" and "SitePlansTemp/F1/" once each.
    std::set<std::string> folders;
    for (const Attachment& attachment : _attachments) {
        for (const std::string& folder : {std::string("SitePlansTemp/"), "SitePlansTemp/" + attachment.facility + "/"})
            if (folders.insert(folder).second && _zip->AddFolder(folder) != "ok")
                return WriteOutcome::Failed(_zip->Status());
        const WriteOutcome added = AddFileEntry(attachment.entryName, attachment.sourcePath, canceled);
        if (!added.IsDone())
            return added;
    }
    return WriteOutcome::Done();
}

// Ends the text entries in the order they were opened: the first was written
// straight into the archive, each later one is copied in from its spill file.
WriteOutcome ExportArchive::AddTextEntries(const CancelCheck& canceled)
{
    for (const auto& owned : _entries) {
        Entry& entry = *owned;
        // Finish waits for every chunk of the entry; for a spilled entry this completes its spill
        // file before the copy.
        std::string status = entry.stream->Finish();
        if (status != "ok")
            return WriteOutcome::Failed(status);
        if (entry.spill) {
            status = _zip->BeginEntry(entry.name);
            if (status != "ok")
                return WriteOutcome::Failed(status);
            // The spill file was written up to its end, so it is read again from the start.
            std::rewind(entry.spill.get());
            const WriteOutcome copied = CopyFileBlocks(
                entry.spill.get(), "the kept text of " + entry.name,
                [this](const unsigned char* data, size_t size) { return _zip->WriteEntryBytes(data, size); }, canceled);
            // Closed as soon as it is copied, so each unnamed spill file is gone before the next
            // entry is copied.
            entry.spill.reset();
            if (!copied.IsDone())
                return copied;
        }
        status = _zip->EndEntry(entry.stream->Crc(), entry.stream->Size(), entry.stream->CompressedSize());
        if (status != "ok")
            return WriteOutcome::Failed(status);
    }
    return WriteOutcome::Done();
}

std::string ExportArchive::Status() const
{
    // Failures are reported with the archive's own first, then the entries' in the order opened.
    if (_zip && _zip->Status() != "ok")
        return _zip->Status();
    for (const auto& entry : _entries)
        if (entry->stream->Status() != "ok")
            return entry->stream->Status();
    return "ok";
}

WriteOutcome ExportArchive::Commit(const CancelCheck& canceled)
{
    if (!_zip)
        return WriteOutcome::Failed(PrintError("ExportArchive::Commit() the archive is not open"));
    // Attachments are added only after every text entry is Done, so they always follow the text in
    // the archive.
    WriteOutcome added = AddTextEntries(canceled);
    if (added.IsDone())
        added = AddAttachmentEntries(canceled);
    std::string status = added.IsFailed() ? added.Message() : "ok";
    if (added.IsCanceled()) {
        // The rest is not written: the chosen file keeps its bytes.
        _output.Discard();
        return added;
    }
    if (status == "ok")
        status = _zip->Finish();
    if (status == "ok") {
        // Commit may still report a cancel, which is returned as it is, like Done.
        const WriteOutcome committed = _output.Commit(canceled);
        if (!committed.IsFailed())
            return committed;
        status = committed.Message();
    }
    // Every failure reaches here, so the chosen file keeps its bytes.
    _output.Discard();
    return WriteOutcome::Failed(PrintError("Could not save the export file " + _outputPath + ": " + status));
}
