// ImportConflictsTest.cpp
//
// Comparing a staging database's record identifiers with the user's
// database: which facilities are listed, which child rows get a new
// identifier (and their rows follow), the 500 cap, colliding contact links
// and the descriptions of listed conflicts.
#include <Poco/Path.h>

#include "ImportIntegrationFixture.h"
#include "records/StateFields.h"
#include "util/ChunkedFile.h"

namespace importintegrate {
namespace {

// Compare order matters: facility identifiers come before phones, so they fill the shared list of
// unrelated children first. Chemicals come before storage locations, so a chemical's locations
// already name its new identifier when they are compared.
const char* const kModules[] = {"facilities", "contacts",  "facilityIds",      "attachments",
                                "phones",     "chemicals", "storageLocations", "mixtureComponents"};

// The fixture's gDB.db plays the user's database and staging the staging database. Results land in
// gQVF's lists and counts and in the changed member.
class ConflictsTest : public IntegrationFixture {
protected:
    // The staging pass's order: read every module, then compare each.
    void CompareAll(TextFileObject& log)
    {
        // Every module is read into one map before any comparison. The map is keyed by module,
        // read from gDB.db only, and each compare call checks staging against it.
        std::map<std::string, RecordIdMap> existing;
        for (const char* module : kModules)
            ASSERT_EQ(gQVF.ReadImportExistingRecordIds(gDB.db, module, existing), "ok") << module;
        for (const char* module : kModules)
            ASSERT_EQ(gQVF.CompareImportRecordIds(staging, module, existing, changed, log), "ok") << module;
    }
    // For tests that never read the log, compares with a default-constructed TextFileObject.
    void CompareAll()
    {
        TextFileObject closed;
        CompareAll(closed);
    }

    // Every phone gets the same type and number (555-0100). The description test tells the two
    // sides apart only by changing the staged number.
    void Phone(sqlite3* db, const std::string& owner, const std::string& id)
    {
        EpcraPhone phone;
        phone.parentRecordId = owner;
        phone.recordId = id;
        phone.phoneType = "Business";
        phone.phoneNumber = "555-0100";
        seed::Store(db, phone);
    }

    // Maps each module to the identifiers CompareImportRecordIds replaced in staging, old to new.
    // It keeps growing across calls until cleared.
    std::map<std::string, RecordIdMap> changed;
};

TEST_F(ConflictsTest, ChildRowsUnderAnotherOrAMissingOwnerGetNewIdentifiersAndAreListed)
{
    seed::Facility(gDB.db, "F-1", "TX");
    seed::Facility(gDB.db, "F-OTHER", "TX");
    Phone(gDB.db, "F-1", "P-same-owner");
    Phone(gDB.db, "F-OTHER", "P-other-owner");
    seed::FacilityIdentifier(gDB.db, "F-GONE", "NAICS", "111110");  // its facility was deleted
    seed::Contact(gDB.db, "C-1", {"Owner/Operator"}, false);

    seed::Facility(staging, "F-1", "TX");
    Phone(staging, "F-1", "P-same-owner");
    Phone(staging, "F-1", "P-other-owner");
    seed::FacilityIdentifier(staging, "F-1", "NAICS", "111110");
    // Renames the staged identifier to the stored one's id. The two ids now collide while their
    // owners differ (F-1 staged, F-GONE stored).
    Exec(staging, "UPDATE FacilityIds SET recordId = 'F-GONE-NAICS-111110'");
    seed::Contact(staging, "C-1", {"Owner/Operator"}, false);

    // The scope closes the log before ReadFile inspects it below.
    const std::string logPath = folder + "/compare.log";
    {
        TextFileObject log(Poco::Path(logPath), "wb");
        ASSERT_NE(log.file, nullptr);
        CompareAll(log);
        ASSERT_EQ(log.Close(), "ok");
    }

    // Only F-1 matches. The total of 2 unrelated children is the other-owner phone and the
    // orphaned facility identifier. The shared contact C-1 adds nothing to that list.
    ASSERT_EQ(gQVF._matchingRecordIds["facilities"].size(), 1u);
    EXPECT_EQ(gQVF._matchingRecordIds["facilities"][0].conflictingRecordId, "F-1");
    EXPECT_EQ(gQVF._importRecordCounts.totalMatchingRecordIds, 1);
    EXPECT_EQ(gQVF._importRecordCounts.totalUnrelatedChildRecordIdMatches, 2);
    EXPECT_FALSE(gQVF._unrelatedChildRecordIdMatches.count("contacts"));

    // Here changes means the staged row was moved to a new identifier, and existingOwner is the
    // parent named in the user's database.
    struct Case {
        const char* module;
        const char* table;
        const char* id;
        bool changes;
        const char* existingOwner;
    };
    const Case cases[] = {
        {"phones", "Phones", "P-same-owner", false, ""},
        {"phones", "Phones", "P-other-owner", true, "F-OTHER"},
        {"facilityIds", "FacilityIds", "F-GONE-NAICS-111110", true, "F-GONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A renamed row no longer exists under its old id, so it is still there only when
        // unchanged.
        const bool stillThere =
            Count(std::string("SELECT count(*) FROM ") + c.table + " WHERE recordId = '" + c.id + "'", staging) == 1;
        EXPECT_EQ(stillThere, !c.changes);
        EXPECT_EQ(changed[c.module].count(c.id), c.changes ? 1u : 0u);
        if (!c.changes)
            continue;
        const std::string newId = changed[c.module][c.id];
        // New ids start with the module's four-letter prefix and then 2025, as CLVR2025 for
        // storage locations below.
        EXPECT_EQ(newId.substr(0, 8), GetQuentaIdPrefixForModule(c.module) + "2025");
        // Renaming keeps the staged row's parent.
        EXPECT_EQ(
            Value(std::string("SELECT parentRecordId FROM ") + c.table + " WHERE recordId = '" + newId + "'", staging),
            "F-1");
        const auto& listed = gQVF._unrelatedChildRecordIdMatches[c.module];
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].conflictingRecordId, c.id);
        EXPECT_EQ(listed[0].existingParentRecordId, c.existingOwner);
        EXPECT_EQ(listed[0].incomingParentRecordId, "F-1");
    }
    // The log line is checked word for word, including the generated id and the newline.
    EXPECT_NE(ReadFile("compare.log")
                  .find("A phones record with recordId P-other-owner exists in both the import "
                        "file and the database, but in the import file the parent record has "
                        "recordId F-1 and in the database the parent record has recordId "
                        "F-OTHER -- updating to a newly generated recordId: " +
                        changed["phones"]["P-other-owner"] + "\n"),
              std::string::npos)
        << ReadFile("compare.log");
}

// CH-1 is stored under F-OTHER but staged under F-1, so it gets a new id. Its seeded storage
// location CH-1-location and its state fields must follow it.
TEST_F(ConflictsTest, AReidentifiedChemicalTakesItsRowsAlongBeforeTheyAreCompared)
{
    seed::Facility(gDB.db, "F-OTHER", "TX");
    seed::Chemical(gDB.db, "F-OTHER", "CH-1", true);
    seed::Facility(staging, "F-1", "TX");
    seed::Chemical(staging, "F-1", "CH-1", true);
    EpcraStateFieldsChemicals fields;
    fields.parentRecordId = "CH-1";
    fields.state = "TX";
    seed::Store(staging, fields);

    CompareAll();

    const std::string newChemical = changed["chemicals"]["CH-1"];
    ASSERT_FALSE(newChemical.empty());
    // Both child rows were re-pointed to the new chemical before the storage locations were
    // compared.
    EXPECT_EQ(Value("SELECT parentRecordId FROM StateFieldsChemicals", staging), newChemical);
    EXPECT_EQ(Value("SELECT parentRecordId FROM StorageLocations", staging), newChemical);
    // In the database the location belongs to CH-1, here to the new chemical:
    // it is unrelated too.
    EXPECT_EQ(changed["storageLocations"].count("CH-1-location"), 1u);
    // Exactly one storage location was renamed: the chemical's own.
    EXPECT_EQ(Count("SELECT count(*) FROM StorageLocations WHERE recordId LIKE 'CLVR2025%'", staging), 1);
}

// At most 500 conflicts of each kind are listed, while every one is counted:
// the matching facilities, and the unrelated children of all modules
// together (the ids of the facility identifiers, compared before the phones,
// fill the list first).
TEST_F(ConflictsTest, OnlyFiveHundredOfEachKindAreListedButAllAreCounted)
{
    // Each case sizes three tables, with expected listed lengths and totals. In the 600 case, 300
    // facility identifiers fill the list first and the phones get the remaining 200 of the 500
    // cap, while all 600 are counted. With 501, the phones' 251st is counted but not listed.
    const struct {
        const char* name;
        int facilities;   // stored and staged under the same ids
        int facilityIds;  // stored under one facility, staged under another
        int phones;       // likewise
        size_t listedFacilities, listedFacilityIds, listedPhones;
        int unrelated;
    } cases[] = {
        {"750 matching facilities", 750, 0, 0, 500, 0, 0, 0},
        {"500 unrelated children of two modules", 0, 250, 250, 0, 250, 250, 500},
        {"501 unrelated children of two modules", 0, 250, 251, 0, 250, 250, 501},
        {"600 unrelated children of two modules", 0, 300, 300, 0, 300, 200, 600},
    };
    const char* const tables[] = {"Facilities", "FacilityIds", "Phones"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lists and counts live on the global gQVF, and changed is on the fixture, so both would
        // carry over between cases.
        ResetConflictState();
        changed.clear();
        // Both databases are rebuilt with the same numbered ids, under OWNER-STORED in one and
        // OWNER-STAGED in the other. Every facility identifier and phone therefore collides with a
        // different owner.
        for (sqlite3* db : {gDB.db, staging}) {
            for (const char* table : tables)
                Exec(db, std::string("DELETE FROM ") + table);
            const std::string owner = db == staging ? "OWNER-STAGED" : "OWNER-STORED";
            // Inserts count rows, numbered i = 1 to count, made by the select.
            auto insertNumbered = [&](int count, const std::string& into, const std::string& select) {
                // The guard is needed because the recursive select always yields i = 1 first.
                // Without it, a count of 0 would still insert one row.
                if (count)
                    Exec(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                 std::to_string(count) + ") INSERT INTO " + into + " SELECT " + select + " FROM n");
            };
            // The owner facilities have different ids on each side, so they never match. They also
            // fall outside the F-% count below.
            Exec(db, "INSERT INTO Facilities (recordId, facilityName) VALUES ('" + owner + "', 'Owner')");
            insertNumbered(c.facilities, "Facilities (recordId, facilityName)", "'F-' || i, 'Plant'");
            insertNumbered(c.facilityIds, "FacilityIds (recordId, parentRecordId, type, id)",
                           "'FI-' || i, '" + owner + "', 'Other', 'X' || i");
            insertNumbered(c.phones, "Phones (recordId, parentRecordId, phoneType, phoneNumber)",
                           "'P-' || i, '" + owner + "', 'Business', '555-0100'");
        }
        CompareAll();
        EXPECT_EQ(gQVF._matchingRecordIds["facilities"].size(), c.listedFacilities);
        EXPECT_EQ(gQVF._importRecordCounts.totalMatchingRecordIds, c.facilities);
        EXPECT_EQ(gQVF._unrelatedChildRecordIdMatches["facilityIds"].size(), c.listedFacilityIds);
        EXPECT_EQ(gQVF._unrelatedChildRecordIdMatches["phones"].size(), c.listedPhones);
        EXPECT_EQ(gQVF._importRecordCounts.totalUnrelatedChildRecordIdMatches, c.unrelated);
        // Listed or not, every unrelated child has its own identifier now.
        EXPECT_EQ(changed["facilityIds"].size() + changed["phones"].size(), static_cast<size_t>(c.unrelated));
        // Matching facilities keep their ids, so nothing is renamed and all of them stay under F-
        // in staging.
        EXPECT_TRUE(changed["facilities"].empty());
        EXPECT_EQ(Count("SELECT count(*) FROM Facilities WHERE recordId LIKE 'F-%'", staging), c.facilities);
    }
}

// Stored links name F-1, F-2 and f-1. After the update, all staged links name F-1, so the staged
// link named C-1->F-2 collides with a stored namesake under F-2.
TEST_F(ConflictsTest, ContactLinksOfFacilitiesNotInTheFileGetNewIdentifiers)
{
    seed::Facility(gDB.db, "F-1", "TX");
    seed::Facility(gDB.db, "F-2", "TX");
    seed::Contact(gDB.db, "C-1", {"Owner/Operator"}, false);
    seed::Link(gDB.db, "C-1", "F-1");  // linkId "C-1->F-1"
    seed::Link(gDB.db, "C-1", "F-2");
    seed::Facility(staging, "F-1", "TX");
    seed::Contact(staging, "C-1", {"Owner/Operator"}, false);
    seed::Link(staging, "C-1", "F-1");
    seed::Link(staging, "C-1", "F-2");  // its namesake belongs to F-2, which the file lacks
    // Points all three staged links at F-1 so that only the ids still tell them apart.
    Exec(staging, "UPDATE ContactLinks SET facilityRecordId = 'F-1'");
    // A stored link that names the file's facility in other case is that
    // facility's: its namesake keeps its id.
    EpcraContactLink lower;
    lower.linkId = "L-LOWER";
    lower.contactRecordId = "C-1";
    lower.facilityRecordId = "f-1";
    seed::Store(gDB.db, lower);
    lower.facilityRecordId = "F-1";
    seed::Store(staging, lower);

    // Called directly, without CompareAll.
    ASSERT_EQ(gQVF.FixImportContactLinkIdConflicts(staging), "ok");
    // Ordered by linkId: C-1->F-1 sorts before CKVR2025… because '-' precedes 'K', and both come
    // before L-LOWER.
    const std::vector<std::string> links = Column("SELECT linkId FROM ContactLinks ORDER BY linkId", staging);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0], "C-1->F-1");
    // C-1->F-2 is the link renamed because its stored namesake belongs to F-2, a facility absent
    // from the file.
    EXPECT_EQ(links[1].substr(0, 8), "CKVR2025");
    EXPECT_EQ(links[2], "L-LOWER");
}

TEST_F(ConflictsTest, ListedConflictsAreDescribedFromBothDatabases)
{
    seed::Facility(gDB.db, "F-1", "TX");
    // The stored and staged sides differ in name and date, so each description shows which side it
    // was read from.
    Exec(gDB.db, "UPDATE Facilities SET facilityName = 'Stored plant', lastModified = '2024-03-05'");
    seed::Facility(staging, "F-1", "TX");
    // A name of only spaces is described as (blank).
    Exec(staging, "UPDATE Facilities SET facilityName = '  ', lastModified = '2025-11-20'");
    seed::Facility(gDB.db, "F-OTHER", "TX");
    Phone(gDB.db, "F-OTHER", "P-1");
    Phone(staging, "F-1", "P-1");
    Exec(staging, "UPDATE Phones SET phoneNumber = '555-0199'");

    CompareAll();
    // Matching facilities keep their ids, so no map is passed. The unrelated phone was renamed in
    // staging, and only changed leads from P-1 to its new id.
    ASSERT_EQ(gQVF.FillImportRecordIdConflictDetails(staging, gQVF._matchingRecordIds, nullptr), "ok");
    ASSERT_EQ(gQVF.FillImportRecordIdConflictDetails(staging, gQVF._unrelatedChildRecordIdMatches, &changed), "ok");

    const ImportIdConflict& facility = gQVF._matchingRecordIds["facilities"].at(0);
    EXPECT_EQ(facility.existingRecordDescription, "Stored plant");
    EXPECT_EQ(facility.incomingRecordDescription, "(blank)");
    // Dates in the form 2024-03-05 become month/day/year without leading zeros: 3/5/2024.
    EXPECT_EQ(facility.existingLastModifiedDate, "3/5/2024");
    EXPECT_EQ(facility.incomingLastModifiedDate, "11/20/2025");
    // The staged phone is read under the identifier it was given.
    const ImportIdConflict& phone = gQVF._unrelatedChildRecordIdMatches["phones"].at(0);
    // The descriptions include the phone number: 555-0199 staged, 555-0100 stored.
    EXPECT_NE(phone.incomingRecordDescription.find("555-0199"), std::string::npos) << phone.incomingRecordDescription;
    EXPECT_NE(phone.existingRecordDescription.find("555-0100"), std::string::npos) << phone.existingRecordDescription;
}

}  // namespace
}  // namespace importintegrate
