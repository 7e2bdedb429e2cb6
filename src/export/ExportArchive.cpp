// ExportArchive.cpp
//
// Attachment copies and the final archive of an export. The archive is made
// inside the data folder first and then copied into the chosen file through
// an AtomicOutputFile, so a failed zip or copy leaves the user's previous file
// as it was, and a device or full disk at that path is reported.
#include "export/ExportArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "export/ExportPaths.h"
#include "records/EpcraAttachment.h"
#include "util/AtomicOutputFile.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/ZipArchives.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Appends the bytes of the file from to the open stream out (named to).
std::string CopyFileBytes(const std::string& from, FILE* out, const std::string& to)
{
    FileHandle in(std::fopen(from.c_str(), "rb"));
    if (!in)
        return "cannot read " + from + ": " + std::strerror(errno);
    std::vector<char> buffer(1 << 16);
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0)
        if (std::fwrite(buffer.data(), 1, got, out) != got)
            return "cannot write " + to + ": " + std::strerror(errno);
    if (std::ferror(in.get()))
        return "cannot read " + from;
    return "ok";
}

std::string CopyFileBytes(const std::string& from, const std::string& to)
{
    FileHandle out(std::fopen(to.c_str(), "wb"));
    if (!out)
        return "cannot create " + to + ": " + std::strerror(errno);
    const std::string status = CopyFileBytes(from, out.get(), to);
    if (status != "ok")
        return status;
    const bool flushed = std::fflush(out.get()) == 0;
    const int flushErrno = errno;
    FILE* raw = out.release();
    if (!flushed || std::fclose(raw) != 0)
        return "cannot write " + to + ": " + std::strerror(flushed ? errno : flushErrno);
    return "ok";
}

}  // namespace

std::string CopyExportAttachment(const EpcraAttachment& attachment, const std::string& dataFolder,
                                 const std::string& buildFolder, int* missing)
{
    const std::string& facility = attachment.parentRecordId;
    const std::string& name = attachment.fileName;
    Poco::Path source(dataFolder);
    source.makeDirectory();
    source.pushDirectory("attachments");
    const bool plainNames = IsPlainPathComponent(facility) && IsPlainPathComponent(name);
    if (plainNames) {
        source.pushDirectory(facility);
        source.setFileName(name);
    }
    if (!plainNames || !IsRegularFile(source.toString())) {
        if (missing)
            ++*missing;
        return "ok";
    }
    Poco::Path target(buildFolder);
    target.makeDirectory();
    target.pushDirectory("SitePlansTemp");
    target.pushDirectory(facility);
    try {
        Poco::File(target).createDirectories();
    } catch (const Poco::Exception& e) {
        return PrintError("ExportFile() could not create the folder " + target.toString() + ": " + e.displayText());
    }
    target.setFileName(name);
    const std::string status = CopyFileBytes(source.toString(), target.toString());
    if (status != "ok")
        return PrintError("ExportFile() could not copy the attachment file: " + status);
    return "ok";
}

std::string ZipExportFolder(const std::string& buildFolder, const std::string& outputPath)
{
    Poco::Path archive(buildFolder);
    archive.makeDirectory();
    archive.popDirectory();
    archive.setFileName("export_archive.zip");
    const std::string archivePath = archive.toString();
    std::string folder = buildFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string status = ZipDirectoryToZipArchive(folder.c_str(), archivePath.c_str());
    if (status != "ok") {
        std::remove(archivePath.c_str());
        return PrintError("Could not create the export archive: " + status);
    }
    AtomicOutputFile output;
    status = output.Open(outputPath);
    if (status == "ok")
        status = CopyFileBytes(archivePath, output.File(), outputPath);
    if (status == "ok")
        status = output.Commit();
    std::remove(archivePath.c_str());
    if (status != "ok")
        return PrintError("Could not save the export file " + outputPath + ": " + status);
    return "ok";
}
