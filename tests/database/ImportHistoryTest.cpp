// ImportHistoryTest.cpp
//
// The ImportHistory table: rebuilt from the facilities' import stamps and the
// import log file names when a main database without it is opened, then
// written and read back row by row.
#include <fstream>

#include "support/DatabaseFixture.h"
#include "util/GenericTreeElement.h"

class ImportHistoryTest : public DatabaseFixture {
protected:
    void AddFacility(const char* stamp)
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Facilities (importDateTime, recordId) VALUES (?, 'F')", -1, &stmt, nullptr);
        if (stamp)
            sqlite3_bind_text(stmt, 1, stamp, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
    }

    void AddLog(const std::string& name)
    {
        Poco::File(PathOf("imports")).createDirectories();
        std::ofstream(PathOf("imports/" + name)) << "<html></html>";
    }

    // Drops the table and opens the file again, as an old database is opened.
    std::vector<ImportHistoryRecord> Rebuild()
    {
        Exec("DROP TABLE ImportHistory");
        gDB.CloseDatabase(&gDB.db);
        EXPECT_EQ(Open("data.db3", &gDB.db, DatabaseManager::DisplayIndexes), "ok");
        db = gDB.db;
        std::vector<ImportHistoryRecord> rows;
        EXPECT_EQ(gDB.ReadImportHistoryRecords(db, rows), "ok");
        return rows;
    }
};

TEST_F(ImportHistoryTest, RebuiltFromFacilityStampsAndLogNames)
{
    for (int i = 0; i < 3; ++i)
        AddFacility("2019-03-04 10:22:33");
    AddFacility("2019-03-04 10:22:33.000");
    AddFacility("2018-01-02 03:04:05.120");  // never matched by a log name
    AddFacility("2020-05-06 07:08");         // 16 characters: seconds and milliseconds added
    AddFacility(nullptr);                    // no stamp: not an import
    AddFacility("   ");                      // blank stamp: not an import
    AddLog("import_2019_03_04_10_22_33_log_plant 2018.html");
    AddLog("import_2018_01_02_03_04_05_log_other.html");
    AddLog("import_2020_05_06_07_08_00_log_.html");         // empty name
    AddLog("Import_2019_03_04_10_22_33_log_capital.html");  // not recognised
    AddLog("import_2019_03_04_10_22_33_log_upper.HTML");    // not recognised

    const std::vector<ImportHistoryRecord> rows = Rebuild();
    const struct {
        const char* stamp;
        const char* fileName;
        int facilities;
    } expected[] = {
        {"2018-01-02 03:04:05.120", "", 1},
        {"2019-03-04 10:22:33.000", "plant 2018", 4},
        {"2020-05-06 07:08:00.000", "", 1},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].importDateTime, expected[i].stamp) << i;
        EXPECT_EQ(rows[i].fileName, expected[i].fileName) << i;
        EXPECT_EQ(rows[i].numFacilities, expected[i].facilities) << i;
    }
}

TEST_F(ImportHistoryTest, NoFacilitiesGiveAnEmptyTable)
{
    AddLog("import_2019_03_04_10_22_33_log_plant.html");
    EXPECT_TRUE(Rebuild().empty());
    EXPECT_TRUE(gDB.TableExists(db, "ImportHistory"));
    EXPECT_FALSE(gDB.TableExists(db, "importhistory"));
}

TEST_F(ImportHistoryTest, SavedRowsReadBackAndAppend)
{
    ImportHistoryRecord record;
    record.importDateTime = "2024-01-02 03:04:05.006";
    record.fileName = "Plant 'A'.zip";
    record.numFacilities = 12;
    ASSERT_EQ(gDB.SaveImportHistoryRecord(db, record), "ok");
    std::vector<ImportHistoryRecord> rows;
    ASSERT_EQ(gDB.ReadImportHistoryRecords(db, rows), "ok");
    ASSERT_EQ(gDB.ReadImportHistoryRecords(db, rows), "ok");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].fileName, "Plant 'A'.zip");
    GenericTreeElement json;
    rows[0].GetAsJson(json);
    EXPECT_EQ(json.O("numFacilities").GetAsInteger(), 12);
    EXPECT_EQ(json.O("importDateTime").GetAsString(false), "2024-01-02 03:04:05.006");
}
