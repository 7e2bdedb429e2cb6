// RevalidationTest.cpp
//
// The whole-database revalidation on a real database file: bulk marking of
// flags, the flags it stores per record, its summary file, the problem
// counts with their detail limit, the detailed diagnostic file and the
// relationship cache after a run on another connection.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "../records/RecordDatabaseFixture.h"
#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "util/ChunkedFile.h"
#include "validation/DatabaseValidationProblemCounts.h"
#include "validation/RevalidationSeed.h"

namespace {

class Revalidation : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        RecordDatabaseFixture::SetUp();
        _savedDataFolder = gZorvanApplication._dataFilePath;
        gZorvanApplication._dataFilePath = _folder;
        Cache::ClearCachesRelatedToModule("");
    }

    void TearDown() override
    {
        Cache::ClearCachesRelatedToModule("");
        gZorvanApplication._dataFilePath = _savedDataFolder;
        RecordDatabaseFixture::TearDown();
    }

    std::string FlagsOf(const std::string& table, const std::string& id)
    {
        const auto values =
            Column("SELECT validationFlags FROM " + table + " WHERE recordId = '" + id + "'");
        return values.empty() ? "no row" : values.front();
    }

    std::string ReadDataFile(const std::string& name)
    {
        std::ifstream in(PathOf(name));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string _savedDataFolder;
};

TEST_F(Revalidation, MarkInvalidRecordsStoresMarksAndListsThemInOrder)
{
    Exec("CREATE TABLE marks (recordId TEXT, validationFlags NUM)");
    for (const char* id : {"a", "b", "c", "O'Brien", "clean"})
        Exec(std::string("INSERT INTO marks VALUES ('") +
             (std::string(id) == "O'Brien" ? "O''Brien" : id) + "', 99)");
    std::set<std::string> errors{"b", "a", "O'Brien"};
    std::set<std::string> warnings{"a", "c"};
    TextFileObject summary;
    summary.Open(Poco::Path(PathOf("summary.txt")), "w");
    ASSERT_EQ(gDB.MarkInvalidRecords(nullptr, "marks", errors, warnings, true, summary), "ok");
    summary.Close();
    EXPECT_EQ(FlagsOf("marks", "a"), "1028");
    EXPECT_EQ(FlagsOf("marks", "b"), "1024");
    EXPECT_EQ(FlagsOf("marks", "O''Brien"), "1024");
    EXPECT_EQ(FlagsOf("marks", "c"), "4");
    EXPECT_EQ(FlagsOf("marks", "clean"), "0");
    EXPECT_EQ(ReadDataFile("summary.txt"),
              "marks,O'Brien,ERROR\nmarks,a,ERROR\nmarks,b,ERROR\nmarks,a,WARNING\nmarks,c,WARNING\n");

    std::set<std::string> none;
    TextFileObject untouched;
    ASSERT_EQ(gDB.MarkInvalidRecords(nullptr, "marks", none, none, false, untouched), "ok");
    EXPECT_EQ(Column("SELECT DISTINCT validationFlags FROM marks"), std::vector<std::string>{"0"});
}

TEST_F(Revalidation, MarkInvalidRecordsFailureLeavesTableAsItWas)
{
    Exec("CREATE TABLE marks (recordId TEXT, validationFlags NUM)");
    Exec("INSERT INTO marks VALUES ('a', 1024), ('b', 4)");
    // The error update fails after the reset ran: nothing of it may stay.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON marks WHEN NEW.validationFlags = 1024 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::set<std::string> errors{"a"};
    std::set<std::string> warnings{"b"};
    TextFileObject summary;
    summary.Open(Poco::Path(PathOf("summary.txt")), "w");
    const std::string status =
        gDB.MarkInvalidRecords(nullptr, "marks", errors, warnings, true, summary);
    summary.Close();
    EXPECT_EQ(status.rfind("DatabaseManager::MarkInvalidRecords() unable to execute command "
                           "SET validationFlags..., ", 0),
              0u)
        << status;
    EXPECT_EQ(FlagsOf("marks", "a"), "1024");
    EXPECT_EQ(FlagsOf("marks", "b"), "4");
    EXPECT_EQ(ReadDataFile("summary.txt"), "");
}

TEST_F(Revalidation, ContactAndFacilityFlagsAndSummaryFile)
{
    seed::Facility(db, "F-NH", "NH");
    seed::Contact(db, "C-clean", {"Other"});
    seed::Link(db, "C-clean", "F-NH");
    seed::Contact(db, "C-orphan", {"Other"});
    seed::Contact(db, "C-error", {"Emergency Contact"}, false);
    seed::Link(db, "C-error", "F-NH");
    Exec("UPDATE contacts SET validationFlags = 1028");

    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, true, nullptr), "ok");
    EXPECT_EQ(FlagsOf("contacts", "C-clean"), "0");
    EXPECT_EQ(FlagsOf("contacts", "C-orphan"), "4");
    EXPECT_EQ(FlagsOf("contacts", "C-error"), "1024");
    // No chemical is an error; New Hampshire asks for a chemical carrier.
    EXPECT_EQ(FlagsOf("facilities", "F-NH"), "1028");
    EXPECT_EQ(ReadDataFile("validation_issues_summary.txt"),
              "Module,RecordId,Icon\n"
              "contacts,C-error,ERROR\n"
              "contacts,C-orphan,WARNING\n"
              "facilities,F-NH,ERROR\n"
              "facilities,F-NH,WARNING\n");

    // A second run on the unchanged database gives the same file.
    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, true, nullptr), "ok");
    EXPECT_NE(ReadDataFile("validation_issues_summary.txt").find("facilities,F-NH,WARNING\n"),
              std::string::npos);
}

TEST_F(Revalidation, ChemicalsWithoutLocationsAndTheirFacility)
{
    seed::Facility(db, "F1", "TX");
    seed::Chemical(db, "F1", "CHEM-no-location", false);
    seed::Chemical(db, "F1", "CHEM-located", true);
    Exec("INSERT INTO chemicals (recordId, parentRecordId, chemName, belowReportingThresholds) "
         "VALUES ('CHEM-below', 'F1', 'Salt', 1)");
    DatabaseValidationProblemCounts counts;
    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, false, &counts), "ok");
    EXPECT_TRUE(std::stoi(FlagsOf("chemicals", "CHEM-no-location")) & 1024);
    EXPECT_TRUE(std::stoi(FlagsOf("facilities", "F1")) & 1024);
    EXPECT_GE(counts.chemicalsErrors, 1);
    EXPECT_EQ(counts.facilitiesErrors, 1);
    EXPECT_EQ(counts.errorFacilityIds, std::set<std::string>{"F1"});
    EXPECT_FALSE(Poco::File(PathOf("validation_issues_summary.txt")).exists());
}

TEST_F(Revalidation, FacilityStatusRules)
{
    // Each facility has the three contact types every facility needs and one
    // chemical; the table says what else its state asks for.
    const struct {
        const char* id;
        const char* state;
        int8_t planning302;
        std::vector<std::string> extraTypes;
        bool error;
        bool warning;
    } cases[] = {
        {"AK-no-carrier", "AK", 0, {}, true, false},
        {"AK-carrier", "AK", 0, {"Chemical Carrier"}, false, false},
        {"NH-no-carrier", "NH", 0, {}, false, true},
        {"TX-plain", "TX", 0, {}, false, false},
        {"TX-302-no-coordinator", "TX", 1, {}, true, false},
        {"TX-302-coordinator", "TX", 1, {"Fac. Emergency Coordinator"}, false, false},
        {"IA-one-emergency", "IA", 0, {}, true, false},
        {"IA-two-emergency", "IA", 0, {"Emergency Contact"}, false, false},
    };
    for (const auto& c : cases) {
        seed::Facility(db, c.id, c.state, c.planning302);
        seed::RequiredContacts(db, c.id);
        seed::Chemical(db, c.id, std::string(c.id) + "-chem", true);
        for (const std::string& type : c.extraTypes) {
            seed::Contact(db, c.id + ("-" + type), {type});
            seed::Link(db, c.id + ("-" + type), c.id);
        }
    }
    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, false, nullptr), "ok");
    for (const auto& c : cases) {
        const int flags = std::stoi(FlagsOf("facilities", c.id));
        EXPECT_EQ((flags & 1024) != 0, c.error) << c.id << " stored " << flags;
        EXPECT_EQ((flags & 4) != 0, c.warning) << c.id << " stored " << flags;
    }
}

TEST_F(Revalidation, UtahDuplicateStateIdsFlagBothFacilities)
{
    const struct { const char* id; const char* state; const char* stateId; } facilities[] = {
        {"UT-first", "UT", "4242"}, {"UT-second", "UT", "4242"}, {"UT-own", "UT", "5151"},
        {"CO-first", "CO", "7777"}, {"CO-second", "CO", "7777"},
    };
    for (const auto& f : facilities) {
        seed::Facility(db, f.id, f.state);
        seed::RequiredContacts(db, f.id);
        seed::Chemical(db, f.id, std::string(f.id) + "-chem", true);
        seed::FacilityIdentifier(db, f.id, "State ID", f.stateId);
    }
    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, false, nullptr), "ok");
    EXPECT_TRUE(std::stoi(FlagsOf("facilities", "UT-first")) & 1024);
    EXPECT_TRUE(std::stoi(FlagsOf("facilities", "UT-second")) & 1024);
    // Baselines: same facilities without a shared value.
    EXPECT_FALSE(std::stoi(FlagsOf("facilities", "UT-own")) & 1024);
    EXPECT_FALSE(std::stoi(FlagsOf("facilities", "CO-first")) & 1024);
}

TEST_F(Revalidation, CountsKeepAtMostOneHundredFacilitiesAndTheirDetails)
{
    // 150 facilities without chemicals: every one is in error.
    char id[16];
    Exec("BEGIN");
    for (int i = 0; i < 150; ++i) {
        std::snprintf(id, sizeof id, "F%03d", i);
        seed::Facility(db, id, "TX");
    }
    Exec("COMMIT");
    DatabaseValidationProblemCounts counts;
    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, false, &counts), "ok");
    EXPECT_EQ(counts.facilitiesErrors, 150);
    ASSERT_EQ(counts.errorFacilityIds.size(), 100u);
    EXPECT_EQ(*counts.errorFacilityIds.begin(), "F000");
    EXPECT_EQ(*counts.errorFacilityIds.rbegin(), "F099");
    ASSERT_EQ(counts.ReadValidationDetails(nullptr, _folder), "ok");
    EXPECT_EQ(counts.facilitiesDetails.size(), 100u);
    EXPECT_EQ(counts.facilitiesDetails.begin()->second.name, "Facility F000");
    EXPECT_EQ(counts.facilitiesDetails.begin()->second.stateAbbreviation, "TX");
}

TEST_F(Revalidation, DetailedDiagnosticFileHeaderAndLines)
{
    seed::Facility(db, "F1", "TX");
    seed::Contact(db, "C-error", {"Emergency Contact"}, false);
    seed::Link(db, "C-error", "F1");
    ASSERT_EQ(gDB.ValidateDatabaseDetailedDiagnostic(nullptr, "all"), "ok");
    const std::string text = ReadDataFile("validation_issues_details.txt");
    const std::string header =
        "RecordId,Module,ModuleItemIndex,ModuleItemName,Submodule,SubmoduleItemIndex,"
        "SubmoduleItemName,FieldName,Flag,SpecialType\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    std::istringstream lines(text.substr(header.size()));
    std::string line;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("F1,", 0), 0u) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 9) << line;
    }

    ASSERT_EQ(gDB.ValidateDatabaseDetailedDiagnostic(nullptr, "selected"), "ok");
    EXPECT_EQ(ReadDataFile("validation_issues_details.txt"), header);
}

TEST_F(Revalidation, RunOnAnotherConnectionLeavesNoCachedRelationships)
{
    seed::Facility(db, "F-main", "TX");
    sqlite3* staging = nullptr;
    ASSERT_EQ(Open("staging.db3", &staging, DatabaseManager::RecordIdIndexes), "ok");
    seed::Facility(staging, "F-staging", "AK");
    Exec("DROP TABLE stateFieldsFacilities", staging);  // makes the run fail midway
    const std::string status = gDB.RevalidateDatabase(staging, _folder, false, nullptr);
    EXPECT_NE(status, "ok");
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F-staging"), "");
    EXPECT_EQ(Cache::GetFacilityState(nullptr, "F-main"), "TX");
    gDB.CloseDatabase(&staging);
}

}  // namespace
