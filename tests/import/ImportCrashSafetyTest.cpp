// ImportCrashSafetyTest.cpp
//
// A server killed with SIGKILL while it integrates a file of 10,000
// facilities: the kill comes once integration has moved past the facilities
// to their children, inside its one transaction. After a restart both
// database files pass their integrity check and the import is either wholly
// there or wholly absent; a fresh import of the same file then succeeds.
#include "ImportEndToEndFixture.h"

#include <chrono>
#include <csignal>
#include <future>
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

TEST(ImportCrashSafety, KilledIntegrationIsAllOrNothing)
{
    TemporaryFolder out;
    const std::string archive = out.path + "/large.zip";
    GeneratedDatabaseSize size;
    size.facilities = kFacilities;
    size.chemicals = 20000;
    size.contacts = 2000;
    size.storageLocationsPerChemical = 1;
    long long sourceChemicals = 0, sourceContacts = 0, sourceLinks = 0;
    {
        ImportingServer source;
        source.Generate(size);
        source.Start();
        source.Export(archive, "xml");
        sourceChemicals = source.Count("Chemicals");
        sourceContacts = source.Count("Contacts");
        sourceLinks = source.Count("ContactLinks");
    }

    ImportingServer target;
    target.Start();
    GenericTreeElement processed = target.Process(archive);
    ASSERT_TRUE(HasAction(processed, "processed-import-file")) << processed.GetAsJson();
    GenericTreeElement result = FindAction(processed, "processed-import-file").O("result");
    ASSERT_TRUE(result.O("valid").GetAsBoolean()) << ProblemSummary(result);
    ASSERT_EQ(result.O("counts").O("facilities").GetAsInteger(), kFacilities);
    const std::string stamp = result.O("importDateTimeStamp").GetAsString(true);

    // Serial 1 restarts the server's count, so the request needs no shared counter.
    auto integration = std::async(std::launch::async, [&] {
        return target.server.AjaxText("IntegrateImportRecords", 1,
                                      ImportingServer::IntegrateBody(archive, "generate", stamp));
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
    EXPECT_EQ(readops::QueryText(target.DataFolder() + "/data_deleted.db3", "PRAGMA integrity_check"), "ok");
    const long long facilities = target.Count("Facilities");
    std::printf("after the kill: %lld of %d facilities integrated\n", facilities, kFacilities);
    ASSERT_TRUE(facilities == 0 || facilities == kFacilities) << facilities;
    const bool whole = facilities == kFacilities;
    EXPECT_EQ(target.Count("Chemicals"), whole ? sourceChemicals : 0);
    EXPECT_EQ(target.Count("StorageLocations"), whole ? sourceChemicals : 0);
    EXPECT_EQ(target.Count("Contacts"), whole ? sourceContacts : 0);
    EXPECT_EQ(target.Count("ContactLinks"), whole ? sourceLinks : 0);
    EXPECT_EQ(target.Count("FacilityIds"), whole ? 3 * kFacilities : 0);
    if (whole)
        return;

    // Nothing of the killed attempt stays in the way of a new one.
    GenericTreeElement again = target.ImportWhole(archive);
    EXPECT_EQ(target.Count("Facilities"), kFacilities);
    EXPECT_EQ(target.Count("Chemicals"), sourceChemicals);
    EXPECT_EQ(target.Query("PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace importe2e
