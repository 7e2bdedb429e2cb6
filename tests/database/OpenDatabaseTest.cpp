// OpenDatabaseTest.cpp
//
// Opening the three kinds of database file: the main file gets its tables,
// indexes and import history; the archive gets tables only and is replaced
// when it is zero bytes long; an existing file without tables gets its schema,
// and one whose tables cannot be made is refused. Every connection, a
// reader's own as well, binds at most SQLite's default number of values.
#include <fstream>

#include "support/DatabaseFixture.h"
#include "database/Schema.h"
#include "database/SqliteHelpers.h"
#include "records/DatabaseRecord.h"

namespace {

// The twelve tables that hold records, in name order; the archive file must hold exactly these and
// no index.
const std::vector<std::string> kRecordTables = {
    "Attachments",           "Chemicals",         "ContactLinks", "Contacts", "Facilities",
    "FacilityIds",           "MixtureComponents", "Phones",       "Settings", "StateFieldsChemicals",
    "StateFieldsFacilities", "StorageLocations"};

std::vector<std::string> MainTables()
{
    std::vector<std::string> tables = kRecordTables;
    // Index 6 falls just after FacilityIds, so ImportHistory sits between it and
    // MixtureComponents, giving the 13 tables of a main file.
    tables.insert(tables.begin() + 6, "ImportHistory");  // name order
    return tables;
}

std::vector<std::string> MainIndexes()
{
    // The 42 index names that a main file opened with DisplayIndexes holds, sorted by name as the
    // comparisons expect.
    std::vector<std::string> indexes = {"attachments_display_index",
                                        "attachments_parent_record_id_index",
                                        "attachments_record_id_index",
                                        "chemicals_display_index",
                                        "chemicals_parent_record_id_index",
                                        "chemicals_record_id_index",
                                        "contacts_display_index",
                                        "contacts_mailing_address_country_index",
                                        "contacts_mailing_address_state_index",
                                        "contacts_record_id_index",
                                        "facilities_county_index",
                                        "facilities_display_index",
                                        "facilities_mailing_address_country_index",
                                        "facilities_mailing_address_state_index",
                                        "facilities_record_id_index",
                                        "facilities_street_address_state_index",
                                        "facility_ids_type_index",
                                        "facilityids_parent_record_id_index",
                                        "facilityids_record_id_index",
                                        "mixture_components_display_index",
                                        "mixture_components_weight_or_volume_index",
                                        "mixturecomponents_parent_record_id_index",
                                        "mixturecomponents_record_id_index",
                                        "phones_display_index",
                                        "phones_parent_record_id_index",
                                        "phones_phone_type_index",
                                        "phones_record_id_index",
                                        "state_field_chemicals_text_02_index",
                                        "state_field_chemicals_text_04_index",
                                        "state_field_facilities_text_01_index",
                                        "state_field_facilities_text_02_index",
                                        "state_field_facilities_text_04_index",
                                        "state_field_facilities_text_06_index",
                                        "statefieldschemicals_parent_record_id_index",
                                        "statefieldsfacilities_parent_record_id_index",
                                        "storage_locations_amount_units_index",
                                        "storage_locations_display_index",
                                        "storage_locations_pressure_index",
                                        "storage_locations_storage_type_index",
                                        "storage_locations_temperature_index",
                                        "storagelocations_parent_record_id_index",
                                        "storagelocations_record_id_index"};
    return indexes;
}

}  // namespace

class OpenDatabaseTest : public DatabaseFixture {
protected:
    void MakeFile(const std::string& name, const std::string& bytes)
    {
        // Writes the bytes raw, so an empty string leaves a zero-byte file. The temporary stream
        // closes at the end of the statement, so the file is complete before any Open.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
};

TEST_F(OpenDatabaseTest, NewMainAndArchiveFilesGetTheirSchemas)
{
    sqlite3* main = nullptr;
    SqliteDatabaseContainer archive;
    // The main folder does not exist, so this open must fail and name the full path.
    ASSERT_EQ(Open("main/data.db3", &main, DatabaseManager::DisplayIndexes),
              "could not open database " + PathOf("main/data.db3"));
    gDB.CloseDatabase(&main);
    ASSERT_EQ(Open("data2.db3", &main, DatabaseManager::DisplayIndexes), "ok");
    ASSERT_EQ(Open("data_deleted.db3", &archive.db, DatabaseManager::NoIndexes), "ok");

    // The main file has its 13 tables and 42 indexes; the archive has the record tables only.
    EXPECT_EQ(Names("table", main), MainTables());
    EXPECT_EQ(Names("index", main), MainIndexes());
    EXPECT_EQ(Names("table", archive.db), kRecordTables);
    EXPECT_TRUE(Names("index", archive.db).empty());
    EXPECT_EQ(Column("SELECT sql FROM sqlite_master WHERE name = 'ImportHistory'", main),
              std::vector<std::string>{
                  "CREATE TABLE ImportHistory ( importDateTime TEXT, fileName TEXT, numFacilities NUM )"});
    // Every record table's statement is exactly the one its field list gives,
    // in both files, so rows copy column for column into the archive.
    for (DatabaseRecord* prototype : DatabaseRecord::AllModuleClasses()) {
        // Each record class's table is looked up by name in the sqlite_master of both files.
        const std::string query = "SELECT sql FROM sqlite_master WHERE name = '" + prototype->GetTableName() + "'";
        EXPECT_EQ(Column(query, main), std::vector<std::string>{CreateTableStatement(*prototype)});
        EXPECT_EQ(Column(query, archive.db), Column(query, main)) << prototype->GetTableName();
    }
    gDB.CloseDatabase(&main);
}

// SQLite hands back a connection even when the open fails; it must be
// closed, or every failed open (a data folder gone, a full disk) keeps its
// memory for the life of the server.
TEST_F(OpenDatabaseTest, AFailedOpenLeavesNoConnectionBehind)
{
    // The memory SQLite holds before the attempts; three failed opens must leave it unchanged,
    // which fails if any failed handle stays allocated.
    const sqlite3_int64 before = sqlite3_memory_used();
    for (int attempt = 0; attempt < 3; ++attempt) {
        sqlite3* opened = nullptr;
        EXPECT_EQ(Open("missing/data.db3", &opened, DatabaseManager::DisplayIndexes),
                  "could not open database " + PathOf("missing/data.db3"));
        // On failure the caller's pointer is left null, so no handle reaches the caller to close.
        EXPECT_EQ(opened, nullptr);
    }
    EXPECT_EQ(sqlite3_memory_used(), before);
}

TEST_F(OpenDatabaseTest, EmptyFilesAreGivenTheirSchema)
{
    const struct {
        const char* name;
        DatabaseManager::IndexingOption option;
        size_t tables;
    } cases[] = {
        {"data_deleted.db3", DatabaseManager::NoIndexes, 12},     // zero bytes: deleted and made again
        {"empty_main.db3", DatabaseManager::DisplayIndexes, 13},  // zero bytes, main
    };
    // Each file is made zero bytes long before it is opened; the archive ends with 12 tables, and
    // the main file with 13, counting ImportHistory.
    for (const auto& c : cases) {
        MakeFile(c.name, "");
        SqliteDatabaseContainer file;
        ASSERT_EQ(Open(c.name, &file.db, c.option), "ok") << c.name;
        EXPECT_EQ(Names("table", file.db).size(), c.tables) << c.name;
    }
    // A main file that is a valid database holding no table at all.
    sqlite3* bare = nullptr;
    // Writing user_version puts a real header in the file, so it is no longer zero bytes; this
    // case reaches the path for an existing database that lacks tables.
    ASSERT_EQ(sqlite3_open(PathOf("bare.db3").c_str(), &bare), SQLITE_OK);
    Exec("PRAGMA user_version = 7", bare);
    sqlite3_close(bare);
    SqliteDatabaseContainer file;
    ASSERT_EQ(Open("bare.db3", &file.db, DatabaseManager::DisplayIndexes), "ok");
    // The bare file gets every main table, and as many indexes as a new main file opened with
    // DisplayIndexes.
    EXPECT_EQ(Names("table", file.db), MainTables());
    EXPECT_EQ(Names("index", file.db).size(), MainIndexes().size());
}

TEST_F(OpenDatabaseTest, ExistingFileIsNotRecreatedAndKeepsItsRows)
{
    // A row written before the close must survive the reopen.
    Exec("INSERT INTO Facilities (importDateTime, recordId) VALUES ('2020-01-01 00:00:00.000', 'F1')");
    gDB.CloseDatabase(&gDB.db);
    // Reopened with DisplayIndexes; db is pointed at the new connection because Column called
    // without a connection reads db.
    ASSERT_EQ(Open("data.db3", &gDB.db, DatabaseManager::DisplayIndexes), "ok");
    db = gDB.db;
    EXPECT_EQ(Column("SELECT recordId FROM Facilities"), std::vector<std::string>{"F1"});
    // Opened before with record-id indexes only: no display index is added.
    EXPECT_TRUE(Column("SELECT name FROM sqlite_master WHERE name = 'facilities_display_index'").empty());
    // The history table made at the first open is kept, not rebuilt.
    EXPECT_EQ(Column("SELECT count(*) FROM ImportHistory"), std::vector<std::string>{"0"});
}

TEST_F(OpenDatabaseTest, StagingAndArchiveHaveNoImportHistory)
{
    // Open fails on a missing folder, so tmp is made first.
    Poco::File(PathOf("tmp")).createDirectories();
    SqliteDatabaseContainer staging, archive;
    ASSERT_EQ(Open("tmp/import.db3", &staging.db, DatabaseManager::RecordIdIndexes), "ok");
    ASSERT_EQ(Open("data_deleted.db3", &archive.db, DatabaseManager::NoIndexes), "ok");
    EXPECT_FALSE(gDB.TableExists(staging.db, "ImportHistory"));
    EXPECT_FALSE(gDB.TableExists(archive.db, "ImportHistory"));
    // 16 is the number of record-id indexes that a RecordIdIndexes file holds.
    EXPECT_EQ(Names("index", staging.db).size(), 16u);
}

// Whatever the SQLite build allows, so that a statement binding too many
// values fails on every build alike.
TEST_F(OpenDatabaseTest, EveryConnectionBindsAtMostSqlitesDefaultNumberOfValues)
{
    Poco::File(PathOf("tmp")).createDirectories();
    SqliteDatabaseContainer staging, archive, reader;
    ASSERT_EQ(Open("tmp/import.db3", &staging.db, DatabaseManager::RecordIdIndexes), "ok");
    ASSERT_EQ(Open("data_deleted.db3", &archive.db, DatabaseManager::NoIndexes), "ok");
    // The reader is a connection of its own beside db; its limit must be set like the others.
    ASSERT_TRUE(OpenOwnReadConnection(db, reader, 1024));
    // One placeholder over the limit, so preparing must fail on every connection.
    const std::string tooMany = "SELECT 1 WHERE 1 IN " + PlaceholderList(kMostBoundParameters + 1);
    const struct {
        const char* name;
        sqlite3* connection;
    } connections[] = {{"main", db}, {"staging", staging.db}, {"archive", archive.db}, {"own reader", reader.db}};
    for (const auto& c : connections) {
        // A limit of -1 only reads the current value, without changing it.
        EXPECT_EQ(sqlite3_limit(c.connection, SQLITE_LIMIT_VARIABLE_NUMBER, -1), kMostBoundParameters) << c.name;
        sqlite3_stmt* statement = nullptr;
        // The statement pointer stays null on the failed prepare, and finalizing a null statement
        // does nothing.
        EXPECT_EQ(sqlite3_prepare_v2(c.connection, tooMany.c_str(), -1, &statement, nullptr), SQLITE_ERROR) << c.name;
        sqlite3_finalize(statement);
    }
}

TEST_F(OpenDatabaseTest, TablesThatCannotBeMadeAreAFailureNamingTheTable)
{
    // A database holding no table but a view that takes a table's name.
    sqlite3* made = nullptr;
    ASSERT_EQ(sqlite3_open(PathOf("view.db3").c_str(), &made), SQLITE_OK);
    // A view named Chemicals keeps that name taken, so CREATE TABLE Chemicals cannot succeed.
    Exec("CREATE VIEW Chemicals AS SELECT 1 AS recordId", made);
    sqlite3_close(made);

    sqlite3* opened = nullptr;
    const std::string status = Open("view.db3", &opened, DatabaseManager::DisplayIndexes);
    // rfind from position 0 returns 0 only when the status starts with the given text.
    EXPECT_EQ(status.rfind("could not create the tables of database " + PathOf("view.db3"), 0), 0u) << status;
    // The status also carries the failing statement, which names the table.
    EXPECT_NE(status.find("CREATE TABLE Chemicals"), std::string::npos) << status;
    // A refused file leaves no connection with the caller.
    EXPECT_EQ(opened, nullptr);
}

TEST_F(OpenDatabaseTest, ContactLinkIndexesAreGivenToAFileThatLacksThem)
{
    const std::vector<std::string> linkIndexes = {"contact_links_contactrecordid_index",
                                                  "contact_links_facilityrecordid_index", "contact_links_linkid_index"};
    const std::string linkIndexNames =
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ContactLinks' ORDER BY name";
    // older lacks the link indexes and gets them on a ContactLinkIndexes open; newer already has
    // them and must gain no more; display is opened as it was made and gets none.
    const struct {
        const char* name;
        DatabaseManager::IndexingOption madeWith;
        DatabaseManager::IndexingOption openedWith;
        bool linkIndexesAfter;
    } cases[] = {
        {"older.db3", DatabaseManager::DisplayIndexes, DatabaseManager::ContactLinkIndexes, true},
        {"newer.db3", DatabaseManager::ContactLinkIndexes, DatabaseManager::ContactLinkIndexes, true},
        {"display.db3", DatabaseManager::DisplayIndexes, DatabaseManager::DisplayIndexes, false},
    };
    for (const auto& c : cases) {
        {
            SqliteDatabaseContainer made;
            ASSERT_EQ(Open(c.name, &made.db, c.madeWith), "ok") << c.name;
            // The link row gives the index lookups below a row to find.
            Exec("INSERT INTO ContactLinks (importDateTime, linkId, contactRecordId, facilityRecordId) "
                 "VALUES ('2020-01-01 00:00:00.000', 'L1', 'C1', 'F1')",
                 made.db);
        }
        SqliteDatabaseContainer file;
        ASSERT_EQ(Open(c.name, &file.db, c.openedWith), "ok") << c.name;
        EXPECT_EQ(Column(linkIndexNames, file.db), c.linkIndexesAfter ? linkIndexes : std::vector<std::string>{})
            << c.name;
        // Link indexes are added on top of the 42 others, never twice: 45 for older and newer, 42
        // for display.
        EXPECT_EQ(Names("index", file.db).size(), MainIndexes().size() + (c.linkIndexesAfter ? 3 : 0)) << c.name;
        // The rows are found through the indexes as before, ignoring case.
        EXPECT_EQ(Column("SELECT linkId FROM ContactLinks WHERE facilityRecordId = 'f1'", file.db),
                  std::vector<std::string>{"L1"})
            << c.name;
        // 'c1' and 'f1' differ in case from the stored 'C1' and 'F1', so these lookups find the
        // row only through case-blind comparison.
        EXPECT_EQ(Column("SELECT linkId FROM ContactLinks WHERE contactRecordId = 'c1'", file.db),
                  std::vector<std::string>{"L1"})
            << c.name;
        // The file alone holds the data after every commit: no write-ahead log.
        EXPECT_EQ(Column("PRAGMA journal_mode", file.db), std::vector<std::string>{"delete"}) << c.name;
    }
}
