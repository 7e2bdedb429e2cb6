// RevalidationTest.cpp
//
// The whole-database revalidation on a real database file: bulk marking of
// flags, the flags it stores per record (a contact's by its facilities'
// states), its summary file, the problem counts with their detail limit, the
// detailed diagnostic file and the relationship cache after a run on another
// connection.
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/RecordDatabaseFixture.h"
#include "support/TempFolder.h"
#include "support/TestDevices.h"
#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraFacility.h"
#include "records/EpcraMixtureComponent.h"
#include "util/GenericTreeElement.h"
#include "util/ChunkedFile.h"
#include "validation/DatabaseValidationProblemCounts.h"
#include "validation/ValidationFieldChecks.h"
#include "support/Seed.h"

namespace {

// What a revalidation answers and stores: its problems and child order as
// JSON, then the stored flags of every chemical and facility.
struct RevalidationOutcome {
    bool ok = false;
    std::string problems;
    std::string order;
    std::string flags;
};

using RevalidationRun = std::function<std::string(std::vector<DatabaseRecord::ValidationProblem>&, ChildRecordOrder&)>;

class Revalidation : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        RecordDatabaseFixture::SetUp();
        _savedDataFolder = gZorvanApplication._dataFilePath;
        gZorvanApplication._dataFilePath = _folder;
        Cache::ClearCachesRelatedToModule("");
        // What the facility rules look codes and locations up in.
        gQVF._naicsCodeSet.insert("111110");
        static bool countiesRead = false;
        if (!countiesRead)
            gQVF._countyInfo.ReadCountyBoundingRectsFromPath(INVORA_SOURCE_DIR "/resources/county_boundaries.txt");
        countiesRead = true;
    }

    // The outcome of a revalidation run from flags first set to a value no
    // rule gives, with the caches emptied.
    RevalidationOutcome Outcome(const RevalidationRun& revalidate)
    {
        Exec("UPDATE chemicals SET validationFlags = 99");
        Exec("UPDATE facilities SET validationFlags = 99");
        Cache::ClearCachesRelatedToModule("");
        std::vector<DatabaseRecord::ValidationProblem> problems;
        ChildRecordOrder order;
        RevalidationOutcome result;
        result.ok = revalidate(problems, order) == "ok";
        GenericTreeElement problemsJson, orderJson;
        ValidationFieldChecks::GetValidationProblemsAsJson(problems, problemsJson);
        ValidationFieldChecks::GetMiniListRecordIdOrderAsJson(order, orderJson);
        result.problems = problemsJson.GetAsJson();
        result.order = orderJson.GetAsJson();
        for (const std::string& row : Column("SELECT recordId || '=' || validationFlags FROM chemicals UNION ALL "
                                             "SELECT recordId || '=' || validationFlags FROM facilities"))
            result.flags += row + " ";
        return result;
    }

    void TearDown() override
    {
        Cache::ClearCachesRelatedToModule("");
        gZorvanApplication._dataFilePath = _savedDataFolder;
        RecordDatabaseFixture::TearDown();
    }

    std::string FlagsOf(const std::string& table, const std::string& id)
    {
        const auto values = Column("SELECT validationFlags FROM " + table + " WHERE recordId = '" + id + "'");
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
        Exec(std::string("INSERT INTO marks VALUES ('") + (std::string(id) == "O'Brien" ? "O''Brien" : id) + "', 99)");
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

// A few marks are stored through look-ups by id, many through one scan of
// the table: either way every row of a marked id gets its flags, whatever
// the case of its id, and every other row 0.
TEST_F(Revalidation, MarkInvalidRecordsStoresTheSameFlagsForFewAndManyMarks)
{
    struct Case {
        const char* name;
        std::set<std::string> errors;
        std::set<std::string> warnings;
    };
    std::set<std::string> manyErrors, manyWarnings;
    for (int i = 0; i < 64; ++i) {
        if (i % 2 == 0)
            manyErrors.insert("id" + std::to_string(i));
        if (i % 3 == 0)
            manyWarnings.insert("ID" + std::to_string(i));
    }
    const Case cases[] = {
        {"few marks", {"id1", "id5"}, {"ID5", "id9", "missing"}},
        {"many marks", manyErrors, manyWarnings},
    };
    auto folded = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const Case& c : cases) {
        Exec("DELETE FROM chemicals");
        Exec("BEGIN");
        for (int i = 0; i < 64; ++i)
            Exec("INSERT INTO chemicals (recordId, validationFlags) VALUES ('id" + std::to_string(i) + "', " +
                 std::to_string(i % 4 == 0 ? 0 : 99) + ")");
        Exec("INSERT INTO chemicals (recordId, validationFlags) VALUES ('Id1', 99), (NULL, 99)");
        Exec("COMMIT");
        TextFileObject noSummary;
        ASSERT_EQ(gDB.MarkInvalidRecords(nullptr, "Chemicals", c.errors, c.warnings, false, noSummary), "ok")
            << c.name;
        std::set<std::string> errors, warnings;
        for (const std::string& id : c.errors)
            errors.insert(folded(id));
        for (const std::string& id : c.warnings)
            warnings.insert(folded(id));
        for (const std::string& row : Column("SELECT ifnull(recordId, 'null') || '=' || validationFlags FROM "
                                             "chemicals")) {
            const std::string id = folded(row.substr(0, row.find('=')));
            const int expected = (errors.count(id) ? 1024 : 0) | (warnings.count(id) ? 4 : 0);
            EXPECT_EQ(row.substr(row.find('=') + 1), std::to_string(expected)) << c.name << ": " << row;
        }
    }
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
    const std::string status = gDB.MarkInvalidRecords(nullptr, "marks", errors, warnings, true, summary);
    summary.Close();
    EXPECT_EQ(status.rfind("DatabaseManager::MarkInvalidRecords() unable to execute command "
                           "SET validationFlags..., ",
                           0),
              0u)
        << status;
    EXPECT_EQ(FlagsOf("marks", "a"), "1024");
    EXPECT_EQ(FlagsOf("marks", "b"), "4");
    EXPECT_EQ(ReadDataFile("summary.txt"), "");
}

TEST_F(Revalidation, ContactAndFacilityFlagsAndSummaryFile)
{
    seed::ContactFlagCases(db);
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
    EXPECT_NE(ReadDataFile("validation_issues_summary.txt").find("facilities,F-NH,WARNING\n"), std::string::npos);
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
    // Each facility is complete by its own rules; the table says what its
    // state or its answers ask of its contacts beyond the three every
    // facility needs. (An Alaska facility that passes needs the shipment
    // state fields of every chemical, so Alaska appears only failing.)
    const struct {
        const char* id;
        const char* state;
        int8_t planning302;
        std::vector<std::string> extraTypes;
        bool error;
        bool warning;
    } cases[] = {
        {"AK-no-carrier", "AK", 0, {}, true, false},
        {"NH-no-carrier", "NH", 0, {}, false, true},
        {"NH-carrier", "NH", 0, {"Chemical Carrier"}, false, false},
        {"UT-plain", "UT", 0, {}, false, false},
        {"UT-302-no-coordinator", "UT", 1, {}, true, false},
        {"UT-302-coordinator", "UT", 1, {"Fac. Emergency Coordinator"}, false, false},
        {"IA-one-emergency", "IA", 0, {}, true, false},
        {"IA-two-emergency", "IA", 0, {"Emergency Contact"}, false, false},
    };
    int stateId = 10000000;
    for (const auto& c : cases) {
        seed::CompleteFacility(db, c.id, c.state, _folder, c.planning302);
        if (std::string(c.state) == "UT")
            seed::FacilityIdentifier(db, c.id, "State ID", "UT" + std::to_string(++stateId).substr(2));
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

// A contact's finding under one state's rules belongs to its facilities of
// that state only: a ZIP code of four digits is an error only where Rhode
// Island's rules apply, so the contact's Utah facilities (which pass on
// their own) stay without error however many states its facilities are in.
TEST_F(Revalidation, AContactsFindingBelongsToTheFacilitiesOfItsStateOnly)
{
    const struct {
        const char* contact;
        std::vector<std::pair<std::string, std::string>> facilities;  // id, state
    } cases[] = {
        {"C-utah", {{"F1-UT", "UT"}}},
        {"C-two-states", {{"F2-RI", "RI"}, {"F2-UT", "UT"}}},
        {"C-three-states", {{"F3-CO", "CO"}, {"F3-RI", "RI"}, {"F3-UT", "UT"}}},
    };
    int stateId = 20000000;
    for (const auto& c : cases) {
        seed::Contact(db, c.contact, {"Other"});
        for (const auto& [id, state] : c.facilities) {
            seed::CompleteFacility(db, id, state, _folder);
            seed::FacilityIdentifier(db, id, "State ID", "UT" + std::to_string(++stateId).substr(2));
        }
    }
    Exec("UPDATE Contacts SET mailingAddressState = 'RI', mailingAddressZipcode = '1234' WHERE recordId LIKE 'C-%'");
    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, false, nullptr), "ok");
    for (const char* id : {"F1-UT", "F2-UT", "F3-UT"})
        ASSERT_EQ(FlagsOf("facilities", id), "0") << id << " fails on its own";

    for (const auto& c : cases)
        for (const auto& [id, state] : c.facilities)
            seed::Link(db, c.contact, id);
    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, false, nullptr), "ok");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contact);
        for (const auto& [id, state] : c.facilities) {
            const int flags = std::stoi(FlagsOf("facilities", id));
            EXPECT_EQ((flags & 1024) != 0, state != "UT") << id << " stored " << flags;
        }
    }
}

TEST_F(Revalidation, UtahDuplicateStateIdsFlagBothFacilities)
{
    const struct {
        const char* id;
        const char* state;
        const char* stateId;
    } facilities[] = {
        {"UT-first", "UT", "UT424242"}, {"UT-second", "UT", "UT424242"}, {"UT-own", "UT", "UT515151"},
        {"IA-first", "IA", "UT777777"}, {"IA-second", "IA", "UT777777"},
    };
    for (const auto& f : facilities) {
        seed::CompleteFacility(db, f.id, f.state, _folder);
        seed::FacilityIdentifier(db, f.id, "State ID", f.stateId);
        if (std::string(f.state) == "IA") {
            seed::Contact(db, std::string(f.id) + "-second-emergency", {"Emergency Contact"});
            seed::Link(db, std::string(f.id) + "-second-emergency", f.id);
        }
    }
    ASSERT_EQ(gDB.RevalidateDatabase(nullptr, _folder, false, nullptr), "ok");
    EXPECT_EQ(FlagsOf("facilities", "UT-first"), "1024");
    EXPECT_EQ(FlagsOf("facilities", "UT-second"), "1024");
    // The same facilities without a shared value, or outside Utah.
    EXPECT_EQ(FlagsOf("facilities", "UT-own"), "0");
    EXPECT_EQ(FlagsOf("facilities", "IA-first"), "0");
    EXPECT_EQ(FlagsOf("facilities", "IA-second"), "0");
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
    const std::string header = "RecordId,Module,ModuleItemIndex,ModuleItemName,Submodule,SubmoduleItemIndex,"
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

// A full disk (here a full device behind the file's name) once left a
// cut-off summary or details file and answered "ok".
TEST_F(Revalidation, SummaryAndDetailsWriteErrorsAreReported)
{
    seed::Facility(db, "F1", "TX");
    seed::Contact(db, "C-error", {"Emergency Contact"}, false);
    seed::Link(db, "C-error", "F1");
    TempFolder devices;
    const MemoryDevice device(MemoryDevice::Kind::full, devices.path);
    if (device.Path().empty())
        GTEST_SKIP() << "no device node can be made here";
    for (const char* name : {"validation_issues_summary.txt", "validation_issues_details.txt"})
        ASSERT_EQ(::symlink(device.Path().c_str(), PathOf(name).c_str()), 0) << name;

    const std::string summary = gDB.RevalidateDatabase(nullptr, _folder, true, nullptr);
    EXPECT_NE(summary.find("RevalidateDatabase() could not write output file: "), std::string::npos) << summary;
    const std::string details = gDB.ValidateDatabaseDetailedDiagnostic(nullptr, "all");
    EXPECT_NE(details.find("ValidateDatabaseDetailedDiagnostic() could not write output file: "), std::string::npos)
        << details;

    // The lines written after the marks are stored fail the same way.
    Exec("CREATE TABLE marks (recordId TEXT, validationFlags NUM)");
    std::set<std::string> errors{"a"};
    std::set<std::string> none;
    TextFileObject full;
    full.OpenFile(device.Path().c_str(), "w");
    ASSERT_NE(full.file, nullptr);
    const std::string marks = gDB.MarkInvalidRecords(nullptr, "marks", errors, none, true, full);
    EXPECT_EQ(marks.rfind("DatabaseManager::MarkInvalidRecords() unable to write the summary file, ", 0), 0u) << marks;
    EXPECT_TRUE(device.AreStillDevices());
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

TEST_F(Revalidation, EditedRecordsAndTheirFacilities)
{
    seed::Facility(db, "F1", "TX");
    seed::Chemical(db, "F1", "CHEM1", true);
    seed::Contact(db, "C1", {"Other"});
    seed::Link(db, "C1", "F1");
    seed::FacilityIdentifier(db, "F1", "State ID", "it's 7");

    std::vector<DatabaseRecord::ValidationProblem> problems;
    ChildRecordOrder order;
    const std::string missing =
        gDB.RevalidateModuleRecord(db, "storageLocations", "CHEM1-location", problems, order, true);
    EXPECT_EQ(missing.rfind("DatabaseManager::RevalidateModuleRecord() for module chemicals could "
                            "not read record id CHEM1-location, ",
                            0),
              0u)
        << missing;
    EXPECT_EQ(gDB.EvaluateFacilityDeepValidity(db, "no such facility", true)
                  .rfind("DatabaseManager::EvaluateFacilityDeepValidity() could not read facility "
                         "no such facility, ",
                         0),
              0u);

    // A facility row whose flags are stale is brought up to date through
    // the edit of any child record, named by its owner's id: of the
    // facility, of one of its chemicals, of a linked contact; and through a
    // State ID.
    const struct {
        const char* module;
        const char* ownerId;
    } edits[] = {
        {"facilityIds", "F1"},       {"attachments", "F1"},       {"stateFieldsFacilities", "F1"},
        {"storageLocations", "CHEM1"}, {"mixtureComponents", "CHEM1"}, {"stateFieldsChemicals", "CHEM1"},
        {"contacts", "C1"},          {"phones", "C1"},            {nullptr, nullptr},
    };
    for (const auto& edit : edits) {
        const std::string module = edit.module ? edit.module : "a State ID";
        Exec("UPDATE facilities SET validationFlags = 99");
        Cache::ClearCachesRelatedToModule("");
        problems.clear();
        order.clear();
        const std::string status = edit.module
            ? gDB.RevalidateModuleRecord(db, edit.module, edit.ownerId, problems, order, true)
            : gDB.RevalidateFacilitiesForChangedStateIdValue(db, {"it's 7", "unused"});
        EXPECT_EQ(status, "ok") << module;
        EXPECT_NE(FlagsOf("facilities", "F1"), "99") << module;
    }
    problems.clear();
    order.clear();
    ASSERT_EQ(gDB.RevalidateModuleRecord(db, "storageLocations", "CHEM1", problems, order, true), "ok");
    EXPECT_EQ(order.count("storageLocations"), 1u);
}

// A contact's edit revalidates the facilities it is linked to while they
// are at most 20; linked to 21 it leaves a note for the whole database and
// stores no facility's flags.
TEST_F(Revalidation, AContactOfTwentyFacilitiesRevalidatesThemAndOfTwentyOneDefers)
{
    seed::Contact(db, "C1", {"Other"});
    for (int i = 1; i <= 21; ++i)
        seed::Facility(db, "F" + std::to_string(i), "TX");
    const struct {
        int linked;
        bool deferred;
    } cases[] = {{1, false}, {20, false}, {21, true}};
    int linked = 0;
    for (const auto& c : cases) {
        for (; linked < c.linked; ++linked)
            seed::Link(db, "C1", "F" + std::to_string(linked + 1));
        Exec("UPDATE facilities SET validationFlags = 99");
        Cache::ClearCachesRelatedToModule("");
        gQVF._settingsRecord.type = "settings";
        gQVF._settingsRecord.jsonTree = GenericTreeElement(GENERIC_TREE_OBJECT);
        gQVF._settingsRecord.jsonTree.SetObjectPropertyB("databaseNeedsRevalidation", false);
        std::vector<DatabaseRecord::ValidationProblem> problems;
        ChildRecordOrder order;
        ASSERT_EQ(gDB.RevalidateModuleRecord(db, "contacts", "C1", problems, order, true), "ok") << c.linked;
        EXPECT_EQ(gQVF._settingsRecord.jsonTree.O("databaseNeedsRevalidation").GetAsBoolean(), c.deferred)
            << c.linked << " linked facilities";
        for (int i = 1; i <= c.linked; ++i)
            EXPECT_EQ(FlagsOf("facilities", "F" + std::to_string(i)) == "99", c.deferred)
                << "F" << i << " of " << c.linked << " linked facilities";
    }
}

TEST_F(Revalidation, ChemicalRevalidatedFromItsFacilityMatchesAReadOfItsOwn)
{
    seed::Facility(db, "F1", "TX");
    seed::Facility(db, "F2", "FL");
    seed::Chemical(db, "F1", "CHEM1", true);
    // Its parent identifier differs from the facility's in case: the state
    // looked up for it is none, so Florida's rules do not apply to it.
    seed::Chemical(db, "f2", "CHEM2", true);
    // Its storage location names it in another case.
    seed::Chemical(db, "F1", "CHEM3", false);
    EpcraStorageLocation location;
    location.parentRecordId = "chem3";
    location.recordId = "CHEM3-location";
    location.locationDescription = "Shed";
    location.storageType = "Bag";
    seed::Store(db, location);
    // Two rows answer to this identifier: no read of the record succeeds.
    seed::Chemical(db, "F1", "CHEM4", true);
    seed::Chemical(db, "F1", "chem4", true);

    // The chemical read alone with its children, validated with the state of
    // its parent identifier, then its facility.
    auto alone = [&](const std::string& id) {
        return Outcome([&](std::vector<DatabaseRecord::ValidationProblem>& problems, ChildRecordOrder& order) {
            DatabaseRecordHolder holder("chemicals", ListedRecord(id));
            std::string status = holder.Read(db, true);
            if (status != "ok")
                return status;
            DatabaseRecord& chemical = *holder.GetRecord();
            const std::string state = chemical.GetStateAbbreviation(db);
            status = chemical.UpdateValidationFlags(db, problems, order, state.c_str(), true);
            if (status != "ok")
                return status;
            return gDB.EvaluateFacilityDeepValidity(db, chemical.GetParentRecordId(), false);
        });
    };

    const struct {
        const char* id;
        bool ok;
    } cases[] = {{"CHEM1", true}, {"CHEM2", true}, {"CHEM3", true}, {"CHEM4", false}};
    for (const auto& c : cases) {
        const RevalidationOutcome expected = alone(c.id);
        const RevalidationOutcome got =
            Outcome([&](std::vector<DatabaseRecord::ValidationProblem>& problems, ChildRecordOrder& order) {
                return gDB.RevalidateModuleRecord(db, "chemicals", c.id, problems, order, true);
            });
        EXPECT_EQ(expected.ok, c.ok) << c.id;
        EXPECT_EQ(got.ok, c.ok) << c.id;
        EXPECT_EQ(got.problems, expected.problems) << c.id;
        EXPECT_EQ(got.order, expected.order) << c.id;
        EXPECT_EQ(got.flags, expected.flags) << c.id;
    }
}

// A facility's revalidation stores each chemical's flags from the facility's
// own run of the rules: they, its problems and child order are what
// validating the facility and then each chemical alone gives, also when a
// chemical's rules put a problem at the front of the list.
TEST_F(Revalidation, FacilityRevalidationGivesItsChemicalsTheirOwnFlags)
{
    seed::Facility(db, "F1", "FL");
    seed::Chemical(db, "F1", "CHEM1", true);
    seed::Chemical(db, "F1", "CHEM2", false, "Acetone");
    // Two components but not marked a mixture: a warning listed first.
    seed::Chemical(db, "F1", "CHEM3", true, "Blend");
    for (const char* id : {"MC-b", "MC-a"}) {
        EpcraMixtureComponent component;
        component.parentRecordId = "CHEM3";
        component.recordId = id;
        component.componentName = std::string("Part ") + id;
        component.casNumber = "7732-18-5";
        seed::Store(db, component);
    }
    seed::Contact(db, "C1", {"Other"});
    seed::Link(db, "C1", "F1");

    const RevalidationOutcome expected =
        Outcome([&](std::vector<DatabaseRecord::ValidationProblem>& problems, ChildRecordOrder& order) {
            DatabaseRecordHolder holder("facilities", ListedRecord("F1"));
            std::string status = holder.Read(db, true);
            if (status != "ok")
                return status;
            auto& facility = static_cast<EpcraFacility&>(*holder.GetRecord());
            const std::string state = facility.GetStateAbbreviation(db);
            status = facility.UpdateValidationFlags(db, problems, order, state.c_str(), true);
            if (status != "ok")
                return status;
            return gDB.UpdateValidationFlagsOfChemicals(db, facility, state);
        });
    const RevalidationOutcome got =
        Outcome([&](std::vector<DatabaseRecord::ValidationProblem>& problems, ChildRecordOrder& order) {
            return gDB.RevalidateModuleRecord(db, "facilities", "F1", problems, order, true);
        });
    EXPECT_TRUE(expected.ok);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.problems, expected.problems);
    EXPECT_EQ(got.order, expected.order);
    EXPECT_EQ(got.flags, expected.flags);
    // Florida's chemical rules find errors in all three; the blend's warning
    // heads the facility's list.
    EXPECT_NE(expected.flags.find("CHEM2=1024"), std::string::npos) << expected.flags;
    EXPECT_NE(expected.flags.find("CHEM3=1028"), std::string::npos) << expected.flags;
    EXPECT_EQ(expected.problems.find("{ \"fieldName\": \"\", \"flags\": 4, \"module\": \"chemicals\""), 2u)
        << expected.problems;
}

}  // namespace
