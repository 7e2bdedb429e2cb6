// SaveRecordEditsTest.cpp
//
// "SaveRecordEdits" against the running server: typed values corrected,
// refused or stored as typed, with the reply's "update" object; stamps;
// a facility's state change carried into its state-field rows; the 20/21
// facilities of a contact revalidated or deferred; and bad requests that
// answer an error and leave data.db3 byte for byte as it was.
#include <gtest/gtest.h>

#include "EditingServerFixture.h"
#include "util/Dates.h"

namespace {

using editing::EditingServer;

void SeedTexasFacility(sqlite3* db)
{
    seed::Facility(db, "F-TX", "TX");
    seed::Chemical(db, "F-TX", "F-TX-c1", true);
    seed::Chemical(db, "F-TX", "F-TX-c2", true);
    seed::Contact(db, "C-1", {"Emergency Contact"});
    seed::Link(db, "C-1", "F-TX");
    seed::FacilityIdentifier(db, "F-TX", "Dun & Bradstreet", "123456789");
}

class SaveRecordEdits : public EditingServer {
protected:
    void SetUp() override { StartWith(SeedTexasFacility); }

    // The "record-edits-saved" action of a save that must succeed.
    GenericTreeElement Saved(const std::string& body)
    {
        GenericTreeElement actions = Ajax("SaveRecordEdits", body);
        EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"record-edits-saved"}) << actions.GetAsJson();
        return FindAction(actions, "record-edits-saved");
    }
};

TEST_F(SaveRecordEdits, TypedValuesAreCorrectedRefusedOrStored)
{
    const std::string today = GetCurrentDateStringForStorage();
    const struct {
        const char* module;
        const char* recordId;
        const char* fields;
        const char* update;  // the reply's "update" object
        const char* stored;  // SQL whose single value must follow
        const char* expected;
        const char* lastModified;
        bool withoutScreenLocation = false;  // the request has no "screenLocation", so the update has none
    } cases[] = {
        // Blanks tidied: the corrected value is sent back beside the typed one.
        {"facilities", "F-TX", R"("facilityName":"  Plant   O'Neil  ")",
         R"({"correctedValue":"Plant O'Neil","originalValue":"  Plant   O'Neil  "})",
         "SELECT facilityName FROM Facilities WHERE recordId = 'F-TX'", "Plant O'Neil", "today"},
        // Thousands separators dropped from a number.
        {"chemicals", "F-TX-c1", R"("maxAmount":"1,500")", R"({"correctedValue":"1500","originalValue":"1,500"})",
         "SELECT maxAmount FROM Chemicals WHERE recordId = 'F-TX-c1'", "1500", "today"},
        // The empty number: the page gets the empty text, never the marker.
        {"chemicals", "F-TX-c1", R"("aveAmount":"-1000000")", R"({"correctedValue":"","originalValue":"-1000000"})",
         "SELECT aveAmount FROM Chemicals WHERE recordId = 'F-TX-c1'", "-1000000", "today"},
        // A cleared number is stored as NULL.
        {"chemicals", "F-TX-c1", R"("daysOnSite":"")", "{}",
         "SELECT quote(daysOnSite) FROM Chemicals WHERE recordId = 'F-TX-c1'", "NULL", "today"},
        // Refused: nothing written, the stored value shown again.
        {"chemicals", "F-TX-c2", R"("maxAmount":"lots")",
         R"({"databaseValue":"1000","errorMessage":"The value is not a valid number.","originalValue":"lots"})",
         "SELECT maxAmount FROM Chemicals WHERE recordId = 'F-TX-c2'", "1000", ""},
        // Yes/no answers.
        {"facilities", "F-TX", R"("manned":"no")", "{}", "SELECT manned FROM Facilities WHERE recordId = 'F-TX'", "0",
         "today"},
        {"facilities", "F-TX", R"("manned":"Yes")", "{}", "SELECT manned FROM Facilities WHERE recordId = 'F-TX'", "1",
         "today"},
        // One field sent with its stored value: written, but not stamped.
        {"facilities", "F-TX", R"("manned":"1")", "{}", "SELECT manned FROM Facilities WHERE recordId = 'F-TX'", "1",
         ""},
        // A hazard category by its display name, and a contact's types.
        {"contacts", "C-1", R"("contactTypes":["Owner / Operator","Submitter"])", "{}",
         "SELECT contactTypes FROM Contacts WHERE recordId = 'C-1'", "|Owner / Operator||Submitter|", "today"},
        // A facility's emergency phone is its phone row.
        {"facilities", "F-TX", R"("phoneNumber":"555-0199")", "{}",
         "SELECT phoneNumber FROM Phones WHERE parentRecordId = 'F-TX'", "555-0199", "today"},
        // Without a screen location: an accepted value gives an empty update,
        // a corrected one its two values alone.
        {"facilities", "F-TX", R"("facilityName":"Plant O'Neil")", "{}",
         "SELECT facilityName FROM Facilities WHERE recordId = 'F-TX'", "Plant O'Neil", "", true},
        {"chemicals", "F-TX-c1", R"("maxAmount":"2,500")", R"({"correctedValue":"2500","originalValue":"2,500"})",
         "SELECT maxAmount FROM Chemicals WHERE recordId = 'F-TX-c1'", "2500", "today", true},
    };
    // The facility's phone row comes with the required child rows.
    OpenRecord("facilities", "F-TX");
    for (const auto& c : cases) {
        const std::string body = EditingServer::SaveBody(c.module, c.recordId, c.fields, "TX", "",
                                                         c.withoutScreenLocation ? "" : R"(,"screenLocation":"loc-1")");
        GenericTreeElement saved = Saved(body);
        if (saved.IsNull())
            continue;
        GenericTreeElement expected;
        expected.ParseJsonStringToObject(c.update);
        if (!c.withoutScreenLocation)
            expected.SetObjectPropertyS("screenLocation", "loc-1");
        EXPECT_EQ(saved.O("update").GetAsJson(), expected.GetAsJson()) << c.fields;
        EXPECT_EQ(Query(c.stored), c.expected) << c.fields;
        EXPECT_EQ(saved.O("lastModified").GetAsString(false), std::string(c.lastModified) == "today" ? today : "")
            << c.fields;
        EXPECT_EQ(saved.O("selectedRecordId").GetAsString(false), c.recordId);
        EXPECT_EQ(saved.O("validationProblems").GetType(), GENERIC_TREE_ARRAY);
    }
    // A chemical's edit stamps its facility; a contact's, its facilities.
    EXPECT_EQ(Query("SELECT lastModified FROM Facilities WHERE recordId = 'F-TX'"), today);
    // The marker never leaves the server.
    const std::string raw =
        Ajax("SaveRecordEdits", EditingServer::SaveBody("chemicals", "F-TX-c2", R"("aveAmount":"-1000000")"))
            .GetAsJson();
    EXPECT_NE(raw.find("record-edits-saved"), std::string::npos) << raw;
    EXPECT_EQ(raw.find("FORCE_SEND"), std::string::npos) << raw;
}

TEST_F(SaveRecordEdits, HazardNameWritesItsColumnAndChildRowsUseTheSubRecord)
{
    const std::string hazard = EpcraChemical::GetHazardCategory(1);
    const std::string column = EpcraChemical::GetHazardFieldName(1);
    ASSERT_FALSE(Saved(SaveBody("chemicals", "F-TX-c1", "\"" + hazard + "\":\"true\"")).IsNull());
    EXPECT_EQ(Query("SELECT " + column + " FROM Chemicals WHERE recordId = 'F-TX-c1'"), "1");

    GenericTreeElement saved = Saved(
        SaveBody("storageLocations", "F-TX-c1", R"("locationDescription":"North shed")", "TX", "F-TX-c1-location"));
    EXPECT_EQ(Query("SELECT locationDescription FROM StorageLocations WHERE recordId = 'F-TX-c1-location'"),
              "North shed");
    // The reply is the chemical's: its child lists in display order.
    EXPECT_NE(saved.O("miniListRecordIdOrder").GetAsJson().find("F-TX-c1-location"), std::string::npos)
        << saved.GetAsJson();
}

// A changed value stamps the page's record and the facilities above it, a
// child row's edit its owner; the same value sent again stamps nothing.
TEST_F(SaveRecordEdits, ChangedValuesStampThePageRecordAndItsFacilities)
{
    const std::string today = GetCurrentDateStringForStorage();
    const struct {
        const char* module;
        const char* recordId;
        const char* fields;
        const char* subRecordId;
        const char* stamped;  // "<facility> <chemical 1> <chemical 2> <contact>", 1 for today
    } cases[] = {
        {"facilities", "F-TX", R"("facilityName":"Plant B")", "", "1 0 0 0"},
        {"facilities", "F-TX", R"("facilityName":"Plant B")", "", "0 0 0 0"},
        {"facilities", "F-TX", R"("phoneNumber":"555-0100")", "", "1 0 0 0"},
        {"chemicals", "F-TX-c1", R"("chemName":"Brine")", "", "1 1 0 0"},
        {"chemicals", "F-TX-c1", R"("chemName":"Brine")", "", "0 0 0 0"},
        {"storageLocations", "F-TX-c2", R"("locationDescription":"Yard")", "F-TX-c2-location", "1 0 1 0"},
        {"contacts", "C-1", R"("firstName":"Bo")", "", "1 0 0 1"},
    };
    OpenRecord("facilities", "F-TX");
    for (const auto& c : cases) {
        editing::ExecOn(dataFile,
                        "UPDATE Facilities SET lastModified = '2020-01-01'; UPDATE Chemicals SET "
                        "lastModified = '2020-01-01'; UPDATE Contacts SET lastModified = '2020-01-01'");
        ASSERT_FALSE(Saved(SaveBody(c.module, c.recordId, c.fields, "TX", c.subRecordId)).IsNull()) << c.fields;
        EXPECT_EQ(Query("SELECT (SELECT lastModified = '" + today +
                        "' FROM Facilities WHERE recordId = 'F-TX') || ' ' || (SELECT group_concat(s, ' ') FROM "
                        "(SELECT lastModified = '" +
                        today + "' AS s FROM Chemicals ORDER BY rowid)) || ' ' || (SELECT lastModified = '" + today +
                        "' FROM Contacts WHERE recordId = 'C-1')"),
                  c.stamped)
            << c.module << " " << c.fields;
    }
}

TEST_F(SaveRecordEdits, StateChangeFromTexasToColoradoRestatesTheStateFieldRows)
{
    OpenRecord("facilities", "F-TX");
    ASSERT_EQ(Query("SELECT state FROM StateFieldsFacilities WHERE parentRecordId = 'F-TX'"), "TX");
    ASSERT_FALSE(Saved(SaveBody("facilities", "F-TX", R"("streetAddressState":"CO")")).IsNull());
    EXPECT_EQ(Query("SELECT streetAddressState FROM Facilities WHERE recordId = 'F-TX'"), "CO");
    EXPECT_EQ(Query("SELECT group_concat(state) FROM StateFieldsFacilities WHERE parentRecordId = 'F-TX'"), "CO");
    EXPECT_EQ(Query("SELECT count(*) FROM StateFieldsChemicals WHERE state = 'TX'"), "0");
}

TEST_F(SaveRecordEdits, BadRequestsAnswerAnErrorAndChangeNothing)
{
    const std::string before = Bytes();
    const struct {
        std::string body;
        const char* message;  // the start of the show-error's message
    } cases[] = {
        {SaveBody("Facilities", "F-TX", R"("facilityName":"x")"), "cannot edit records of module Facilities"},
        {SaveBody("settings", "F-TX", R"("json":"x")"), "cannot edit records of module settings"},
        {SaveBody("facilities", "F-TX", R"("noSuchField":"x")"), "unknown field noSuchField"},
        {SaveBody("facilities", "F-TX", R"("facilityName = 'x', county":"x")"), "unknown field"},
        {SaveBody("facilities", "F-TX", R"("recordId":"F-other")"), "unknown field recordId"},
        {SaveBody("contacts", "C-1", R"("phoneNumber":"555")"), "unknown field phoneNumber"},
        {SaveBody("facilities", "F-missing", R"("facilityName":"x")"), "found no row of facilities"},
        {SaveBody("facilities", "x' OR '1'='1", R"("facilityName":"x")"), "found no row of facilities"},
        {SaveBody("facilities", "F-TX", ""), "no field to save"},
        {SaveBody("facilities", "F-TX", R"("facilityName":"x","phoneNumber":"1")"), "cannot save fields of"},
        {R"({"module":"facilities","selectedRecordId":"F-TX","stateAbbreviation":"TX","edits":{"facilityName":"x"}})",
         "selectedRecord was not present"},
    };
    for (const auto& c : cases) {
        GenericTreeElement actions = Ajax("SaveRecordEdits", c.body);
        ASSERT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << c.body;
        const std::string message = actions.GetArrayElement(0).O("message").GetAsString(false);
        EXPECT_EQ(message.rfind("SaveRecordEdits() failed in SaveRecordEdits: SaveRecordEdits() ", 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // Without "edits", or without the record's id, or without any other key
    // the request needs, the dispatcher's guard answers.
    for (
        const char* body :
        {R"({"module":"facilities","selectedRecordId":"F-TX","stateAbbreviation":"TX"})",
         R"({"selectedRecordId":"F-TX","stateAbbreviation":"TX","edits":{"selectedRecord":{"recordId":"F-TX"},"facilityName":"x"}})",
         R"({"module":"facilities","stateAbbreviation":"TX","edits":{"selectedRecord":{"recordId":"F-TX"},"facilityName":"x"}})",
         R"({"module":"facilities","selectedRecordId":"F-TX","edits":{"selectedRecord":{"recordId":"F-TX"},"facilityName":"x"}})",
         R"({"module":"facilities","selectedRecordId":"F-TX","stateAbbreviation":"TX","edits":{"selectedRecord":{},"facilityName":"x"}})"}) {
        GenericTreeElement missing = Ajax("SaveRecordEdits", body);
        ASSERT_EQ(ActionNames(missing), std::vector<std::string>{"show-error"}) << body;
        EXPECT_EQ(missing.GetArrayElement(0).O("message").GetAsString(false),
                  "Invora encountered an error when processing the operation SaveRecordEdits");
    }
    EXPECT_TRUE(Bytes() == before);
}

// The facilities of an edited contact are revalidated up to 20; past that
// the whole database is left to be revalidated.
class ContactFacilities : public EditingServer {
protected:
    void SeedContactWith(int facilities)
    {
        StartWith([facilities](sqlite3* db) {
            seed::Contact(db, "C-many", {"Emergency Contact"});
            for (int i = 0; i < facilities; ++i) {
                const std::string id = "F-" + std::to_string(100 + i);
                seed::Facility(db, id, "TX");
                seed::Link(db, "C-many", id);
            }
        });
        // Flags that no revalidation would store.
        editing::ExecOn(dataFile, "UPDATE Facilities SET validationFlags = 77");
    }
    std::string Stale() { return Query("SELECT count(*) FROM Facilities WHERE validationFlags = 77"); }
};

TEST_F(ContactFacilities, TwentyAreRevalidated)
{
    SeedContactWith(20);
    GenericTreeElement actions = Ajax("SaveRecordEdits", SaveBody("contacts", "C-many", R"("title":"Boss")"));
    ASSERT_TRUE(HasAction(actions, "record-edits-saved")) << actions.GetAsJson();
    EXPECT_EQ(Stale(), "0");
    EXPECT_FALSE(NeedsRevalidation());
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE lastModified = '" + GetCurrentDateStringForStorage() + "'"),
              "20");
}

TEST_F(ContactFacilities, TwentyOneAreDeferred)
{
    SeedContactWith(21);
    GenericTreeElement actions = Ajax("SaveRecordEdits", SaveBody("contacts", "C-many", R"("title":"Boss")"));
    ASSERT_TRUE(HasAction(actions, "record-edits-saved")) << actions.GetAsJson();
    EXPECT_EQ(Stale(), "21");
    EXPECT_TRUE(NeedsRevalidation());
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE lastModified = '" + GetCurrentDateStringForStorage() + "'"),
              "21");
}

// Utah compares State IDs between facilities: a changed State ID
// revalidates the facilities holding its old and its new value, the new one
// read from "id" even when another field of the row sorts after it.
class UtahStateIds : public EditingServer {};

TEST_F(UtahStateIds, OldAndNewValueHoldersAreRevalidated)
{
    StartWith([](sqlite3* db) {
        const char* const holders[][2] = {{"F-U1", "A"}, {"F-U2", "B"}, {"F-U3", "C"}, {"F-U4", "A"}};
        for (const auto& holder : holders) {
            seed::Facility(db, holder[0], "UT");
            seed::FacilityIdentifier(db, holder[0], "State ID", holder[1]);
        }
    });
    editing::ExecOn(dataFile, "UPDATE Facilities SET validationFlags = 77");
    GenericTreeElement actions = Ajax(
        "SaveRecordEdits", SaveBody("facilityIds", "F-U1", R"("id":"B","type":"State ID")", "UT", "F-U1-State ID-A"));
    ASSERT_TRUE(HasAction(actions, "record-edits-saved")) << actions.GetAsJson();
    EXPECT_EQ(Query("SELECT id FROM FacilityIds WHERE recordId = 'F-U1-State ID-A'"), "B");
    EXPECT_EQ(Query("SELECT group_concat(recordId) FROM (SELECT recordId FROM Facilities WHERE validationFlags = 77 "
                    "ORDER BY recordId)"),
              "F-U3");
    // Revalidated here, so nothing is left to the whole-database revalidation.
    EXPECT_FALSE(NeedsRevalidation());
}

}  // namespace
