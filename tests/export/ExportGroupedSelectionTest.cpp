// ExportGroupedSelectionTest.cpp
//
// Which groups a grouped export writes and what each holds, for every kind
// of selection (all, one record by its id, the listed and the checked
// records of the list, nothing) and for each way the selected records reach
// the grouped table: the same table, a facility's chemicals, a chemical's
// facility. Each group's file is named after the value as shown: "Yes",
// "No" or "(blank)" for a yes/no field, the stored digits for any other.
#include <gtest/gtest.h>

#include <filesystem>

#include <Poco/File.h>

#include "support/ExportChecks.h"
#include "support/ExportRequest.h"
#include "support/SeededServer.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Three facilities in CO, NH and TX: manned yes, no and unanswered, with 0,
// 1 and 10 occupants. CO stores Acid (EHS, 1 day on site) and Base (0
// days), NH Salt, TX Water.
class GroupedSelectionServer : public SeededServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) {
            seed::Facility(db, "FAC-CO", "CO");
            seed::Facility(db, "FAC-NH", "NH");
            seed::Facility(db, "FAC-TX", "TX");
            seed::Chemical(db, "FAC-CO", "CHEM-ACID", true, "Acid");
            seed::Chemical(db, "FAC-CO", "CHEM-BASE", true, "Base");
            seed::Chemical(db, "FAC-NH", "CHEM-SALT", true, "Salt");
            seed::Chemical(db, "FAC-TX", "CHEM-WATER", true, "Water");
            const char* sql = "UPDATE Facilities SET manned = 1, maxNumOccupants = 0 WHERE recordId = 'FAC-CO';"
                              "UPDATE Facilities SET manned = 0, maxNumOccupants = 1 WHERE recordId = 'FAC-NH';"
                              "UPDATE Facilities SET manned = NULL, maxNumOccupants = 10 WHERE recordId = 'FAC-TX';"
                              "UPDATE Chemicals SET ehs = 1, daysOnSite = 1 WHERE recordId = 'CHEM-ACID';"
                              "UPDATE Chemicals SET daysOnSite = 0 WHERE recordId = 'CHEM-BASE';";
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        });
        StartServer();
    }
    void TearDown() override { server.Stop(); }

    // Lists every facility, then checks exactly the given ones.
    void CheckFacilities(const std::vector<std::string>& ids)
    {
        const GenericTreeElement found = server.Ajax(
            "Search",
            R"({"name":"","module":"facilities","searchFields":[],"options":"","viewStackSearchMode":"new"})");
        ASSERT_TRUE(HasAction(found, "search-results")) << found.GetAsJson();
        std::string selections;
        for (const std::string& id : ids)
            selections += (selections.empty() ? "" : ",") + std::string(R"({"recordId":)") + JsonQuoted(id) +
                R"(,"checked":true})";
        const GenericTreeElement checked =
            server.Ajax("ListRowsSelected",
                        R"({"module":"facilities","pageNumber":0,"pageSize":100,"selections":[)" + selections +
                            R"(],"action":"Select One"})");
        ASSERT_TRUE(HasAction(checked, "list-page-selected-records")) << checked.GetAsJson();
    }

    TempFolder outFolder;  // removed after TearDown has stopped the server
    const std::string& out = outFolder.path;
};

// Every kind of selection, and each way from the selected records to the
// grouped table; then the display of yes/no fields against numbers that
// look like their stored values.
TEST_F(GroupedSelectionServer, GroupsAreTheValuesOfTheSelectedRecords)
{
    const struct {
        const char* name;
        const char* module;
        const char* selection;
        const char* detail;
        std::vector<std::string> checked;  // checked in the list first; none: no list
        const char* groupModule;
        const char* groupField;
        const char* groups;
    } cases[] = {
        {"all", "facilities", "all", "", {}, "facilities", "streetAddressState", "CO:FAC-CO NH:FAC-NH TX:FAC-TX"},
        {"one facility by its id",
         "facilities",
         "selected",
         "FAC-NH",
         {},
         "facilities",
         "streetAddressState",
         "NH:FAC-NH"},
        {"a selection with nothing selected", "facilities", "selected", "", {}, "facilities", "streetAddressState", ""},
        {"all, whatever id the request names",
         "facilities",
         "all",
         "FAC-NH",
         {},
         "facilities",
         "streetAddressState",
         "CO:FAC-CO NH:FAC-NH TX:FAC-TX"},
        {"the checked facility",
         "facilities",
         "selected",
         "",
         {"FAC-TX"},
         "facilities",
         "streetAddressState",
         "TX:FAC-TX"},
        {"every listed facility",
         "facilities",
         "found",
         "",
         {"FAC-TX"},
         "facilities",
         "streetAddressState",
         "CO:FAC-CO NH:FAC-NH TX:FAC-TX"},
        {"a facility by its chemicals",
         "facilities",
         "selected",
         "FAC-CO",
         {},
         "chemicals",
         "chemName",
         "Acid:FAC-CO Base:FAC-CO"},
        {"a chemical by its facility",
         "chemicals",
         "selected",
         "CHEM-SALT",
         {},
         "facilities",
         "streetAddressState",
         "NH:CHEM-SALT"},
        {"a chemical by its own field",
         "chemicals",
         "selected",
         "CHEM-ACID",
         {},
         "chemicals",
         "chemName",
         "Acid:CHEM-ACID"},
        {"all chemicals by their facility",
         "chemicals",
         "all",
         "",
         {},
         "facilities",
         "streetAddressState",
         "CO:CHEM-ACID,CHEM-BASE NH:CHEM-SALT TX:CHEM-WATER"},
        {"a facility yes/no field",
         "facilities",
         "all",
         "",
         {},
         "facilities",
         "manned",
         "(blank):FAC-TX No:FAC-NH Yes:FAC-CO"},
        {"a facility number",
         "facilities",
         "all",
         "",
         {},
         "facilities",
         "maxNumOccupants",
         "0:FAC-CO 1:FAC-NH 10:FAC-TX"},
        {"a chemical yes/no field",
         "chemicals",
         "all",
         "",
         {},
         "chemicals",
         "ehs",
         "No:CHEM-BASE,CHEM-SALT,CHEM-WATER Yes:CHEM-ACID"},
        {"a chemical number",
         "chemicals",
         "all",
         "",
         {},
         "chemicals",
         "daysOnSite",
         "0:CHEM-BASE 1:CHEM-ACID 365:CHEM-SALT,CHEM-WATER"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.checked.empty())
            CheckFacilities(c.checked);
        const std::string folder = out + "/" + std::to_string(++n);
        fs::create_directories(folder);
        std::string body =
            ExportFileBody(folder + "/Tier2.zip", "csv", c.module, c.selection, c.groupModule, c.groupField);
        const std::string noDetail = "\"detailRecordId\": \"\"";
        body.replace(body.find(noDetail), noDetail.size(), "\"detailRecordId\": " + JsonQuoted(c.detail));
        const GenericTreeElement actions = server.Ajax("ExportFile", body);
        EXPECT_FALSE(HasAction(actions, "show-error")) << actions.GetAsJson();
        EXPECT_EQ(exportcheck::GroupedFiles(folder, c.module), c.groups);
    }
}

}  // namespace
