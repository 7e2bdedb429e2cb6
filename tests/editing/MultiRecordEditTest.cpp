// MultiRecordEditTest.cpp
//
// "ApplyMultiEditValue" against the running server: replacing and appending
// (also onto NULL), dates, numbers, hazards and state fields, the 100/101
// records and any contact that defer revalidation, refusals that change
// nothing, a state change that clears the county of the chosen facilities
// only, and a SIGKILL in the middle of a 10,000-facility edit that leaves all
// or nothing.
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "EditingServerFixture.h"
#include "util/Dates.h"

namespace {

using editing::EditingServer;

std::string FacilityId(int i)
{
    char id[32];
    std::snprintf(id, sizeof id, "F-%05d", i);
    return id;
}

class MultiRecordEdit : public EditingServer {
protected:
    void StartWithFacilities(int count)
    {
        StartWith([count](sqlite3* db) {
            for (int i = 0; i < count; ++i)
                seed::Facility(db, FacilityId(i), "TX");
            seed::Chemical(db, FacilityId(0), "C-a", true);
            seed::Chemical(db, FacilityId(count - 1), "C-b", true);
            seed::Contact(db, "K-1", {"Emergency Contact"});
        });
    }
    GenericTreeElement Applied(const std::string& module, const std::string& field, const std::string& value,
                               const std::string& func = "replace")
    {
        GenericTreeElement actions = Apply(module, field, value, func);
        EXPECT_EQ(ActionNames(actions), std::vector<std::string>{"multi-edit-value-applied"}) << actions.GetAsJson();
        return FindAction(actions, "multi-edit-value-applied");
    }
};

TEST_F(MultiRecordEdit, ReplaceAndAppendIncludingOntoNull)
{
    StartWithFacilities(3);
    editing::ExecOn(dataFile,
                    "UPDATE Facilities SET notes = CASE recordId WHEN 'F-00000' THEN '' "
                    "WHEN 'F-00001' THEN 'old' ELSE NULL END");
    SelectAll("facilities");
    GenericTreeElement applied = Applied("facilities", "notes", "new", "append");
    EXPECT_EQ(applied.O("result").GetAsJson(),
              readback::Json(R"({"fieldName":"notes","func":"append","module":"facilities","value":"new"})"));
    EXPECT_EQ(Query("SELECT group_concat(quote(notes), '|') FROM (SELECT notes FROM Facilities ORDER BY recordId)"),
              "'new'|'old\n\nnew'|'new'");
    // Only "append" exactly appends.
    Applied("facilities", "notes", "x", "Append");
    EXPECT_EQ(Query("SELECT group_concat(notes, '|') FROM Facilities"), "x|x|x");
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE lastModified = '" + GetCurrentDateStringForStorage() + "'"),
              "3");

    // A date is stored in storage form and answered in display form.
    applied = Applied("facilities", "dateSigned", "2024-03-04");
    EXPECT_EQ(applied.O("result").O("value").GetAsString(false), "3/4/2024");
    EXPECT_EQ(Query("SELECT group_concat(dateSigned, '|') FROM Facilities"), "2024-03-04|2024-03-04|2024-03-04");
    // An empty number is NULL; the emergency phone is each facility's phone row.
    Applied("facilities", "maxNumOccupants", "");
    EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE maxNumOccupants IS NULL"), "3");
    // A facility without its phone row gets one, so that no number is lost.
    OpenRecord("facilities", FacilityId(1));
    SelectAll("facilities");
    Applied("facilities", "emergency24HourPhoneNumber", "555-0100");
    EXPECT_EQ(Query("SELECT group_concat(parentRecordId || '=' || phoneNumber) FROM "
                    "(SELECT * FROM Phones WHERE parentRecordId LIKE 'F-%' ORDER BY parentRecordId)"),
              "F-00000=555-0100,F-00001=555-0100,F-00002=555-0100");

    // A hazard by its display name, on the chemicals' list; their facilities are stamped.
    editing::ExecOn(dataFile, "UPDATE Facilities SET lastModified = '2000-01-01'");
    SelectAll("chemicals");
    Applied("chemicals", EpcraChemical::GetHazardCategory(2), "true");
    EXPECT_EQ(Query("SELECT group_concat(" + EpcraChemical::GetHazardFieldName(2) + ") FROM Chemicals"), "1,1");
    EXPECT_EQ(Query("SELECT group_concat(recordId) FROM Facilities WHERE lastModified <> '2000-01-01'"),
              "F-00000,F-00002");
}

// A state field is edited for the chosen records of its list: a facility
// field for the facilities, a chemical field for the chemicals, each row
// stamping the record it belongs to.
TEST_F(MultiRecordEdit, StateFieldsOfTheChosenRecords)
{
    StartWithFacilities(3);
    for (int i = 0; i < 3; ++i)
        OpenRecord("facilities", FacilityId(i));  // their Texas state-field rows
    const struct {
        const char* list;
        const char* module;
        const char* field;
        const char* value;
        const char* table;
        const char* stored;  // the field of each chosen record's row
        const char* stamped;
    } cases[] = {
        {"facilities", "stateFieldsFacilities", "text06", "North LEPC", "StateFieldsFacilities",
         "North LEPC,North LEPC,North LEPC", "Facilities"},
        {"chemicals", "stateFieldsChemicals", "date01", "2024-03-04", "StateFieldsChemicals", "2024-03-04,2024-03-04",
         "Chemicals"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        editing::ExecOn(dataFile, std::string("UPDATE ") + c.stamped + " SET lastModified = '2000-01-01'");
        SelectAll(c.list);
        Applied(c.module, c.field, c.value);
        EXPECT_EQ(Query(std::string("SELECT group_concat(") + c.field + ") FROM (SELECT " + c.field + " FROM " +
                        c.table + " ORDER BY parentRecordId)"),
                  c.stored);
        EXPECT_EQ(Query(std::string("SELECT count(*) FROM ") + c.stamped + " WHERE lastModified = '2000-01-01'"), "0");
    }
}

TEST_F(MultiRecordEdit, RefusalsChangeNothing)
{
    StartWithFacilities(3);
    SelectAll("facilities");
    const std::string before = Bytes();
    const struct {
        const char* module;
        const char* field;
        const char* value;
        const char* message;
    } cases[] = {
        {"facilities", "noSuchField", "x", "unknown field noSuchField"},
        {"facilities", "notes = 'x', county", "x", "unknown field"},
        {"facilities", "recordId", "x", "unknown field recordId"},
        {"settings", "json", "x", "does not belong"},
        {"chemicals", "chemName", "x", "does not belong"},
        {"facilities", "maxNumOccupants", "1; DROP TABLE Facilities", "The value is not a valid number."},
    };
    for (const auto& c : cases) {
        GenericTreeElement actions = Apply(c.module, c.field, c.value);
        ASSERT_EQ(ActionNames(actions), std::vector<std::string>{"show-error"}) << c.field;
        EXPECT_NE(actions.GetArrayElement(0).O("message").GetAsString(false).find(c.message), std::string::npos)
            << actions.GetAsJson();
    }
    EXPECT_TRUE(Bytes() == before);
}

// 100 facilities are revalidated one by one; 101, and any contact, leave it
// to the whole-database revalidation.
TEST_F(MultiRecordEdit, RevalidationThresholds)
{
    const struct {
        int facilities;
        const char* module;
        const char* stale;
        bool deferred;
    } cases[] = {
        {100, "facilities", "0", false},
        {101, "facilities", "101", true},
        {3, "contacts", "3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.facilities) + " " + c.module);
        server.Stop();
        server.SetNextSerial(1);
        StartWithFacilities(c.facilities);
        editing::ExecOn(dataFile, "UPDATE Facilities SET validationFlags = 77");
        SelectAll(c.module);
        Applied(c.module, std::string(c.module) == "contacts" ? "title" : "notes", "checked");
        EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE validationFlags = 77"), c.stale);
        EXPECT_EQ(NeedsRevalidation(), c.deferred);
    }
}

// A new state for the chosen facilities gives them and their chemicals the
// new state's field rows, clears their county and revalidates them; the
// facility left out keeps all of it.
TEST_F(MultiRecordEdit, StateChangeClearsTheCountyOfTheChosenFacilitiesOnly)
{
    StartWithFacilities(3);
    editing::ExecOn(dataFile, "UPDATE Facilities SET validationFlags = 77, lastModified = '2000-01-01'");
    SelectAll("facilities");
    GenericTreeElement unchecked = Ajax(
        "ListRowsSelected",
        R"({"module":"facilities","pageNumber":0,"pageSize":100,"selections":[{"recordId":"F-00002","checked":false}],"action":""})");
    ASSERT_TRUE(HasAction(unchecked, "list-page-selected-records")) << unchecked.GetAsJson();
    Applied("facilities", "streetAddressState", "CO");
    EXPECT_EQ(Query("SELECT group_concat(recordId || '=' || streetAddressState || '=' || county || '=' || "
                    "(validationFlags = 77) || '=' || (lastModified = '2000-01-01'), '|') "
                    "FROM (SELECT * FROM Facilities ORDER BY recordId)"),
              "F-00000=CO==0=0|F-00001=CO==0=0|F-00002=TX=Travis=1=1");
    EXPECT_EQ(Query("SELECT group_concat(parentRecordId) FROM "
                    "(SELECT parentRecordId FROM StateFieldsFacilities WHERE state = 'CO' ORDER BY parentRecordId)"),
              "F-00000,F-00001");
    EXPECT_EQ(Query("SELECT group_concat(parentRecordId) FROM "
                    "(SELECT parentRecordId FROM StateFieldsChemicals WHERE state = 'CO' ORDER BY parentRecordId)"),
              "C-a");
}

// Killed at any moment of a 10,000-facility state change, the database
// comes back sound, with every facility changed or none.
TEST_F(MultiRecordEdit, KilledMidwayLeavesAllOrNothing)
{
    constexpr int kFacilities = 10000;
    StartWithFacilities(kFacilities);
    int changedRuns = 0, untouchedRuns = 0;
    for (int delayMs : {30, 120, 400, 1500}) {
        SCOPED_TRACE(delayMs);
        server.SetNextSerial(1);
        SelectAll("facilities");
        const std::string state = changedRuns % 2 ? "TX" : "CO";
        const std::string before = Query("SELECT streetAddressState FROM Facilities LIMIT 1");
        std::thread request([this, state] {
            server.AjaxText("ApplyMultiEditValue", 3,
                            R"({"module":"facilities","fieldName":"streetAddressState","value":")" + state +
                                R"(","func":"replace"})");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(server.Pid(), SIGKILL);
        server.WaitForExit(10000);
        request.join();

        // Restarting opens the file, which rolls back an unfinished change.
        server.SetNextSerial(1);
        ASSERT_TRUE(server.Start()) << server.Console();
        server.Stop();
        EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
        const std::string changed = Query("SELECT count(*) FROM Facilities WHERE streetAddressState = '" + state + "'");
        const std::string rows = Query("SELECT count(*) FROM StateFieldsFacilities WHERE state = '" + state + "'");
        if (changed == std::to_string(kFacilities)) {
            ++changedRuns;
            EXPECT_EQ(rows, std::to_string(kFacilities));
            EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE county <> ''"), "0");
        } else {
            ++untouchedRuns;
            EXPECT_EQ(Query("SELECT count(*) FROM Facilities WHERE streetAddressState = '" + before + "'"),
                      std::to_string(kFacilities));
        }
        ASSERT_TRUE(server.Start()) << server.Console();
    }
    std::printf("killed edits: %d committed, %d rolled back\n", changedRuns, untouchedRuns);
}

}  // namespace
