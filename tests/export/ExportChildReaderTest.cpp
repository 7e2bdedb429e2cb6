// ExportChildReaderTest.cpp
//
// The reading of an export batch's child records: on a connection of its
// own a reader fills the batches as the operation's connection does, every
// child with the owner its owner id names without regard to case, and in
// row order however the rows are stored;
// and no connection of its own is opened inside the caller's transaction,
// whose rows it would not see. A CSV file set asks only the records it
// writes whether they have twins, so a batch of one record costs the same
// however many other rows its tables hold, and finds every twin however
// many records it writes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/RecordDatabaseFixture.h"
#include "app/InvoraApplication.h"
#include "export/ExportBatchReader.h"
#include "export/ExportChildReader.h"
#include "export/ExportCsvTwins.h"
#include "export/ExportFiles.h"
#include "export/ExportQuery.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"

namespace {

// How many instructions of SQLite's virtual machine the connection runs
// while `work` runs: a count that grows with the rows a statement reads,
// whatever the machine's speed.
long long StepsOf(sqlite3* db, const std::function<void()>& work)
{
    long long steps = 0;
    sqlite3_progress_handler(
        db, 1,
        [](void* count) {
            ++*static_cast<long long*>(count);
            return 0;
        },
        &steps);
    work();
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return steps;
}

template <class Record>
std::unique_ptr<DatabaseRecord> RecordWithId(const std::string& id)
{
    auto record = std::make_unique<Record>();
    record->recordId = id;
    return record;
}

class ExportChildReaderTest : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        RecordDatabaseFixture::SetUp();
        // The export follows the list's sort order, kept in the settings.
        gQVF.SetDefaultSettings();
        options.fileType = "xml";
        options.exportModule = "facilities";
        options.selectionType = "all";
        // Five facilities; every child table's rows are stored from the last
        // owner to the first, and each owner has two rows of most tables (a
        // chemical's second location before its first).
        // The rows of "f-3" belong to "F-3": ids compare without regard to
        // case, as the id columns do.
        Exec("CREATE TEMP TABLE n (i); INSERT INTO n VALUES (5), (4), (3), (2), (1);"
             "CREATE TEMP TABLE k (j); INSERT INTO k VALUES (1), (2);"
             "INSERT INTO Facilities (recordId, facilityName, streetAddressState) "
             "SELECT 'F-' || i, 'Plant ' || i, 'KS' FROM n ORDER BY i;"
             "INSERT INTO Chemicals (recordId, parentRecordId, chemName) "
             "SELECT 'C-' || i || '-' || j, 'F-' || i, 'Water' FROM n, k;"
             "INSERT INTO Chemicals (recordId, parentRecordId, chemName) VALUES ('C-case', 'f-3', 'Water');"
             "INSERT INTO StorageLocations (recordId, parentRecordId, locationDescription) "
             "SELECT 'S-' || recordId || '-' || j, recordId, 'Tank ' || j FROM Chemicals, "
             "(SELECT 2 AS j UNION ALL SELECT 1) ORDER BY Chemicals.rowid DESC, j DESC;"
             "INSERT INTO MixtureComponents (recordId, parentRecordId, componentName) "
             "SELECT 'M-' || recordId, recordId, 'Part' FROM Chemicals ORDER BY rowid DESC;"
             "INSERT INTO StateFieldsChemicals (parentRecordId, state) "
             "SELECT recordId, 'KS' FROM Chemicals WHERE recordId LIKE 'C-%-1' ORDER BY rowid DESC;"
             "INSERT INTO StateFieldsFacilities (parentRecordId, state) VALUES ('F-4', 'KS'), ('F-2', 'KS');"
             "INSERT INTO FacilityIds (recordId, parentRecordId, type, id) "
             "SELECT 'I-' || i || '-' || j, 'F-' || i, 'Other', 'ID' || j FROM n, k ORDER BY i DESC, j;"
             "INSERT INTO Attachments (recordId, parentRecordId, fileName) "
             "SELECT 'A-' || i, 'F-' || i, 'plan' || i || '.pdf' FROM n;"
             "INSERT INTO Phones (recordId, parentRecordId, phoneNumber, phoneType) "
             "SELECT 'P-' || i, 'F-' || i, '555-010' || i, '24-Hour' FROM n "
             "UNION ALL SELECT 'P-case', 'f-3', '555-0199', '24-Hour';"
             "INSERT INTO ContactLinks (linkId, contactRecordId, facilityRecordId) "
             "SELECT 'L-' || i || '-' || j, 'K-' || j, 'F-' || i FROM n, k "
             "UNION ALL SELECT 'L-case', 'K-1', 'f-3';"
             "DROP TABLE n; DROP TABLE k");
    }

    // One line per facility: its phone, state fields, ids, attachments, links
    // and chemicals, each chemical with its state fields, locations and
    // components, all in the order read.
    static std::string Described(const EpcraFacility& facility)
    {
        std::string text = facility.recordId + " phone " + facility.phone.recordId + " state " +
            facility.stateFieldsFacilities.state + " ids";
        for (const EpcraFacilityId& id : facility.facilityIds)
            text += " " + id.recordId;
        text += " attachments";
        for (const EpcraAttachment& attachment : facility.attachments)
            text += " " + attachment.recordId;
        text += " links";
        for (const EpcraContactLink& link : facility.contactLinks)
            text += " " + link.linkId + ">" + link.contactRecordId;
        for (const EpcraChemical& chemical : facility.chemicals) {
            text += " | " + chemical.recordId + " state " + chemical.stateFieldsChemicals.state;
            for (const EpcraStorageLocation& location : chemical.storageLocations)
                text += " " + location.recordId;
            for (const EpcraMixtureComponent& component : chemical.mixtureComponents)
                text += " " + component.recordId;
        }
        return text;
    }

    // Every batch of two facilities, with the child records read by `own`,
    // or by the reader itself on the operation's connection when it is null.
    std::vector<std::string> ReadAll(ExportChildReader* own)
    {
        std::vector<std::string> lines;
        ExportBatchReader reader(options, RequestedFile(options), "facilities", nullptr, 2);
        EXPECT_EQ(reader.Start(), "ok");
        for (int number = 0;; ++number) {
            ExportBatch batch;
            EXPECT_EQ(own ? reader.ReadRecords(number, batch) : reader.ReadBatch(number, batch), "ok");
            if (own) {
                EXPECT_EQ(own->Fill(batch), "ok");
            }
            if (batch.records.empty())
                break;
            for (const auto& record : batch.records)
                lines.push_back(Described(static_cast<const EpcraFacility&>(*record)));
            lines.push_back("end of batch");
        }
        return lines;
    }

    ExportOptions options;
};

TEST_F(ExportChildReaderTest, AReaderOfItsOwnFillsTheBatchesAsTheOperationsConnectionDoes)
{
    // Facility i as seeded, its rows in the order stored: a chemical's
    // second location before its first, state fields only where stored;
    // "F-3" also with the rows that name it "f-3", stored last (its phone,
    // the last stored, is that row's).
    const auto facility = [](const std::string& i) {
        const std::string chemical1 = "C-" + i + "-1";
        const std::string chemical2 = "C-" + i + "-2";
        const std::string state = i == "2" || i == "4" ? "KS" : "";
        const bool named = i == "3";
        return "F-" + i + " phone P-" + (named ? "case" : i) + " state " + state + " ids I-" + i + "-1 I-" + i +
            "-2 attachments A-" + i + " links L-" + i + "-1>K-1 L-" + i + "-2>K-2" + (named ? " L-case>K-1" : "") +
            " | " + chemical1 + " state KS S-" + chemical1 + "-2 S-" + chemical1 + "-1 M-" + chemical1 + " | " +
            chemical2 + " state  S-" + chemical2 + "-2 S-" + chemical2 + "-1 M-" + chemical2 +
            (named ? " | C-case state  S-C-case-2 S-C-case-1 M-C-case" : "");
    };
    const std::vector<std::string> expected = {facility("1"), facility("2"),  "end of batch", facility("3"),
                                               facility("4"), "end of batch", facility("5"),  "end of batch"};
    EXPECT_EQ(ReadAll(nullptr), expected);
    const auto own = OpenOwnChildReaders(options, "facilities", db, 2);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(ReadAll(own.back()->reader.get()), expected);
}

TEST_F(ExportChildReaderTest, NoReaderOfItsOwnInsideTheCallersTransaction)
{
    Exec("BEGIN");
    EXPECT_TRUE(OpenOwnChildReaders(options, "facilities", db, 2).empty());
    Exec("COMMIT");
    EXPECT_EQ(OpenOwnChildReaders(options, "facilities", db, 2).size(), 2u);
}

// The question whether a record has a twin, asked for a CSV file set of each
// module's batch and of each contact written with facilities, reads the
// asked ids' rows by the id index: a thousand other rows in each table add
// no step to a batch of one record (read whole, the tables would add
// several steps a row), and a twin stored among them is still found.
TEST_F(ExportChildReaderTest, ACsvSetAsksOnlyTheRecordsItWritesWhetherTheyHaveTwins)
{
    options.fileType = "csv";
    Exec("INSERT INTO Contacts (recordId, lastName) VALUES ('K-1', 'Ames'), ('K-2', 'Berg')");
    const struct {
        const char* module;
        std::function<std::unique_ptr<DatabaseRecord>()> record;
    } batches[] = {
        {"facilities", [] { return RecordWithId<EpcraFacility>("F-2"); }},
        {"chemicals", [] { return RecordWithId<EpcraChemical>("C-2-1"); }},
        {"contacts", [] { return RecordWithId<EpcraContact>("K-1"); }},
    };
    // The steps of each batch read by a new reader, then of a contact's
    // question; each record found twinned or not as `twins` says.
    const auto stepsOfEach = [&](bool twins) {
        std::vector<long long> steps;
        for (const auto& b : batches) {
            ExportBatch batch;
            batch.records.push_back(b.record());
            steps.push_back(StepsOf(db, [&] {
                ExportChildReader reader(options, b.module, db);
                EXPECT_EQ(reader.Fill(batch), "ok") << b.module;
            }));
            EXPECT_EQ(batch.twinned.count(batch.records[0].get()), twins ? 1u : 0u) << b.module;
        }
        bool twinned = !twins;
        ExportCsvTwins csvTwins(db);
        steps.push_back(StepsOf(db, [&] { EXPECT_EQ(csvTwins.HasTwin("Contacts", "K-1", twinned), "ok"); }));
        EXPECT_EQ(twinned, twins);
        return steps;
    };
    // The first reading prepares the statements the others find cached.
    stepsOfEach(false);
    const std::vector<long long> before = stepsOfEach(false);
    constexpr long long kOtherRows = 1000;
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kOtherRows) +
         ") INSERT INTO Facilities (recordId, facilityName, streetAddressState) SELECT 'G-' || i, 'Other', 'KS' FROM n;"
         "INSERT INTO Chemicals (recordId, parentRecordId, chemName) SELECT 'D-' || recordId, recordId, 'Salt' "
         "FROM Facilities WHERE recordId LIKE 'G-%';"
         "INSERT INTO Contacts (recordId, lastName) SELECT 'L-' || recordId, 'Other' FROM Facilities "
         "WHERE recordId LIKE 'G-%'");
    const std::vector<long long> after = stepsOfEach(false);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT(after[i] - before[i], kOtherRows)
            << (i < std::size(batches) ? batches[i].module : "a contact's question") << ": " << before[i] << " steps, "
            << after[i] << " with " << kOtherRows << " more rows in each table";

    Exec("INSERT INTO Facilities (recordId, facilityName) VALUES ('f-2', 'Twin');"
         "INSERT INTO Chemicals (recordId, parentRecordId, chemName) VALUES ('c-2-1', 'F-1', 'Twin');"
         "INSERT INTO Contacts (recordId, lastName) VALUES ('k-1', 'Twin')");
    stepsOfEach(true);
}

// Past kMostRecordsReadByTheirIds ids of a table a reader reads the table's
// ids whole, once, rather than asking on one by one: a table that holds
// twins is still asked each id after that, in the batches of a reader and
// of each contact written with facilities.
TEST_F(ExportChildReaderTest, TwinsAreFoundPastTheIdsAskedOneByOne)
{
    options.fileType = "csv";
    const std::string many = std::to_string(kMostRecordsReadByTheirIds + 1);
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + many +
         ") INSERT INTO Facilities (recordId, facilityName, streetAddressState) SELECT 'G-' || i, 'Other', 'KS' FROM n;"
         "INSERT INTO Chemicals (recordId, parentRecordId, chemName) SELECT 'D-' || recordId, recordId, 'Salt' "
         "FROM Facilities WHERE recordId LIKE 'G-%';"
         "INSERT INTO Contacts (recordId, lastName) SELECT 'L-' || recordId, 'Other' FROM Facilities "
         "WHERE recordId LIKE 'G-%';"
         "INSERT INTO Facilities (recordId, facilityName) VALUES ('f-2', 'Twin');"
         "INSERT INTO Chemicals (recordId, parentRecordId, chemName) VALUES ('c-2-1', 'F-1', 'Twin');"
         "INSERT INTO Contacts (recordId, lastName) VALUES ('K-1', 'Ames'), ('k-1', 'Twin')");
    const std::vector<std::string> others = Column("SELECT recordId FROM Facilities WHERE recordId LIKE 'G-%'");
    ASSERT_GT(others.size(), kMostRecordsReadByTheirIds);

    ExportChildReader reader(options, "facilities", db);
    ExportBatch first;
    for (const std::string& id : others)
        first.records.push_back(RecordWithId<EpcraFacility>(id));
    ASSERT_EQ(reader.Fill(first), "ok");
    EXPECT_TRUE(first.twinned.empty());
    ExportBatch second;
    second.records.push_back(RecordWithId<EpcraFacility>("F-2"));
    ASSERT_EQ(reader.Fill(second), "ok");
    const auto& facility = static_cast<const EpcraFacility&>(*second.records[0]);
    ASSERT_EQ(facility.chemicals.size(), 2u);
    EXPECT_EQ(second.twinned.count(&facility), 1u);
    EXPECT_EQ(second.twinned.count(&facility.chemicals[0]), 1u) << facility.chemicals[0].recordId;
    EXPECT_EQ(second.twinned.count(&facility.chemicals[1]), 0u) << facility.chemicals[1].recordId;

    ExportCsvTwins csvTwins(db);
    bool twinned = false;
    for (const std::string& id : others) {
        ASSERT_EQ(csvTwins.HasTwin("Contacts", "L-" + id, twinned), "ok");
        EXPECT_FALSE(twinned) << id;
    }
    ASSERT_EQ(csvTwins.HasTwin("Contacts", "K-1", twinned), "ok");
    EXPECT_TRUE(twinned);
}

}  // namespace
