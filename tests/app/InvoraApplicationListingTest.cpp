// InvoraApplicationListingTest.cpp
//
// The application object's listing state in-process: the check boxes of a
// list page under each action, a record's place among its neighbours, the
// heading clicks stored in the settings, and a found set that cannot be
// made leaving the active search as it was.
#include "app/InvoraApplication.h"
#include "search/SearchSqlFunctions.h"
#include "support/DatabaseFixture.h"
#include "util/TextHelpers.h"

#include <gtest/gtest.h>

namespace {

// Five facilities listed, pages of two, and default settings stored in a
// fresh database.
class InvoraApplicationListing : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        gQVF.SetDefaultSettings();
        gQVF._activeSearch = Search();
        gQVF._activeSearch.module = "facilities";
        for (const char* id : {"F1", "F2", "F3", "F4", "F5"})
            gQVF._listedFacilities.emplace_back(id);
        ASSERT_TRUE(gQVF.SetModulePageSize("facilities", 2));
    }
    void TearDown() override
    {
        gQVF._listedFacilities.clear();
        gQVF._listedChemicals.clear();
        gQVF._activeSearch = Search();
        gQVF.SetDefaultSettings();
        DatabaseFixture::TearDown();
    }

    // The selected records of the whole list, joined by ",".
    static std::string Selected()
    {
        std::vector<std::string> ids;
        gQVF.GetSelectedRecordIds("facilities", ids);
        return StringJoin(ids, ",");
    }
};

// Page 1 holds F3 and F4. Check boxes change only their own page, except
// under "Select One"; "Select All" and any other action without check boxes
// set or clear the whole list. The reply lists the page's selected records.
TEST_F(InvoraApplicationListing, PageCheckBoxesUnderEachAction)
{
    using Checks = InvoraApplication::SelectionChecks;
    const struct {
        const char* selectedBefore;
        Checks checks;
        const char* action;
        const char* selectedAfter;
        const char* selectedOnPage;
    } cases[] = {
        {"F1", {{"F3", true}, {"F5", true}}, "check", "F1,F3", "F3"},  // F5 is not on the page
        {"F1,F3", {{"F3", false}, {"F4", true}}, "check", "F1,F4", "F4"},
        {"F1,F3", {{"F4", true}}, "Select One", "F4", "F4"},
        {"F1,F3", {{"F5", true}}, "Select One", "F5", ""},
        {"F1", {}, "Select All", "F1,F2,F3,F4,F5", "F3,F4"},
        {"F1,F3", {}, "Select None", "", ""},
        {"F2", {{"F3", true}, {"F3", false}}, "check", "F2,F3", "F3"},  // the first pair decides
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        StringSplit(c.selectedBefore, pieces, ",");
        std::set<std::string> before(pieces.begin(), pieces.end());
        gQVF.MarkRecordsSelected("facilities", before, false);
        std::vector<std::string> onPage;
        gQVF.MarkRecordsSelected("facilities", &c.checks, c.action, 1, onPage);
        const std::string where = std::string(c.action) + " with " + std::to_string(c.checks.size()) +
            " check boxes, selected before: " + c.selectedBefore;
        EXPECT_EQ(Selected(), c.selectedAfter) << where;
        EXPECT_EQ(StringJoin(onPage, ","), c.selectedOnPage) << where;
    }
}

TEST_F(InvoraApplicationListing, PlaceAndNeighboursInTheList)
{
    const struct {
        const char* recordId;
        int index, total;
        const char *previous, *next;
    } cases[] = {
        {"F1", 1, 5, "", "F2"},    // first
        {"F3", 3, 5, "F2", "F4"},  // between two
        {"F5", 5, 5, "F4", ""},    // last
        {"F9", -1, 0, "", ""},     // not listed
    };
    for (const auto& c : cases) {
        int index = 7, total = 7;
        std::string previous, next;
        gQVF.GetListedRecordsPrevNextRecords("facilities", c.recordId, index, total, previous, next);
        EXPECT_EQ(index, c.index) << c.recordId;
        EXPECT_EQ(total, c.total) << c.recordId;
        EXPECT_EQ(previous, c.previous) << c.recordId;
        EXPECT_EQ(next, c.next) << c.recordId;
    }
}

// A click on a new heading sorts by it ascending, a second click descending,
// a third gives the list back its primary sort; each is kept in the settings.
TEST_F(InvoraApplicationListing, HeadingClicksCycleAndAreKept)
{
    const std::string primary = Search::GetModulePrimarySortField("facilities");
    const struct {
        std::string clicked;
        std::string field, direction;
    } clicks[] = {
        {"county", "county", "ascending"},   // a new heading
        {"county", "county", "descending"},  // the same again
        {"county", primary, "ascending"},    // a third time: back to the primary sort
        {primary, primary, "descending"},    // the primary heading has no third state
        {primary, primary, "ascending"},
    };
    for (const auto& c : clicks) {
        gQVF.ToggleModuleHeadingSortField("facilities", c.clicked);
        GenericTreeElement heading;
        gQVF.GetModuleHeadingSortField("facilities", heading);
        EXPECT_EQ(heading.O("field").GetAsString(false) + " " + heading.O("direction").GetAsString(false),
                  c.field + " " + c.direction)
            << "after a click on " << c.clicked;
    }
    GenericTreeElement stored;
    stored.ParseJsonStringToObject(Column("SELECT json FROM Settings WHERE type = 'settings'").at(0));
    EXPECT_EQ(stored.O("headingSortFields").O("facilities").O("direction").GetAsString(false), "ascending");
}

// The facility's chemicals become the active list; a found set that cannot
// be made is a failure and leaves the active search and its list alone.
TEST_F(InvoraApplicationListing, FoundSetOfAParentOrNothing)
{
    // The server registers the sort functions on its connection at start-up.
    ASSERT_EQ(SearchSqlFunctions::RegisterAll(db), "ok");
    Exec("INSERT INTO Facilities (recordId) VALUES ('F1')");
    Exec("INSERT INTO Chemicals (recordId, parentRecordId) VALUES ('C1', 'F1'), ('C2', 'F1'), ('C3', 'F2')");
    ASSERT_EQ(gQVF.SetFoundSet("chemicals", "facilities", "F1"), "ok");
    EXPECT_EQ(gQVF._activeSearch.module, "chemicals");
    EXPECT_EQ(gQVF._activeSearch.associatedOriginatingRecordId, "F1");
    EXPECT_EQ(gQVF.GetListedRecords("chemicals").size(), 2u);

    const std::string status = gQVF.SetFoundSet("chemicals", "contacts", "K1");
    EXPECT_EQ(status,
              "Search failed in SetFoundSet(): Cannot search module chemicals for an association search "
              "originating from module contacts");
    EXPECT_EQ(gQVF._activeSearch.associatedOriginatingModule, "facilities");
    EXPECT_EQ(gQVF._activeSearch.associatedOriginatingRecordId, "F1");
    EXPECT_EQ(gQVF.GetListedRecords("chemicals").size(), 2u);
}

}  // namespace

namespace {

// A page holds 1 to kMaxPageSize records: a size outside is refused and
// leaves the stored one, and one read from older settings outside the range
// is taken as 50.
TEST_F(InvoraApplicationListing, PageSizesFromOneToTheCap)
{
    const long long cap = InvoraApplication::kMaxPageSize;
    const struct {
        long long size;
        bool stored;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {2, true}, {cap - 1, true}, {cap, true}, {cap + 1, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(gQVF.SetModulePageSize("facilities", 7));
        EXPECT_EQ(gQVF.SetModulePageSize("facilities", c.size), c.stored) << c.size;
        EXPECT_EQ(gQVF.GetModulePageSize("facilities"), c.stored ? c.size : 7) << c.size;
        // The same size met in the stored settings.
        gQVF._settingsRecord.jsonTree.O("pageSizes").SetObjectPropertyI("facilities", c.size);
        EXPECT_EQ(gQVF.GetModulePageSize("facilities"), c.stored ? c.size : 50) << c.size;
    }
}

}  // namespace
