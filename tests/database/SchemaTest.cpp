// SchemaTest.cpp
//
// The tables of a new database file: every table's columns with their types
// in order (PRAGMA table_info), text columns without case, and the indexes
// each indexing option creates, at once or after the rows.
#include <sstream>

#include "support/RecordDatabaseFixture.h"
#include "records/DatabaseRecord.h"

namespace {

// Builds the blank-led "name TYPE" pairs of a numbered column run, with the number padded to two
// digits: Numbered("text", "TEXT", 2) gives " text01 TEXT text02 TEXT".
std::string Numbered(const char* prefix, const char* type, int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        // 32 bytes fit the longest pair built here, " number10 NUM", with room to spare.
        char name[32];
        std::snprintf(name, sizeof name, " %s%02d %s", prefix, i, type);
        text += name;
    }
    return text;
}

// "name TYPE" pairs separated by blanks; importDateTime has no type.
const std::map<std::string, std::string>& ExpectedTables()
{
    // Built once; as a map, it is walked in table-name order, not creation order.
    static const std::map<std::string, std::string> tables = {
        {"Settings", "importDateTime - type TEXT id TEXT json TEXT"},
        {"Facilities",
         "importDateTime - validationFlags NUM recordId TEXT facilityName TEXT "
         "streetAddressStreet TEXT streetAddressCity TEXT streetAddressState TEXT "
         "streetAddressZipcode TEXT mailingAddressStreet TEXT mailingAddressCity TEXT "
         "mailingAddressState TEXT mailingAddressZipcode TEXT mailingAddressCountry TEXT "
         "county TEXT fireDistrict TEXT latitude NUM longitude NUM department TEXT notes TEXT "
         "nameAndTitleOfCertifier TEXT dateSigned TEXT feesTotal NUM maxNumOccupants NUM "
         "sitePlanAttached NUM siteCoordAbbrevAttached NUM dikeDescriptionAttached NUM "
         "facilityInfoSameAsLastYear NUM manned NUM subjectToChemAccidentPrevention NUM "
         "subjectToEmergencyPlanning302 NUM lastModified TEXT"},
        {"Contacts",
         "importDateTime - validationFlags NUM recordId TEXT firstName TEXT lastName TEXT "
         "title TEXT email TEXT mailingAddressStreet TEXT mailingAddressCity TEXT "
         "mailingAddressState TEXT mailingAddressZipcode TEXT mailingAddressCountry TEXT "
         "contactTypes TEXT parentCompanyDunAndBradstreet TEXT lastModified TEXT"},
        {"ContactLinks", "importDateTime - linkId TEXT contactRecordId TEXT facilityRecordId TEXT"},
        {"Attachments", "importDateTime - parentRecordId TEXT recordId TEXT fileName TEXT"},
        {"FacilityIds",
         "importDateTime - parentRecordId TEXT recordId TEXT type TEXT id TEXT description TEXT "
         "lastModified TEXT"},
        {"Chemicals",
         "importDateTime - validationFlags NUM parentRecordId TEXT recordId TEXT chemName TEXT "
         "casNumber TEXT ehs NUM pure NUM mixture NUM solid NUM liquid NUM gas NUM "
         "sameAsLastYear NUM belowReportingThresholds NUM confidentialStorageLocs NUM "
         "tradeSecret NUM hazardExplosive NUM hazardFlammable NUM hazardOxidizer NUM "
         "hazardSelfReactive NUM hazardPyrophoricLiquidSolid NUM hazardPyrophoricGas NUM "
         "hazardSelfHeating NUM hazardOrganicPeroxide NUM hazardCorrosiveToMetal NUM "
         "hazardGasUnderPressure NUM hazardContactWithWaterEmitsFlammableGas NUM "
         "hazardCombustibleDust NUM hazardAcuteToxicity NUM hazardSkinCorrosionOrIrritation NUM "
         "hazardSeriousEyeDamageOrIrritation NUM hazardRespiratoryOrSkinSensitization NUM "
         "hazardGermCellMutagenicity NUM hazardCarcinogenicity NUM hazardReproductiveToxicity NUM "
         "hazardSpecificTargetOrganToxicity NUM hazardAspiration NUM hazardSimpleAsphyxiant NUM "
         "hazardNotOtherwiseClassified NUM aveAmount NUM aveAmountCode TEXT maxAmount NUM "
         "maxAmountCode TEXT maxAmtLargestContainer NUM daysOnSite NUM lastModified TEXT"},
        {"MixtureComponents",
         "importDateTime - parentRecordId TEXT recordId TEXT componentName TEXT casNumber TEXT "
         "ehs NUM maxAmountCode TEXT componentPercentageWeightOrVolume TEXT "
         "componentPercentagePercentage NUM"},
        {"StorageLocations",
         "importDateTime - parentRecordId TEXT recordId TEXT locationDescription TEXT "
         "storageType TEXT pressure TEXT temperature TEXT amountUnits TEXT amount NUM "
         "lastModified TEXT"},
        {"Phones",
         "importDateTime - parentRecordId TEXT recordId TEXT phoneNumber TEXT phoneType TEXT "
         "lastModified TEXT"},
        {"StateFieldsFacilities",
         "importDateTime - parentRecordId TEXT state TEXT" + Numbered("text", "TEXT", 10) +
             Numbered("bool", "NUM", 10) + Numbered("number", "NUM", 10) + Numbered("date", "TEXT", 10)},
        {"StateFieldsChemicals",
         "importDateTime - parentRecordId TEXT state TEXT" + Numbered("text", "TEXT", 10) +
             Numbered("bool", "NUM", 10) + Numbered("number", "NUM", 10) + Numbered("date", "TEXT", 10)},
    };
    return tables;
}

}  // namespace

class SchemaTest : public RecordDatabaseFixture {
protected:
    // "name TYPE name TYPE ..." from PRAGMA table_info, "-" for no type.
    std::string TableInfo(const std::string& table, sqlite3* connection)
    {
        std::string text;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(connection, ("PRAGMA table_info(" + table + ")").c_str(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // An empty declared type is written as "-", so importDateTime shows as "importDateTime
            // -".
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            // No blank goes before the first pair.
            text += (text.empty() ? "" : " ") +
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))) + " " +
                (type.empty() ? "-" : type);
        }
        sqlite3_finalize(stmt);
        return text;
    }
};

TEST_F(SchemaTest, EveryTableHasExactlyItsColumnsInOrder)
{
    std::vector<std::string> created;
    // AllModuleClasses lists the tables in creation order, which this checks in full.
    for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses())
        created.push_back(prototype->GetTableName());
    EXPECT_EQ(created,
              (std::vector<std::string>{"Settings", "Facilities", "Contacts", "ContactLinks", "Attachments",
                                        "FacilityIds", "Chemicals", "MixtureComponents", "StorageLocations", "Phones",
                                        "StateFieldsFacilities", "StateFieldsChemicals"}));
    for (const auto& [table, columns] : ExpectedTables())
        EXPECT_EQ(TableInfo(table, db), columns) << table;
    EXPECT_EQ(Column("SELECT count(*) FROM pragma_table_info('Chemicals')"), std::vector<std::string>{"46"});
}

TEST_F(SchemaTest, TextColumnsIgnoreCaseAndTheStatementIsExact)
{
    // The stored statement shows the layout exactly: importDateTime with no type, and every TEXT
    // column COLLATE NOCASE.
    EXPECT_EQ(Column("SELECT sql FROM sqlite_master WHERE name = 'Settings'"),
              std::vector<std::string>{"CREATE TABLE Settings ( importDateTime, type TEXT COLLATE "
                                       "NOCASE, id TEXT COLLATE NOCASE, json TEXT COLLATE NOCASE )"});
    // A number column keeps the default collation.
    const std::vector<std::string> chemicals = Column("SELECT sql FROM sqlite_master WHERE name = 'Chemicals'");
    ASSERT_EQ(chemicals.size(), 1u);
    EXPECT_EQ(chemicals[0].rfind("CREATE TABLE Chemicals ( importDateTime, validationFlags NUM, parentRecordId TEXT "
                                 "COLLATE NOCASE, ",
                                 0),
              0u)
        << chemicals[0];
    // phoneType, a NOCASE text column, matches 'CELL'; importDateTime, with no type or collation,
    // keeps binary comparison and does not match 'x'.
    Exec("INSERT INTO Phones (importDateTime, phoneType) VALUES ('X', 'Cell')");
    EXPECT_EQ(Column("SELECT count(*) FROM Phones WHERE phoneType = 'CELL'"), std::vector<std::string>{"1"});
    EXPECT_EQ(Column("SELECT count(*) FROM Phones WHERE importDateTime = 'x'"), std::vector<std::string>{"0"});
}

TEST_F(SchemaTest, IndexesFollowTheIndexingOption)
{
    const std::string indexes = "SELECT count(*) FROM sqlite_master WHERE type = 'index'";
    sqlite3* none = nullptr;
    sqlite3* display = nullptr;
    // data_deleted.db3 opened with NoIndexes stays free of indexes; db is the fixture's own file.
    ASSERT_EQ(Open("data_deleted.db3", &none, DatabaseManager::NoIndexes), "ok");
    ASSERT_EQ(Open("display.db3", &display, DatabaseManager::DisplayIndexes), "ok");
    EXPECT_EQ(Column(indexes, none), std::vector<std::string>{"0"});
    // recordId in 8 tables, parentRecordId in 8 (no Facilities or Contacts,
    // but both state-field tables); then the 26 display indexes.
    EXPECT_EQ(Column(indexes, db), std::vector<std::string>{"16"});
    EXPECT_EQ(Column(indexes, display), std::vector<std::string>{"42"});
    // FacilityIds has both of its identifier indexes.
    EXPECT_EQ(Column("SELECT name FROM sqlite_master WHERE tbl_name = 'FacilityIds' AND type = "
                     "'index' ORDER BY name",
                     db),
              (std::vector<std::string>{"facilityids_parent_record_id_index", "facilityids_record_id_index"}));
    EXPECT_EQ(Column("SELECT sql FROM sqlite_master WHERE name = 'chemicals_display_index'", display),
              std::vector<std::string>{"CREATE INDEX chemicals_display_index ON Chemicals ( chemName, casNumber )"});
    gDB.CloseDatabase(&none);
    gDB.CloseDatabase(&display);
}

TEST_F(SchemaTest, IdentifierIndexesBuiltAfterTheRowsAreThoseOfANewFile)
{
    // The name and statement of every index, sorted, so two files compare as equal lists.
    const std::string indexes = "SELECT name || ' ' || sql FROM sqlite_master WHERE type = 'index' ORDER BY name";
    sqlite3* filled = nullptr;
    // Tables are made without indexes, a row is added, then the identifier indexes are built; the
    // result must match a file made with them from the start.
    ASSERT_EQ(Open("filled.db3", &filled, DatabaseManager::NoIndexes), "ok");
    Exec("INSERT INTO Chemicals (recordId, parentRecordId) VALUES ('CHVR2024A', 'FAVR2024A')", filled);
    EXPECT_EQ(gDB.CreateRecordIdIndexes(filled), "ok");
    EXPECT_EQ(Column(indexes, filled), Column(indexes, db));
    // 'favr2024a' finds the row stored as 'FAVR2024A', since the column compares without case.
    EXPECT_EQ(Column("SELECT count(*) FROM Chemicals WHERE parentRecordId = 'favr2024a'", filled),
              std::vector<std::string>{"1"});
    // A second build finds its indexes there already and changes nothing.
    EXPECT_EQ(gDB.CreateRecordIdIndexes(filled), "ok");
    EXPECT_EQ(Column(indexes, filled), Column(indexes, db));
    gDB.CloseDatabase(&filled);
}

TEST_F(SchemaTest, ExistingTableIsLeftAndTheOthersAreCreated)
{
    sqlite3* other = nullptr;
    // A file whose Phones table has only a column x, made before CreateTables runs.
    ASSERT_EQ(sqlite3_open(PathOf("other.db3").c_str(), &other), SQLITE_OK);
    Exec("CREATE TABLE Phones ( x )", other);
    // CreateTables reports a failure for the clashing table yet keeps going: Phones is left as it
    // was and Facilities is created.
    EXPECT_NE(gDB.CreateTables(other, DatabaseManager::NoIndexes), "ok");
    EXPECT_EQ(TableInfo("Phones", other), "x -");
    EXPECT_TRUE(gDB.TableExists(other, "Facilities"));
    gDB.CloseDatabase(&other);
}
