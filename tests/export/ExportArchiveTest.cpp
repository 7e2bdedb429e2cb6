// ExportArchiveTest.cpp
//
// The export's archive when a write fails: the failure of an entry written
// beside the first, whose compressed text is kept in a spill file, is the
// archive's status even while the first entry is well, so that the export
// names the write that failed; an attachment that cannot be read to its end
// fails the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "export/ExportArchive.h"
#include "export/ExportFiles.h"
#include "records/EpcraAttachment.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "util/ChunkedFile.h"
#include "util/DataFolderPaths.h"
#include "util/ParallelDeflate.h"

namespace {

TEST(ExportArchive, FailedSpillOfALaterEntryIsTheArchivesStatus)
{
    TempFolder folder;
    const std::string path = folder.Write("export.zip", "previous");
    DeflatePool pool;
    ExportArchive archive(pool);
    ASSERT_EQ(archive.Open(path, folder.path), "ok");
    TextFileObject first;
    TextFileObject second;
    ASSERT_EQ(archive.OpenEntry("Tier2Facilities.csv", first), "ok");
    ASSERT_EQ(archive.OpenEntry("Tier2Contacts.csv", second), "ok");
    std::fputs("RecordId,Name\n", first.file);
    // Bytes that do not compress: the spill's first chunk alone passes the limit.
    std::mt19937 random(7);
    std::string bytes(3 << 20, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    std::string closed;
    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.IsSet());
        std::fwrite(bytes.data(), 1, bytes.size(), second.file);
        closed = CloseExportFile(second, "Tier2Contacts.csv");
    }
    EXPECT_NE(closed, "ok");
    EXPECT_EQ(archive.Status().rfind("ExportArchive could not keep the text of Tier2Contacts.csv: ", 0), 0u)
        << archive.Status();
    EXPECT_EQ(CloseExportFile(first, "Tier2Facilities.csv"), "ok");
    EXPECT_EQ(TempFolder::Read(path), "previous");
}

// A read that fails after the file was opened, as a disk's read error
// does: the facility's attachment folder is a link to the process's own
// /proc folder, whose "mem" is a regular file that refuses a read at its
// start. The archive is not finished with that entry cut short: the commit
// fails naming the read, and the chosen file keeps its bytes.
TEST(ExportArchive, AttachmentWhoseReadFailsFailsTheArchive)
{
    TempFolder folder;
    const std::string path = folder.Write("export.zip", "previous");
    const std::string data = folder.Path("data");
    const std::string facilityFolder = FacilityAttachmentsFolderPath(data, "F-1");
    std::filesystem::create_directories(std::filesystem::path(facilityFolder).parent_path());
    std::filesystem::create_directory_symlink("/proc/self", facilityFolder);
    const std::string plan = FacilityAttachmentsFolderPath(data, "F-0");
    std::filesystem::create_directories(plan);
    std::ofstream(plan + "/plan.pdf") << "%PDF-1.4 site plan";

    DeflatePool pool;
    WriteOutcome committed = WriteOutcome::Done();
    int missing = 0;
    {
        ExportArchive archive(pool);
        ASSERT_EQ(archive.Open(path, folder.path), "ok");
        TextFileObject text;
        ASSERT_EQ(archive.OpenEntry("Tier2Facilities.csv", text), "ok");
        std::fputs("RecordId,Name\n", text.file);
        ASSERT_EQ(CloseExportFile(text, "Tier2Facilities.csv"), "ok");
        for (const char* facility : {"F-0", "F-1"}) {
            EpcraAttachment attachment;
            attachment.parentRecordId = facility;
            attachment.fileName = facility == std::string("F-0") ? "plan.pdf" : "mem";
            archive.AddAttachment(attachment, data, missing);
        }
        committed = archive.Commit(nullptr);
    }
    std::filesystem::remove(facilityFolder);  // the link, not what it names
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(committed.IsFailed());
    EXPECT_NE(committed.Message().find("could not read"), std::string::npos) << committed.Message();
    EXPECT_EQ(TempFolder::Read(path), "previous");
}

}  // namespace
