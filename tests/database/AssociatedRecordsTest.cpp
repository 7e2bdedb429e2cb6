// AssociatedRecordsTest.cpp
//
// Records joined by contact links, modification stamps of a set of records,
// the one facility of a database, duplicate facility identifiers and the
// states behind a list of records.
#include "support/DatabaseFixture.h"
#include "app/InvoraApplication.h"
#include "util/GenericTreeElement.h"
#include "records/EpcraFacilityId.h"
#include "records/ListedRecord.h"
#include "util/Dates.h"

class AssociatedRecordsTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // F1's state is lowercase "ut", which the state lookup reports as "UT". Quotes in
        // identifiers test literal matching.
        Exec("INSERT INTO Facilities (recordId, streetAddressState, lastModified) VALUES "
             "('F1', 'ut', '2020-01-01'), ('F''2', 'NV', '2020-01-01')");
        Exec("INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES "
             "('L1', 'K1', 'F1'), ('L''2', 'K2', 'F''2'), ('L3', 'K1', 'F''2')");
        // I3's parent facility, GONE, does not exist, and I4 holds the same B2 under F1. I1 and I2
        // hold A'1 and a'1, which differ only in case.
        Exec("INSERT INTO FacilityIds (parentRecordId, recordId, type, id) VALUES "
             "('F1', 'I1', 'State ID', 'A''1'), ('F''2', 'I2', 'State ID', 'a''1'), "
             "('GONE', 'I3', 'State ID', 'B2'), ('F1', 'I4', 'State ID', 'B2')");
        // C2's parent, NONE, is not a facility.
        Exec("INSERT INTO Chemicals (recordId, parentRecordId) VALUES ('C1', 'F1'), ('C2', 'NONE')");
    }
};

TEST_F(AssociatedRecordsTest, LinkedRecordIds)
{
    using Ids = std::set<std::string>;
    const struct {
        Ids links, facilities, contacts;
    } cases[] = {
        {{"L1", "L'2"}, {"F'2", "F1"}, {"K1", "K2"}},
        {{"L3"}, {"F'2"}, {"K1"}},
        {{"nothing"}, {}, {}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        Ids facilities, contacts;
        // Links that match nothing, or an empty set, still return "ok" with both result sets
        // empty.
        EXPECT_EQ(gDB.GetAssociatedRecordIds(db, c.links, facilities, contacts), "ok");
        EXPECT_EQ(facilities, c.facilities) << c.links.size();
        EXPECT_EQ(contacts, c.contacts) << c.links.size();
    }
}

TEST_F(AssociatedRecordsTest, StampsAndTheOneFacility)
{
    // Only the named facility's stamp changes; F1 keeps 2020-01-01.
    ASSERT_EQ(gDB.SetLastModifiedDate("facilities", {"F'2"}, "2024-05-06"), "ok");
    EXPECT_EQ(Column("SELECT lastModified FROM Facilities ORDER BY rowid"),
              (std::vector<std::string>{"2020-01-01", "2024-05-06"}));
    EXPECT_NE(gDB.SetLastModifiedDate("ContactLinks", {"L1"}, "2024-05-06"), "ok");  // no such column

    // Two facilities give an empty id, one gives its id, and none gives an empty id again.
    EXPECT_EQ(gDB.GetIdForTheOneFacilityInDatabase(db), "");
    Exec("DELETE FROM Facilities WHERE recordId = 'F1'");
    EXPECT_EQ(gDB.GetIdForTheOneFacilityInDatabase(db), "F'2");
    Exec("DELETE FROM Facilities");
    EXPECT_EQ(gDB.GetIdForTheOneFacilityInDatabase(db), "");
}

TEST_F(AssociatedRecordsTest, DuplicateFacilityIdentifiers)
{
    const struct {
        const char *recordId, *type, *id;
        bool duplicate;
    } cases[] = {
        {"I1", "State ID", "A'1", true},                                   // I2 holds it in other letter case
        {"I2", "State ID", "a'1", true}, {"I4", "State ID", "B2", false},  // I3's facility no longer exists
        {"I9", "Other", "A'1", false},   {"I9", "State ID", "' OR '1'='1", false},
    };
    for (const auto& c : cases) {
        EpcraFacilityId identifier;
        identifier.recordId = c.recordId;
        identifier.type = c.type;
        identifier.id = c.id;
        // Identifiers match across letter case. A match counts only when its facility exists and
        // the type is the same. The quote-laden id matches nothing.
        EXPECT_EQ(gDB.EpcrFacilityIdExistsInOtherRecord(db, "UT", identifier), c.duplicate)
            << c.recordId << " " << c.id;
    }
}

TEST_F(AssociatedRecordsTest, StatesBehindListedRecords)
{
    using States = std::set<std::string>;
    const struct {
        const char* module;
        std::vector<ListedRecord> list;
        bool onlySelected;
        States states;
    } cases[] = {
        {"facilities", {ListedRecord("F1"), ListedRecord("F'2", true)}, false, {"NV", "UT"}},
        {"facilities", {ListedRecord("F1"), ListedRecord("F'2", true)}, true, {"NV"}},
        {"chemicals", {ListedRecord("C1"), ListedRecord("C2")}, false, {"EE", "UT"}},
        {"contacts", {ListedRecord("K1")}, false, {"EE"}},
    };
    for (const auto& c : cases) {
        States states;
        EXPECT_EQ(gDB.GetStatesForModuleRecords(db, c.module, c.list, c.onlySelected, states), "ok");
        EXPECT_EQ(states, c.states) << c.module;
    }
}

TEST_F(AssociatedRecordsTest, TooManyFacilitiesDeferToTheWholeDatabase)
{
    // Nothing to do: the cache is still cleared and an empty transaction committed.
    EXPECT_EQ(gDB.AssociatedRecordsWereModified(db, {}, {}), "ok");
    EXPECT_FALSE(gDB.InTransaction(db));

    std::set<std::string> facilities = {"F1"};
    // F1 plus 500 names gives 501 facilities, past the bound, even though the FX rows do not
    // exist.
    for (int i = 0; i < 500; ++i)
        facilities.insert("FX" + std::to_string(i));
    // The in-memory settings record starts with the flag false, so a true afterwards comes from
    // this call.
    gQVF._settingsRecord.type = "settings";
    gQVF._settingsRecord.jsonTree = GenericTreeElement(GENERIC_TREE_OBJECT);
    gQVF._settingsRecord.jsonTree.SetObjectPropertyB("databaseNeedsRevalidation", false);
    ASSERT_EQ(gDB.AssociatedRecordsWereModified(db, facilities, {}), "ok");
    // The facilities are stamped all the same; the note is saved in the settings row.
    EXPECT_EQ(Column("SELECT lastModified FROM Facilities WHERE recordId = 'F1'"),
              std::vector<std::string>{GetCurrentDateStringForStorage()});
    EXPECT_TRUE(gQVF._settingsRecord.jsonTree.O("databaseNeedsRevalidation").GetAsInteger());
    const std::vector<std::string> stored = Column("SELECT json FROM Settings WHERE type = 'settings'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NE(stored[0].find("\"databaseNeedsRevalidation\": true"), std::string::npos) << stored[0];
}

// The bound on each side: 500 facilities (or contacts) are revalidated one
// by one and leave no note; one more of either kind defers the work to the
// whole database.
TEST_F(AssociatedRecordsTest, FiveHundredOfAKindAreRevalidatedAndOneMoreIsDeferred)
{
    // The recursive query inserts FX1 through FX501 in Texas. The next one inserts KX1 through
    // KX501, all with a last name.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 501) "
         "INSERT INTO Facilities (recordId, streetAddressState) SELECT 'FX' || i, 'TX' FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 501) "
         "INSERT INTO Contacts (recordId, lastName) SELECT 'KX' || i, 'Lee' FROM n");
    const auto ids = [](const char* prefix, int count) {
        std::set<std::string> out;
        for (int i = 1; i <= count; ++i)
            out.insert(prefix + std::to_string(i));
        return out;
    };
    const struct {
        int facilities;
        int contacts;
        bool deferred;
    } cases[] = {{500, 0, false}, {501, 0, true}, {0, 500, false}, {0, 501, true}, {500, 500, false}};
    for (const auto& c : cases) {
        gQVF._settingsRecord.type = "settings";
        gQVF._settingsRecord.jsonTree = GenericTreeElement(GENERIC_TREE_OBJECT);
        gQVF._settingsRecord.jsonTree.SetObjectPropertyB("databaseNeedsRevalidation", false);
        ASSERT_EQ(gDB.AssociatedRecordsWereModified(db, ids("FX", c.facilities), ids("KX", c.contacts)), "ok")
            << c.facilities << " facilities, " << c.contacts << " contacts";
        EXPECT_EQ(gQVF._settingsRecord.jsonTree.O("databaseNeedsRevalidation").GetAsBoolean(), c.deferred)
            << c.facilities << " facilities, " << c.contacts << " contacts";
    }
}

// Below the bound every facility and contact is revalidated and the stamps
// and flags are committed together; a contact that cannot be revalidated
// fails the call.
TEST_F(AssociatedRecordsTest, RevalidationOfTheLinkedRecordsIsCommittedOrReported)
{
    // Both contacts start with no validation flags and have no names.
    Exec("INSERT INTO Contacts (recordId, validationFlags) VALUES ('K1', 0), ('K2', 0)");
    ASSERT_EQ(gDB.AssociatedRecordsWereModified(db, {"F1"}, {"K1", "K2"}), "ok");
    EXPECT_FALSE(gDB.InTransaction(db));
    EXPECT_EQ(Column("SELECT lastModified FROM Facilities WHERE recordId = 'F1'"),
              std::vector<std::string>{GetCurrentDateStringForStorage()});
    // Contacts without names are in error once revalidated.
    EXPECT_EQ(Column("SELECT validationFlags != 0 FROM Contacts ORDER BY recordId"),
              (std::vector<std::string>{"1", "1"}));

    // Without the Phones table, revalidating K1 fails. The call reports the failure and still
    // leaves no transaction open.
    Exec("DROP TABLE Phones");
    EXPECT_NE(gDB.AssociatedRecordsWereModified(db, {}, {"K1"}), "ok");
    EXPECT_FALSE(gDB.InTransaction(db));
}
