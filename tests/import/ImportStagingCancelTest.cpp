// ImportStagingCancelTest.cpp
//
// The staging pass called in-process with a user who has cancelled: what was
// read is committed, the later phases are skipped and the pass ends "ok".
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ImportCoreFixture.h"
#include "export/DataStandardNamespace.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "validation/DatabaseValidationProblemCounts.h"

namespace importcore {

namespace {

// Runs the staging pass in-process through gQVF.ProcessImportFile while the installed application
// services report a cancel on every poll. CancelledServices records each progress message, so the
// test can tell which phases ran by the texts that never appear. The services are installed before
// the call and the frame's services are registered again right after it. The test then checks the
// "ok" status, the staging database on disk and an empty FacilityIds table.
class CancelledServices : public ApplicationServices {
public:
    std::string DataFolderPath() override { return dataFolder; }
    std::string ResourceFilePath(const std::string& name) override { return name; }
    void SetProgressMessage(const std::string&, const std::string& message) override { messages.push_back(message); }
    // Answering true at every poll makes the pass stop at its first cancel check, whatever phase
    // that is.
    bool IsOperationCanceled() override { return true; }

    std::string dataFolder;
    // Every progress message in the order it was sent. The owner argument is ignored.
    std::vector<std::string> messages;
};

}  // namespace

using ImportStagingCancel = ImportCoreTest;

TEST_F(ImportStagingCancel, ACancelledPassCommitsWhatWasReadAndSkipsTheRest)
{
    CancelledServices services;
    // Points the services at the application's data path, so the staging database is written to
    // its tmp/import.db3, the path checked below.
    services.dataFolder = gZorvanApplication._dataFilePath;
    SetApplicationServices(&services);
    const std::string path =
        Write("file.xml",
              std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<epcraTier2Dataset xmlns=\"") +
                  kDataStandardNamespaceUri +
                  "\" version=\"1.0.0\">\n<dataset reportyear=\"2023\">\n<facilities>\n<facility "
                  "recordid=\"FAVR2024ABCDEFGH0001\"><facilityName>Plant A</facilityName></facility>\n"
                  "</facilities>\n</dataset>\n</epcraTier2Dataset>\n");
    TextFileObject log;
    bool noErrors = false;
    int year = 0;
    DatabaseValidationProblemCounts counts;
    const std::string status = gQVF.ProcessImportFile(path, log, noErrors, &year, counts);
    // Runs before any check, because services is a local that is destroyed when the test returns
    // and must not stay installed.
    RegisterFrameApplicationServices();

    EXPECT_EQ(status, "ok");
    EXPECT_TRUE(Exists(gZorvanApplication._dataFilePath + "/tmp/import.db3"));
    // Each skipped phase's progress text must be absent from every recorded message.
    for (const std::string& skipped :
         {"Checking facility IDs ...", "Reading record IDs ...", "Validating imported data ..."})
        for (const std::string& message : services.messages)
            EXPECT_NE(message, skipped);
    // No required facility rows were added: that phase comes after the cancel.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((gZorvanApplication._dataFilePath + "/tmp/import.db3").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM FacilityIds", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

}  // namespace importcore
