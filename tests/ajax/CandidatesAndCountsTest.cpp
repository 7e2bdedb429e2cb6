// CandidatesAndCountsTest.cpp
//
// The link chooser's candidate list (the 100-row cap, the word filter, the
// modes and refused module pairs) and the menu, count and lookup operations,
// against the server on a seeded database.
#include <gtest/gtest.h>

#include "ReadOperationsFixture.h"

namespace {

using readops::ReadOperationsServer;

// Builds the list request by plain concatenation, with no escaping. Values must avoid double
// quotes and backslashes, which is why the quoted identifier below uses only single quotes.
std::string ListBody(const std::string& listing, const std::string& active, const std::string& id,
                     const std::string& mode)
{
    return "{\"listingModule\": \"" + listing + "\", \"activeModule\": \"" + active + "\", \"selectedRecordId\": \"" +
        id + "\", \"mode\": \"" + mode + "\"}";
}

// Reduces a reply to "total matching shown". For example, "150 150 100" means 150 candidates, all
// of them matching the search, with 100 rows returned because of the cap.
std::string PageSummary(const GenericTreeElement& actions)
{
    const GenericTreeElement pageInfo = FindAction(actions, "potential-associated-records").O("pageInfo");
    return std::to_string(pageInfo.O("totalRecords").GetAsInteger()) + " " +
        std::to_string(pageInfo.O("numRecordsMatching").GetAsInteger()) + " " +
        std::to_string(pageInfo.O("records").GetArraySize());
}

TEST_F(ReadOperationsServer, CandidateContactsAreCappedAndFiltered)
{
    // Before any list there is nothing to search, and nothing to release.
    EXPECT_EQ(PageSummary(Ajax("SearchPotentialAssociatedRecords", "{\"searchText\": \"\"}")), "0 0 0");
    // Disposing when no list is open is accepted and answers "none".
    EXPECT_EQ(ActionNames(Ajax("DisposePotentialAssociatedRecords")), std::vector<std::string>{"none"});

    // Every contact but the four already linked to F-TX: the 150 "Cand" ones.
    GenericTreeElement actions =
        Ajax("ListPotentialAssociatedRecords", ListBody("contacts", "facilities", "F-TX", "individual"));
    ASSERT_TRUE(HasAction(actions, "potential-associated-records")) << actions.GetAsJson();
    // All 150 candidates match the empty search, but only the first 100 rows are returned.
    EXPECT_EQ(PageSummary(actions), "150 150 100");
    const GenericTreeElement pageInfo = FindAction(actions, "potential-associated-records").O("pageInfo");
    // A fresh list echoes an empty search text.
    EXPECT_EQ(pageInfo.O("searchText").GetAsString(false), "");
    // Rows in the contacts' order, the identifier first.
    EXPECT_EQ(pageInfo.O("records").GetArrayElement(0).GetAsJson(),
              readback::Json("[\"Cand-000\", \"Cand-000\", \"Zoe\", \"\", \"Other\"]"));

    const struct {
        const char* text;
        const char* summary;
    } cases[] = {
        // Accented capitals fold to plain capitals after the lower-casing,
        // so only a search text with the accented capital finds them.
        {"", "150 150 100"},      {"   ", "150 150 100"},   {"cand", "150 150 100"}, {"CAND-01", "150 10 10"},
        {"mile", "150 75 75"},    {"emile", "150 0 0"},     {"ÉMILE", "150 75 75"},  {"zoe cand-00", "150 5 5"},
        {"Cand-000 ", "150 1 1"}, {"other", "150 150 100"}, {"nobody", "150 0 0"},   {"cand-000 zoe", "150 1 1"},
    };
    // Search words match case-insensitively, and every word must match, in any order. "CAND-01"
    // finds Cand-010 to Cand-019, ten rows; "zoe cand-00" finds the five of Cand-000 to Cand-009
    // named Zoe; "cand-000 zoe" and "Cand-000 " each find one. A text of spaces acts as empty, and
    // "other" matches every row through the "Other" that each row carries.
    for (const auto& c : cases) {
        actions = Ajax("SearchPotentialAssociatedRecords", std::string("{\"searchText\": \"") + c.text + "\"}");
        EXPECT_EQ(PageSummary(actions), c.summary) << '"' << c.text << '"';
        // The search text comes back exactly as sent, trailing and all-blank spaces included.
        EXPECT_EQ(FindAction(actions, "potential-associated-records").O("pageInfo").O("searchText").GetAsString(false),
                  c.text);
    }
    // A second list without disposing keeps the first rows too.
    actions = Ajax("ListPotentialAssociatedRecords", ListBody("contacts", "facilities", "F-TX", "details"));
    // 150 rows from each list give 300, and the returned rows are still cut to 100.
    EXPECT_EQ(PageSummary(actions), "300 300 100");
    EXPECT_EQ(ActionNames(Ajax("DisposePotentialAssociatedRecords")), std::vector<std::string>{"none"});
    // After disposing, a search finds nothing, just as before the first list.
    EXPECT_EQ(PageSummary(Ajax("SearchPotentialAssociatedRecords", "{\"searchText\": \"\"}")), "0 0 0");

    // Facilities for a contact leave out its own two; for a chemical none is left out.
    actions = Ajax("ListPotentialAssociatedRecords", ListBody("facilities", "contacts", "C-shared", "individual"));
    EXPECT_EQ(PageSummary(actions), "1 1 1");
    // Facility rows have seven columns, where contact rows have five.
    EXPECT_EQ(
        FindAction(actions, "potential-associated-records").O("pageInfo").O("records").GetArrayElement(0).GetAsJson(),
        readback::Json(
            "[\"F-BARE\", \"Facility F-BARE\", \"Springfield\", \"Polk\", \"1 Main Street\", \"IA\", \"12345\"]"));
    // Disposing between lists keeps the facility rows of this list out of the chemical count
    // below.
    Ajax("DisposePotentialAssociatedRecords");
    actions = Ajax("ListPotentialAssociatedRecords", ListBody("facilities", "chemicals", "F-TX-c1", "individual"));
    // All three facilities are candidates for a chemical.
    EXPECT_EQ(PageSummary(actions), "3 3 3");
}

TEST_F(ReadOperationsServer, CandidateRequestsThatAreRefused)
{
    // The snapshot follows a settings read, so only the refused requests are measured.
    Ajax("GetSettings");
    const std::string before = readback::FileBytes(dataFile);
    const struct {
        std::string body;
        std::string message;
    } cases[] = {
        {ListBody("chemicals", "facilities", "F-TX", "individual"),
         "Search::GetPotentialAssociatedRecords() got invalid listing module: chemicals"},
        {ListBody("facilities", "facilities", "F-TX", "individual"),
         "Search::GetPotentialAssociatedRecords() got invalid listing module / activeModule pair: facilities, "
         "facilities"},
        {ListBody("Contacts; DROP TABLE Contacts", "facilities", "F-TX", "individual"),
         "Search::GetPotentialAssociatedRecords() got invalid listing module: Contacts; DROP TABLE Contacts"},
    };
    for (const auto& c : cases) {
        GenericTreeElement error = Only(Ajax("ListPotentialAssociatedRecords", c.body), "show-error");
        // The inner message is wrapped with the operation and inner function names and ends with a
        // newline.
        EXPECT_EQ(error.O("message").GetAsString(false),
                  "ListPotentialAssociatedRecords failed in GetPotentialAssociatedRecords(): " + c.message + "\n");
        EXPECT_TRUE(error.O("isInternalError").GetAsBoolean());
    }
    // Nothing is selected yet: "selected" is refused, without the tail.
    GenericTreeElement actions = Ajax("ListPotentialAssociatedRecords",
                                      "{\"listingModule\": \"contacts\", \"activeModule\": \"facilities\", "
                                      "\"selectedRecordId\": \"\", \"mode\": \"selected\", "
                                      "\"returnObjectToClient\": {\"a\": 1}}");
    // The reply is compared whole, so any extra action, the echo included, would fail it.
    EXPECT_EQ(actions.GetAsJson(), readback::Json("[{\"action\": \"no-records-are-selected\"}]"));
    // An identifier with a quote is a value, not SQL.
    actions = Ajax("ListPotentialAssociatedRecords", ListBody("contacts", "facilities", "x' OR '1'='1", "individual"));
    // The quoted identifier matches no facility, so no contact is left out: the 150 candidates
    // plus the 4 contacts linked to F-TX give 154.
    EXPECT_EQ(PageSummary(actions), "154 154 100");
    // Neither the refusals nor the quoted identifier may write to the data file.
    EXPECT_TRUE(readback::FileBytes(dataFile) == before) << "data.db3 changed";
}

TEST_F(ReadOperationsServer, MenuCountsAndLookups)
{
    const struct {
        const char* body;
        const char* customFields;
    } cases[] = {
        {"{\"module\": \"facilities\", \"fieldName\": \"streetAddressState\"}",
         "[{\"module\": \"facilities\", \"fieldName\": \"streetAddressState\", \"state\": \"\", \"values\": "
         "[{\"value\": \"IA\", \"count\": 1}, {\"value\": \"TX\", \"count\": 2}]}]"},
        {"{\"module\": \"contacts\", \"fieldName\": \"contactTypes\", \"state\": \"\"}",
         "[{\"module\": \"contacts\", \"fieldName\": \"contactTypes\", \"state\": \"\", \"values\": "
         "[{\"value\": \"Billing\", \"count\": 1}, {\"value\": \"Emergency Contact\", \"count\": 2}, "
         "{\"value\": \"Other\", \"count\": 150}, {\"value\": \"Owner / Operator\", \"count\": 1}, "
         "{\"value\": \"Tier II Information Contact\", \"count\": 1}]}]"},
        {"{\"module\": \"stateFieldsChemicals\", \"fieldName\": \"text04\", \"state\": \"OH\"}",
         "[{\"module\": \"stateFieldsChemicals\", \"fieldName\": \"text04\", \"state\": \"OH\", \"values\": []}]"},
        // Columns that no menu counts are explored as well.
        {"{\"module\": \"stateFieldsChemicals\", \"fieldName\": \"text04\", \"state\": \"TX\"}",
         "[{\"module\": \"stateFieldsChemicals\", \"fieldName\": \"text04\", \"state\": \"TX\", \"values\": []}]"},
        {"{\"module\": \"facilities\", \"fieldName\": \"streetAddressCity\"}",
         "[{\"module\": \"facilities\", \"fieldName\": \"streetAddressCity\", \"state\": \"\", \"values\": "
         "[{\"value\": \"Springfield\", \"count\": 3}]}]"},
        {"{\"module\": \"chemicals\", \"fieldName\": \"chemName\"}",
         "[{\"module\": \"chemicals\", \"fieldName\": \"chemName\", \"state\": \"\", \"values\": "
         "[{\"value\": \"Acetone\", \"count\": 1}, {\"value\": \"Water\", \"count\": 3}]}]"},
        // Only the phones of contacts, in the column asked for.
        {"{\"module\": \"phones\", \"fieldName\": \"phoneNumber\"}",
         "[{\"module\": \"phones\", \"fieldName\": \"phoneNumber\", \"state\": \"\", \"values\": "
         "[{\"value\": \"555-0100\", \"count\": 4}, {\"value\": \"555-0101\", \"count\": 4}]}]"},
    };
    for (const auto& c : cases) {
        // Each reply holds one "customFields" entry for the column asked; a missing "state" comes
        // back as an empty string.
        GenericTreeElement reply = Only(Ajax("GetMenuItemsForExploreValues", c.body), "menu-items-for-explore-values");
        EXPECT_EQ(reply.O("customFields").GetAsJson(), readback::Json(c.customFields)) << c.body;
    }
    const std::string before = readback::FileBytes(dataFile);
    // An unknown column, a field name carrying SQL, a facility column asked of the chemical state
    // fields and a system table given as the module all get the same not-a-column error.
    for (const char* body : {"{\"module\": \"facilities\", \"fieldName\": \"noSuchColumn\"}",
                             "{\"module\": \"facilities\", \"fieldName\": \"recordId FROM facilities; --\"}",
                             "{\"module\": \"stateFieldsChemicals\", \"fieldName\": \"streetAddressCity\"}",
                             "{\"module\": \"sqlite_master\", \"fieldName\": \"sql\"}"}) {
        GenericTreeElement error = Only(Ajax("GetMenuItemsForExploreValues", body), "show-error");
        EXPECT_NE(error.O("message").GetAsString(false).find("is not a column of the module's table"),
                  std::string::npos)
            << body;
    }
    // None of these refusals may write to the data file.
    EXPECT_TRUE(readback::FileBytes(dataFile) == before) << "data.db3 changed";

    // Counts at the moment of asking: the selection comes from opened records.
    const char* counts = "{\"activeModule\": \"facilities\"}";
    // Before any record is opened, no facility is found or selected, while 150 contacts count as
    // orphans.
    EXPECT_EQ(Only(Ajax("GetJustInTimeRecordCounts", counts), "just-in-time-record-counts").O("result").GetAsJson(),
              readback::Json("{\"nOrphanContacts\": 150, \"nSelectedFacilities\": 0, \"nFoundFacilities\": 0, "
                            "\"numRecordsWithMultipleAssociations\": 0}"));
    // Opening one facility makes it both found and selected, giving 1 and 1.
    Details("facilities", "F-TX2");
    EXPECT_EQ(Only(Ajax("GetJustInTimeRecordCounts", counts), "just-in-time-record-counts").O("result").GetAsJson(),
              readback::Json("{\"nOrphanContacts\": 150, \"nSelectedFacilities\": 1, \"nFoundFacilities\": 1, "
                            "\"numRecordsWithMultipleAssociations\": 0}"));
    // Opening F-TX as well raises the found count to 2 while the selection stays at one record;
    // opening a contact leaves both facility counts as they were.
    Details("facilities", "F-TX");
    Details("contacts", "C-shared");
    const struct {
        const char* module;
        int multiple;
    } modules[] = {{"facilities", 1}, {"contacts", 1}, {"chemicals", 0}, {"nothing", 0}};
    // Only facilities and contacts report a record with multiple associations; chemicals and an
    // unknown module report 0. The facility counts are the same whatever the active module.
    for (const auto& m : modules) {
        GenericTreeElement result =
            Only(Ajax("GetJustInTimeRecordCounts", std::string("{\"activeModule\": \"") + m.module + "\"}"),
                 "just-in-time-record-counts")
                .O("result");
        EXPECT_EQ(result.O("numRecordsWithMultipleAssociations").GetAsInteger(), m.multiple) << m.module;
        EXPECT_EQ(result.O("nFoundFacilities").GetAsInteger(), 2) << m.module;
        EXPECT_EQ(result.O("nSelectedFacilities").GetAsInteger(), 1) << m.module;
    }

    // NAICS index lines of a code, exact code only.
    GenericTreeElement naics =
        Only(Ajax("GetNaicsIndexEntryDescriptions", "{\"code\": \"111110\"}"), "naics-index-entry-descriptions");
    // The default index holds at least one line for 111110.
    EXPECT_GE(naics.O("descriptions").GetArraySize(), 1) << naics.GetAsJson();
    // A leading space, a four-digit prefix and non-numeric text all find nothing, so codes are
    // neither trimmed nor matched by prefix.
    for (const char* code : {" 111110", "1111", "nothing"}) {
        naics = Only(Ajax("GetNaicsIndexEntryDescriptions", std::string("{\"code\": \"") + code + "\"}"),
                     "naics-index-entry-descriptions");
        EXPECT_EQ(naics.O("descriptions").GetArraySize(), 0) << code;
    }
    // "FindOnPage" echoes its function of any kind; "text" is required.
    GenericTreeElement found =
        Only(Ajax("FindOnPage", "{\"function\": {\"f\": [1, 2]}, \"text\": \"x\"}"), "did-find-on-page");
    // The function comes back unchanged, here an object holding an array.
    EXPECT_EQ(found.O("function").GetAsJson(), readback::Json("{\"f\": [1, 2]}"));
    // Without "text" the request is refused.
    EXPECT_TRUE(HasAction(Ajax("FindOnPage", "{\"function\": 1}"), "show-error"));
}

}  // namespace
