// RequiredChildRecordsTest.cpp
//
// The child rows every facility must carry and the state-field rows kept in
// line with its state: what is added, re-made for another state or cleared,
// that a second call does nothing, and that a failed read adds nothing.
#include <gtest/gtest.h>

#include "support/DatabaseFixture.h"
#include "app/InvoraApplication.h"
#include "support/Seed.h"

namespace {

// Fixture over the database handle `db`; its helpers flatten query results into one string so that
// each expectation compares a single value.
class RequiredChildRecords : public DatabaseFixture {
protected:
    // Joins the values Column returns for sql with "|", so an empty result gives an empty string
    // and one row gives its bare value.
    std::string Rows(const std::string& sql) { return StringJoinColumn(Column(sql)); }
    static std::string StringJoinColumn(const std::vector<std::string>& values)
    {
        std::string joined;
        for (const std::string& value : values)
            joined += (joined.empty() ? "" : "|") + value;
        return joined;
    }
    // Changes only the facility's state column; its state-field rows stay as they were until
    // EnsureRequiredStateFieldRecords brings them in line.
    void SetState(const std::string& facilityId, const std::string& state)
    {
        Exec("UPDATE Facilities SET streetAddressState = '" + state + "' WHERE recordId = '" + facilityId + "'");
    }
    // Facility rows in insertion order, then chemical rows ordered by parent, with " / " between
    // them; a TX facility with two chemicals reads "F1=TX / F1-a=TX|F1-b=TX".
    std::string StateRows()
    {
        return Rows("SELECT parentRecordId || '=' || state FROM StateFieldsFacilities ORDER BY rowid") + " / " +
            Rows("SELECT parentRecordId || '=' || state FROM StateFieldsChemicals ORDER BY parentRecordId");
    }
};

TEST_F(RequiredChildRecords, FacilityIdentifiersAndPhoneAreAddedOnce)
{
    seed::Facility(db, "F1", "IA");
    // The first call adds the two identifier types and one 24-hour phone.
    ASSERT_EQ(gQVF.EnsureRequiredFacilityIdChildRecords(db, "F1"), "ok");
    EXPECT_EQ(Rows("SELECT type FROM FacilityIds WHERE parentRecordId = 'F1' ORDER BY rowid"),
              "Dun & Bradstreet|NAICS");
    EXPECT_EQ(Rows("SELECT substr(recordId, 1, 8) FROM FacilityIds ORDER BY rowid"), "FDVR2024|FDVR2024");
    // A stamped lastModified of ten characters is a date in storage form, such as "2024-03-04".
    EXPECT_EQ(Rows("SELECT phoneType || ',' || substr(recordId, 1, 4) || ',' || length(lastModified) FROM Phones"),
              "24-hour,PHVR,10");
    // A second call must add nothing: the counts stay at 2 identifiers and 1 phone.
    ASSERT_EQ(gQVF.EnsureRequiredFacilityIdChildRecords(db, "F1"), "ok");
    EXPECT_EQ(Rows("SELECT count(*) FROM FacilityIds"), "2");
    EXPECT_EQ(Rows("SELECT count(*) FROM Phones"), "1");

    // Types in other letter case count; any phone counts.
    seed::Facility(db, "F2", "IA");
    seed::FacilityIdentifier(db, "F2", "dun & bradstreet", "1");
    seed::FacilityIdentifier(db, "F2", "Naics", "2");
    EpcraPhone work;
    work.recordId = "F2-phone";
    work.parentRecordId = "F2";
    work.phoneType = "Work";
    seed::Store(db, work);
    // "dun & bradstreet" and "Naics" satisfy the required types, and the Work phone stands in for
    // the 24-hour one, so F2 gains no rows.
    ASSERT_EQ(gQVF.EnsureRequiredFacilityIdChildRecords(db, "F2"), "ok");
    EXPECT_EQ(Rows("SELECT count(*) FROM FacilityIds WHERE parentRecordId = 'F2'"), "2");
    EXPECT_EQ(Rows("SELECT phoneType FROM Phones WHERE parentRecordId = 'F2'"), "Work");
}

TEST_F(RequiredChildRecords, AFailedPhoneReadAddsNoPhone)
{
    seed::Facility(db, "F1", "IA");
    seed::FacilityIdentifier(db, "F1", "Dun & Bradstreet", "1");
    seed::FacilityIdentifier(db, "F1", "NAICS", "2");
    // Renaming Phones makes the phone read fail; the status then starts with the function's name,
    // and no row reaches the renamed table.
    Exec("ALTER TABLE Phones RENAME TO PhonesElsewhere");
    const std::string status = gQVF.EnsureRequiredFacilityIdChildRecords(db, "F1");
    EXPECT_NE(status, "ok");
    EXPECT_EQ(status.rfind("EnsureRequiredFacilityIdChildRecords()", 0), 0u) << status;
    EXPECT_EQ(Rows("SELECT count(*) FROM PhonesElsewhere"), "0");
}

TEST_F(RequiredChildRecords, StateFieldRowsFollowTheFacilityState)
{
    seed::Facility(db, "F1", "TX");
    seed::Chemical(db, "F1", "F1-a", false);
    seed::Chemical(db, "F1", "F1-b", false);
    // The cases run in order on the same facility: TX, CO and lower-case tx give every row that
    // state, WY leaves the chemical rows' state empty, AK leaves the facility row's state empty,
    // and an empty state empties all of them.
    const struct {
        const char* state;
        const char* rows;
    } cases[] = {
        {"TX", "F1=TX / F1-a=TX|F1-b=TX"}, {"CO", "F1=CO / F1-a=CO|F1-b=CO"}, {"WY", "F1=WY / F1-a=|F1-b="},
        {"AK", "F1= / F1-a=AK|F1-b=AK"},   {"tx", "F1=tx / F1-a=tx|F1-b=tx"}, {"", "F1= / F1-a=|F1-b="},
    };
    for (const auto& c : cases) {
        SetState("F1", c.state);
        ASSERT_EQ(gQVF.EnsureRequiredStateFieldRecords(db, "F1"), "ok") << c.state;
        EXPECT_EQ(StateRows(), c.rows) << c.state;
    }

    // Answers for the current state survive further calls; a change of
    // state clears them.
    SetState("F1", "TX");
    ASSERT_EQ(gQVF.EnsureRequiredStateFieldRecords(db, "F1"), "ok");
    Exec("UPDATE StateFieldsFacilities SET text01 = 'kept' WHERE parentRecordId = 'F1'");
    ASSERT_EQ(gQVF.EnsureRequiredStateFieldRecords(db, "F1"), "ok");
    EXPECT_EQ(Rows("SELECT text01 FROM StateFieldsFacilities"), "kept");
    SetState("F1", "CO");
    // Moving from TX to CO replaces the row instead of adding one: the count stays 1, and the kept
    // answer is gone, with NULL read as "".
    ASSERT_EQ(gQVF.EnsureRequiredStateFieldRecords(db, "F1"), "ok");
    EXPECT_EQ(Rows("SELECT ifnull(text01, '') FROM StateFieldsFacilities"), "");
    EXPECT_EQ(Rows("SELECT count(*) FROM StateFieldsFacilities"), "1");

    // An unknown facility gives no "ok" but a status beginning with the read-failure message.
    const std::string status = gQVF.EnsureRequiredStateFieldRecords(db, "F-NONE");
    EXPECT_EQ(status.rfind("EnsureRequiredStateFieldRecords() unable to read facility: ", 0), 0u) << status;
}

}  // namespace
