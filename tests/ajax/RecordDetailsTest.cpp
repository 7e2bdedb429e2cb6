// RecordDetailsTest.cpp
//
// "GetRecordDetails" and "GetRecordValidationProblems" against the server on
// a seeded database: the reply's keys, the place in the found set, following
// a facility's problem to its chemical, the record each problem of a
// facility is filed under, the child rows made for a facility (once, and
// never for an unknown one), the failure replies, a contact judged by its
// facilities' state codes, and attachment files found whatever the case of
// their owner's id.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <Poco/File.h>

#include "ReadOperationsFixture.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/EpcraAttachment.h"
#include "search/SearchRequests.h"
#include "validation/ValidationProblemTypes.h"

namespace {

using readops::ReadOperationsServer;

std::vector<std::string> Keys(const GenericTreeElement& node)
{
    std::vector<std::string> keys;
    node.GetAllObjectProperties(keys);
    return keys;
}

std::string Position(const GenericTreeElement& details)
{
    return std::to_string(details.O("recordListRecordIndex").GetAsInteger()) + "/" +
        std::to_string(details.O("recordListTotalRecords").GetAsInteger()) + " " +
        details.O("recordListPreviousRecordId").GetAsString(false) + "<>" +
        details.O("recordListNextRecordId").GetAsString(false);
}

TEST_F(ReadOperationsServer, FacilityDetailsMakeTheRequiredRowsOnce)
{
    GenericTreeElement details = Details("facilities", "F-TX");
    ASSERT_FALSE(details.IsNull());
    EXPECT_EQ(Keys(details),
              (std::vector<std::string>{"associatedRecords", "details", "forceViewStackPush", "miniListRecordIdOrder",
                                        "module", "originalSelectedRecord", "parentModuleToSetFoundSet",
                                        "parentRecordIdToSetFoundSet", "recordListNextRecordId",
                                        "recordListPreviousRecordId", "recordListRecordIndex", "recordListTotalRecords",
                                        "selectedRecord", "validationProblemIndex", "validationProblems"}));
    EXPECT_EQ(details.O("details").O("stateAbbreviation").GetAsString(false), "TX");
    EXPECT_EQ(details.O("forceViewStackPush").GetType(), GENERIC_TREE_BOOLEAN);
    EXPECT_EQ(details.O("validationProblemIndex").GetAsInteger(), -1);
    EXPECT_EQ(Position(details), "1/1 <>");
    // A listed record is its identifier alone, without the child order.
    EXPECT_EQ(details.O("selectedRecord").GetAsJson(), readback::Json("{\"recordId\": \"F-TX\"}"));
    EXPECT_EQ(details.O("originalSelectedRecord").GetAsJson(), readback::Json("{\"recordId\": \"F-TX\"}"));
    // The three seeded contacts and the shared one, each a row of six texts.
    const GenericTreeElement& associated = details.O("associatedRecords");
    ASSERT_EQ(associated.GetArraySize(), 4) << associated.GetAsJson();
    EXPECT_EQ(associated.GetArrayElement(0).GetArraySize(), 6);
    std::vector<std::string> order;
    details.O("miniListRecordIdOrder").O("chemicals").GetAsStringArray(order);
    EXPECT_EQ(order, (std::vector<std::string>{"F-TX-c1", "F-TX-c2", "F-TX-c3"}));

    // Its identifiers were there ("naics" in small letters counts); the phone
    // and the Texas state-field rows were not.
    auto counts = [&] {
        return Query(
            "SELECT (SELECT count(*) FROM FacilityIds) || ',' || (SELECT count(*) FROM Phones) || ',' || "
            "(SELECT count(*) FROM StateFieldsFacilities) || ',' || (SELECT count(*) FROM StateFieldsChemicals)");
    };
    EXPECT_EQ(Query("SELECT count(*) FROM FacilityIds WHERE parentRecordId = 'F-TX'"), "2");
    EXPECT_EQ(Query("SELECT phoneType FROM Phones WHERE parentRecordId = 'F-TX'"), "24-hour");
    EXPECT_EQ(Query("SELECT state FROM StateFieldsFacilities WHERE parentRecordId = 'F-TX'"), "TX");
    EXPECT_EQ(Query("SELECT count(*) FROM StateFieldsChemicals WHERE state = 'TX'"), "3");
    const std::string after = counts();
    Details("facilities", "F-TX");
    EXPECT_EQ(counts(), after);

    // A facility without any child rows gets both identifiers and a phone.
    Details("facilities", "F-BARE");
    EXPECT_EQ(Query("SELECT group_concat(type, '|') FROM (SELECT type FROM FacilityIds "
                    "WHERE parentRecordId = 'F-BARE' ORDER BY rowid)"),
              "Dun & Bradstreet|NAICS");
    EXPECT_EQ(Query("SELECT phoneType || ',' || (phoneNumber IS NULL OR phoneNumber = '') FROM Phones "
                    "WHERE parentRecordId = 'F-BARE'"),
              "24-hour,1");

    // A request without "forceViewStackPush" fails only when the reply is
    // built: the rows the facility needed are made all the same.
    std::string body = DetailsBody("facilities", "F-TX2");
    const std::string push = ", \"forceViewStackPush\": 1";
    body.erase(body.find(push), push.size());
    GenericTreeElement error = Only(Ajax("GetRecordDetails", body), "show-error");
    EXPECT_EQ(error.O("message").GetAsString(false),
              "Invora encountered an error when processing the operation GetRecordDetails");
    EXPECT_EQ(Query("SELECT count(*) FROM FacilityIds WHERE parentRecordId = 'F-TX2'"), "2");
}

TEST_F(ReadOperationsServer, FoundSetPositionsAndNeighbours)
{
    // Records opened outside their found set are appended to it, selected.
    EXPECT_EQ(Position(Details("facilities", "F-TX")), "1/1 <>");
    EXPECT_EQ(Position(Details("facilities", "F-TX2")), "1/1 <>");
    EXPECT_EQ(Position(Details("facilities", "F-TX")), "1/2 <>F-TX2");
    EXPECT_EQ(Position(Details("facilities", "F-TX2")), "2/2 F-TX<>");

    // A parent record makes the found set its chemicals.
    const struct {
        const char* chemical;
        const char* position;
    } cases[] = {{"F-TX-c1", "1/3 <>F-TX-c2"}, {"F-TX-c2", "2/3 F-TX-c1<>F-TX-c3"}, {"F-TX-c3", "3/3 F-TX-c2<>"}};
    for (const auto& c : cases) {
        GenericTreeElement details = Details("chemicals", c.chemical, 7, "", "facilities", "F-TX");
        EXPECT_EQ(Position(details), c.position) << c.chemical;
        // Outside facilities the index is only echoed.
        EXPECT_EQ(details.O("validationProblemIndex").GetAsInteger(), 7);
        EXPECT_EQ(details.O("parentRecordIdToSetFoundSet").GetAsString(false), "F-TX");
        EXPECT_EQ(details.O("details").O("stateAbbreviation").GetAsString(false), "TX");
    }
    // A chemical shows its facility's import stamp when the facility has one.
    EXPECT_EQ(Details("chemicals", "F-TX2-c1").O("details").O("importDateTime").GetAsString(false),
              "2024-03-01 10:00:00.000");
    EXPECT_EQ(Details("chemicals", "F-TX-c1").O("details").O("importDateTime").GetAsString(false),
              "2023-01-01 09:00:00.000");
    // "scrollToID" comes back only when it was sent.
    std::string body = DetailsBody("facilities", "F-TX");
    body.insert(body.size() - 1, ", \"scrollToID\": 12");
    GenericTreeElement scrolled = Only(Ajax("GetRecordDetails", body), "record-details");
    EXPECT_EQ(scrolled.O("details").O("scrollToID").GetAsJson(), "\"12\"");
    EXPECT_FALSE(Details("facilities", "F-TX").HasObjectProperty("scrollToID"));

    // From a chemical to its facility.
    GenericTreeElement details = Details("facilities", "F-TX2-c1", -1, "facility-for-chemical");
    EXPECT_EQ(details.O("selectedRecord").GetAsJson(), readback::Json("{\"recordId\": \"F-TX2\"}"));
    EXPECT_EQ(details.O("originalSelectedRecord").GetAsJson(), readback::Json("{\"recordId\": \"F-TX2-c1\"}"));

    // A contact's linked facilities; a contact has no state of its own.
    details = Details("contacts", "C-shared");
    EXPECT_EQ(details.O("associatedRecords").GetArraySize(), 2);
    EXPECT_EQ(details.O("details").O("stateAbbreviation").GetAsString(false), "");
    // A record of another module is read and shown, with no problems.
    details = Details("phones", "C-shared-phone0");
    EXPECT_EQ(details.O("details").O("phoneNumber").GetAsString(false), "555-0100");
    EXPECT_EQ(details.O("validationProblems").GetArraySize(), 0);
    EXPECT_EQ(details.O("associatedRecords").GetArraySize(), 0);
}

TEST_F(ReadOperationsServer, FollowingAFacilityProblemLeadsToItsChemical)
{
    GenericTreeElement actions = Ajax("GetRecordValidationProblems",
                                      "{\"module\": \"facilities\", \"selectedRecord\": {\"recordId\": \"F-TX\"}}");
    GenericTreeElement reply = Only(actions, "record-validation-problems");
    ASSERT_FALSE(reply.IsNull());
    const GenericTreeElement& result = reply.O("validationProblems");
    EXPECT_EQ(result.O("stateAbbreviation").GetAsString(false), "TX");
    EXPECT_EQ(result.O("selectedRecord").GetAsJson(), readback::Json("{\"recordId\": \"F-TX\"}"));
    const GenericTreeElement& problems = result.O("problems");
    int chemicalProblem = -1;
    int ownProblem = -1;
    for (int i = 0; i < problems.GetArraySize(); ++i) {
        const std::string module = problems.GetArrayElement(i).O("module").GetAsString(false);
        if (module == "chemicals" && chemicalProblem < 0)
            chemicalProblem = i;
        if (module == "facilities" && ownProblem < 0)
            ownProblem = i;
    }
    ASSERT_GE(chemicalProblem, 0) << problems.GetAsJson();
    EXPECT_EQ(problems.GetArrayElement(chemicalProblem).O("moduleItemIndex").GetAsInteger(), 1);

    GenericTreeElement details = Details("facilities", "F-TX", chemicalProblem);
    EXPECT_EQ(details.O("module").GetAsString(false), "chemicals");
    EXPECT_EQ(details.O("selectedRecord").O("recordId").GetAsString(false), "F-TX-c2");
    EXPECT_EQ(details.O("originalSelectedRecord").O("recordId").GetAsString(false), "F-TX");
    EXPECT_EQ(details.O("parentModuleToSetFoundSet").GetAsString(false), "facilities");
    EXPECT_EQ(details.O("parentRecordIdToSetFoundSet").GetAsString(false), "F-TX");
    EXPECT_EQ(Position(details), "2/3 F-TX-c1<>F-TX-c3");
    // The index points at the same problem in the chemical's own list.
    const int index = static_cast<int>(details.O("validationProblemIndex").GetAsInteger());
    ASSERT_GE(index, 0);
    const GenericTreeElement& followed = problems.GetArrayElement(chemicalProblem);
    const GenericTreeElement& shown = details.O("validationProblems").GetArrayElement(index);
    EXPECT_EQ(shown.O("fieldName").GetAsString(false), followed.O("fieldName").GetAsString(false));
    EXPECT_EQ(shown.O("flags").GetAsInteger(), followed.O("flags").GetAsInteger());

    // A problem of the facility itself shows the facility and changes no found set.
    if (ownProblem >= 0) {
        details = Details("facilities", "F-TX", ownProblem, "", "contacts", "C-shared");
        EXPECT_EQ(details.O("module").GetAsString(false), "facilities");
        EXPECT_EQ(details.O("parentModuleToSetFoundSet").GetAsString(false), "");
        EXPECT_EQ(details.O("validationProblemIndex").GetAsInteger(), ownProblem);
    }
}

TEST_F(ReadOperationsServer, RecordDetailsFailuresChangeNothing)
{
    // Once opened, the facility has its rows and flags; a refused request
    // must then write nothing.
    Details("facilities", "F-TX");
    // The first index past the facility's problems is as illegal as any other.
    const std::string pastLast =
        std::to_string(Only(Ajax("GetRecordValidationProblems",
                                 "{\"module\": \"facilities\", \"selectedRecord\": {\"recordId\": \"F-TX\"}}"),
                            "record-validation-problems")
                           .O("validationProblems")
                           .O("problems")
                           .GetArraySize());
    const std::string before = readback::FileBytes(dataFile);
    const std::string failed = readback::Json("{\"action\": \"get-record-details-failed\", "
                                             "\"message\": \"Unable to access the record.\"}");
    const struct {
        std::string body;
        std::string expected;  // the whole single action, or the show-error message
    } cases[] = {
        {DetailsBody("facilities", "F-NONE"), failed},
        {DetailsBody("facilities", "F-TX' OR '1'='1"), failed},
        {DetailsBody("nosuchmodule", "F-TX"), failed},
        {DetailsBody("chemicals", "C-NONE"), failed},
        {DetailsBody("facilities", "C-NONE", -1, "facility-for-chemical"), failed},
        {DetailsBody("chemicals", "F-TX-c1", -1, "", "chemicals", "F-TX"), failed},
        {DetailsBody("facilities", "F-NONE", 0), "GetRecordDetails failed in Read(): "},
        {DetailsBody("facilities", "F-TX", 9999), "GetRecordDetails illegal value for validationProblemIndex: 9999"},
        {DetailsBody("facilities", "F-TX", std::stoi(pastLast)),
         "GetRecordDetails illegal value for validationProblemIndex: " + pastLast},
        {DetailsBody("facilities", "F-TX", -2), "GetRecordDetails illegal value for validationProblemIndex: -2"},
        {"{\"module\": \"facilities\", \"validationProblemIndex\": -1}",
         "Invora encountered an error when processing the operation GetRecordDetails"},
    };
    for (const auto& c : cases) {
        GenericTreeElement actions = Ajax("GetRecordDetails", c.body);
        ASSERT_EQ(actions.GetArraySize(), 1) << c.body << " " << actions.GetAsJson();
        const GenericTreeElement& action = actions.GetArrayElement(0);
        if (action.O("action").GetAsString(false) == "show-error") {
            EXPECT_EQ(action.O("message").GetAsString(false).rfind(c.expected, 0), 0u)
                << c.body << " " << action.GetAsJson();
            EXPECT_TRUE(action.O("isInternalError").GetAsBoolean());
        } else {
            EXPECT_EQ(action.GetAsJson(), c.expected) << c.body;
        }
    }
    GenericTreeElement error = Only(Ajax("GetRecordValidationProblems",
                                         "{\"module\": \"facilities\", \"selectedRecord\": {\"recordId\": \"F-NONE\"}, "
                                         "\"returnObjectToClient\": {\"a\": 1}}"),
                                    "show-error");
    EXPECT_EQ(error.O("message").GetAsString(false),
              "GetRecordValidationProblems() failed in Read(): DatabaseRecordHolder::Read() for module facilities "
              "expected 1 record for recordId F-NONE but got 0");
    EXPECT_EQ(error.O("returnObjectToClient").GetAsJson(), readback::Json("{\"a\": 1}"));
    EXPECT_TRUE(readback::FileBytes(dataFile) == before) << "data.db3 changed";
}

// A Texas facility whose required state fields are empty (errors of its
// own, found before its chemicals) and two chemicals, each with two
// components but not marked a mixture (a warning their rules put at the front
// of the list) and without a storage location (an error put at the end).
class ProblemFilingServer : public ReadOperationsServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) {
            seed::Facility(db, "F", "TX");
            seed::FacilityIdentifier(db, "F", "Dun & Bradstreet", "123456789");
            seed::FacilityIdentifier(db, "F", "NAICS", "111110");
            seed::RequiredContacts(db, "F");
            for (const char* name : {"Benzene", "Acetone"}) {
                const std::string id = std::string("F-") + name;
                seed::Chemical(db, "F", id, false, name);
                seed::MixtureComponent(db, id, id + "-a");
                seed::MixtureComponent(db, id, id + "-b");
            }
        });
        StartServer();
    }
};

// Each problem keeps its place in the facility's list and names the record
// whose rules found it: the chemicals by their sorted position and name.
TEST_F(ProblemFilingServer, FacilityProblemsNameTheirOwnRecord)
{
    const GenericTreeElement problems = Details("facilities", "F").O("validationProblems");
    std::vector<std::string> filed;
    for (int i = 0; i < problems.GetArraySize(); ++i) {
        const GenericTreeElement& p = problems.GetArrayElement(i);
        filed.push_back(p.O("module").GetAsString(false) + "[" + std::to_string(p.O("moduleItemIndex").GetAsInteger()) +
                        "] '" + p.O("moduleItemName").GetAsString(false) + "' " + p.O("fieldName").GetAsString(false) +
                        "#" + std::to_string(p.O("specialType").GetAsInteger()));
    }
    const std::string front = "#" + std::to_string(VPST_MULTIPLE_COMPONENTS_MUST_BE_MIXTURE);
    const std::string end = "#" + std::to_string(VPST_NO_STORAGE_LOCATIONS);
    const std::vector<std::string> expected = {
        "chemicals[1] 'Benzene' " + front, "chemicals[0] 'Acetone' " + front, "facilities[0] '' text03#0",
        "facilities[0] '' text01#0",       "facilities[0] '' text02#0",       "facilities[0] '' text04#0",
        "chemicals[0] 'Acetone' " + end,   "chemicals[1] 'Benzene' " + end,
    };
    EXPECT_EQ(filed, expected) << problems.GetAsJson();
}

// One contact per facility, each with a Rhode Island address whose ZIP code
// has four digits, an error only where Rhode Island's rules apply. The
// facilities' states are Rhode Island's code as typed: in capitals, with a
// space after it, in small letters between spaces.
class ContactStatesServer : public ReadOperationsServer {
protected:
    static constexpr const char* kStates[] = {"RI", "RI ", " ri "};

    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) {
            for (size_t i = 0; i < std::size(kStates); ++i) {
                const std::string n = std::to_string(i);
                seed::Facility(db, "F" + n, kStates[i]);
                seed::Contact(db, "C" + n, {"Other"});
                seed::Link(db, "C" + n, "F" + n);
            }
            ASSERT_EQ(sqlite3_exec(db, "UPDATE Contacts SET mailingAddressState = 'RI', mailingAddressZipcode = '1234'",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            // The first list page runs the whole-database pass.
            DatabaseSettingsRecord settings;
            settings.type = "settings";
            settings.jsonTree.ParseJsonStringToObject(R"({"databaseNeedsRevalidation": true})");
            settings.Changed();
            ASSERT_EQ(settings.AddToDatabase(db), "ok");
        });
        StartServer();
    }

    // The special types of the problems of the module's records on the page.
    std::vector<long long> ProblemTypes(const std::string& page, const std::string& id, const std::string& module)
    {
        const GenericTreeElement problems = Details(page, id).O("validationProblems");
        std::vector<long long> types;
        for (int i = 0; i < problems.GetArraySize(); ++i)
            if (problems.GetArrayElement(i).O("module").GetAsString(false) == module)
                types.push_back(problems.GetArrayElement(i).O("specialType").GetAsInteger());
        return types;
    }
};

// A contact answers to the rules of its facilities' states as the facility
// rules read a state, trimmed and in capitals: the whole-database pass stores
// the error, and its own page and its facility's page find it.
TEST_F(ContactStatesServer, AContactAnswersToItsFacilitysStateAsTheFacilityRulesReadIt)
{
    ASSERT_TRUE(HasAction(Ajax("Search", searchrequests::SearchBody("contacts", "")), "search-results"));
    const GenericTreeElement page = Ajax("GetListPage", R"({"module":"contacts","page":0,"pageSize":10,)"
                                                        R"("viewStackRecordId":"","selectSingleRecord":false,"viewStackSearchMode":""})");
    ASSERT_TRUE(HasAction(page, "list-page")) << page.GetAsJson();
    const std::vector<long long> error = {VPST_RI_ZIPCODE_MISFORMATTED_ERROR};
    for (size_t i = 0; i < std::size(kStates); ++i) {
        SCOPED_TRACE(std::string("state '") + kStates[i] + "'");
        const std::string n = std::to_string(i);
        const long long stored = std::stoll(Query("SELECT validationFlags FROM Contacts WHERE recordId = 'C" + n + "'"));
        EXPECT_NE(stored & 0xFF00, 0) << "flags stored by the pass: " << stored;
        EXPECT_EQ(ProblemTypes("facilities", "F" + n, "contacts"), error);
        EXPECT_EQ(ProblemTypes("contacts", "C" + n, "contacts"), error);

        // Followed from the facility's list, the problem leads to the contact,
        // shown with the facility's state.
        const GenericTreeElement facility = Details("facilities", "F" + n);
        const GenericTreeElement& problems = facility.O("validationProblems");
        int contactProblem = -1;
        for (int p = 0; p < problems.GetArraySize() && contactProblem < 0; ++p)
            if (problems.GetArrayElement(p).O("module").GetAsString(false) == "contacts")
                contactProblem = p;
        ASSERT_GE(contactProblem, 0) << problems.GetAsJson();
        const GenericTreeElement followed = Details("facilities", "F" + n, contactProblem);
        EXPECT_EQ(followed.O("module").GetAsString(false), "contacts");
        EXPECT_EQ(followed.O("selectedRecord").O("recordId").GetAsString(false), "C" + n);
        EXPECT_EQ(followed.O("originalSelectedRecord").O("recordId").GetAsString(false), "F" + n);
        EXPECT_EQ(followed.O("parentRecordIdToSetFoundSet").GetAsString(false), "F" + n);
        EXPECT_EQ(followed.O("details").O("stateAbbreviation").GetAsString(false),
                  facility.O("details").O("stateAbbreviation").GetAsString(false));
        const int index = static_cast<int>(followed.O("validationProblemIndex").GetAsInteger());
        ASSERT_GE(index, 0);
        EXPECT_EQ(followed.O("validationProblems").GetArrayElement(index).O("specialType").GetAsInteger(),
                  VPST_RI_ZIPCODE_MISFORMATTED_ERROR);
    }
}

// Attachments whose row, facility and folder in the store spell the
// facility's id in different letter case, as a store made where file names
// ignore case can hold them, and one whose file is missing.
class AttachmentOwnerCaseServer : public ReadOperationsServer {
protected:
    struct Spelling {
        const char* facility;
        const char* row;     // the attachment row's parentRecordId
        const char* folder;  // the folder that holds its file; null for none
    };
    static constexpr Spelling kSpellings[] = {
        {"FA", "fa", "FA"}, {"FB", "FB", "fb"}, {"FC", "fc", "fc"}, {"FD", "FD", nullptr}};

    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([](sqlite3* db) {
            for (const Spelling& spelling : kSpellings) {
                seed::Facility(db, spelling.facility, "TX");
                EpcraAttachment attachment;
                attachment.parentRecordId = spelling.row;
                attachment.recordId = std::string(spelling.facility) + "-plan";
                attachment.fileName = "plan.pdf";
                seed::Store(db, attachment);
            }
        });
        for (const Spelling& spelling : kSpellings) {
            if (!spelling.folder)
                continue;
            const std::string folder = dataFolder + "/attachments/" + spelling.folder;
            Poco::File(folder).createDirectories();
            std::ofstream(folder + "/plan.pdf") << "plan";
        }
        StartServer();
    }
};

// Record ids compare without ASCII case everywhere else: the file is found by
// every reader whatever the case of its owner's id, as the facility's page
// shows it, as its rules look for it, and as the search for a missing file
// reads it; only the facility whose file is missing is reported.
TEST_F(AttachmentOwnerCaseServer, EveryReaderFindsTheFileWhateverTheCaseOfItsOwnersId)
{
    for (const Spelling& spelling : kSpellings) {
        SCOPED_TRACE(std::string(spelling.facility) + ", row " + spelling.row + ", folder " +
                     (spelling.folder ? spelling.folder : "(none)"));
        const GenericTreeElement details = Details("facilities", spelling.facility);
        const GenericTreeElement& attachments = details.O("details").O("attachments");
        ASSERT_EQ(attachments.GetArraySize(), 1);
        EXPECT_EQ(attachments.GetArrayElement(0).O("fileExists").GetAsBoolean(), spelling.folder != nullptr);
        const GenericTreeElement& problems = details.O("validationProblems");
        int missing = 0;
        for (int i = 0; i < problems.GetArraySize(); ++i)
            missing += problems.GetArrayElement(i).O("specialType").GetAsInteger() == VPST_ATTACHMENT_FILE_NOT_PRESENT;
        EXPECT_EQ(missing, spelling.folder ? 0 : 1);
    }
    const GenericTreeElement found = Ajax(
        "Search", searchrequests::SearchBody("facilities", searchrequests::Criterion("attachments", "attachmentFileNotFound",
                                                                                      300, R"("booleanValue":true)")));
    EXPECT_EQ(FindAction(found, "search-results").O("search").O("numFound").GetAsInteger(), 1) << found.GetAsJson();
}

}  // namespace
