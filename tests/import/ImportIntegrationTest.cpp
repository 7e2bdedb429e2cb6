// ImportIntegrationTest.cpp
//
// Merging a staging database into the user's database in process: the
// choice for matching facilities ("generate" exactly, anything else
// replaces), the rows that follow a re-identified facility, contact merging,
// attachment files, all-or-nothing on failure, and the revalidation mark.
#include <unistd.h>

#include <algorithm>

#include "ImportIntegrationFixture.h"
#include "records/EpcraMixtureComponent.h"
#include "records/StateFields.h"

namespace importintegrate {
namespace {

// The stamp is given both to the staging pass and to each integration, and it lands in the
// importDateTime of every row the integration writes.
const char kStamp[] = "2025-06-01 10:00:00.000";

// Every row of every table of the connection, as text, for "nothing changed".
std::string Dump(sqlite3* db)
{
    // Tables are read in name order and rows in rowid order, so two dumps of unchanged data
    // compare equal. Values go through sqlite3_column_text, so 1 and '1' dump alike. Indexes are
    // not included and are checked separately.
    std::string text;
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " ORDER BY rowid").c_str(), -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            text += table + ":";
            for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                const unsigned char* value = sqlite3_column_text(rows, i);
                text += std::string("|") + (value ? reinterpret_cast<const char*>(value) : "NULL");
            }
            text += "\n";
        }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    return text;
}

// Each test seeds both the user's database and the staging database through the fixture's open
// connections before calling Integrate.
class IntegrationTest : public IntegrationFixture {
protected:
    // The user's F-1 with a chemical, an identifier, a contact with phones
    // and an attachment file; the file brings F-1 back (renamed), a new F-2
    // and the same contact, with an attachment file of each facility.
    void SeedMatchingImport()
    {
        // The user's side: F-1 with a chemical, an identifier row, contact C-1 linked to it, and
        // old.pdf in its attachment folder.
        seed::Facility(gDB.db, "F-1", "TX");
        seed::Chemical(gDB.db, "F-1", "F-1-c1", true);
        seed::FacilityIdentifier(gDB.db, "F-1", "NAICS", "111110");
        seed::Contact(gDB.db, "C-1", {"Owner/Operator"});
        seed::Link(gDB.db, "C-1", "F-1");
        WriteFile("attachments/F-1/old.pdf", "old");

        seed::Facility(staging, "F-1", "TX");
        // The new name lets the checks tell which F-1 row is the incoming one after integration.
        Exec(staging, "UPDATE Facilities SET facilityName = 'Incoming' WHERE recordId = 'F-1'");
        seed::Chemical(staging, "F-1", "F-1-c1", true);
        // The mixture component, state fields, phone and attachment hang below F-1 and its
        // chemical, so that generating must carry each of them over to F-1's new identifier.
        EpcraMixtureComponent component;
        component.parentRecordId = "F-1-c1";
        component.recordId = "F-1-c1-mix";
        component.componentName = "Salt";
        seed::Store(staging, component);
        EpcraStateFieldsChemicals chemicalFields;
        chemicalFields.parentRecordId = "F-1-c1";
        chemicalFields.state = "TX";
        seed::Store(staging, chemicalFields);
        EpcraStateFieldsFacilities facilityFields;
        facilityFields.parentRecordId = "F-1";
        facilityFields.state = "TX";
        seed::Store(staging, facilityFields);
        seed::FacilityIdentifier(staging, "F-1", "NAICS", "111110");
        EpcraPhone phone;
        phone.parentRecordId = "F-1";
        phone.recordId = "F-1-phone";
        phone.phoneType = "24-Hour";
        phone.phoneNumber = "555-0199";
        seed::Store(staging, phone);
        EpcraAttachment attachment;
        attachment.parentRecordId = "F-1";
        attachment.recordId = "F-1-attachment";
        attachment.fileName = "new.pdf";
        seed::Store(staging, attachment);
        // F-2 is absent from the user's database and arrives unchanged on both paths.
        seed::Facility(staging, "F-2", "TX");
        seed::Chemical(staging, "F-2", "F-2-c1", false);
        // The staged C-1 equals the stored one and is linked to both incoming facilities.
        seed::Contact(staging, "C-1", {"Owner/Operator"});
        seed::Link(staging, "C-1", "F-1");
        seed::Link(staging, "C-1", "F-2");
        // Staged attachment files sit under tmp/attachments/<facility id>, the folder the
        // integration copies from.
        WriteFile("tmp/attachments/F-1/new.pdf", "new");
        WriteFile("tmp/attachments/F-2/plan.pdf", "plan");
    }

    std::string Integrate(const std::string& choice, int& numFacilities)
    {
        // The fixture's staging connection is closed first, so the integration works on
        // tmp/import.db3 without it open here.
        gDB.CloseDatabase(&staging);
        // Marks a valid, uncancelled pass with the same stamp, which the integration requires
        // before it touches anything.
        StagingPassDone(kStamp);
        return gQVF.IntegrateImportRecords(choice, kStamp, numFacilities);
    }
    std::string Integrate(const std::string& choice)
    {
        int numFacilities = 0;
        return Integrate(choice, numFacilities);
    }
    // Opens the archive for one query and closes it again, so no connection to it stays open
    // across integrations.
    std::string Archive(const std::string& sql)
    {
        sqlite3* archive = nullptr;
        EXPECT_EQ(Open("data_deleted.db3", &archive), "ok");
        const std::string value = Value(sql, archive);
        gDB.CloseDatabase(&archive);
        return value;
    }
    // Seeded identifiers such as F-1 never match this pattern, so the only hit is the identifier
    // generated for the incoming F-1.
    std::string NewFacilityId() { return Value("SELECT recordId FROM Facilities WHERE recordId LIKE 'FAVR2025%'"); }
};

TEST_F(IntegrationTest, OnlyTheExactChoiceGenerateKeepsBothFacilities)
{
    struct Case {
        const char* choice;
        bool generates;
    };
    // Only the first case generates. "Generate", the empty string and "replace" all take the
    // replace path.
    const Case cases[] = {{"generate", true}, {"Generate", false}, {"", false}, {"replace", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("choice '") + c.choice + "'");
        // TearDown then SetUp gives each case a fresh data folder and resets the shared
        // application state, since gtest ran SetUp only once for the whole test.
        TearDown();
        SetUp();
        SeedMatchingImport();
        int numFacilities = 0;
        ASSERT_EQ(Integrate(c.choice, numFacilities), "ok");
        // numFacilities counts the staged facilities, F-1 and F-2, on either path.
        EXPECT_EQ(numFacilities, 2);
        EXPECT_TRUE(gQVF._importIntegrationCommitted);
        EXPECT_EQ(Count("SELECT count(*) FROM Facilities"), c.generates ? 3 : 2);
        EXPECT_EQ(Value("SELECT facilityName FROM Facilities WHERE recordId = 'F-1'"),
                  c.generates ? "Facility F-1" : "Incoming");
        // Exactly the two incoming rows carry the stamp. Under generate the stored F-1 keeps its
        // own importDateTime.
        EXPECT_EQ(Count("SELECT count(*) FROM Facilities WHERE importDateTime = '" + std::string(kStamp) + "'"), 2);
        // The unchanged contact is kept once and linked to every incoming facility.
        EXPECT_EQ(Column("SELECT recordId FROM Contacts"), std::vector<std::string>{"C-1"});
        // The merged contact keeps the stored contact's two phones, and the staged copies are not
        // added beside them.
        EXPECT_EQ(Count("SELECT count(*) FROM Phones WHERE parentRecordId = 'C-1'"), 2);
        // Under generate the stored link C-1→F-1 stays next to the links to the new F-1 and to
        // F-2, making 3. Under replace the stored link leaves with F-1, leaving the 2 incoming
        // links.
        EXPECT_EQ(Count("SELECT count(*) FROM ContactLinks WHERE contactRecordId = 'C-1'"), c.generates ? 3 : 2);
        EXPECT_EQ(ReadFile("attachments/F-2/plan.pdf"), "plan");
        if (c.generates) {
            const std::string newId = NewFacilityId();
            EXPECT_EQ(Value("SELECT facilityName FROM Facilities WHERE recordId = '" + newId + "'"), "Incoming");
            EXPECT_EQ(ReadFile("attachments/F-1/old.pdf"), "old");
            EXPECT_EQ(ReadFile("attachments/" + newId + "/new.pdf"), "new");
            // Generating archives nothing.
            EXPECT_EQ(Archive("SELECT count(*) FROM Facilities"), "0");
        } else {
            EXPECT_EQ(ReadFile("attachments/F-1/new.pdf"), "new");
            EXPECT_FALSE(Exists("attachments/F-1/old.pdf"));
            EXPECT_EQ(ReadFile("attachments_deleted/F-1/old.pdf"), "old");
            // The archived F-1 row has " deleted " and the stamp written into its importDateTime.
            EXPECT_NE(Archive("SELECT importDateTime FROM Facilities WHERE recordId = 'F-1'")
                          .find(std::string(" deleted ") + kStamp),
                      std::string::npos);
            // The replaced facility's chemical is archived with it.
            EXPECT_EQ(Archive("SELECT count(*) FROM Chemicals WHERE recordId = 'F-1-c1'"), "1");
        }
    }
}

TEST_F(IntegrationTest, GenerateGivesEveryRowBelowAMatchingFacilityANewIdentifier)
{
    SeedMatchingImport();
    ASSERT_EQ(Integrate("generate"), "ok");
    const std::string facility = NewFacilityId();
    ASSERT_FALSE(facility.empty());
    struct Row {
        const char* table;
        const char* prefix;
    };
    const Row rows[] = {
        {"Phones", "PHVR2025"}, {"FacilityIds", "FDVR2025"}, {"Attachments", "SKVR2025"}, {"Chemicals", "CVVR2025"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.table);
        const std::vector<std::string> ids =
            Column(std::string("SELECT recordId FROM ") + row.table + " WHERE parentRecordId = '" + facility + "'");
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(ids[0].substr(0, 8), row.prefix);
    }
    const std::string chemical = Value("SELECT recordId FROM Chemicals WHERE parentRecordId = '" + facility + "'");
    // The chemical's own children are renumbered too. The state-field tables carry no identifier
    // of their own and are only counted under their new parent.
    EXPECT_EQ(Value("SELECT substr(recordId, 1, 8) FROM StorageLocations WHERE parentRecordId = '" + chemical + "'"),
              "CLVR2025");
    EXPECT_EQ(Value("SELECT substr(recordId, 1, 8) FROM MixtureComponents WHERE parentRecordId = '" + chemical + "'"),
              "CMVR2025");
    EXPECT_EQ(Count("SELECT count(*) FROM StateFieldsChemicals WHERE parentRecordId = '" + chemical + "'"), 1);
    EXPECT_EQ(Count("SELECT count(*) FROM StateFieldsFacilities WHERE parentRecordId = '" + facility + "'"), 1);
    // The link from C-1 to the renamed facility gets a new link identifier as well.
    EXPECT_EQ(Value("SELECT substr(linkId, 1, 8) FROM ContactLinks WHERE facilityRecordId = '" + facility + "'"),
              "CKVR2025");
    // The stored facility and its rows are as they were.
    EXPECT_EQ(Count("SELECT count(*) FROM Chemicals WHERE recordId = 'F-1-c1' AND parentRecordId = 'F-1'"), 1);
    // The stored chemical, seeded with true, carries the storage location F-1-c1-location, and
    // both remain untouched.
    EXPECT_EQ(Count("SELECT count(*) FROM StorageLocations WHERE recordId = 'F-1-c1-location'"), 1);
}

TEST_F(IntegrationTest, ContactsAreMergedByContent)
{
    struct Case {
        const char* name;
        const char* change;  // applied to the staged contact
        bool addedAsNew;
    };
    // A staged contact merges into the stored one when it equals it or has fewer phones. One more
    // phone or a first name in another case makes it a new contact, so the comparison is
    // case-sensitive.
    const Case cases[] = {
        {"equal", "", false},
        {"fewer phones", "DELETE FROM Phones WHERE recordId = 'C-1-phone1'", false},
        {"another phone",
         "INSERT INTO Phones (recordId, parentRecordId, phoneType, phoneNumber) VALUES ('C-1-x', 'C-1', 'Fax', "
         "'555-0177')",
         true},
        {"name in another case", "UPDATE Contacts SET firstName = 'ANN'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        seed::Facility(gDB.db, "F-EXIST", "TX");
        seed::Contact(gDB.db, "C-1", {"Owner/Operator"});
        seed::Link(gDB.db, "C-1", "F-EXIST");
        seed::Facility(staging, "F-9", "TX");
        seed::Contact(staging, "C-1", {"Owner/Operator"});
        seed::Link(staging, "C-1", "F-9");
        // 'twice' repeats the C-1→F-9 pair, and 'no-facility' points at a facility the file does
        // not bring. The checks expect the first to collapse and the second to be dropped.
        Exec(staging,
             "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) VALUES ('twice', 'C-1', "
             "'F-9'), ('no-facility', 'C-1', 'F-MISSING')");
        if (*c.change)
            Exec(staging, c.change);
        ASSERT_EQ(Integrate("generate"), "ok");

        const std::string linked = Value("SELECT contactRecordId FROM ContactLinks WHERE facilityRecordId = 'F-9'");
        // The duplicated pair arrives as a single link.
        EXPECT_EQ(Count("SELECT count(*) FROM ContactLinks WHERE facilityRecordId = 'F-9'"), 1);
        EXPECT_EQ(Count("SELECT count(*) FROM ContactLinks WHERE facilityRecordId = 'F-MISSING'"), 0);
        // C-1's stored link to F-EXIST is still present, and it comes first in the rows returned.
        EXPECT_EQ(Column("SELECT facilityRecordId FROM ContactLinks WHERE contactRecordId = 'C-1'").front(), "F-EXIST");
        // The stored contact's two phones are never touched, whether or not the staged contact
        // merges.
        EXPECT_EQ(Count("SELECT count(*) FROM Phones WHERE parentRecordId = 'C-1'"), 2);
        if (!c.addedAsNew) {
            EXPECT_EQ(Count("SELECT count(*) FROM Contacts"), 1);
            EXPECT_EQ(linked, "C-1");
            // The first staged link of the pair is the one kept.
            EXPECT_NE(Value("SELECT linkId FROM ContactLinks WHERE facilityRecordId = 'F-9'"), "twice");
            continue;
        }
        // The differing contact is added under a new contact identifier. Its link and phones get
        // new identifiers with their own prefixes.
        EXPECT_EQ(Count("SELECT count(*) FROM Contacts"), 2);
        EXPECT_EQ(linked.substr(0, 8), "CTVR2025");
        EXPECT_EQ(Value("SELECT substr(linkId, 1, 8) FROM ContactLinks WHERE facilityRecordId = 'F-9'"), "CKVR2025");
        const std::vector<std::string> phones =
            Column("SELECT substr(recordId, 1, 8) FROM Phones WHERE parentRecordId = '" + linked + "'");
        // The INSERT case staged a third phone, so 3 phones arrive. The renamed contact brings the
        // seed's 2.
        EXPECT_EQ(phones.size(), std::string(c.change).find("INSERT") == 0 ? 3u : 2u);
        for (const std::string& prefix : phones)
            EXPECT_EQ(prefix, "PHVR2025");
    }
}

TEST_F(IntegrationTest, AFailedIntegrationChangesNothing)
{
    // Refusals that end the integration at each of its steps: re-identifying
    // the staged rows, archiving a replaced facility, copying chemicals, the
    // contact links, and its last write, after every copy pass and the
    // attachment files.
    enum Where { kUser, kStaging, kArchive };
    struct Case {
        const char* name;
        const char* choice;
        Where where;
        const char* trigger;
    };
    const Case cases[] = {
        {"re-identifying a staged chemical", "generate", kStaging, "BEFORE UPDATE ON Chemicals"},
        {"archiving the replaced facility", "replace", kArchive, "BEFORE INSERT ON Facilities"},
        {"a chemical", "generate", kUser, "BEFORE INSERT ON Chemicals WHEN NEW.parentRecordId = 'F-2'"},
        {"a contact link", "generate", kUser, "BEFORE INSERT ON ContactLinks"},
        {"the last write", "generate", kUser, "BEFORE UPDATE ON Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SeedMatchingImport();
        // The database that refuses; it is open only while it is changed here.
        const auto inRefusingDatabase = [&](const std::string& sql) {
            if (c.where == kUser)
                return Exec(gDB.db, sql);
            sqlite3* db = nullptr;
            ASSERT_EQ(Open(c.where == kStaging ? "tmp/import.db3" : "data_deleted.db3", &db), "ok");
            Exec(db, sql);
            gDB.CloseDatabase(&db);
        };
        // Staging is closed while a trigger may be added to it and reopened afterwards, so that
        // its snapshot includes the trigger.
        gDB.CloseDatabase(&staging);
        inRefusingDatabase(std::string("CREATE TRIGGER refuse ") + c.trigger +
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        ASSERT_EQ(Open("tmp/import.db3", &staging), "ok");
        const std::string userBefore = Dump(gDB.db);
        const std::string stagingBefore = Dump(staging);
        // The revalidation flag is recorded so that a failed integration can be shown not to have
        // set it.
        const bool flagBefore = gQVF._settingsRecord.jsonTree.O("databaseNeedsRevalidation").GetAsBoolean();

        int numFacilities = 0;
        const std::string status = Integrate(c.choice, numFacilities);
        EXPECT_NE(status, "ok");
        // numFacilities is filled in even when the integration then fails.
        EXPECT_EQ(numFacilities, 2);
        EXPECT_FALSE(gQVF._importIntegrationCommitted);
        EXPECT_EQ(Dump(gDB.db), userBefore);
        ASSERT_EQ(Open("tmp/import.db3", &staging), "ok");
        // The staging database must be unchanged too. Under generate its rows are re-identified
        // there, and that must be undone on failure.
        EXPECT_EQ(Dump(staging), stagingBefore);
        EXPECT_FALSE(Exists("attachments/F-2"));
        // Neither the new facility folder nor the intermediate tmp/attachments_integrating folder
        // may remain.
        EXPECT_FALSE(Exists("tmp/attachments_integrating"));
        EXPECT_EQ(ReadFile("attachments/F-1/old.pdf"), "old");
        EXPECT_EQ(gQVF._settingsRecord.jsonTree.O("databaseNeedsRevalidation").GetAsBoolean(), flagBefore);

        // The same staged import integrates once the refusal is gone.
        gDB.CloseDatabase(&staging);
        // After the trigger is dropped, the same seeded data is integrated again in full, which
        // shows the failed run left nothing in the way.
        inRefusingDatabase("DROP TRIGGER refuse");
        ASSERT_EQ(Integrate(c.choice), "ok");
        EXPECT_EQ(Count("SELECT count(*) FROM Facilities"), std::string(c.choice) == "generate" ? 3 : 2);
        EXPECT_EQ(ReadFile("attachments/F-2/plan.pdf"), "plan");
    }
}

// A staged link keeps its identifier unless its facility or its contact
// comes in under a new one; then it gets a new one as well.
TEST_F(IntegrationTest, ALinkGetsANewIdentifierOnlyWithItsFacilityOrContact)
{
    // seed::Link names each link "<contact>-><facility>", and these are the identifiers the kept
    // links are compared with.
    const std::vector<std::string> staged = {"C-1->F-1", "C-1->F-2", "C-2->F-1", "C-2->F-2"};
    struct Case {
        const char* choice;
        bool contactDiffers;              // C-1 comes in under a new identifier
        std::vector<std::string> renewed;  // the staged links that get a new identifier
    };
    // Replace with equal contacts renews nothing. A differing C-1 renews its two links. Under
    // generate F-1 matches, so the two links to F-1 are renewed. Both together renew the union of
    // three.
    const Case cases[] = {
        {"replace", false, {}},
        {"replace", true, {"C-1->F-1", "C-1->F-2"}},
        {"generate", false, {"C-1->F-1", "C-2->F-1"}},
        {"generate", true, {"C-1->F-1", "C-1->F-2", "C-2->F-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + (c.contactDiffers ? ", contact differs" : ", contact equal"));
        TearDown();
        SetUp();
        // C-1 is also linked to F-3, so that replacing F-1 keeps it stored.
        for (const char* facility : {"F-1", "F-3"}) {
            seed::Facility(gDB.db, facility, "TX");
            seed::Link(gDB.db, "C-1", facility);
        }
        seed::Contact(gDB.db, "C-1", {"Owner/Operator"});
        seed::Facility(staging, "F-1", "TX");
        seed::Facility(staging, "F-2", "TX");
        seed::Contact(staging, "C-1", {"Owner/Operator"});
        seed::Contact(staging, "C-2", {"Emergency Contact"});
        for (const char* contact : {"C-1", "C-2"})
            for (const char* facility : {"F-1", "F-2"})
                seed::Link(staging, contact, facility);
        if (c.contactDiffers)
            Exec(staging, "UPDATE Contacts SET title = 'Director' WHERE recordId = 'C-1'");
        ASSERT_EQ(Integrate(c.choice), "ok");

        // kept keeps the staged order, which is also alphabetical, so it can be compared with the
        // ORDER BY linkId result.
        std::vector<std::string> kept;
        for (const std::string& link : staged)
            if (std::find(c.renewed.begin(), c.renewed.end(), link) == c.renewed.end())
                kept.push_back(link);
        // Only the incoming links carry the stamp, so the stored links to F-1 and F-3 are left out
        // of both checks.
        const std::string incoming = " FROM ContactLinks WHERE importDateTime = '" + std::string(kStamp) + "'";
        EXPECT_EQ(Column("SELECT linkId" + incoming + " AND linkId NOT LIKE 'CKVR2025%' ORDER BY linkId"), kept);
        EXPECT_EQ(Count("SELECT count(*)" + incoming + " AND linkId LIKE 'CKVR2025%'"),
                  static_cast<int>(c.renewed.size()));
    }
}

// A file that brings back every facility, each naming the one contact the
// company shares among them: replacing them leaves that contact stored once,
// linked to each facility once, and the contact of one facility with it.
TEST_F(IntegrationTest, AContactSharedByEveryReplacedFacilityIsLinkedToEachOnce)
{
    const std::vector<std::string> facilities = {"F-1", "F-2", "F-3"};
    // Both databases receive the same contacts, facilities and links: C-S linked to all three
    // facilities and C-1 linked to F-1.
    for (sqlite3* db : {gDB.db, staging}) {
        seed::Contact(db, "C-S", {"Emergency Contact"});
        seed::Contact(db, "C-1", {"Owner/Operator"});
        for (const std::string& facility : facilities) {
            seed::Facility(db, facility, "TX");
            seed::Link(db, "C-S", facility);
        }
        seed::Link(db, "C-1", "F-1");
    }
    // The file's link to F-2 spells the shared contact in other case.
    Exec(staging, "UPDATE ContactLinks SET contactRecordId = 'c-s' WHERE facilityRecordId = 'F-2'");
    ASSERT_EQ(Integrate("replace"), "ok");

    // Neither contact is added twice, and no contact c-s appears. The link written as 'c-s' keeps
    // its spelling and sorts last, because the default binary order puts uppercase first.
    EXPECT_EQ(Column("SELECT recordId FROM Contacts ORDER BY recordId"), (std::vector<std::string>{"C-1", "C-S"}));
    EXPECT_EQ(Column("SELECT contactRecordId || '>' || facilityRecordId FROM ContactLinks ORDER BY 1"),
              (std::vector<std::string>{"C-1>F-1", "C-S>F-1", "C-S>F-3", "c-s>F-2"}));
    // All four incoming links carry the stamp: C-1→F-1 plus one C-S link per facility.
    EXPECT_EQ(Count("SELECT count(*) FROM ContactLinks WHERE importDateTime = '" + std::string(kStamp) + "'"), 4);
    // The replaced rows went to the archive, the links with them.
    EXPECT_EQ(Archive("SELECT count(*) FROM Facilities"), "3");
    EXPECT_EQ(Archive("SELECT count(*) FROM ContactLinks"), "4");
}

TEST_F(IntegrationTest, AStagingDatabaseThatFailsWhileBeingReadIntegratesNothing)
{
    // One transaction keeps the 605 inserts fast and writes the facilities ahead of the chemicals.
    Exec(staging, "BEGIN");
    for (int i = 0; i < 5; ++i)
        seed::Facility(staging, "F-" + std::to_string(i), "TX");
    // 600 chemicals grow the file past the 16384-byte minimum checked below, so the damaged last
    // quarter covers at least 4096 bytes.
    for (int i = 0; i < 600; ++i)
        seed::Chemical(staging, "F-0", "F-0-c" + std::to_string(i), false);
    Exec(staging, "COMMIT");
    gDB.CloseDatabase(&staging);
    // Damage the last quarter of the file, where the chemicals are: the
    // facilities copy, then reading a chemical fails, which must end the
    // integration rather than pass for the end of the rows.
    std::string bytes = ReadFile("tmp/import.db3");
    ASSERT_GT(bytes.size(), 16384u);
    // Overwrites the last quarter of the file with a fixed byte.
    for (size_t i = bytes.size() * 3 / 4; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(0xA5);
    WriteFile("tmp/import.db3", bytes);
    const std::string before = Dump(gDB.db);

    // The helper Integrate is not used because the staging connection is already closed and the
    // file has been rewritten.
    StagingPassDone(kStamp);
    int numFacilities = 0;
    // The read failure must make the integration fail, and nothing of the facilities read before
    // it may stay.
    EXPECT_NE(gQVF.IntegrateImportRecords("replace", kStamp, numFacilities), "ok");
    EXPECT_EQ(Dump(gDB.db), before);
}

TEST_F(IntegrationTest, AttachmentFoldersMergeIntoTheStoreAndNothingElseIsCopied)
{
    // Only F-2 and F-3 are staged facilities. The other entries under tmp/attachments are a loose
    // file, a subfolder, a file symlink and a folder symlink.
    seed::Facility(staging, "F-2", "TX");
    seed::Facility(staging, "F-3", "TX");
    WriteFile("attachments/F-2/same.txt", "stored");
    WriteFile("attachments/F-2/keep.txt", "kept");
    WriteFile("tmp/attachments/F-2/same.txt", "staged");
    WriteFile("tmp/attachments/F-2/inner/deep.txt", "deep");
    WriteFile("tmp/attachments/loose.txt", "loose");
    Poco::File(folder + "/tmp/attachments/F-3").createDirectories();
    WriteFile("outside/secret.txt", "secret");
    ASSERT_EQ(symlink((folder + "/outside").c_str(), (folder + "/tmp/attachments/F-link").c_str()), 0);
    ASSERT_EQ(symlink((folder + "/outside/secret.txt").c_str(), (folder + "/tmp/attachments/F-2/link.txt").c_str()), 0);

    ASSERT_EQ(Integrate("replace"), "ok");
    // A staged file replaces the stored one of the same name, and other stored files stay.
    EXPECT_EQ(ReadFile("attachments/F-2/same.txt"), "staged");
    EXPECT_EQ(ReadFile("attachments/F-2/keep.txt"), "kept");
    // Only regular files directly inside a staged facility's folder are copied. Subfolders,
    // symlinks, loose files and the symlinked folder are left behind.
    EXPECT_FALSE(Exists("attachments/F-2/inner"));
    EXPECT_FALSE(Exists("attachments/F-2/link.txt"));
    EXPECT_FALSE(Exists("attachments/loose.txt"));
    EXPECT_FALSE(Exists("attachments/F-link"));
    // F-3's empty staged folder still yields a store folder.
    EXPECT_TRUE(Poco::File(folder + "/attachments/F-3").isDirectory());
    EXPECT_FALSE(Exists("tmp/attachments_integrating"));
    // Copying leaves the staged files in place.
    EXPECT_EQ(ReadFile("tmp/attachments/F-2/same.txt"), "staged");
}

TEST_F(IntegrationTest, AStoreFolderThatLeadsOutsideIsNotWrittenThrough)
{
    seed::Facility(staging, "F-3", "TX");
    WriteFile("tmp/attachments/F-3/plan.pdf", "plan");
    Poco::File(folder + "/outside").createDirectories();
    Poco::File(folder + "/attachments").createDirectories();
    // The store folder for F-3 is a symlink leading outside the data folder.
    ASSERT_EQ(symlink((folder + "/outside").c_str(), (folder + "/attachments/F-3").c_str()), 0);

    const std::string status = Integrate("replace");
    // The folder error is reported in the returned status, but the records are already committed
    // by then.
    EXPECT_NE(status.find("unable create facility attachments folder"), std::string::npos) << status;
    // The records are committed; only the file stayed out of the store.
    EXPECT_TRUE(gQVF._importIntegrationCommitted);
    EXPECT_EQ(Count("SELECT count(*) FROM Facilities WHERE recordId = 'F-3'"), 1);
    // No file is written through the link.
    EXPECT_FALSE(Exists("outside/plan.pdf"));
}

TEST_F(IntegrationTest, TheRevalidationMarkIsSetWithTheRecordsAndClearedOnlyByASuccessfulCheck)
{
    SeedMatchingImport();
    ASSERT_EQ(Integrate("replace"), "ok");
    const std::string storedSettings = "SELECT json FROM Settings WHERE type = 'settings'";
    ASSERT_EQ(Count("SELECT count(*) FROM Settings WHERE type = 'settings'"), 1) << Value("SELECT json FROM Settings");
    // The integration writes the mark true into the stored settings JSON, and the search depends
    // on its exact spacing.
    EXPECT_NE(Value(storedSettings).find("\"databaseNeedsRevalidation\": true"), std::string::npos)
        << Value(storedSettings);

    ASSERT_EQ(gQVF.RevalidateDatabaseAfterImport(), "ok");
    EXPECT_NE(Value(storedSettings).find("\"databaseNeedsRevalidation\": false"), std::string::npos);
    // The successful check writes the mark false and leaves validation flags on the imported
    // chemical F-2-c1.
    EXPECT_NE(Value("SELECT validationFlags FROM Chemicals WHERE recordId = 'F-2-c1'"), "0");

    // The mark is set again in memory. Dropping a table that the check reads makes it fail, and
    // the mark must stay true.
    gQVF._settingsRecord.jsonTree.SetObjectPropertyB("databaseNeedsRevalidation", true);
    Exec(gDB.db, "DROP TABLE StorageLocations");
    EXPECT_NE(gQVF.RevalidateDatabaseAfterImport(), "ok");
    EXPECT_TRUE(gQVF._settingsRecord.jsonTree.O("databaseNeedsRevalidation").GetAsBoolean());
}

TEST_F(IntegrationTest, OnlyTheLastValidStagingPassIsIntegratedAndOnlyOnce)
{
    SeedMatchingImport();
    gDB.CloseDatabase(&staging);
    const std::string before = Dump(gDB.db);
    struct Case {
        const char* name;
        bool valid;
        bool cancelled;
        const char* stamp;
    };
    // Refused: no pass at all, a pass with errors, a cancelled pass, and a valid pass whose stamp
    // differs from the requested one by one millisecond.
    const Case refused[] = {
        {"none ran", false, false, ""},
        {"with errors", false, false, kStamp},
        {"cancelled", true, true, kStamp},
        {"another pass", true, false, "2025-06-01 10:00:00.001"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        ImportStagingResult pass;
        pass.valid = c.valid;
        pass.cancelled = c.cancelled;
        pass.stamp = c.stamp;
        gQVF.SetLastImportStagingResult(pass);
        int numFacilities = 0;
        const std::string status = gQVF.IntegrateImportRecords("generate", kStamp, numFacilities);
        EXPECT_NE(status.find("cannot be integrated"), std::string::npos) << status;
        EXPECT_EQ(Dump(gDB.db), before);
    }
    StagingPassDone(kStamp);
    int numFacilities = 0;
    // Only a valid, uncancelled pass with the same stamp is accepted.
    ASSERT_EQ(gQVF.IntegrateImportRecords("generate", kStamp, numFacilities), "ok");
    const std::string once = Dump(gDB.db);
    // The accepted pass is used up: a second call with the same stamp fails and the database stays
    // as after the first.
    EXPECT_NE(gQVF.IntegrateImportRecords("generate", kStamp, numFacilities), "ok");
    EXPECT_EQ(Dump(gDB.db), once);
}

TEST_F(IntegrationTest, TheUserTablesKeepEveryIndexWhetherTheyWereEmptyOrNot)
{
    // Tables that were empty have their indexes built after the rows; a
    // failure late in the integration must leave them as they were too.
    struct Case {
        const char* name;
        bool emptyUserTables;
        const char* refusal;  // nullptr: none
    };
    const Case cases[] = {
        {"rows already stored", false, nullptr},
        {"empty tables", true, nullptr},
        {"empty tables, refused at the last write", true,
         "CREATE TRIGGER refuse BEFORE UPDATE ON Settings BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        // The incoming contact is linked to two facilities.
        {"empty tables, an index that cannot be built again", true,
         "CREATE UNIQUE INDEX one_link_per_contact ON ContactLinks ( contactRecordId )"},
    };
    const char* const kUserTables[] = {
        "Facilities",       "StateFieldsFacilities", "FacilityIds", "Attachments",          "Phones",
        "Contacts",         "ContactLinks",          "Chemicals",   "StateFieldsChemicals", "StorageLocations",
        "MixtureComponents"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SeedMatchingImport();
        if (c.emptyUserTables)
            for (const char* table : kUserTables)
                Exec(gDB.db, std::string("DELETE FROM ") + table);
        const bool refused = c.refusal != nullptr;
        if (refused)
            Exec(gDB.db, c.refusal);
        // Index names and definitions are compared, so an index dropped and rebuilt differently
        // would also show.
        const std::string indexes = "SELECT name || ' ' || sql FROM sqlite_master WHERE type = 'index' ORDER BY name";
        const std::vector<std::string> before = Column(indexes);
        ASSERT_GT(before.size(), 10u);

        EXPECT_EQ(Integrate("generate") == "ok", !refused);
        EXPECT_EQ(Column(indexes), before);
        // Refused runs keep the emptied tables, giving 0. Empty tables take F-1 and F-2, giving 2.
        // Stored rows give F-1 plus two incoming, giving 3.
        EXPECT_EQ(Count("SELECT count(*) FROM Facilities"), refused ? 0 : c.emptyUserTables ? 2 : 3);
        // No temporary table or index may be left behind.
        EXPECT_EQ(Count("SELECT count(*) FROM sqlite_temp_master"), 0);
    }
}

TEST_F(IntegrationTest, StagedValuesArriveAsTheRecordWouldStoreThem)
{
    // Each staged value, after the staging pass's own changes, and what the
    // user's table holds after the integration.
    struct Case {
        const char* column;
        const char* staged;
        const char* stored;
    };
    // The stored marker becomes NULL, validation flags are reset to 0, and a quoted name keeps its
    // quotes.
    const Case cases[] = {
        {"feesTotal", "-1000000", "NULL"},  // the empty number a year fix-up writes
        {"feesTotal", "12.5", "12.5"},     {"longitude", "-97.25", "-97.25"},
        {"validationFlags", "7", "0"},     {"facilityName", "'Plant ''A'''", "Plant 'A'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.staged);
        TearDown();
        SetUp();
        seed::Facility(staging, "F-5", "TX");
        // The staged value goes in as SQL text, which is why the name is written with doubled
        // quotes.
        Exec(staging, std::string("UPDATE Facilities SET ") + c.column + " = " + c.staged);
        ASSERT_EQ(Integrate("generate"), "ok");
        // coalesce makes a NULL read back as the text 'NULL' for comparison.
        EXPECT_EQ(Value(std::string("SELECT coalesce(") + c.column + ", 'NULL') FROM Facilities"), c.stored);
        // The stamp replaces whatever importDateTime the seed gave the staged row.
        EXPECT_EQ(Value("SELECT importDateTime FROM Facilities"), kStamp);
    }
}

TEST_F(IntegrationTest, AMissingStagingDatabaseIsRefusedWithoutCreatingOne)
{
    gDB.CloseDatabase(&staging);
    StagingPassDone(kStamp);
    // The pass is marked done, but its database file is gone before the integration runs.
    Poco::File(folder + "/tmp/import.db3").remove();
    int numFacilities = 0;
    EXPECT_NE(gQVF.IntegrateImportRecords("generate", kStamp, numFacilities), "ok");
    // The refusal must not leave a new, empty database file at that path.
    EXPECT_FALSE(Exists("tmp/import.db3"));
}

}  // namespace
}  // namespace importintegrate
