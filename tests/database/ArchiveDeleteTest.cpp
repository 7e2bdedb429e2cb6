// ArchiveDeleteTest.cpp
//
// Deleting rows into the archive database: each row leaves data.db3 and
// appears in data_deleted.db3 with " deleted <moment>" after its import stamp,
// in one transaction, matched literally whatever quotes the values hold.
#include "support/DatabaseFixture.h"
#include "database/Transactions.h"

class ArchiveDeleteTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        // The apostrophe in the folder name puts a quote into the archive path used by Attach.
        Poco::File(PathOf("it's here")).createDirectories();
        _archivePath = PathOf("it's here/data_deleted.db3");
        SqliteDatabaseContainer archive;
        Poco::Path path(_archivePath);
        // Opening the archive once creates its database file without indexes before any test
        // attaches it.
        ASSERT_EQ(gDB.OpenDatabase(path, &archive.db, DatabaseManager::NoIndexes), "ok");
        // C'2 is written with SQL's doubled quote and has a NULL stamp. C3 belongs to another
        // facility and must survive every deletion.
        Exec("INSERT INTO Chemicals (importDateTime, recordId, parentRecordId, chemName) VALUES "
             "('2024-01-02 03:04:05.006', 'C1', 'F1', 'Acetone'), "
             "(NULL, 'C''2', 'F1', 'Quote'), "
             "('2024-01-02 03:04:05.006', 'C3', 'F2', 'Other')");
        Exec("INSERT INTO Settings (type, id, json) VALUES ('saved-search', 'S1', '{}'), "
             "('settings', '', '{}')");
    }

    // Lists archived chemicals in rowid order, which is the order they were archived. The default
    // expression shows a NULL stamp as "NULL".
    std::vector<std::string> Archived(const char* what = "recordId || '|' || IFNULL(importDateTime, 'NULL')")
    {
        return Column(std::string("SELECT ") + what + " FROM deleted.Chemicals ORDER BY rowid");
    }

    std::string _archivePath;
};

TEST_F(ArchiveDeleteTest, RowsMoveWithTheirDeletionMark)
{
    DatabaseAttachmentObject archive;
    ASSERT_EQ(archive.Attach(_archivePath, "deleted"), "ok");
    const std::string when = "2024-05-06 07:08:09.010";
    // The second condition has an empty column name, so its value "ignored" plays no part. The set
    // form archives C'2, and "none" matches nothing.
    ASSERT_EQ(gDB.DeleteRecords(nullptr, "chemicals", "recordId", "C1", "", "ignored", when), "ok");
    ASSERT_EQ(gDB.DeleteRecords(nullptr, "chemicals", "recordId", std::set<std::string>{"C'2", "none"}, when), "ok");
    // The mark is " deleted " plus the moment after the import stamp. C'2's NULL stamp becomes
    // empty text, not "NULL", so its row reads "C'2| deleted …".
    EXPECT_EQ(Archived(),
              (std::vector<std::string>{"C1|2024-01-02 03:04:05.006 deleted 2024-05-06 07:08:09.010",
                                        "C'2| deleted 2024-05-06 07:08:09.010"}));
    EXPECT_EQ(Column("SELECT recordId FROM main.Chemicals"), std::vector<std::string>{"C3"});

    // The same identifier deleted again adds a second archive row.
    Exec("INSERT INTO Chemicals (importDateTime, recordId) VALUES ('x', 'C1')");
    // The new C1 has a NULL parentRecordId, which the condition parentRecordId = "" does not
    // match, so nothing is deleted.
    ASSERT_EQ(gDB.DeleteRecords(nullptr, "Chemicals", "recordId", "C1", "parentRecordId", "", when), "ok");
    EXPECT_EQ(Column("SELECT count(*) FROM main.Chemicals WHERE recordId = 'C1'"), std::vector<std::string>{"1"});
    // Deleting without the condition archives it, giving three archive rows, two of them for C1.
    ASSERT_EQ(gDB.DeleteRecords(nullptr, "Chemicals", "recordId", "C1", "", "", when), "ok");
    EXPECT_EQ(Archived("count(*)"), std::vector<std::string>{"3"});

    // Empty sets and conditions matching nothing change nothing.
    EXPECT_EQ(gDB.DeleteRecords(nullptr, "Chemicals", "recordId", std::set<std::string>{}, when), "ok");
    // The value is matched literally as a chemName, so it selects no row.
    EXPECT_EQ(gDB.DeleteRecords(nullptr, "Chemicals", "chemName", "' OR 1=1 --", "", "", when), "ok");
    EXPECT_EQ(Column("SELECT recordId FROM main.Chemicals"), std::vector<std::string>{"C3"});
}

TEST_F(ArchiveDeleteTest, FailureLeavesNoMarkBehind)
{
    // Without the archive the copy fails; the mark made before it is undone.
    const std::string status = gDB.DeleteRecords(nullptr, "Chemicals", "recordId", "C1", "", "", "now");
    // rfind at position 0 checks that the status begins with this text.
    EXPECT_EQ(status.rfind("DoDatabaseExec() while attempting to do DeleteRecords() back up", 0), 0u) << status;
    EXPECT_EQ(Column("SELECT importDateTime FROM Chemicals WHERE recordId = 'C1'"),
              std::vector<std::string>{"2024-01-02 03:04:05.006"});
    EXPECT_FALSE(gDB.InTransaction(nullptr));
}

TEST_F(ArchiveDeleteTest, SettingsRowsAreOnlyDeletedAndNamesAreChecked)
{
    // Table names are accepted in any letter case. Settings rows are deleted without being
    // archived, so no archive is needed and the moment can be empty.
    ASSERT_EQ(gDB.DeleteRecords(nullptr, "SETTINGS", "type", "saved-search", "id", "S1", ""), "ok");
    EXPECT_EQ(Column("SELECT type FROM Settings"), std::vector<std::string>{"settings"});
    // A table or column name carrying extra SQL is refused, and the chemicals count stays at 3.
    EXPECT_NE(gDB.DeleteRecords(nullptr, "Chemicals; DROP TABLE Facilities", "recordId", "C1", "", "", "x"), "ok");
    EXPECT_NE(gDB.DeleteRecords(nullptr, "Chemicals", "recordId = recordId OR 1", "C1", "", "", "x"), "ok");
    EXPECT_EQ(Column("SELECT count(*) FROM Chemicals"), std::vector<std::string>{"3"});
}
