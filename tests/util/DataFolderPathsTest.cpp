// DataFolderPathsTest.cpp
//
// The data folder's layout: every named path, from a folder given with or
// without its trailing separator.
#include <gtest/gtest.h>

#include <string>

#include "util/DataFolderPaths.h"

// Every path function is run with the data folder spelled as "/d" and as "/d/", and both spellings
// must give the same expected string, so a trailing separator on the folder never shows up doubled
// in a result.
TEST(DataFolderPaths, NamesEveryPathOfTheDataFolder)
{
    // The loop variable is a std::string copy, so each path function receives a std::string for
    // either folder spelling.
    for (const std::string data : {"/d", "/d/"}) {
        const struct {
            std::string path;
            const char* expected;
        } cases[] = {
            {DataFolderFilePath(data, "config.json"), "/d/config.json"},
            {MainDatabasePath(data), "/d/data.db3"},
            {ArchiveDatabasePath(data), "/d/data_deleted.db3"},
            {AttachmentsFolderPath(data), "/d/attachments"},
            {FacilityAttachmentsFolderPath(data, "F-1"), "/d/attachments/F-1"},
            {AttachmentFilePath(data, "F-1", "a.pdf"), "/d/attachments/F-1/a.pdf"},
            {DeletedAttachmentsFolderPath(data), "/d/attachments_deleted"},
            {ImportLogsFolderPath(data), "/d/imports"},
            {TmpFolderPath(data), "/d/tmp"},
            {StagingDatabasePath(data), "/d/tmp/import.db3"},
            {ImportUnzipFolderPath(data), "/d/tmp/unzip"},
            {StagedAttachmentsFolderPath(data), "/d/tmp/attachments"},
            {IntegratingAttachmentsFolderPath(data), "/d/tmp/attachments_integrating"},
            {ExportBuildFolderPath(data), "/d/tmp/export"},
        };
        // The streamed folder text shows which of the two spellings gave the wrong path.
        for (const auto& c : cases)
            EXPECT_EQ(c.path, c.expected) << "data folder \"" << data << '"';
    }
    // With an empty data folder the joined path comes out relative, with no separator in front of
    // "tmp".
    EXPECT_EQ(StagingDatabasePath(""), "tmp/import.db3");
}
