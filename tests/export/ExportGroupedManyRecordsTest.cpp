// ExportGroupedManyRecordsTest.cpp
//
// A grouped export of more listed records than one statement may bind
// values: every connection of the server binds at most SQLite's default
// number, whatever the build, so a list just past it is enough. For each way
// the listed records reach the grouped table (the same table, a facility's
// chemicals, a chemical's facility) the export must write its groups, each
// of them from the listed records only and by the same rules as a small
// selection: a record's own id exactly, a chemical's parent id without
// regard to case, a chemical's one facility.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "database/SqliteHelpers.h"
#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// One listed facility and chemical more than a statement may bind.
constexpr int kBulk = kMostBoundParameters;

// The output of exportcheck::GroupedFiles with each group of more than three
// records given as its count: "CO:CH-TWIN TX:32767 records".
std::string Summary(const std::string& groupedFiles)
{
    std::istringstream groups(groupedFiles);
    std::string group;
    std::string summary;
    while (groups >> group) {
        const size_t colon = group.find(':');
        const std::string ids = group.substr(colon + 1);
        const size_t count = ids.empty() ? 0 : std::count(ids.begin(), ids.end(), ',') + 1;
        summary += (summary.empty() ? "" : " ") + group.substr(0, colon + 1) +
            (count > 3 ? std::to_string(count) + " records" : ids);
    }
    return summary;
}

// kBulk Texas facilities F-00001... with a chemical each, all listed by their
// names. Beside them: the listed F-TWIN (TX) and its unlisted twin f-twin
// (CO), stored after it, so that F-TWIN's chemical has f-twin as its one
// facility; a listed chemical that names F-00001 in small letters; the
// unlisted F-HIDDEN (NH) with an unlisted chemical, and the unlisted F-AWAY
// (UT) with a listed one. Names hold no space, so that a group's name is one
// word of the summary.
class GroupedManyRecordsServer : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) {
            seed::Facility(db, "F-TWIN", "TX");
            seed::Facility(db, "f-twin", "CO");
            seed::Facility(db, "F-HIDDEN", "NH");
            seed::Facility(db, "F-AWAY", "UT");
            seed::Chemical(db, "F-TWIN", "CH-TWIN", false, "Listed-twin");
            seed::Chemical(db, "f-00001", "CH-CASE", false, "Listed-case");
            seed::Chemical(db, "F-HIDDEN", "CH-HIDDEN", false, "Hidden");
            seed::Chemical(db, "F-AWAY", "CH-STRAY", false, "Listed-stray");
            const std::string n = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kBulk) + ") ";
            const std::string sql =
                "UPDATE Facilities SET facilityName = 'Hidden';"
                "UPDATE Facilities SET facilityName = 'Listed-twin' WHERE recordId = 'F-TWIN' COLLATE BINARY;" +
                n +
                "INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
                "SELECT printf('F-%05d', i), printf('Listed-%05d', i), 'TX' FROM n;" +
                n +
                "INSERT INTO Chemicals (recordId, parentRecordId, chemName) "
                "SELECT printf('CH-%05d', i), printf('F-%05d', i), 'Listed-water' FROM n;";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        });
        StartServer();
    }

    // Lists the module's records whose name contains "Listed".
    void List(const std::string& module, const std::string& nameField)
    {
        const GenericTreeElement found = server.Ajax(
            "Search", R"({"name":"","module":")" + module +
                R"(","searchFields":[{"booleanValue":false,"dateValue":"","field":")" + nameField + R"(","module":")" +
                module +
                R"(","numberValue":0,"operator":206,"secondaryField":"","textValue":"Listed"}],)"
                R"("options":"","viewStackSearchMode":"new"})");
        ASSERT_TRUE(HasAction(found, "search-results")) << found.GetAsJson();
    }

    TempFolder out;
};

TEST_F(GroupedManyRecordsServer, ListedRecordsPastTheBindingLimitAreGrouped)
{
    const std::string bulk = std::to_string(kBulk) + " records";
    const std::string bulkAndOne = std::to_string(kBulk + 1) + " records";
    const struct {
        const char* name;
        const char* module;
        const char* nameField;
        const char* groupModule;
        const char* groupField;
        std::string groups;
    } cases[] = {
        {"facilities by their own state", "facilities", "facilityName", "facilities", "streetAddressState",
         "TX:" + bulkAndOne},
        {"facilities by their chemicals' names", "facilities", "facilityName", "chemicals", "chemName",
         "Listed_case:F-00001 Listed_twin:F-TWIN Listed_water:" + bulk},
        {"chemicals by their facility's state", "chemicals", "chemName", "facilities", "streetAddressState",
         "CO:CH-TWIN TX:" + bulkAndOne + " UT:CH-STRAY"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List(c.module, c.nameField);
        const std::string folder = out.Path(std::to_string(++n));
        fs::create_directories(folder);
        const GenericTreeElement actions = server.Ajax(
            "ExportFile", ExportFileBody(folder + "/Tier2.zip", "csv", c.module, "found", c.groupModule, c.groupField));
        EXPECT_TRUE(HasAction(actions, "exported-file")) << actions.GetAsJson();
        EXPECT_EQ(Summary(exportcheck::GroupedFiles(folder, c.module)), c.groups);
    }
}

}  // namespace
