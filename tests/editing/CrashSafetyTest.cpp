// CrashSafetyTest.cpp
//
// A server killed with SIGKILL while it deletes 1,000 facilities into the
// archive: the kill comes once the deletion's transaction has its journal
// open, and afterwards both database files pass their integrity check and
// every facility and chemical is wholly in one of them, never in both or
// neither, with the deletion either entirely done or not done at all.
#include <chrono>
#include <csignal>
#include <thread>

#include <Poco/File.h>

#include "RecordChangesFixture.h"

namespace {

constexpr int kBulkFacilities = 1000;
constexpr int kChemicalsEach = 10;

class CrashSafety : public recordchanges::RecordChangesServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData(recordchanges::SeedEditingDatabase);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dataFile.c_str(), &db), SQLITE_OK);
        const std::string bulk = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kBulkFacilities) +
            ") INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
            "SELECT printf('K-%04d', i), 'Bulk', 'TX' FROM n;"
            "INSERT INTO Contacts (recordId, lastName) SELECT 'KC' || substr(recordId, 2), 'Bulk' FROM Facilities "
            "WHERE recordId LIKE 'K-%';"
            "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
            "SELECT 'KL' || substr(recordId, 2), 'KC' || substr(recordId, 2), recordId FROM Facilities "
            "WHERE recordId LIKE 'K-%';"
            "WITH RECURSIVE c(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM c WHERE j < " +
            std::to_string(kChemicalsEach) +
            ") INSERT INTO Chemicals (recordId, parentRecordId, chemName) "
            "SELECT f.recordId || '-c' || c.j, f.recordId, 'Water' FROM Facilities f, c WHERE f.recordId LIKE 'K-%';"
            "INSERT INTO StorageLocations (recordId, parentRecordId) SELECT recordId || '-l', recordId FROM Chemicals "
            "WHERE recordId LIKE 'K-%';";
        ASSERT_EQ(sqlite3_exec(db, bulk.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        StartServer();
    }

    // The count of a query on one database file, the archive attached.
    long long Count(const std::string& sql)
    {
        const std::string text = Query(sql);
        return text == "no row" || text == "cannot open" ? -1 : std::stoll(text);
    }
};

TEST_F(CrashSafety, KilledCascadeDeleteIsAllOrNothing)
{
    SearchAll("facilities");
    GenericTreeElement selected = Ajax("ListRowsSelected",
                                       R"({"module":"facilities","pageNumber":0,"pageSize":100,)"
                                       R"("selections":[],"action":"Select All"})");
    ASSERT_TRUE(HasAction(selected, "list-page-selected-records")) << selected.GetAsJson();

    const std::string journal = dataFile + "-journal";
    std::thread request([this] {
        server.Ajax("DeleteRecords",
                    R"({"module":"facilities","mode":"selected","selectedRecordId":"",)"
                    R"("ophanContactChoice":"keep-existing-orphans"})");
    });
    bool sawJournal = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!sawJournal && std::chrono::steady_clock::now() < deadline && server.IsRunning()) {
        sawJournal = Poco::File(journal).exists();
        if (!sawJournal)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(server.Pid(), SIGKILL);
    request.join();
    server.WaitForExit(10000);
    EXPECT_TRUE(sawJournal) << "the deletion ended before its journal was seen";

    // Opening the files rolls a hot journal back, as the restarted server would.
    const std::string archive = dataFolder + "/data_deleted.db3";
    EXPECT_EQ(readback::QueryText(dataFile, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(readback::QueryText(archive, "PRAGMA integrity_check"), "ok");
    const long long facilities = Count("SELECT count(*) FROM Facilities WHERE recordId LIKE 'K-%'");
    const long long chemicals = Count("SELECT count(*) FROM Chemicals WHERE recordId LIKE 'K-%'");
    const long long archivedFacilities =
        std::stoll(readback::QueryText(archive, "SELECT count(*) FROM Facilities WHERE recordId LIKE 'K-%'"));
    const long long archivedChemicals =
        std::stoll(readback::QueryText(archive, "SELECT count(*) FROM Chemicals WHERE recordId LIKE 'K-%'"));
    EXPECT_TRUE(facilities == 0 || facilities == kBulkFacilities) << facilities;
    EXPECT_EQ(facilities + archivedFacilities, kBulkFacilities);
    EXPECT_EQ(chemicals + archivedChemicals, kBulkFacilities * kChemicalsEach);
    EXPECT_EQ(chemicals, facilities * kChemicalsEach);

    std::printf("after the kill: %lld of %d facilities remain\n", facilities, kBulkFacilities);
    ASSERT_TRUE(server.Start()) << server.Console();
    server.SetNextSerial(1);  // a new server counts its requests afresh
    SearchAll("facilities");
}

}  // namespace
