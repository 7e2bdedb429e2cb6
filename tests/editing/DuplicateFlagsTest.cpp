// DuplicateFlagsTest.cpp
//
// The validation flags a "duplicate-facility" copy is stored with, through
// the running server: for sources with problems at every level (the facility,
// its identifiers and attachments, its chemicals and their children, its
// contacts, Utah State IDs), every flag of each copy must be what a whole
// revalidation of the database gives it afterwards; and the copied rows keep
// the source's values.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "EditingServerFixture.h"
#include "RecordChangesFixture.h"
#include "records/DatabaseSettingsRecord.h"
#include "records/EpcraMixtureComponent.h"

namespace {

void ExecWhileSeeding(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
}

void SeedIdentifiers(sqlite3* db, const std::string& facilityId)
{
    seed::FacilityIdentifier(db, facilityId, "Dun & Bradstreet", "123456789");
    seed::FacilityIdentifier(db, facilityId, "NAICS", "111110");
}

// A facility whose own fields, identifiers and contacts are complete.
void SeedPlainFacility(sqlite3* db, const std::string& id, const std::string& state)
{
    seed::Facility(db, id, state);
    SeedIdentifiers(db, id);
    seed::RequiredContacts(db, id);
}

void SeedRevalidationMark(sqlite3* db)
{
    DatabaseSettingsRecord settings;
    settings.type = "settings";
    settings.jsonTree.ParseJsonStringToObject("{\"databaseNeedsRevalidation\": true}");
    settings.Changed();
    ASSERT_EQ(settings.AddToDatabase(db), "ok");
}

void SeedDuplicateSources(sqlite3* db, const std::string& dataFolder)
{
    // Iowa, clean but for a chemical that is both pure and a mixture: the
    // facility's warning comes from that chemical alone.
    seed::CompleteFacility(db, "F-IAWARN", "IA", dataFolder);
    seed::Contact(db, "F-IAWARN-emergency2", {"Emergency Contact"});
    seed::Link(db, "F-IAWARN-emergency2", "F-IAWARN");
    seed::Chemical(db, "F-IAWARN", "F-IAWARN-both", true, "Brine");
    ExecWhileSeeding(db, "UPDATE Chemicals SET mixture = 1 WHERE recordId = 'F-IAWARN-both'");

    // Texas, with its own state-field rules.
    seed::CompleteFacility(db, "F-TX", "TX", dataFolder);

    // Utah: the copy leaves its State ID behind and misses one.
    seed::CompleteFacility(db, "F-UT", "UT", dataFolder);
    seed::FacilityIdentifier(db, "F-UT", "State ID", "UT123456");

    // A Utah state stored in lower case: the copy keeps the State ID, which
    // it then shares with its source.
    SeedPlainFacility(db, "F-UTLOWER", "ut");
    seed::Chemical(db, "F-UTLOWER", "F-UTLOWER-c", true);
    seed::FacilityIdentifier(db, "F-UTLOWER", "State ID", "UT654321");

    // Rhode Island with problems everywhere: no identifiers, no attachments,
    // a malformed zip code, an incomplete contact, a chemical without
    // storage locations, a chemical that is pure and a mixture with a
    // nameless component and an empty storage location, and a
    // hazard-free chemical whose storage location is fine.
    seed::Facility(db, "F-RI", "RI");
    ExecWhileSeeding(db, "UPDATE Facilities SET streetAddressZipcode = '1234' WHERE recordId = 'F-RI'");
    seed::Contact(db, "F-RI-bad", {"Emergency Contact"}, false);
    seed::Link(db, "F-RI-bad", "F-RI");
    seed::Contact(db, "F-RI-owner", {"Owner / Operator", "Chemical Carrier"});
    seed::Link(db, "F-RI-owner", "F-RI");
    seed::Chemical(db, "F-RI", "F-RI-nolocation", false, "Acid");
    seed::Chemical(db, "F-RI", "F-RI-mix", false, "Blend");
    ExecWhileSeeding(db, "UPDATE Chemicals SET mixture = 1 WHERE recordId = 'F-RI-mix'");
    EpcraMixtureComponent component;
    component.parentRecordId = "F-RI-mix";
    component.recordId = "F-RI-mix-component";
    seed::Store(db, component);
    EpcraStorageLocation location;
    location.parentRecordId = "F-RI-mix";
    location.recordId = "F-RI-mix-location";
    seed::Store(db, location);
    seed::Chemical(db, "F-RI", "F-RI-nohazard", true, "Sand");
    ExecWhileSeeding(db, "UPDATE Chemicals SET hazardExplosive = 0 WHERE recordId = 'F-RI-nohazard'");

    // New Hampshire with its site plan: the copy has neither the plan's
    // box nor the file.
    seed::CompleteFacility(db, "F-NH", "NH", dataFolder);

    // Connecticut: a carrier named in a chemical's state fields asks for a
    // Chemical Carrier contact.
    SeedPlainFacility(db, "F-CT", "CT");
    seed::Chemical(db, "F-CT", "F-CT-c", true);
    seed::ChemicalCarrier(db, "F-CT-c", "CT", "Acme Haulers");

    // Massachusetts: an extremely hazardous chemical asks for a carrier too.
    SeedPlainFacility(db, "F-MA", "MA");
    seed::Chemical(db, "F-MA", "F-MA-c", true);
    ExecWhileSeeding(db, "UPDATE Chemicals SET ehs = 1 WHERE recordId = 'F-MA-c'");

    // Iowa with every chemical below the reporting thresholds, and Texas
    // with no chemical at all.
    SeedPlainFacility(db, "F-IA", "IA");
    seed::Chemical(db, "F-IA", "F-IA-c", true);
    ExecWhileSeeding(db, "UPDATE Chemicals SET belowReportingThresholds = 1 WHERE recordId = 'F-IA-c'");
    SeedPlainFacility(db, "F-EMPTY", "TX");

    seed::Contact(db, "C-spare", {"Other"});
    SeedRevalidationMark(db);
}

class DuplicateFlagsServer : public recordchanges::RecordChangesServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([this](sqlite3* db) { SeedDuplicateSources(db, dataFolder); });
        StartServer();
        // The sources' stored flags are current before anything is copied.
        RevalidateDatabase();
    }

    // "<facility flags>:<chemical flags in row order>" of each copy of the
    // source, in row order.
    std::string FlagsOfCopies(const std::string& source)
    {
        return Query("SELECT group_concat(flags, ' ') FROM (SELECT f.validationFlags || ':' || "
                     "IFNULL((SELECT group_concat(c.validationFlags, ',') FROM (SELECT validationFlags FROM "
                     "Chemicals WHERE parentRecordId = f.recordId ORDER BY rowid) c), '') AS flags "
                     "FROM Facilities f WHERE f.facilityName LIKE 'Facility " +
                     source + " (Duplicate%' ORDER BY f.rowid)");
    }
};

// The rows of a table that belong to the facility (directly, or through its
// chemicals), in row order, with every listed column quoted.
std::string CopiedValuesSql(const std::string& table, const std::vector<std::string>& columns, bool ofChemicals,
                            const std::string& facilityId)
{
    std::string quoted;
    for (const std::string& column : columns)
        quoted += (quoted.empty() ? "quote(t." : " || '|' || quote(t.") + column + ")";
    const std::string rows = ofChemicals
        ? "FROM " + table + " t JOIN Chemicals c ON t.parentRecordId = c.recordId WHERE c.parentRecordId = '" +
            facilityId + "' ORDER BY c.rowid, t.rowid"
        : "FROM " + table + " t WHERE t.parentRecordId = '" + facilityId + "' ORDER BY t.rowid";
    return "SELECT group_concat(v, ';') FROM (SELECT " + quoted + " AS v " + rows + ")";
}

TEST_F(DuplicateFlagsServer, EveryFlagOfACopyIsWhatAFullRevalidationGives)
{
    const struct {
        const char* source;
        int copies;
    } cases[] = {
        {"F-IAWARN", 1}, {"F-TX", 1}, {"F-UT", 2}, {"F-UTLOWER", 1}, {"F-RI", 3},
        {"F-NH", 1},     {"F-CT", 1}, {"F-MA", 1}, {"F-IA", 1},      {"F-EMPTY", 2},
    };
    std::map<std::string, std::string> copied;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        GenericTreeElement actions = Add("duplicate-facility", c.source, "", c.copies);
        if (c.copies == 1) {
            GenericTreeElement added = Only(actions, "record-added");
            EXPECT_EQ(added.O("record").O("module").GetAsString(false), "facilities");
            EXPECT_EQ(added.O("record").O("recordId").GetAsString(false).rfind("FAVR", 0), 0u);
        } else {
            GenericTreeElement added = Only(actions, "duplicate-records-added");
            EXPECT_EQ(std::to_string(added.O("totalRecords").O("facilities").GetAsInteger()),
                      Query("SELECT count(*) FROM Facilities"));
        }
        copied[c.source] = FlagsOfCopies(c.source);
        EXPECT_EQ(std::count(copied[c.source].begin(), copied[c.source].end(), ' ') + 1, c.copies) << copied[c.source];
    }

    // The copies hold the source's values (the chemicals' stored flags too),
    // except the columns a copy changes.
    const struct {
        const char* table;
        bool ofChemicals;
        std::vector<std::string> columns;
    } tables[] = {
        {"Chemicals",
         false,
         {"chemName", "casNumber", "ehs", "pure", "mixture", "solid", "liquid", "gas", "belowReportingThresholds",
          "hazardExplosive", "aveAmount", "maxAmount", "daysOnSite", "validationFlags"}},
        {"StorageLocations", true, {"locationDescription", "storageType", "pressure", "temperature", "amount"}},
        {"MixtureComponents", true, {"componentName", "casNumber", "ehs", "componentPercentagePercentage"}},
        {"StateFieldsChemicals", true, {"importDateTime", "state", "text08"}},
    };
    for (const auto& c : cases) {
        const std::string copyId = Query("SELECT recordId FROM Facilities WHERE facilityName LIKE 'Facility " +
                                         std::string(c.source) + " (Duplicate%' ORDER BY rowid LIMIT 1");
        for (const auto& t : tables)
            EXPECT_EQ(Query(CopiedValuesSql(t.table, t.columns, t.ofChemicals, copyId)),
                      Query(CopiedValuesSql(t.table, t.columns, t.ofChemicals, c.source)))
                << c.source << " " << t.table;
    }

    MarkDatabaseForRevalidation("C-spare");
    RevalidateDatabase();
    std::set<std::string> facilityFlags;
    for (const auto& c : cases) {
        EXPECT_EQ(FlagsOfCopies(c.source), copied[c.source]) << c.source;
        facilityFlags.insert(copied[c.source].substr(0, copied[c.source].find(':')));
    }
    // The sources cover every stored outcome, so that equal flags mean something.
    EXPECT_EQ(facilityFlags, (std::set<std::string>{"4", "1024", "1028"}));
    EXPECT_EQ(Query("SELECT group_concat(flags) FROM (SELECT DISTINCT c.validationFlags AS flags FROM Chemicals c "
                    "JOIN Facilities f ON c.parentRecordId = f.recordId WHERE f.facilityName LIKE '%(Duplicate%' "
                    "ORDER BY flags)"),
              "0,4,1024,1028");
}

// A copy whose chemicals cannot all be written is not made at all: the
// reply names the failed step and no row of the copy stays.
TEST_F(DuplicateFlagsServer, ACopyThatFailsLeavesNoRowBehind)
{
    const std::string before = Query("SELECT (SELECT count(*) FROM Facilities) || ' ' || (SELECT count(*) FROM "
                                     "Chemicals) || ' ' || (SELECT count(*) FROM ContactLinks) || ' ' || (SELECT "
                                     "count(*) FROM StorageLocations)");
    editing::ExecOn(dataFile,
                    "CREATE TRIGGER refuseComponents BEFORE INSERT ON MixtureComponents BEGIN "
                    "SELECT RAISE(ABORT, 'components are read-only'); END");
    GenericTreeElement error = Only(Add("duplicate-facility", "F-RI", "", 1), "show-error");
    const std::string message = error.O("message").GetAsString(false);
    EXPECT_EQ(message.rfind("DuplicateFacility() could not copy the chemicals: ", 0), 0u) << message;
    EXPECT_NE(message.find("components are read-only"), std::string::npos) << message;
    EXPECT_EQ(Query("SELECT (SELECT count(*) FROM Facilities) || ' ' || (SELECT count(*) FROM Chemicals) || ' ' || "
                    "(SELECT count(*) FROM ContactLinks) || ' ' || (SELECT count(*) FROM StorageLocations)"),
              before);
}

}  // namespace
