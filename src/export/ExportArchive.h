// ExportArchive.h
//
// The zip archive of an XML or CSV export, written straight into the chosen
// file while the records are written: the entries' text is deflated on
// several threads as it comes, the facilities' attachments follow, and the
// archive replaces the chosen file only when complete.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "util/AtomicOutputFile.h"
#include "util/CancelCheck.h"
#include "util/ParallelDeflate.h"
#include "util/WriteOutcome.h"
#include "util/ZipStreamWriter.h"

class EpcraAttachment;
class TextFileObject;

class ExportArchive {
public:
    // pool deflates the entries' text; it must outlive the archive.
    explicit ExportArchive(DeflatePool& pool);
    ~ExportArchive();
    ExportArchive(const ExportArchive&) = delete;
    ExportArchive& operator=(const ExportArchive&) = delete;

    // Starts the archive beside outputPath; spillFolder holds the compressed
    // text of entries written at the same time as the first. "ok" or the
    // message.
    std::string Open(const std::string& outputPath, const std::string& spillFolder);
    // Opens file as the archive's entry name. The first entry is deflated
    // straight into the archive; later ones, written while it is, go
    // compressed to a spill file and follow it in the order opened. Each
    // file must be closed (fclose ends its entry) before Commit.
    std::string OpenEntry(const std::string& name, TextFileObject& file);
    // Notes the attachment's file for SitePlansTemp/<facility>/<name>, after
    // the text entries. A name or facility id that is not one plain
    // component, or a file that is not in the attachment store, counts as
    // missing (one more in missing) and is no failure.
    void AddAttachment(const EpcraAttachment& attachment, const std::string& dataFolder, int& missing);
    // Adds the spilled entries and the attachments, the central directory,
    // then puts the archive in place. canceled is asked between the blocks of
    // every copy and just before the rename; once it says so, nothing more is
    // written and the archive is discarded, which is no failure. Done when
    // the archive is at the chosen path, canceled, or failed with the
    // message; the chosen file is unchanged after a failure, a cancel or when
    // Commit is never reached.
    WriteOutcome Commit(const CancelCheck& canceled);
    // "ok", or the first failure of writing into the archive or a spill file
    // (the reason an entry's file could not be written or closed).
    std::string Status() const;

private:
    struct Entry;
    struct Attachment {
        std::string entryName;
        std::string facility;
        std::string sourcePath;
    };

    size_t PendingChunks() const;
    // Each of these stops at a cancel, leaving the archive unfinished.
    WriteOutcome AddTextEntries(const CancelCheck& canceled);
    WriteOutcome AddAttachmentEntries(const CancelCheck& canceled);
    WriteOutcome AddFileEntry(const std::string& name, const std::string& sourcePath, const CancelCheck& canceled);

    std::string _outputPath;
    std::string _spillFolder;
    AtomicOutputFile _output;
    DeflatePool& _pool;
    std::unique_ptr<ZipStreamWriter> _zip;
    std::vector<std::unique_ptr<Entry>> _entries;
    std::vector<Attachment> _attachments;
    std::set<std::string> _attachmentNames;
};
