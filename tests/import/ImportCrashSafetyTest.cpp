// ImportCrashSafetyTest.cpp
//
// A server killed with SIGKILL while it integrates a file of 10,000
// facilities, into an empty folder and replacing the same facilities: the
// kill comes once integration has moved past the facilities to their
// children, inside its one transaction. After a restart both database files
// pass their integrity check and the import is either wholly there or wholly
// absent; a fresh import of the same file then succeeds.
#include "ImportEndToEndFixture.h"

#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <thread>

namespace importe2e {
namespace {

constexpr int kFacilities = 10000;

// A progress message that integration shows only after it has inserted
// every facility and before its commit.
bool IntegratingChildren(const std::string& poll)
{
    for (const char* message :
         {"Integrating phones", "Integrating facility IDs", "Integrating attachments", "Integrating chemicals",
          "Integrating storage locations", "Integrating mixture components", "Integrating contacts"})
        if (poll.find(message) != std::string::npos)
            return true;
    return false;
}

// One exported file of 10,000 facilities for both cases.
class ImportCrashSafety : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = std::make_unique<Suite>();
        GeneratedDatabaseSize size;
        size.facilities = kFacilities;
        size.chemicals = 20000;
        size.contacts = 2000;
        size.storageLocationsPerChemical = 1;
        ImportingServer source;
        source.Generate(size);
        source.Start();
        source.Export(suite->archive, "xml");
        suite->chemicals = source.Count("Chemicals");
        suite->contacts = source.Count("Contacts");
        suite->links = source.Count("ContactLinks");
    }
    static void TearDownTestSuite() { suite.reset(); }

    struct Suite {
        TempFolder out;
        const std::string archive = out.path + "/large.zip";
        long long chemicals = 0, contacts = 0, links = 0;
    };
    static std::unique_ptr<Suite> suite;

    // Stages the file, starts its integration with the choice, kills the
    // server once integration works on the facilities' children, and starts
    // it again on the same data folder; the stamp of the killed import.
    std::string KillDuringIntegration(const std::string& choice)
    {
        GenericTreeElement processed = target.Process(suite->archive);
        EXPECT_TRUE(HasAction(processed, "processed-import-file")) << processed.GetAsJson();
        if (!HasAction(processed, "processed-import-file"))
            return "";
        GenericTreeElement result = FindAction(processed, "processed-import-file").O("result");
        EXPECT_TRUE(result.O("valid").GetAsBoolean()) << ProblemSummary(result);
        EXPECT_EQ(result.O("counts").O("facilities").GetAsInteger(), kFacilities);
        const std::string stamp = result.O("importDateTimeStamp").GetAsString(true);

        // Serial 1 restarts the server's count, so the request needs no shared counter.
        auto integration = std::async(std::launch::async, [&] {
            return target.server.AjaxText("IntegrateImportRecords", 1,
                                          ImportingServer::IntegrateBody(suite->archive, choice, stamp));
        });
        bool sawChildren = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!sawChildren && std::chrono::steady_clock::now() < deadline &&
               integration.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            sawChildren = IntegratingChildren(target.server.AjaxText("Poll", 7, ""));
        ::kill(target.server.Pid(), SIGKILL);
        integration.wait();
        target.server.WaitForExit(10000);
        EXPECT_TRUE(sawChildren) << "integration ended before the kill";

        // The restarted server opens the files and rolls their hot journals back.
        target.Start();
        target.server.SetNextSerial(1);  // a new server counts its requests afresh
        EXPECT_EQ(target.Query("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Archived("PRAGMA integrity_check"), "ok");
        return stamp;
    }

    std::string Archived(const std::string& sql)
    {
        return readback::QueryText(target.DataFolder() + "/data_deleted.db3", sql);
    }

    ImportingServer target;
};

std::unique_ptr<ImportCrashSafety::Suite> ImportCrashSafety::suite;

TEST_F(ImportCrashSafety, KilledIntegrationIntoAnEmptyFolderIsAllOrNothing)
{
    target.Start();
    KillDuringIntegration("generate");
    const long long facilities = target.Count("Facilities");
    std::printf("after the kill: %lld of %d facilities integrated\n", facilities, kFacilities);
    ASSERT_TRUE(facilities == 0 || facilities == kFacilities) << facilities;
    const bool whole = facilities == kFacilities;
    EXPECT_EQ(target.Count("Chemicals"), whole ? suite->chemicals : 0);
    EXPECT_EQ(target.Count("StorageLocations"), whole ? suite->chemicals : 0);
    EXPECT_EQ(target.Count("Contacts"), whole ? suite->contacts : 0);
    EXPECT_EQ(target.Count("ContactLinks"), whole ? suite->links : 0);
    EXPECT_EQ(target.Count("FacilityIds"), whole ? 3 * kFacilities : 0);
    if (whole)
        return;

    // Nothing of the killed attempt stays in the way of a new one.
    target.ImportWhole(suite->archive);
    EXPECT_EQ(target.Count("Facilities"), kFacilities);
    EXPECT_EQ(target.Count("Chemicals"), suite->chemicals);
    EXPECT_EQ(target.Query("PRAGMA integrity_check"), "ok");
}

// Replacing deletes into the archive of deleted records and inserts into the
// user's database in one transaction over two files: after the kill either
// the first import stands untouched and nothing is archived, or the second
// replaced it wholly and the first is wholly archived.
TEST_F(ImportCrashSafety, KilledReplacementIsAllOrNothingAcrossBothFiles)
{
    target.Start();
    target.ImportWhole(suite->archive);
    ASSERT_EQ(target.Count("Facilities"), kFacilities);
    const std::string stamp = KillDuringIntegration("replace");
    const long long replaced =
        std::stoll(target.Query("SELECT count(*) FROM Facilities WHERE importDateTime = '" + stamp + "'"));
    std::printf("after the kill: %lld of %d facilities replaced\n", replaced, kFacilities);
    ASSERT_TRUE(replaced == 0 || replaced == kFacilities) << replaced;
    const bool whole = replaced == kFacilities;
    EXPECT_EQ(target.Count("Facilities"), kFacilities);
    EXPECT_EQ(target.Count("Chemicals"), suite->chemicals);
    EXPECT_EQ(std::stoll(Archived("SELECT count(*) FROM Facilities")), whole ? kFacilities : 0);
    EXPECT_EQ(std::stoll(Archived("SELECT count(*) FROM Chemicals")), whole ? suite->chemicals : 0);
}

}  // namespace
}  // namespace importe2e
