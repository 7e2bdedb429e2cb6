// ImportIntegrateOperationsTest.cpp
//
// The operations that close an import, driven through the built server:
// "IntegrateImportRecords" refuses staged records that no valid staging
// pass of this run produced (a staging file alone is not enough) and leaves
// the database and the history untouched; "RevalidateDatabaseAfterImport"
// answers with its action.
#include <sqlite3.h>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "ajax/ReadOperationsFixture.h"
#include "database/DatabaseManager.h"
#include "support/RunningServer.h"
#include "validation/RevalidationSeed.h"

namespace importintegrate {
namespace {

class IntegrateOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.PrepareSharedDataFolder();
        dataFolder = server.SharedDataFolder();
        dataFile = dataFolder + "/data.db3";
        std::remove(dataFile.c_str());
        sqlite3* db = nullptr;
        Poco::Path path(dataFile);
        ASSERT_EQ(gDB.OpenDatabase(path, &db, DatabaseManager::RecordIdIndexes), "ok");
        seed::Facility(db, "F-1", "TX");
        gDB.CloseDatabase(&db);
        // A staging database that would bring a second facility, left
        // behind without a staging pass of this run.
        Poco::File(dataFolder + "/tmp").createDirectories();
        Poco::Path stagingPath(dataFolder + "/tmp/import.db3");
        ASSERT_EQ(gDB.OpenDatabase(stagingPath, &db, DatabaseManager::RecordIdIndexes), "ok");
        seed::Facility(db, "F-2", "TX");
        gDB.CloseDatabase(&db);
        ASSERT_TRUE(server.Start()) << server.Console();
    }

    std::string Query(const std::string& sql) { return readops::QueryText(dataFile, sql); }

    ServerProcess server;
    std::string dataFolder;
    std::string dataFile;
};

TEST_F(IntegrateOperationsTest, StagedRecordsWithoutAStagingPassAreRefused)
{
    const std::string before = readops::FileBytes(dataFile);
    GenericTreeElement reply = server.Ajax("IntegrateImportRecords",
                                           R"({"filePath":"/Users/user/facilities.zip","choice":"generate",)"
                                           R"("importDateTimeStamp":"2025-06-01 10:00:00.000"})");
    ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"show-error"}) << reply.GetAsJson();
    const GenericTreeElement error = FindAction(reply, "show-error");
    EXPECT_EQ(error.O("message").GetAsString(true),
              "An error was encountered while integrating the imported records into the database: "
              "IntegrateImportRecords(): the staged records cannot be integrated: no import file has been "
              "processed\n");
    EXPECT_TRUE(error.O("isInternalError").GetAsBoolean());
    EXPECT_EQ(readops::FileBytes(dataFile), before);
    EXPECT_EQ(Query("SELECT count(*) FROM ImportHistory"), "0");
    EXPECT_EQ(Query("SELECT group_concat(recordId) FROM Facilities"), "F-1");
}

TEST_F(IntegrateOperationsTest, RevalidationAfterImportAnswersWithItsAction)
{
    GenericTreeElement reply = server.Ajax("RevalidateDatabaseAfterImport", "{}");
    EXPECT_EQ(ActionNames(reply), std::vector<std::string>{"revalidated-database-after-import"}) << reply.GetAsJson();
}

}  // namespace
}  // namespace importintegrate
