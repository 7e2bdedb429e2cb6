// ExportChildReaderTest.cpp
//
// The reading of an export batch's child records: on a connection of its
// own a reader fills the batches as the operation's connection does, every
// child with the owner its owner id names without regard to case, and in
// row order however the rows are stored;
// and no connection of its own is opened inside the caller's transaction,
// whose rows it would not see.
#include <string>
#include <vector>

#include "support/RecordDatabaseFixture.h"
#include "app/InvoraApplication.h"
#include "export/ExportBatchReader.h"
#include "export/ExportChildReader.h"
#include "export/ExportFiles.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"

namespace {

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

}  // namespace
