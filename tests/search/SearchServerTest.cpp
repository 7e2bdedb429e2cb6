// SearchServerTest.cpp
//
// The list view's operations against the built server on a seeded database:
// every kind of search condition, the found-set operations with their
// selection, the heading sort cycle, paging and selection, exact replies,
// and requests that must be refused without touching data.db3.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "database/SqliteContainers.h"
#include "records/DatabaseSettingsRecord.h"
#include "search/Search.h"
#include "search/SearchSeed.h"
#include "search/SearchRequests.h"

namespace {

using searchrequests::Criterion;
using searchrequests::SearchBody;
using searchrequests::Text;

// Fixture for every TEST_F in this file: gtest runs SetUp before each test, so each one starts
// with the seeded records and a server that has just started.
class SearchServer : public searchrequests::SearchingServer {
protected:
    // The order matters: the folder must exist before SeedData writes the database into it, and
    // the server starts last, so it opens the database only once seeding is done.
    void SetUp() override
    {
        PrepareDataFolder();
        SeedData(searchseed::SeedDatabase);
        StartServer();
    }

    // Sends ListRowsSelected with the given selection pairs and action, then checks that the reply
    // carries list-page-selected-records. selections is the inside of a JSON array, e.g.
    // {"recordId":"FA-1","checked":true}, and is empty for "Select All" and "Clear". page and
    // pageSize default to page 0 of 100.
    void Select(const std::string& module, const std::string& selections, const std::string& action, int page = 0,
                int pageSize = 100)
    {
        // The body is built from raw string pieces with module, selections and action spliced in
        // as they are, so callers must pass text that is already valid inside JSON.
        GenericTreeElement reply = server.Ajax("ListRowsSelected",
                                               R"({"module":")" + module + R"(","pageNumber":)" + std::to_string(page) +
                                                   R"(,"pageSize":)" + std::to_string(pageSize) + R"(,"selections":[)" +
                                                   selections + R"(],"action":")" + action + "\"}");
        // ASSERT_TRUE in a void helper returns only from Select on failure; the calling test goes
        // on, so a refused selection also shows up as wrong selected ids later.
        ASSERT_TRUE(HasAction(reply, "list-page-selected-records")) << reply.GetAsJson();
    }
};

using Ids = std::vector<std::string>;

// Each case goes through Found and its ids are compared with the expected list as a vector, so the
// order matters as well as the members. EXPECT rather than ASSERT lets every case run, and the
// streamed label names the one that failed.
TEST_F(SearchServer, EveryConditionKindFindsItsRecords)
{
    const std::string kg = "kilograms";
    // Each case names the module searched, its criteria as JSON objects joined by commas, extra
    // top-level members for the request body, and the ids expected.
    const struct {
        const char* what;
        const char* module;
        // Empty when the search has no criteria and is decided by the association members in extra
        // alone.
        std::string criteria;
        // Raw JSON members such as caseSensitive, searchFieldsJoiningOperator or the
        // associatedOriginating pair, placed beside the criteria; empty when the defaults apply.
        std::string extra;
        Ids expected;
    } cases[] = {
        {"contains folds case and accents",
         "facilities",
         Criterion("facilities", "facilityName", 206, Text("\xC3\xA9mile")),
         "",
         {"FA-1", "FA-2", "FA-6"}},
        {"case-sensitive keeps case, folds accents",
         "facilities",
         Criterion("facilities", "facilityName", 206, Text("\xC3\x89mile")),
         R"("caseSensitive":true)",
         {"FA-1", "FA-6"}},
        {"equals with a quote",
         "facilities",
         Criterion("facilities", "facilityName", 200, Text("o'neil plant")),
         "",
         {"FA-3"}},
        {"a literal percent sign",
         "facilities",
         Criterion("facilities", "facilityName", 206, Text("50%")),
         "",
         {"FA-4"}},
        {"underscore matches one character",
         "facilities",
         Criterion("facilities", "facilityName", 206, Text("5_0")),
         "",
         {"FA-5"}},
        {"SQL text in a value is only text",
         "facilities",
         Criterion("facilities", "facilityName", 200, Text("x' OR '1'='1")),
         "",
         {}},
        {"number greater than",
         "facilities",
         Criterion("facilities", "maxNumOccupants", 102, R"("numberValue":10)"),
         "",
         {"FA-1"}},
        {"number greater than its own value",
         "facilities",
         Criterion("facilities", "maxNumOccupants", 102, R"("numberValue":50)"),
         "",
         {}},
        {"number at least its own value",
         "facilities",
         Criterion("facilities", "maxNumOccupants", 103, R"("numberValue":50)"),
         "",
         {"FA-1"}},
        {"number less than skips unset values",
         "facilities",
         Criterion("facilities", "maxNumOccupants", 104, R"("numberValue":50)"),
         "",
         {"FA-2", "FA-3", "FA-4", "FA-5"}},
        {"number at most its own value",
         "facilities",
         Criterion("facilities", "maxNumOccupants", 105, R"("numberValue":10)"),
         "",
         {"FA-2", "FA-3", "FA-4", "FA-5"}},
        {"number less than its own value",
         "facilities",
         Criterion("facilities", "maxNumOccupants", 104, R"("numberValue":10)"),
         "",
         {}},
        {"number not equal takes unset values",
         "facilities",
         Criterion("facilities", "maxNumOccupants", 101, R"("numberValue":10)"),
         "",
         {"FA-1", "FA-6"}},
        {"yes/no equals no",
         "facilities",
         Criterion("facilities", "manned", 300, R"("booleanValue":false)"),
         "",
         {"FA-2"}},
        {"date before, typed in display form",
         "facilities",
         Criterion("facilities", "dateSigned", 401, R"("dateValue":"1/1/2024")"),
         "",
         {"FA-3"}},
        {"date equals",
         "facilities",
         Criterion("facilities", "dateSigned", 400, R"("dateValue":"2/1/2024")"),
         "",
         {"FA-1", "FA-2", "FA-4", "FA-5", "FA-6"}},
        {"date before leaves out the day itself",
         "facilities",
         Criterion("facilities", "dateSigned", 401, R"("dateValue":"2/1/2024")"),
         "",
         {"FA-3"}},
        {"date on or before takes the day itself",
         "facilities",
         Criterion("facilities", "dateSigned", 402, R"("dateValue":"2/1/2024")"),
         "",
         {"FA-1", "FA-2", "FA-3", "FA-4", "FA-5", "FA-6"}},
        {"date after leaves out the day itself",
         "facilities",
         Criterion("facilities", "dateSigned", 403, R"("dateValue":"5/5/2023")"),
         "",
         {"FA-1", "FA-2", "FA-4", "FA-5", "FA-6"}},
        {"date on or after takes the day itself",
         "facilities",
         Criterion("facilities", "dateSigned", 404, R"("dateValue":"2/1/2024")"),
         "",
         {"FA-1", "FA-2", "FA-4", "FA-5", "FA-6"}},
        {"code greater than its own value",
         "chemicals",
         Criterion("chemicals", "maxAmountCode", 202, Text("4")),
         "",
         {}},
        {"code at least its own value",
         "chemicals",
         Criterion("chemicals", "maxAmountCode", 203, Text("04")),
         "",
         {"FA-1-c1", "FA-1-c2", "FA-2-c1"}},
        {"code less than its own value", "chemicals", Criterion("chemicals", "maxAmountCode", 204, Text("4")), "", {}},
        {"code at most its own value",
         "chemicals",
         Criterion("chemicals", "maxAmountCode", 205, Text("4")),
         "",
         {"FA-1-c1", "FA-1-c2", "FA-2-c1"}},
        {"CAS number without dashes",
         "chemicals",
         Criterion("chemicals", "casNumber", 200, Text("7732185")),
         "",
         {"FA-1-c1"}},
        {"CAS number contains", "chemicals", Criterion("chemicals", "casNumber", 206, Text("1310")), "", {"FA-1-c2"}},
        {"count of chemicals",
         "facilities",
         Criterion("facilities", "numberOfChemicals", 102, R"("numberValue":1)"),
         "",
         {"FA-1"}},
        {"count of linked facilities",
         "contacts",
         Criterion("contacts", "numberOfFacilities", 103, R"("numberValue":2)"),
         "",
         {"CT-3"}},
        {"amount converted to pounds",
         "facilities",
         Criterion("storageLocations", "quantityAmountPlusUnits", 102, R"("numberValue":100,)" + Text("pounds")),
         "",
         {"FA-1"}},
        {"amount converted to kilograms",
         "facilities",
         Criterion("storageLocations", "quantityAmountPlusUnits", 102, R"("numberValue":20,)" + Text(kg)),
         "",
         {"FA-1", "FA-2"}},
        {"list item equals the whole item",
         "contacts",
         Criterion("contacts", "contactTypes", 200, Text("Owner / Operator")),
         "",
         {"CT-1"}},
        {"hazard category by name",
         "facilities",
         Criterion("chemicals", "Explosive", 300, R"("booleanValue":true)"),
         "",
         {"FA-1"}},
        {"chemical or mixture component name",
         "chemicals",
         Criterion("chemicals", "chemNameOrMixtureComponentName", 206, Text("aceton")),
         "",
         {"FA-2-c1"}},
        {"facilities by a chemical's name",
         "facilities",
         Criterion("chemicals", "chemName", 200, Text("formaldehyde")),
         "",
         {"FA-2"}},
        {"contacts of a facility",
         "contacts",
         "",
         R"("associatedOriginatingModule":"facilities","associatedOriginatingRecordId":"FA-1")",
         {"CT-1", "CT-3"}},
        {"contacts of a chemical's facility",
         "contacts",
         "",
         R"("associatedOriginatingModule":"chemicals","associatedOriginatingRecordId":"FA-2-c1")",
         {"CT-2", "CT-3"}},
        {"chemicals of a facility",
         "chemicals",
         "",
         R"("associatedOriginatingModule":"facilities","associatedOriginatingRecordId":"FA-1")",
         {"FA-1-c1", "FA-1-c2"}},
        {"or joins association and criterion",
         "facilities",
         Criterion("facilities", "facilityName", 200, Text("500 acme")),
         R"("searchFieldsJoiningOperator":"or","associatedOriginatingModule":"contacts","associatedOriginatingRecordId":"CT-1")",
         {"FA-1", "FA-5"}},
        {"an operator without a condition finds all",
         "facilities",
         Criterion("facilities", "facilityName", 150, Text("x")),
         "",
         {"FA-1", "FA-2", "FA-3", "FA-4", "FA-5", "FA-6"}},
        {"an operator without a condition leaves the other criteria to decide",
         "facilities",
         Criterion("facilities", "facilityName", 150, Text("x")) + "," +
             Criterion("facilities", "maxNumOccupants", 102, R"("numberValue":10)"),
         "",
         {"FA-1"}},
        {"and so on a related module, joined by or",
         "facilities",
         Criterion("chemicals", "chemName", 200, Text("formaldehyde")) + "," +
             Criterion("chemicals", "chemName", 250, Text("x")),
         R"("searchFieldsJoiningOperator":"or")",
         {"FA-2"}},
        {"count of linked contacts",
         "facilities",
         Criterion("facilities", "numberOfContacts", 103, R"("numberValue":2)"),
         "",
         {"FA-1", "FA-2"}},
        {"count of a contact's own phones",
         "contacts",
         Criterion("contacts", "numberOfPhones", 100, R"("numberValue":2)"),
         "",
         {"CT-1", "CT-2", "CT-3"}},
        // Related modules are reached up to two steps from the searched one.
        {"contacts by their facilities' chemicals",
         "contacts",
         Criterion("chemicals", "chemName", 200, Text("formaldehyde")),
         "",
         {"CT-2", "CT-3"}},
        {"chemicals by their facility's contacts",
         "chemicals",
         Criterion("contacts", "lastName", 200, Text("baker")),
         "",
         {"FA-1-c1", "FA-1-c2"}},
        {"a storage location is three steps from a contact: no condition",
         "contacts",
         Criterion("storageLocations", "quantityAmountPlusUnits", 102, R"("numberValue":100,)" + Text("pounds")),
         "",
         {"CT-1", "CT-2", "CT-3"}},
        {"and so is a mixture component",
         "contacts",
         Criterion("mixtureComponents", "componentName", 200, Text("acetone")),
         "",
         {"CT-1", "CT-2", "CT-3"}},
    };
    // The expectations pin down the seeded numbers. Above 10 and at least 50 both find only FA-1,
    // while above 50 finds none, so FA-1 holds exactly 50. Below 50 and at most 10 both find FA-2
    // to FA-5, while below 10 finds none, so those four hold 10. FA-6 is absent from both and
    // found by not-equal: its value is unset. Dates work the same way: after 5/5/2023 leaves out
    // FA-3, which before 1/1/2024 finds alone.
    for (const auto& c : cases)
        EXPECT_EQ(Found(c.module, c.criteria, c.extra), c.expected) << c.what;
}

TEST_F(SearchServer, FoundSetOperationsKeepTheSelectionOfRecordsStillFound)
{
    // A single criterion, reused for the subset, difference and kept-selection searches. The
    // subset step below shows that it finds FA-1 and FA-2.
    const std::string state = Criterion("facilities", "streetAddressState", 200, Text("tx"));
    // Before any search the list holds every record: narrowing it or adding
    // to it is refused, each with its own words.
    const struct {
        const char* type;
        const char* message;
    } refusals[] = {
        {"subset",
         "You cannot perform a \"subset\" search when the list already contains all records in the database."},
        {"append",
         "You cannot perform an \"append\" search when the list already contains all records in the database."},
    };
    // These run before the test's first explicit search. Each refusal must be show-error alone,
    // with its own full sentence and without the isInternalError member.
    for (const auto& r : refusals) {
        GenericTreeElement refused =
            RunSearch(SearchBody("facilities", state, std::string(R"("searchType":")") + r.type + "\""));
        ASSERT_EQ(ActionNames(refused), std::vector<std::string>{"show-error"}) << r.type << refused.GetAsJson();
        EXPECT_EQ(FindAction(refused, "show-error").O("message").GetAsString(false), r.message);
        EXPECT_FALSE(FindAction(refused, "show-error").HasObjectProperty("isInternalError")) << r.type;
    }

    // This search also lists all six, yet subset and append are accepted after it. The refusal
    // above therefore depends on no search having run yet, not on the list's count.
    EXPECT_EQ(Found("facilities", Criterion("facilities", "facilityName", 1)).size(), 6u);
    // FA-3 is selected with FA-1 so the next steps can show a selection being dropped when its
    // record leaves the found set.
    Select("facilities", R"({"recordId":"FA-1","checked":true},{"recordId":"FA-3","checked":true})", "Select One");

    Ids selected;
    // Subset narrows the six to the tx matches, FA-1 and FA-2. FA-3 is no longer found, so only
    // FA-1 stays selected.
    EXPECT_EQ(Found("facilities", state, R"("searchType":"subset")"), (Ids{"FA-1", "FA-2"}));
    // With a second argument ListIds also collects the selected ids, which is how the selection is
    // read back after each step.
    ListIds("facilities", &selected);
    EXPECT_EQ(selected, Ids{"FA-1"});

    // Append adds the nh match FA-3 to FA-1 and FA-2. FA-3 comes back unselected, because the
    // subset step already dropped its selection.
    EXPECT_EQ(
        Found("facilities", Criterion("facilities", "streetAddressState", 200, Text("nh")), R"("searchType":"append")"),
        (Ids{"FA-1", "FA-2", "FA-3"}));
    selected.clear();
    ListIds("facilities", &selected);
    EXPECT_EQ(selected, Ids{"FA-1"});

    // Difference removes the tx matches from the three listed, which leaves FA-3.
    EXPECT_EQ(Found("facilities", state, R"("searchType":"difference")"), Ids{"FA-3"});

    // The selected records a search no longer finds come back, selected
    // (appended to the list; the page shows its rows in sort order).
    Select("facilities", R"({"recordId":"FA-3","checked":true})", "Select One");
    // With KEEP_RECORDS_SELECTED, the tx search finds FA-1 and FA-2, and the selected FA-3, though
    // not found, stays in the list and stays selected. search-results echoes the option back.
    GenericTreeElement kept = RunSearch(SearchBody("facilities", state, R"("options":"KEEP_RECORDS_SELECTED")"));
    EXPECT_EQ(FindAction(kept, "search-results").O("options").GetAsString(false), "KEEP_RECORDS_SELECTED");
    selected.clear();
    EXPECT_EQ(ListIds("facilities", &selected), (Ids{"FA-2", "FA-3", "FA-1"}));
    EXPECT_EQ(selected, Ids{"FA-3"});
    // The same word in lower case keeps nothing.
    RunSearch(SearchBody("facilities", state, R"("options":"keep_records_selected")"));
    // The lower-case option is not recognised, so FA-3 leaves the list and with it the only
    // selection.
    selected.clear();
    EXPECT_EQ(ListIds("facilities", &selected), (Ids{"FA-2", "FA-1"}));
    EXPECT_TRUE(selected.empty());

    // A search request without "viewStackSearchMode" fails as one without a
    // key it needs, once the search has run: the list is its found set.
    GenericTreeElement unfinished =
        RunSearch(R"({"name":"","module":"facilities","searchFields":[)" +
                  Criterion("facilities", "streetAddressState", 200, Text("nh")) + R"(],"options":""})");
    // This body is written out in full rather than through SearchBody, and it leaves out
    // viewStackSearchMode.
    ASSERT_EQ(ActionNames(unfinished), std::vector<std::string>{"show-error"}) << unfinished.GetAsJson();
    // The message is a generic one naming the operation, unlike the specific sentences of the
    // refusals above.
    EXPECT_EQ(FindAction(unfinished, "show-error").O("message").GetAsString(false),
              "Invora encountered an error when processing the operation Search");
    // Although the reply is an error, the nh search did run: the list now holds FA-3 alone.
    EXPECT_EQ(ListIds("facilities"), Ids{"FA-3"});
}

TEST_F(SearchServer, HeadingClicksCycleAndOrderTheList)
{
    // Each row is the state expected after one more click. The rows run in order, so each depends
    // on the clicks before it.
    const struct {
        std::string field;
        std::string direction;
        Ids order;
    } clicks[] = {
        {"county", "ascending", {"FA-6", "FA-4", "FA-3", "FA-5", "FA-2", "FA-1"}},
        {"county", "descending", {"FA-2", "FA-1", "FA-5", "FA-3", "FA-4", "FA-6"}},
        // The name column compares without case; the accented letter sorts last.
        {"facilityName", "ascending", {"FA-4", "FA-5", "FA-2", "FA-6", "FA-3", "FA-1"}},
    };
    for (const auto& click : clicks) {
        // The county heading is clicked every time. The first click sorts ascending, the second
        // descending, and the third ends the cycle, handing the list back to facilityName
        // ascending. FA-2 comes before FA-1 in both county orders, so those two rows keep one
        // order whichever way county runs.
        RunSearch(SearchBody("facilities", "", R"("clickedHeadingField":"county")"));
        // The list is read back after each click so that the stored heading and direction are
        // checked, not only the row order.
        GenericTreeElement page = FindAction(Page("facilities", 0, 100), "list-page").O("page");
        EXPECT_EQ(page.O("headingSortField").GetAsString(false), click.field);
        EXPECT_EQ(page.O("headingSortFieldDirection").GetAsString(false), click.direction);
        EXPECT_EQ(ListIds("facilities"), click.order) << click.field << " " << click.direction;
    }
}

TEST_F(SearchServer, PagesSelectionAndLandingOnAViewedRecord)
{
    // A search with no criteria lists all six facilities. all keeps their ids in list order and is
    // the reference for every page below.
    RunSearch(SearchBody("facilities", ""));
    const Ids all = ListIds("facilities");
    ASSERT_EQ(all.size(), 6u);

    // A page that starts at or past the end of the list falls back to the first.
    const struct {
        int page;
        int pageSize;
        int shown;
        Ids ids;
    } pages[] = {
        {5, 2, 0, {all[0], all[1]}},
        {3, 2, 0, {all[0], all[1]}},
        {2, 2, 2, {all[4], all[5]}},
        {1, 4, 1, {all[4], all[5]}},
        {1, 5, 1, {all[5]}},
        {1, 6, 0, all},
        // The smallest and the largest page sizes a list takes.
        {5, 1, 5, {all[5]}},
        {0, 10000, 0, all},
    };
    // Traced with six ids. Page 2 of size 2 starts at index 4 and shows all[4] and all[5]; page 1
    // of size 4 also starts at 4. Page 3 of size 2 starts at 6, the end, so page 0 comes back with
    // all[0] and all[1]. Page 1 of size 6 also starts at 6 and falls back to all six. Page 5 of
    // size 1 is index 5, the last record.
    for (const auto& p : pages) {
        GenericTreeElement shown = FindAction(Page("facilities", p.page, p.pageSize), "list-page").O("page");
        EXPECT_EQ(shown.O("pageNumber").GetAsInteger(), p.shown) << p.page << " of " << p.pageSize;
        Ids ids;
        // The first field value of a row is its record id, as the exact page reply in the next
        // test shows, so this loop reads the page's ids from there.
        for (int i = 0; i < shown.O("records").GetArraySize(); ++i)
            ids.push_back(shown.O("records").GetArrayElement(i).O("fieldValues").GetArrayElement(0).GetAsString(false));
        EXPECT_EQ(ids, p.ids) << p.page << " of " << p.pageSize;
    }

    // Landing on all[4] with page size 2 puts it at index 4, so page 4 / 2 = 2 comes back although
    // page 0 was asked for. selectSingleRecord makes it the only selected record.
    GenericTreeElement landed = FindAction(
        Page("facilities", 0, 2, R"("viewStackRecordId":")" + all[4] + R"(","selectSingleRecord":true)"), "list-page");
    EXPECT_EQ(landed.O("page").O("pageNumber").GetAsInteger(), 2);
    EXPECT_EQ(landed.O("page").O("singleSelectedRecordId").GetAsString(false), all[4]);
    EXPECT_EQ(landed.O("page").O("recordIdsSelectedOnPage").GetAsJson(), readback::Json("[\"" + all[4] + "\"]"));

    // A pair for a record off the page changes nothing unless the action is "Select One".
    Select("facilities", R"({"recordId":")" + all[0] + R"(","checked":true})", "", 1, 2);
    // After the landing, all[4] is the only selection, and the off-page pair for all[0] with an
    // empty action leaves it so.
    Ids selected;
    ListIds("facilities", &selected);
    EXPECT_EQ(selected, Ids{all[4]});
    // With "Select One", the off-page pair replaces the selection rather than adding to it.
    Select("facilities", R"({"recordId":")" + all[0] + R"(","checked":true})", "Select One", 1, 2);
    selected.clear();
    ListIds("facilities", &selected);
    EXPECT_EQ(selected, Ids{all[0]});

    // A viewed record that is not listed: "revisit" selects nothing, another mode appends it.
    const std::string absent =
        R"("viewStackRecordId":"FA-404","selectSingleRecord":true,"viewStackSearchMode":"revisit")";
    GenericTreeElement revisit = FindAction(
        server.Ajax("GetListPage", R"({"module":"facilities","page":0,"pageSize":2,)" + absent + "}"), "list-page");
    // Nothing is selected and the count stays at 6: revisit neither appends the unknown id nor
    // selects it.
    EXPECT_EQ(revisit.O("page").O("totalSelectedRecords").GetAsInteger(), 0);
    EXPECT_EQ(revisit.O("page").O("totalRecords").GetAsInteger(), 6);
    // In mode new, the unknown id becomes a seventh row at index 6, which with page size 2 is page
    // 3, and it is the single selected record.
    GenericTreeElement appended = FindAction(
        server.Ajax(
            "GetListPage",
            R"({"module":"facilities","page":0,"pageSize":2,"viewStackRecordId":"FA-404","selectSingleRecord":true,"viewStackSearchMode":"new"})"),
        "list-page");
    EXPECT_EQ(appended.O("page").O("totalRecords").GetAsInteger(), 7);
    EXPECT_EQ(appended.O("page").O("singleSelectedRecordId").GetAsString(false), "FA-404");
    EXPECT_EQ(appended.O("page").O("pageNumber").GetAsInteger(), 3);
    // A fresh search brings the list back to the six ids in all, so Select All below has exactly
    // those to select.
    RunSearch(SearchBody("facilities", ""));

    // Both actions pass an empty selections array, and ListIds reads the result over the whole
    // list.
    Select("facilities", "", "Select All");
    selected.clear();
    ListIds("facilities", &selected);
    EXPECT_EQ(selected, all);
    Select("facilities", "", "Clear");
    selected.clear();
    ListIds("facilities", &selected);
    EXPECT_TRUE(selected.empty());
}

TEST_F(SearchServer, RepliesAreExact)
{
    // Four criteria of different kinds in one contacts search: a text, one with an operator and no
    // value, an amount in pounds, and a date on a related module.
    GenericTreeElement reply = RunSearch(SearchBody(
        "contacts",
        Criterion("contacts", "lastName", 206, Text("a")) + "," + Criterion("phones", "phoneNumber", 1) + "," +
            Criterion("storageLocations", "quantityAmountPlusUnits", 102, R"("numberValue":1.5,)" + Text("pounds")) +
            "," + Criterion("facilities", "dateSigned", 400, R"("dateValue":"02/01/2024")")));
    // ASSERT on the single action name before element 0 is read, so a different reply fails here
    // with its JSON instead of in the comparison.
    ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"search-results"}) << reply.GetAsJson();
    // Every criterion comes back with all its value members, defaults where none were sent. The
    // date typed as 02/01/2024 is echoed as 2/1/2024, and totalRecords carries counts for three
    // modules, not only the one searched.
    EXPECT_EQ(reply.GetArrayElement(0).GetAsJson(), readback::Json(R"({"action":"search-results","options":"",
        "search":{"associatedOriginatingModule":"","associatedOriginatingRecordId":"","caseSensitive":false,
        "module":"contacts","name":"","numFound":3,"searchFields":[
        {"booleanValue":false,"dateValue":"","field":"lastName","module":"contacts","numberValue":0,"operator":206,"secondaryField":"","textValue":"a"},
        {"booleanValue":false,"dateValue":"","field":"phoneNumber","module":"phones","numberValue":0,"operator":1,"secondaryField":"","textValue":""},
        {"booleanValue":false,"dateValue":"","field":"quantityAmountPlusUnits","module":"storageLocations","numberValue":1.5,"operator":102,"secondaryField":"","textValue":"pounds"},
        {"booleanValue":false,"dateValue":"2/1/2024","field":"dateSigned","module":"facilities","numberValue":0,"operator":400,"secondaryField":"","textValue":""}],
        "searchFieldsJoiningOperator":"and","searchType":"all"},
        "totalRecords":{"chemicals":3,"contacts":3,"facilities":6},"viewStackSearchMode":"new"})"));

    // With pageSize 2, only two of the three found contacts come back, ordered by lastName
    // ascending: Adams before Baker.
    GenericTreeElement page = Page("contacts", 0, 2);
    ASSERT_EQ(ActionNames(page), std::vector<std::string>{"list-page"}) << page.GetAsJson();
    EXPECT_EQ(page.GetArrayElement(0).GetAsJson(), readback::Json(R"({"action":"list-page","page":{
        "headingSortField":"lastName","headingSortFieldDirection":"ascending","module":"contacts",
        "pageNumber":0,"pageSize":2,"recordIdsSelectedOnPage":[],"records":[
        {"fieldValues":["CT-2","Adams","Ann","Manager","Owner / Operator Assistant"],"selected":false,"validationErrors":false,"validationWarnings":false},
        {"fieldValues":["CT-1","Baker","Ann","Manager","Owner / Operator"],"selected":false,"validationErrors":false,"validationWarnings":false}],
        "singleSelectedRecordId":"","totalRecords":3,"totalSelectedRecords":0,"viewStackRecordId":""},
        "viewStackSearchMode":"new"})"));

    // An on-page pair with an empty action selects CT-1 and makes it the single selected record,
    // unlike the off-page pair in the paging test, which an empty action left alone.
    GenericTreeElement selected = server.Ajax(
        "ListRowsSelected",
        R"({"module":"contacts","pageNumber":0,"pageSize":2,"selections":[{"recordId":"CT-1","checked":true}],"action":""})");
    // The selection reply carries only the page counts and the selected ids, no rows.
    EXPECT_EQ(selected.GetAsJson(), readback::Json(R"([{"action":"list-page-selected-records","page":{"pageNumber":0,
        "recordIdsSelectedOnPage":["CT-1"],"singleSelectedRecordId":"CT-1","totalRecords":3,"totalSelectedRecords":1}}])"));

    // Saving a search given only a name and module fills in every default, including numFound 0,
    // and the reply lists all saved searches.
    GenericTreeElement saved = server.Ajax("SaveSearch", R"({"search":{"name":"mine","module":"contacts"}})");
    EXPECT_EQ(saved.GetAsJson(),
              readback::Json(R"([{"action":"search-saved","savedSearches":[{"associatedOriginatingModule":"",
        "associatedOriginatingRecordId":"","caseSensitive":false,"module":"contacts","name":"mine","numFound":0,
        "searchFields":[],"searchFieldsJoiningOperator":"and","searchType":"all"}]}])"));
    // Deleting by name leaves the saved list empty again.
    EXPECT_EQ(server.Ajax("DeleteSearch", R"({"name":"mine"})").GetAsJson(),
              readback::Json(R"([{"action":"search-deleted","savedSearches":[]}])"));

    // The contacts of a chemical are searched as those of its facility, whose
    // record the active search then holds.
    GenericTreeElement association = FindAction(
        RunSearch(SearchBody("contacts", "",
                             R"("associatedOriginatingModule":"chemicals","associatedOriginatingRecordId":"FA-2-c1")")),
        "search-results");
    // Beyond the rewritten module and id, associatedOriginatingDatabaseRecord carries the
    // facility's record, and numFound 2 matches CT-2 and CT-3 from the condition cases.
    ASSERT_FALSE(association.IsNull());
    GenericTreeElement& active = association.O("search");
    EXPECT_EQ(active.O("associatedOriginatingModule").GetAsString(false), "facilities");
    EXPECT_EQ(active.O("associatedOriginatingRecordId").GetAsString(false), "FA-2");
    EXPECT_EQ(active.O("associatedOriginatingDatabaseRecord").O("recordId").GetAsString(false), "FA-2");
    EXPECT_EQ(active.O("numFound").GetAsInteger(), 2);

    // The CAS number is typed with dashes here, where an earlier condition case typed one without.
    RunSearch(SearchBody("chemicals", Criterion("chemicals", "casNumber", 200, Text("50-00-0"))));
    GenericTreeElement chemical = FindAction(Page("chemicals", 0, 10), "list-page");
    // A chemical row starts with its id and also carries columns from its facility, here the
    // facility of FA-2-c1.
    EXPECT_EQ(chemical.O("page").O("records").GetArrayElement(0).O("fieldValues").GetAsJson(),
              readback::Json(R"(["FA-2-c1","Formaldehyde","50-00-0","No","emile depot","TX"])"));
}

TEST_F(SearchServer, RefusedRequestsRunNothingAndLeaveTheDatabaseAlone)
{
    // One search first, so the list is a found set that the refusals must leave alone. before
    // holds the data file's bytes for comparison after each refusal.
    RunSearch(SearchBody("facilities", ""));
    const std::string before = readback::FileBytes(dataFile);
    const struct {
        std::string operation;
        std::string body;
        // Compared as a prefix, so any text after it may vary. This is how the entries ending in a
        // space pin an empty module name or counted module.
        std::string messageStart;
    } cases[] = {
        {"Search", SearchBody("settings", ""),
         "Search failed: Search::CheckSearchable() cannot search the module settings"},
        {"Search", SearchBody("Facilities", "", R"("clickedHeadingField":"county")"),
         "Search failed: Search::CheckSearchable() cannot search the module Facilities"},
        {"Search", SearchBody("facilities", Criterion("facilities", "facilityName) OR 1=1 --", 1)),
         "Search failed: Search::CheckSearchable() cannot search the field"},
        {"Search", SearchBody("facilities", Criterion("sqlite_master", "name", 1)),
         "Search failed: Search::CheckSearchable() cannot search the module sqlite_master"},
        {"Search", SearchBody("facilities", Criterion("", "facilityName", 200)),
         "Search failed: Search::CheckSearchable() cannot search the module "},
        {"Search", SearchBody("facilities", Criterion("settings", "json", 200)),
         "Search failed: Search::CheckSearchable() cannot search the module settings"},
        // A module is named as its table in lower camel case, exactly.
        {"Search", SearchBody("facilities", Criterion("Chemicals", "chemName", 200)),
         "Search failed: Search::CheckSearchable() cannot search the module Chemicals"},
        {"Search", SearchBody("facilities", Criterion("storagelocations", "amount", 200)),
         "Search failed: Search::CheckSearchable() cannot search the module storagelocations"},
        {"Search", SearchBody("facilities", Criterion("facilities", "numberOfSettings", 102)),
         "Search failed: Search::CheckSearchable() cannot count the records of settings"},
        {"Search", SearchBody("facilities", Criterion("facilities", "numberOf", 102)),
         "Search failed: Search::CheckSearchable() cannot count the records of "},
        // Only records with a parent, and contacts or a contact's facilities, are counted.
        {"Search", SearchBody("facilities", Criterion("facilities", "numberOfFacilities", 102)),
         "Search failed: Search::CheckSearchable() cannot count the records of facilities"},
        {"Search", SearchBody("chemicals", Criterion("chemicals", "numberOfFacilities", 102)),
         "Search failed: Search::CheckSearchable() cannot count the records of facilities"},
        {"Search", SearchBody("facilities", Criterion("facilities", "numberOfContactLinks", 102)),
         "Search failed: Search::CheckSearchable() cannot count the records of contactLinks"},
        {"Search",
         SearchBody("facilities", Criterion("storageLocations", "quantityAmountPlusUnits", 102, Text("furlongs"))),
         "Search failed: Search::CheckSearchable() cannot convert amounts to the unit furlongs"},
        {"Search", SearchBody("facilities", Criterion("facilities", "dateSigned", 400, R"("dateValue":"soon'")")),
         "Search failed: Search::CheckSearchable() cannot compare dates"},
        // An import's date and time: a date of the stored shape, then a time of one of the stored shapes.
        {"Search",
         SearchBody("facilities", Criterion("facilities", "importDateTime", 400, R"("dateValue":"2024.02.01 10:30")")),
         "Search failed: Search::CheckSearchable() cannot compare dates with 2024.02.01 10:30"},
        {"Search",
         SearchBody("facilities", Criterion("facilities", "importDateTime", 400, R"("dateValue":"2024-02-01 1:30")")),
         "Search failed: Search::CheckSearchable() cannot compare dates with 2024-02-01 1:30"},
        {"Search",
         SearchBody("facilities", Criterion("facilities", "importDateTime", 400, R"("dateValue":"2024-02-01 1x:30")")),
         "Search failed: Search::CheckSearchable() cannot compare dates with 2024-02-01 1x:30"},
        {"Search",
         SearchBody("facilities",
                    R"({"module":"stateFieldsFacilities","field":"state","secondaryField":"T' --","operator":1})"),
         "Search failed: Search::CheckSearchable() cannot search the state"},
        {"Search",
         SearchBody("chemicals", "",
                    R"("associatedOriginatingModule":"contacts","associatedOriginatingRecordId":"CT-1")"),
         "Search failed: Cannot search module chemicals for an association search originating from module contacts"},
        {"GetListPage",
         R"({"module":"facilities","page":0,"pageSize":0,"viewStackRecordId":"","selectSingleRecord":false,"viewStackSearchMode":""})",
         "GetListPage() cannot use the page size 0"},
        {"GetListPage",
         R"({"module":"contacts","page":0,"pageSize":10,"viewStackRecordId":"","selectSingleRecord":false,"viewStackSearchMode":""})",
         "GetListPage() requested incorrect module contacts (the active search module is facilities)"},
        {"GetListPage",
         R"({"module":"facilities","page":0,"pageSize":10001,"viewStackRecordId":"","selectSingleRecord":false,"viewStackSearchMode":""})",
         "GetListPage() cannot use the page size 10001"},
        {"ListRowsSelected",
         R"({"module":"facilities","pageNumber":0,"pageSize":-3,"selections":[],"action":"Select All"})",
         "ListRowCheckboxToggled() cannot use the page size -3"},
        {"ListRowsSelected",
         R"({"module":"facilities","pageNumber":0,"pageSize":10001,"selections":[],"action":"Select All"})",
         "ListRowCheckboxToggled() cannot use the page size 10001"},
        {"SaveSearch", R"({"search":{"name":"mine","module":"settings"}})",
         "SaveSearch failed: Search::CheckSearchable() cannot search the module settings"},
    };
    for (const auto& c : cases) {
        // A refused search still passes through the dispatcher's tail, which
        // hands back the client's object; a refused page, selection or saved
        // search ends at once without it.
        const std::string body = c.body.substr(0, c.body.size() - 1) + R"(,"returnObjectToClient":{"echo":1}})";
        // The body drops its last character, the closing brace, and closes again after
        // returnObjectToClient. Every body here must therefore end in }; for example
        // ...,"viewStackSearchMode":""} becomes
        // ...,"viewStackSearchMode":"","returnObjectToClient":{"echo":1}}.
        GenericTreeElement reply = server.Ajax(c.operation, body);
        ASSERT_TRUE(HasAction(reply, "show-error")) << c.body << " " << reply.GetAsJson();
        GenericTreeElement shown = FindAction(reply, "show-error");
        const std::string message = shown.O("message").GetAsString(false);
        EXPECT_EQ(message.compare(0, c.messageStart.size(), c.messageStart), 0) << message;
        EXPECT_EQ(shown.HasObjectProperty("returnObjectToClient"), c.operation == "Search") << reply.GetAsJson();
        // The whole file is compared byte for byte, so any write at all during a refusal fails
        // here, even one that leaves the rows as they were.
        EXPECT_TRUE(readback::FileBytes(dataFile) == before) << c.body;
    }
    // The list is what it was before the refused requests.
    EXPECT_EQ(ListIds("facilities").size(), 6u);
}

// SQLite refuses a statement nested deeper than 1,000 levels, and each
// criterion deepens a search's by one level for each subquery it stands in.
// The most criteria a search may combine run on the modules farthest from
// the searched one and find their records; one more is refused before any
// SQL is built, in a short message of plain words that leaves the list as
// it was and saves nothing.
TEST_F(SearchServer, ASearchCombinesAtMostTheBoundOfCriteria)
{
    // The bound is read from Search so the test follows it. The texts below expect "201" for most
    // + 1, which holds only while it is 200.
    const size_t most = Search::kMostCriteria;
    // Joins count copies of one criterion with commas and no leading comma: a count of 3 gives
    // c,c,c and a count of 0 an empty string.
    const auto repeated = [](const std::string& criterion, size_t count) {
        std::string criteria;
        for (size_t i = 0; i < count; ++i)
            criteria += (i ? "," : "") + criterion;
        return criteria;
    };
    const struct {
        const char* module;
        std::string criterion;
        std::string extra;
        Ids expected;
    } deepest[] = {
        // A chemical is two subqueries from a contact, and a mixture
        // component a third: the deepest criterion there is.
        {"contacts",
         Criterion("chemicals", "chemNameOrMixtureComponentName", 206, Text("aceton")),
         "",
         {"CT-2", "CT-3"}},
        {"chemicals",
         Criterion("contacts", "lastName", 200, Text("baker")),
         R"("searchFieldsJoiningOperator":"or")",
         {"FA-1-c1", "FA-1-c2"}},
    };
    // Each deepest case runs exactly most copies, the largest number accepted, on the longest
    // chain of subqueries, and must still find its records.
    for (const auto& d : deepest)
        EXPECT_EQ(Found(d.module, repeated(d.criterion, most), d.extra), d.expected) << d.module;

    const Ids texas = {"FA-1", "FA-2"};
    // The tx search sets the list that every refused search below must leave unchanged. ASSERT
    // stops the test if that starting point is wrong.
    ASSERT_EQ(Found("facilities", Criterion("facilities", "streetAddressState", 200, Text("tx"))), texas);
    const struct {
        size_t count;
        const char* shown;
        // shown is the count as the message writes it, with a thousands separator: 1200 appears as
        // 1,200.
        const char* extra;
    } refused[] = {
        {most + 1, "201", ""},
        {1200, "1,200", R"("searchType":"subset")"},
    };
    // The 1200 case asks for a subset, which the list accepts after the tx search, so the count is
    // the only reason for the refusal.
    for (const auto& r : refused) {
        const std::string search = SearchBody(
            "facilities", repeated(Criterion("facilities", "facilityName", 206, Text("e")), r.count), r.extra);
        const std::string message = std::string("This search has ") + r.shown +
            " criteria; a search can combine at most " + std::to_string(most) +
            ". Combine fewer criteria, or split them over several searches that narrow or extend the found set.";
        GenericTreeElement reply = RunSearch(search);
        ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"show-error"}) << r.count;
        GenericTreeElement shown = FindAction(reply, "show-error");
        EXPECT_EQ(shown.O("message").GetAsString(false), "Search failed: " + message);
        EXPECT_FALSE(shown.HasObjectProperty("isInternalError")) << r.count;
        Ids listed = ListIds("facilities");
        // Sorted before comparing, because the page order follows the heading sort, not the order
        // in which texas is written.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, texas) << r.count;

        // The same criteria sent to SaveSearch are refused with the same sentence under that
        // operation's prefix.
        GenericTreeElement saved = server.Ajax("SaveSearch", R"({"search":)" + search + "}");
        ASSERT_EQ(ActionNames(saved), std::vector<std::string>{"show-error"}) << r.count;
        EXPECT_EQ(FindAction(saved, "show-error").O("message").GetAsString(false), "SaveSearch failed: " + message);
    }
    // Neither refusal stored a saved-search row. Query answers as text, hence "0".
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Settings WHERE type = 'saved-search'"), "0");
}

// While another program holds data.db3 locked, a list read fails: the reply
// says which operation failed and why, and the list is there once the lock
// is gone.
TEST_F(SearchServer, AListThatCannotBeReadIsAnErrorNamingTheOperation)
{
    // One search first, so there is a list for GetListPage to read.
    RunSearch(SearchBody("facilities", ""));
    const std::string page =
        R"({"module":"facilities","page":0,"pageSize":100,"viewStackRecordId":"","selectSingleRecord":false,"viewStackSearchMode":""})";
    const struct {
        const char* operation;
        std::string body;
        std::string message;
    } cases[] = {
        {"GetListPage", page, "GetListPage() failed: "},
        {"Search", SearchBody("facilities", ""), "Search failed: "},
    };
    // Each case holds the lock only inside the inner block. The block ends with a rollback and the
    // end of the second connection's container, so ListIds afterwards reads without the lock.
    for (const auto& c : cases) {
        {
            SqliteDatabaseContainer other;
            ASSERT_EQ(sqlite3_open(dataFile.c_str(), &other.db), SQLITE_OK);
            // BEGIN EXCLUSIVE takes SQLite's exclusive lock at once, not at the first write, so
            // the lock is held before the server's request is sent.
            ASSERT_EQ(sqlite3_exec(other.db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            GenericTreeElement reply = server.Ajax(c.operation, c.body);
            ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"show-error"}) << c.operation << reply.GetAsJson();
            const std::string message = FindAction(reply, "show-error").O("message").GetAsString(false);
            // rfind from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
            EXPECT_NE(message.find("database is locked"), std::string::npos) << message;
            sqlite3_exec(other.db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // Once the lock is gone, the same six records read again.
        EXPECT_EQ(ListIds("facilities").size(), 6u) << c.operation;
    }
}

// A search for the developer's scripted searches answers with the files its
// list names, in order, instead of searching; without the list it is an
// ordinary search.
TEST_F(SearchServer, ScriptedSearchesAreSentInsteadOfASearchWhileTheirListExists)
{
    const std::filesystem::path folder =
        std::filesystem::path(dataFolder) / "resources" / "AutomatedTesting" / "search";
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& text) {
        // Written in binary so the file holds exactly the newlines the expected reply counts on.
        std::ofstream(folder / name, std::ios::binary) << text;
    };
    write("a.json", "{\"first\": 1}\n");
    write("b.json", "{\"second\": 2}");
    write("files-to-run.txt", "a.json\n\n   \n// b.json is commented out\nmissing.json\nb.json\n");
    // The value run-automated-search-tests is what turns this search into a request for the
    // scripted files while the list file exists.
    const std::string body =
        SearchBody("facilities", Criterion("facilities", "facilityName", 200, Text("run-automated-search-tests")));

    GenericTreeElement reply = RunSearch(body);
    ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"run-automated-search-tests"}) << reply.GetAsJson();
    // Traced: "[\n", then a.json with its own newline, then ",\n", then nothing for missing.json,
    // then ",\n", then b.json, then "]\n". The empty, spaces-only and // lines add nothing, but
    // the missing file still leaves its separator.
    EXPECT_EQ(FindAction(reply, "run-automated-search-tests").O("json").O("json").GetAsString(false),
              "[\n{\"first\": 1}\n,\n,\n{\"second\": 2}]\n");

    // With the list file gone, the same body runs as an ordinary search.
    std::filesystem::remove(folder / "files-to-run.txt");
    reply = RunSearch(body);
    EXPECT_EQ(ActionNames(reply), std::vector<std::string>{"search-results"}) << reply.GetAsJson();
}

TEST_F(SearchServer, SavedSearchesAreDeletedOneRowAtATime)
{
    // SearchBody gives the search an empty name, as the exact reply in RepliesAreExact shows. Both
    // saves therefore store a row under one name, and DeleteSearch with name "" matches it.
    const std::string save = R"({"search":)" + SearchBody("facilities", Criterion("facilities", "county", 1)) + "}";
    GenericTreeElement saveA = server.Ajax("SaveSearch", save);
    ASSERT_TRUE(HasAction(saveA, "search-saved")) << saveA.GetAsJson();
    server.Ajax("SaveSearch", save);
    GenericTreeElement deleted = server.Ajax("DeleteSearch", R"({"name":""})");
    ASSERT_TRUE(HasAction(deleted, "search-deleted")) << deleted.GetAsJson();
    // Of the two rows under that name, one is deleted and one remains.
    EXPECT_EQ(FindAction(deleted, "search-deleted").O("savedSearches").GetArraySize(), 1);

    ASSERT_EQ(server.Stop(), 0);
    ASSERT_TRUE(server.Start());
    server.SetNextSerial(1);
    // After a restart, a delete for a name that matches nothing still reports the one row left.
    GenericTreeElement again = server.Ajax("DeleteSearch", R"({"name":"none such"})");
    EXPECT_EQ(FindAction(again, "search-deleted").O("savedSearches").GetArraySize(), 1) << again.GetAsJson();
}

// Settings stored without a module's sort heading, or with one that lacks
// its texts (an older or hand-edited file), list each module's page by its
// primary sort field, ascending, as a heading never clicked, and a click
// still starts the heading's cycle; the page is never refused.
class SearchServerWithoutHeadings : public SearchServer {
protected:
    // The same order as the base SetUp, with a settings row added during seeding.
    void SetUp() override
    {
        PrepareDataFolder();
        // Runs the usual seed, then stores settings whose headingSortFields has an empty entry for
        // contacts and no entry for the other modules.
        SeedData([](sqlite3* db) {
            searchseed::SeedDatabase(db);
            DatabaseSettingsRecord settings;
            settings.type = "settings";
            settings.jsonTree.ParseJsonStringToObject(R"({"headingSortFields": {"contacts": {}}})");
            settings.Changed();
            // ASSERT_EQ inside the lambda returns only from the lambda on failure.
            ASSERT_EQ(settings.AddToDatabase(db), "ok");
        });
        StartServer();
    }
};

TEST_F(SearchServerWithoutHeadings, EachListIsSortedByItsPrimaryField)
{
    const struct {
        const char* module;
        const char* primary;
    } cases[] = {{"facilities", "facilityName"}, {"contacts", "lastName"}, {"chemicals", "facilityName"}};
    for (const auto& c : cases) {
        // SCOPED_TRACE labels each failure in the loop body with the module.
        SCOPED_TRACE(c.module);
        ASSERT_TRUE(HasAction(RunSearch(SearchBody(c.module, "")), "search-results"));
        const GenericTreeElement reply = Page(c.module, 0, 100);
        ASSERT_EQ(ActionNames(reply), std::vector<std::string>{"list-page"}) << reply.GetAsJson();
        const GenericTreeElement& page = reply.GetArrayElement(0).O("page");
        EXPECT_EQ(page.O("headingSortField").GetAsString(false), c.primary);
        EXPECT_EQ(page.O("headingSortFieldDirection").GetAsString(false), "ascending");
        // A page of 100 holds every found record, so a page shorter than totalRecords would mean
        // lost rows.
        EXPECT_EQ(page.O("records").GetArraySize(), page.O("totalRecords").GetAsInteger());
    }
    RunSearch(SearchBody("facilities", ""));
    // This is the order the heading test reached after its third click: facilityName ascending.
    EXPECT_EQ(ListIds("facilities"), (Ids{"FA-4", "FA-5", "FA-2", "FA-6", "FA-3", "FA-1"}));
    // A click on lastName, the field contacts already show ascending, is answered with an ordinary
    // search-results, and the page then runs descending.
    const GenericTreeElement clicked = RunSearch(SearchBody("contacts", "", R"("clickedHeadingField":"lastName")"));
    EXPECT_EQ(ActionNames(clicked), std::vector<std::string>{"search-results"}) << clicked.GetAsJson();
    const GenericTreeElement page = FindAction(Page("contacts", 0, 100), "list-page").O("page");
    EXPECT_EQ(page.O("headingSortField").GetAsString(false), "lastName");
    EXPECT_EQ(page.O("headingSortFieldDirection").GetAsString(false), "descending");
}

}  // namespace

namespace {

// A deferred revalidation that cannot store its flags (a trigger refuses
// every update) is reported by the first list page only; the page is still
// answered, and the settings keep asking for revalidation at the next start.
TEST(SearchServerRevalidation, AFailedDeferredRevalidationIsShownOnceAndThePageStillComes)
{
    // A bare ServerProcess instead of the fixture, so the shared data folder can be seeded and
    // altered before the server starts.
    ServerProcess server;
    server.PrepareSharedDataFolder();
    const std::string dataFile = server.SharedDataFolder() + "/data.db3";
    seed::File(dataFile, searchseed::SeedDatabase);
    {
        // The container closes through the connection's statement cache, which
        // the settings record's insert leaves a statement in.
        SqliteDatabaseContainer connection;
        ASSERT_EQ(sqlite3_open(dataFile.c_str(), &connection.db), SQLITE_OK);
        sqlite3* db = connection.db;
        // Stored flags that the pass must change, and no way to change them.
        searchseed::Exec(db, "UPDATE facilities SET validationFlags = 1024");
        // One BEFORE UPDATE trigger for each of the three tables, each aborting with its message,
        // so every update to them fails.
        for (const char* table : {"facilities", "contacts", "chemicals"})
            searchseed::Exec(db,
                             std::string("CREATE TRIGGER refuse_") + table + " BEFORE UPDATE ON " + table +
                                 " BEGIN SELECT RAISE(ABORT, 'updates refused'); END");
        DatabaseSettingsRecord settings;
        settings.type = "settings";
        // This setting makes the server attempt the deferred revalidation whose failure is under
        // test.
        settings.jsonTree.ParseJsonStringToObject(R"({"databaseNeedsRevalidation": true})");
        settings.Changed();
        ASSERT_EQ(settings.AddToDatabase(db), "ok");
    }
    ASSERT_TRUE(server.Start());
    // The search sets up the list; its reply is not checked.
    server.Ajax("Search", SearchBody("facilities", ""));
    const std::string page =
        R"({"module":"facilities","page":0,"pageSize":10,"viewStackRecordId":"","selectSingleRecord":false,"viewStackSearchMode":""})";
    GenericTreeElement first = server.Ajax("GetListPage", page);
    // The first page reply carries show-error ahead of list-page, and all six records still
    // arrive.
    EXPECT_EQ(ActionNames(first), (std::vector<std::string>{"show-error", "list-page"})) << first.GetAsJson();
    EXPECT_EQ(FindAction(first, "list-page").O("page").O("records").GetArraySize(), 6);
    GenericTreeElement second = server.Ajax("GetListPage", page);
    // A second page reply has no error, so the failure is reported once.
    EXPECT_EQ(ActionNames(second), std::vector<std::string>{"list-page"}) << second.GetAsJson();
    // find and rfind agree only when the line occurs at most once, so this checks that the log
    // shows no second start of the pass.
    EXPECT_EQ(server.CapturedLog().find("Starting revalidate of database"),
              server.CapturedLog().rfind("Starting revalidate of database"))
        << "the failed pass ran again";
}

}  // namespace
