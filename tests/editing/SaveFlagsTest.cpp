// SaveFlagsTest.cpp
//
// A one-field save revalidates only what the field can change, and must give
// what a full revalidation gives: for saves of facility, chemical and
// chemical child fields (those the chemical rules read, the facility's state
// and notes, those the facility rules read through its chemicals, EHS,
// below thresholds and the Carrier state field, and fields neither reads),
// the reply's problems and child order must be those of a full validation of
// the page's record, and every stored flag what a whole-database
// revalidation gives afterwards.
#include <set>
#include <string>

#include "EditingServerFixture.h"
#include "RecordChangesFixture.h"
#include "records/DatabaseSettingsRecord.h"

namespace saveflags {

constexpr char kUnclassifiedHazard[] = "Hazard not otherwise classified";

void Exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
}

// A facility with its identifiers, the contacts every facility needs and
// the second emergency contact Iowa asks for, and one chemical.
void SeedFacilityWithChemical(sqlite3* db, const std::string& id, const std::string& state)
{
    seed::Facility(db, id, state);
    seed::FacilityIdentifier(db, id, "Dun & Bradstreet", "123456789");
    seed::FacilityIdentifier(db, id, "NAICS", "111110");
    seed::RequiredContacts(db, id);
    seed::Contact(db, id + "-emergency2", {"Emergency Contact"});
    seed::Link(db, id + "-emergency2", id);
    seed::Chemical(db, id, id + "-c", true);
}

void SeedSaveFlagSources(sqlite3* db, const std::string& dataFolder)
{
    // Texas, in error for its state fields, with a chemical in error (no
    // storage location).
    seed::CompleteFacility(db, "F-TX", "TX", dataFolder);
    seed::Chemical(db, "F-TX", "F-TX-noloc", false, "Acid");

    // Iowa, clean, with a chemical whose unclassified hazard asks for the
    // facility's notes, and a rule for facilities whose chemicals are all
    // below the thresholds.
    SeedFacilityWithChemical(db, "F-IA", "IA");
    Exec(db, "UPDATE Facilities SET notes = 'Kept in the north shed' WHERE recordId = 'F-IA'");
    seed::Chemical(db, "F-IA", "F-IA-unclassified", true, "Resin");
    int hazard = 0;
    while (EpcraChemical::GetHazardCategory(hazard) != kUnclassifiedHazard)
        ++hazard;
    Exec(db,
         "UPDATE Chemicals SET " + EpcraChemical::GetHazardFieldName(hazard) +
             " = 1 WHERE recordId = 'F-IA-unclassified'");

    // Massachusetts asks for a carrier contact once a chemical is EHS, and
    // Connecticut once a chemical names a carrier.
    SeedFacilityWithChemical(db, "F-MA", "MA");
    Exec(db, "UPDATE Chemicals SET chemName = 'Ammonia', casNumber = '7664-41-7' WHERE recordId = 'F-MA-c'");
    Exec(db,
         "UPDATE Facilities SET county = 'Suffolk', latitude = 42.3601, longitude = -71.0589 "
         "WHERE recordId = 'F-MA'");
    SeedFacilityWithChemical(db, "F-CT", "CT");
    Exec(db,
         "UPDATE Facilities SET county = 'Hartford', latitude = 41.7658, longitude = -72.6734 "
         "WHERE recordId = 'F-CT'");
    seed::Chemical(db, "F-CT", "F-CT-c2", true, "Salt");
    seed::ChemicalCarrier(db, "F-CT-c", "CT", "Acme Haulers");

    // Iowa again, clean, with two clean chemicals.
    SeedFacilityWithChemical(db, "F-IA2", "IA");
    seed::Chemical(db, "F-IA2", "F-IA2-c2", true, "Salt");

    seed::Contact(db, "C-spare", {"Other"});
    DatabaseSettingsRecord settings;
    settings.type = "settings";
    settings.jsonTree.ParseJsonStringToObject("{\"databaseNeedsRevalidation\": true}");
    settings.Changed();
    ASSERT_EQ(settings.AddToDatabase(db), "ok");
}

class SaveFlagsServer : public recordchanges::RecordChangesServer {
protected:
    void SetUp() override
    {
        PrepareDataFolder(true);
        SeedData([this](sqlite3* db) { SeedSaveFlagSources(db, dataFolder); });
        StartServer();
        // The stored flags are current before the first save.
        RevalidateDatabase();
    }

    // "<recordId>=<flags>" of every facility, chemical and contact.
    std::string AllFlags()
    {
        return Query("SELECT group_concat(entry, ' ') FROM (SELECT recordId || '=' || validationFlags AS entry FROM "
                     "(SELECT recordId, validationFlags FROM Facilities UNION ALL SELECT recordId, validationFlags "
                     "FROM Chemicals UNION ALL SELECT recordId, validationFlags FROM Contacts) ORDER BY entry)");
    }

    std::string FlagsOf(const std::string& table, const std::string& recordId)
    {
        return Query("SELECT validationFlags FROM " + table + " WHERE recordId = '" + recordId + "'");
    }

    // The problems and child order of a full validation of the record.
    GenericTreeElement FullValidation(const std::string& module, const std::string& recordId)
    {
        GenericTreeElement actions =
            Ajax("GetRecordValidationProblems",
                 R"({"module":")" + module + R"(","selectedRecord":{"recordId":")" + recordId + R"("}})");
        return Only(actions, "record-validation-problems");
    }

    static std::string SaveBody(const std::string& module, const std::string& recordId, const std::string& fields,
                                const std::string& state, const std::string& subRecordId)
    {
        return R"({"module":")" + module + R"(","selectedRecordId":")" + recordId + R"(","stateAbbreviation":")" +
            state + R"(","edits":{"selectedRecord":{"recordId":")" + recordId + "\"" +
            (subRecordId.empty() ? "" : R"(,"subRecordId":")" + subRecordId + "\"") + "}," + fields + "}}";
    }
};

TEST_F(SaveFlagsServer, EveryFlagAndTheReplyAreWhatAFullRevalidationGives)
{
    const struct {
        const char* module;
        const char* recordId;  // the page's record
        const char* fields;
        const char* state;
        const char* subRecordId;
        const char* pageModule;
    } cases[] = {
        // Facility fields no chemical rule reads.
        {"facilities", "F-TX", R"("facilityName":"Renamed plant")", "TX", "", "facilities"},
        {"facilities", "F-IA", R"("streetAddressZipcode":"1234")", "IA", "", "facilities"},
        {"facilities", "F-IA", R"("streetAddressZipcode":"12345")", "IA", "", "facilities"},
        // The notes that an unclassified hazard asks for, gone and back.
        {"facilities", "F-IA", R"("notes":"")", "IA", "", "facilities"},
        {"chemicals", "F-IA-c", R"("maxAmount":"2000")", "IA", "", "chemicals"},
        {"facilities", "F-IA", R"("notes":"Kept in the south shed")", "IA", "", "facilities"},
        // Chemical fields: the facility keeps the other chemicals' findings.
        {"chemicals", "F-TX-chem", R"("chemName":"")", "TX", "", "chemicals"},
        {"chemicals", "F-TX-noloc", R"("chemName":"Strong acid")", "TX", "", "chemicals"},
        {"chemicals", "F-TX-chem", R"("chemName":"Water")", "TX", "", "chemicals"},
        {"storageLocations", "F-TX-chem", R"("locationDescription":"")", "TX", "F-TX-chem-location", "chemicals"},
        {"storageLocations", "F-TX-chem", R"("locationDescription":"Tank farm")", "TX", "F-TX-chem-location",
         "chemicals"},
        {"chemicals", "F-IA-c", R"("chemName":"")", "IA", "", "chemicals"},
        {"chemicals", "F-IA-c", R"("chemName":"Water")", "IA", "", "chemicals"},
        // EHS asks Massachusetts for a carrier contact.
        {"chemicals", "F-MA-c", R"("ehs":"yes")", "MA", "", "chemicals"},
        {"chemicals", "F-MA-c", R"("ehs":"no")", "MA", "", "chemicals"},
        {"chemicals", "F-MA-c", R"("ehs":"yes")", "MA", "", "chemicals"},
        // Every chemical of an Iowa facility below the thresholds, then one.
        {"chemicals", "F-IA-c", R"("belowReportingThresholds":"yes")", "IA", "", "chemicals"},
        {"chemicals", "F-IA-unclassified", R"("belowReportingThresholds":"yes")", "IA", "", "chemicals"},
        {"facilities", "F-IA", R"("facilityName":"Iowa plant")", "IA", "", "facilities"},
        {"chemicals", "F-IA-c", R"("belowReportingThresholds":"no")", "IA", "", "chemicals"},
        // Connecticut's Carrier state field, cleared and named again.
        {"stateFieldsChemicals", "F-CT-c", R"("text08":"")", "CT", "F-CT-c", "chemicals"},
        {"stateFieldsChemicals", "F-CT-c", R"("text08":"Road Freight")", "CT", "F-CT-c", "chemicals"},
        {"chemicals", "F-CT-c2", R"("chemName":"Rock salt")", "CT", "", "chemicals"},
        // A new state, which the chemical rules read too.
        {"facilities", "F-MA", R"("streetAddressState":"VT")", "MA", "", "facilities"},
        {"chemicals", "F-MA-c", R"("ehs":"yes")", "VT", "", "chemicals"},
    };
    std::set<std::string> facilityFlags;
    EXPECT_EQ(FlagsOf("Facilities", "F-MA"), "4") << FullValidation("facilities", "F-MA").GetAsJson();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.recordId + " " + c.fields);
        GenericTreeElement saved =
            Only(Ajax("SaveRecordEdits", SaveBody(c.module, c.recordId, c.fields, c.state, c.subRecordId)),
                 "record-edits-saved");
        const std::string flags = AllFlags();
        GenericTreeElement full = FullValidation(c.pageModule, c.recordId);
        EXPECT_EQ(saved.O("validationProblems").GetAsJson(), full.O("validationProblems").O("problems").GetAsJson());
        EXPECT_EQ(saved.O("miniListRecordIdOrder").GetAsJson(), full.O("miniListRecordIdOrder").GetAsJson());
        MarkDatabaseForRevalidation("C-spare");
        RevalidateDatabase();
        EXPECT_EQ(AllFlags(), flags);
        for (const char* facility : {"F-TX", "F-IA", "F-MA", "F-CT"})
            facilityFlags.insert(FlagsOf("Facilities", facility));
    }
    // The cases cover every stored outcome, so that equal flags mean something.
    EXPECT_EQ(facilityFlags, (std::set<std::string>{"0", "4", "1024", "1028"}));
}

// While the whole database waits to be revalidated, a chemical's stored
// flags may be stale: a chemical save then validates the other chemicals of
// its facility again instead of taking their stored flags.
TEST_F(SaveFlagsServer, AChemicalSaveDoesNotTrustStaleFlagsOfTheOtherChemicals)
{
    ASSERT_EQ(FlagsOf("Facilities", "F-IA2"), "0");
    // Changed behind the server's back: the chemical loses its storage
    // location and keeps the stored flags of a clean chemical.
    editing::ExecOn(dataFile,
                    "UPDATE StorageLocations SET parentRecordId = 'elsewhere' WHERE parentRecordId = 'F-IA2-c'");
    MarkDatabaseForRevalidation("C-spare");
    ASSERT_TRUE(
        HasAction(Ajax("SaveRecordEdits", SaveBody("chemicals", "F-IA2-c2", R"("chemName":"Rock salt")", "IA", "")),
                  "record-edits-saved"));
    const std::string afterSave = FlagsOf("Facilities", "F-IA2");
    RevalidateDatabase();
    EXPECT_EQ(FlagsOf("Facilities", "F-IA2"), "1024");
    EXPECT_EQ(afterSave, "1024");
}

}  // namespace saveflags
