// ExportArchiveTest.cpp
//
// The export's archive when a write fails: the failure of an entry written
// beside the first, whose compressed text is kept in a spill file, is the
// archive's status even while the first entry is well, so that the export
// names the write that failed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "export/ExportArchive.h"
#include "export/ExportFiles.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "util/ChunkedFile.h"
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

}  // namespace
