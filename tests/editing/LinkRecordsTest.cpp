// LinkRecordsTest.cpp
//
// "LinkAssociatedRecords" through the running server: the messages of each
// mode with their counts, pairs that already existed or repeat within one
// request, the details reply, the 500-record bound past which revalidation
// is deferred to the whole database, and refused ids and modules.
#include "EditingServerFixture.h"
#include "RecordChangesFixture.h"

namespace {

using recordchanges::RecordChangesServer;

// Builds a "LinkAssociatedRecords" request body. Each id is wrapped in quotes and the ids are
// joined with commas, so {"F-A","F-B"} gives ["F-A","F-B"] and an empty vector gives []. The
// active module defaults to facilities, which is the page the details mode reads its record from.
std::string LinkBody(const std::string& listingModule, const std::string& mode, const std::string& selectedRecordId,
                     const std::vector<std::string>& ids, const std::string& activeModule = "facilities")
{
    std::string array;
    for (const std::string& id : ids)
        array += (array.empty() ? "\"" : ",\"") + id + "\"";
    return R"({"listingModule":")" + listingModule + R"(","activeModule":")" + activeModule +
        R"(","selectedRecordId":")" + selectedRecordId + R"(","mode":")" + mode + R"(","associatedRecordIds":[)" +
        array + "]}";
}

class LinkRecords : public RecordChangesServer {
protected:
    // Sends the body and returns the message of the single "linked-associated-records" action. A
    // null action gives the empty string, which is what the step that repeats an existing pair
    // expects.
    std::string Message(const std::string& body)
    {
        GenericTreeElement action = Only(Ajax("LinkAssociatedRecords", body), "linked-associated-records");
        return action.IsNull() ? "" : action.O("message").GetAsString(false);
    }
    // Returned as text, like every Query result, so callers convert it with stoi before comparing
    // counts.
    std::string LinkCount() { return Query("SELECT count(*) FROM ContactLinks"); }
};

// One request after the other, each on the links the ones before it made:
// the words of each message follow its counts, one in the singular, none
// or several in the plural.
TEST_F(LinkRecords, MessagesCountCreatedAndExistingLinks)
{
    // The "selected" mode links against the facility list's selection, so the list is filled once
    // before any step selects rows in it.
    SearchAll("facilities");
    const struct {
        std::string body;
        std::vector<std::string> checked;  // the facilities selected alone first; none: left as they are
        const char* message;
        int created;
    } steps[] = {
        {LinkBody("facilities", "individual", "C-orphan", {"F-A"}),
         {},
         "The selected contact was added to 1 facility.",
         1},
        {LinkBody("facilities", "individual", "C-orphan", {"F-A"}), {}, "", 0},
        {LinkBody("facilities", "individual", "C-orphan", {"F-UT", "F-UT2"}),
         {},
         "The selected contact was added to 2 facilities.",
         2},
        {LinkBody("contacts", "individual", "F-B", {"C-orphan", "C-orphan"}),
         {},
         "1 contact was added to the selected facility.",
         1},
        {LinkBody("contacts", "individual", "F-B", {}), {}, "0 contacts were added to the selected facility.", 0},
        {LinkBody("contacts", "selected", "", {"C-only"}), {"F-UT2"}, "1 facility/contact link was created.", 1},
        {LinkBody("contacts", "selected", "", {"C-only", "C-shared"}),
         {"F-UT2"},
         "1 facility/contact link was created.\n\n1 facility/contact link already existed.",
         1},
        {LinkBody("contacts", "selected", "", {"C-only", "C-shared"}),
         {"F-A", "F-B", "F-UT"},
         "3 facility/contact links were created.\n\n3 facility/contact links already existed.",
         3},
        {LinkBody("contacts", "selected", "", {"C-only", "C-shared"}),
         {},
         "0 facility/contact links were created.\n\n6 facility/contact links already existed.",
         0},
        {LinkBody("contacts", "selected", "", {}), {}, "0 facility/contact links were created.", 0},
    };
    // Steps run in order on one database, so each step's counts depend on the links made by the
    // steps before it.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.body);
        // An empty list keeps the previous selection. After the step that checks F-A, F-B and
        // F-UT, the next step links the same two contacts to those 3 facilities again: 3 × 2 = 6
        // pairs, all of which already exist.
        if (!s.checked.empty()) {
            std::string selections;
            for (const std::string& id : s.checked)
                selections +=
                    (selections.empty() ? "" : ",") + std::string(R"({"recordId":")") + id + R"(","checked":true})";
            ASSERT_TRUE(HasAction(Ajax("ListRowsSelected",
                                       R"({"module":"facilities","pageNumber":0,"pageSize":100,)"
                                       R"("selections":[)" +
                                           selections + R"(],"action":"Select One"})"),
                                  "list-page-selected-records"));
        }
        // The change in the link table must equal the created count in each step. For example,
        // C-orphan named twice for F-B adds a single row.
        const int before = std::stoi(LinkCount());
        EXPECT_EQ(Message(s.body), s.message);
        EXPECT_EQ(std::stoi(LinkCount()), before + s.created);
    }
    // C-orphan is linked to F-A in step 1, to F-UT and F-UT2 in step 3 and to F-B in step 4,
    // giving 4 rows.
    EXPECT_EQ(Query("SELECT count(*) FROM ContactLinks WHERE contactRecordId = 'C-orphan'"), "4");
    // A facility that gets a link has its lastModified stamped with today's local date. F-UT
    // gained one in step 3.
    EXPECT_EQ(Query("SELECT lastModified FROM Facilities WHERE recordId = 'F-UT'"),
              Query("SELECT date('now','localtime')"));
}

// The details mode answers with the page record's linked lists and its validation data. It is
// checked from both sides: a facility page listing contacts, and a contact page listing
// facilities.
TEST_F(LinkRecords, DetailsReplyCarriesThePageRecord)
{
    GenericTreeElement action =
        Only(Ajax("LinkAssociatedRecords", LinkBody("contacts", "details", "F-B", {"C-orphan"}, "facilities")),
             "linked-associated-records");
    ASSERT_FALSE(action.IsNull());
    EXPECT_NE(action.O("contactRecords").GetAsJson().find("C-orphan"), std::string::npos);
    EXPECT_TRUE(action.HasObjectProperty("validationProblems"));
    EXPECT_TRUE(action.HasObjectProperty("miniListRecordIdOrder"));
    action = Only(Ajax("LinkAssociatedRecords", LinkBody("facilities", "details", "C-orphan", {"F-A"}, "contacts")),
                  "linked-associated-records");
    EXPECT_NE(action.O("facilityRecords").GetAsJson().find("F-A"), std::string::npos);
}

// Past 500 linked records the revalidation is left to the whole database.
// Counts of thousands are written with a comma in the sentences that begin
// with the count, and without one after "The selected contact was added to ".
TEST_F(LinkRecords, MoreThan500ContactsDeferRevalidation)
{
    // The bulk rows are written straight to the file, bypassing the server: 1734 contacts named
    // Bulk-0001 to Bulk-1734 and 1234 facilities named BulkF-0001 to BulkF-1234.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dataFile.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1734) "
                     "INSERT INTO Contacts (recordId, lastName) SELECT printf('Bulk-%04d', i), 'Bulk' FROM n;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1234) "
                     "INSERT INTO Facilities (recordId, facilityName) SELECT printf('BulkF-%04d', i), 'Bulk' FROM n",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    // Makes count ids numbered from `from` with four-digit padding. For example, ids("Bulk", 501,
    // 1234) gives Bulk-0501 to Bulk-1734, the rest of the seeded contacts.
    auto ids = [](const char* prefix, int from, int count) {
        std::vector<std::string> out;
        char id[32];
        for (int i = from; i < from + count; ++i) {
            std::snprintf(id, sizeof id, "%s-%04d", prefix, i);
            out.push_back(id);
        }
        return out;
    };
    // Matches the settings JSON with or without a space after the colon. The query yields "1" when
    // the revalidation mark is set and "0" otherwise.
    const std::string flag = "SELECT json LIKE '%\"databaseNeedsRevalidation\": true%' OR json LIKE "
                             "'%\"databaseNeedsRevalidation\":true%' FROM Settings WHERE type = 'settings'";
    // Exactly 500 linked records is still revalidated at once, so the mark stays unset.
    EXPECT_EQ(Message(LinkBody("contacts", "individual", "F-B", ids("Bulk", 1, 500))),
              "500 contacts were added to the selected facility.");
    EXPECT_EQ(Query(flag), "0");
    // 1234 records is past the bound, so the whole database is marked instead. Because the
    // sentence begins with the count, it is written as 1,234.
    EXPECT_EQ(Message(LinkBody("contacts", "individual", "F-A", ids("Bulk", 501, 1234))),
              "1,234 contacts were added to the selected facility.");
    EXPECT_EQ(Query(flag), "1");
    // This sentence form prints 1234 without a comma.
    EXPECT_EQ(Message(LinkBody("facilities", "individual", "C-orphan", ids("BulkF", 1, 1234))),
              "The selected contact was added to 1234 facilities.");
    // Every facility is selected, the 1234 bulk ones included.
    SearchAll("facilities");
    GenericTreeElement all =
        Ajax("ListRowsSelected",
             R"({"module":"facilities","pageNumber":0,"pageSize":100,"selections":[],"action":"Select All"})");
    ASSERT_TRUE(HasAction(all, "list-page-selected-records")) << all.GetAsJson();
    // The previous step already linked C-orphan to all 1234 bulk facilities, so only the other 4
    // selected facilities get new links.
    EXPECT_EQ(Message(LinkBody("contacts", "selected", "", {"C-orphan"})),
              "4 facility/contact links were created.\n\n1,234 facility/contact links already existed.");
}

// Every refused request must leave the file's bytes exactly as they were. This holds even when
// only one of several ids is unknown, as in the second case, where the valid C-orphan is not
// linked either. The unknown id is echoed verbatim in the message.
TEST_F(LinkRecords, UnknownRecordsAndModulesLinkNothing)
{
    const std::string before = Bytes();
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {LinkBody("contacts", "individual", "F-MISSING", {"C-orphan"}),
         "LinkAssociatedRecords() failed: LinkAssociatedRecords no record of facilities has the recordId F-MISSING"},
        {LinkBody("contacts", "individual", "F-A", {"C-orphan", "x' OR '1'='1"}),
         "LinkAssociatedRecords() failed: LinkAssociatedRecords no record of contacts has the recordId x' OR '1'='1"},
        {LinkBody("chemicals", "individual", "F-A", {"F-A-c1"}),
         "LinkAssociatedRecords() failed: LinkAssociatedRecords cannot link records of chemicals"},
        {LinkBody("facilities", "individual", "F-B", {"F-A"}),
         "LinkAssociatedRecords() failed: LinkAssociatedRecords no record of contacts has the recordId F-B"},
    };
    // The fourth case lists facilities, so the selected record is taken to be a contact, and F-B
    // is looked up among contacts, where it does not exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        GenericTreeElement error = Only(Ajax("LinkAssociatedRecords", c.body), "show-error");
        EXPECT_EQ(error.O("message").GetAsString(false), c.message);
    }
    EXPECT_EQ(Bytes(), before);
}

}  // namespace

namespace {

// A link id has the form "contact->facility". The count is the number of facilities linked to that
// link's contact, whichever facility the link itself names: 2 for C-shared and 1 for C-only.
TEST_F(LinkRecords, CountFacilitiesOfTheContactOfALink)
{
    for (const char* link : {"C-shared->F-A", "C-shared->F-B", "C-only->F-A"}) {
        SCOPED_TRACE(link);
        GenericTreeElement action = Only(
            Ajax("CountFacilitiesForContactToBeDeleted", std::string(R"({"contactLinksRecordId":")") + link + "\"}"),
            "counted-facilities-for-contact-to-be-deleted");
        EXPECT_EQ(action.O("result").O("n").GetAsInteger(), std::string(link).rfind("C-shared", 0) == 0 ? 2 : 1);
    }
}

TEST_F(LinkRecords, CountFailuresAreTheErrorAlone)
{
    // A link written behind the server's back names a contact that its link
    // cache, filled by the first count, does not know.
    Ajax("CountFacilitiesForContactToBeDeleted", R"({"contactLinksRecordId":"C-only->F-A"})");
    editing::ExecOn(dataFile, "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
                              "VALUES ('C-orphan->F-B', 'C-orphan', 'F-B')");
    const struct {
        const char* link;
        const char* reply;
    } cases[] = {
        {"no-such-link",
         R"([{"action":"show-error","isInternalError":true,"message":"ReadFromDatabase() failed in )"
         R"(CountFacilitiesForContactToBeDeleted: DatabaseRecord::ReadFromDatabase() SELECT statement failed for )"
         R"(ContactLinks, keyField1 = linkId, keyField2 = , no more rows available\n"}])"},
        {"C-orphan->F-B",
         R"([{"action":"show-error","isInternalError":true,"message":"GetFacilitiesForContact() failed in )"
         R"(CountFacilitiesForContactToBeDeleted: no facility is linked to the contact C-orphan"}])"},
    };
    // Each request carries a returnObjectToClient value, and the whole reply is compared as JSON.
    // Any echoed object or extra action next to the error therefore fails the match.
    for (const auto& c : cases) {
        const GenericTreeElement actions = Ajax("CountFacilitiesForContactToBeDeleted",
                                                std::string(R"({"contactLinksRecordId":")") + c.link +
                                                    R"(","returnObjectToClient":{"row":7}})");
        EXPECT_EQ(actions.GetAsJson(), readback::Json(c.reply)) << c.link;
    }
}

}  // namespace
