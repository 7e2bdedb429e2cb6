// ImportIntegrateOperationsTest.cpp
//
// The operations that close an import, driven through the built server:
// "IntegrateImportRecords" refuses staged records that no valid staging
// pass of this run produced (a staging file alone is not enough) and leaves
// the database and the history untouched; "RevalidateDatabaseAfterImport"
// answers with its action.
#include <sqlite3.h>

#include <Poco/File.h>

#include "support/SeededServer.h"

namespace importintegrate {
namespace {

class IntegrateOperationsTest : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) { seed::Facility(db, "F-1", "TX"); });
        // A staging database that would bring a second facility, left
        // behind without a staging pass of this run.
        Poco::File(dataFolder + "/tmp").createDirectories();
        seed::File(dataFolder + "/tmp/import.db3", [](sqlite3* db) { seed::Facility(db, "F-2", "TX"); });
        StartServer();
    }
};

TEST_F(IntegrateOperationsTest, StagedRecordsWithoutAStagingPassAreRefused)
{
    const std::string before = readback::FileBytes(dataFile);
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
    EXPECT_EQ(readback::FileBytes(dataFile), before);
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
