// StoredChemicalsSummaryTest.cpp
//
// The one-statement summary of a facility's chemicals must hold the counts
// and combined flags that the facility's own read of its chemicals gives,
// whatever odd values the rows hold: EHS and threshold answers other than 0
// or 1, NULLs, negative flags, several or blank state-field rows, and
// identifiers that differ only in case.
#include <string>
#include <vector>

#include "records/DatabaseRecordHolder.h"
#include "records/EpcraFacility.h"
#include "records/ListedRecord.h"
#include "support/RecordDatabaseFixture.h"
#include "support/Seed.h"
#include "util/TextHelpers.h"
#include "validation/StoredChemicalsSummary.h"

namespace {

class StoredChemicalsSummaryTest : public RecordDatabaseFixture {
protected:
    // The summary the facility rules would make of the chemicals as read.
    StoredChemicalsSummary SummaryOfRead(const std::string& facilityId)
    {
        StoredChemicalsSummary summary;
        DatabaseRecordHolder holder("facilities", ListedRecord(facilityId));
        EXPECT_EQ(holder.Read(db, true), "ok");
        auto* facility = dynamic_cast<EpcraFacility*>(holder.GetRecord());
        if (!facility)
            return summary;
        FacilityChemicalInfo& info = summary.info;
        for (const EpcraChemical& chemical : facility->chemicals) {
            ++info.numChemicals;
            info.numEhsChemicals += chemical.ehs == 1 ? 1 : 0;
            info.numBelowThresholds += chemical.belowReportingThresholds ? 1 : 0;
            info.numEhsBelowThresholds += chemical.ehs == 1 && chemical.belowReportingThresholds ? 1 : 0;
            info.numCarrierListed += StringIsEmptyOrWhitespace(chemical.stateFieldsChemicals.textValues[7]) ? 0 : 1;
            summary.storedFlags |= chemical.validationFlags;
        }
        return summary;
    }

    void AddCarrier(const std::string& chemicalId, const std::string& carrier)
    {
        EpcraStateFieldsChemicals fields;
        fields.parentRecordId = chemicalId;
        fields.state = "CT";
        fields.textValues[7] = carrier;
        seed::Store(db, fields);
    }
};

std::string DescribeSummary(const StoredChemicalsSummary& summary)
{
    const FacilityChemicalInfo& info = summary.info;
    return std::to_string(info.numChemicals) + " chemicals, " + std::to_string(info.numEhsChemicals) + " EHS, " +
        std::to_string(info.numBelowThresholds) + " below, " + std::to_string(info.numEhsBelowThresholds) +
        " EHS below, " + std::to_string(info.numCarrierListed) + " carriers, flags " +
        std::to_string(summary.storedFlags);
}

TEST_F(StoredChemicalsSummaryTest, CountsAndFlagsAreThoseOfTheFacilitysRead)
{
    const struct {
        const char* facilityId;
        std::vector<std::string> changes;  // SQL run after three chemicals C1..C3 are stored
        const char* expected;
    } cases[] = {
        {"F-NONE",
         {"DELETE FROM Chemicals WHERE parentRecordId = 'F-NONE'"},
         "0 chemicals, 0 EHS, 0 below, 0 EHS below, 0 carriers, flags 0"},
        {"F-PLAIN", {}, "3 chemicals, 0 EHS, 0 below, 0 EHS below, 0 carriers, flags 0"},
        // EHS is kept in a signed byte: 257 reads as 1, a negative number
        // other than the unset marker reads as unset.
        {"F-EHS",
         {"UPDATE Chemicals SET ehs = 1, belowReportingThresholds = 1 WHERE recordId = 'F-EHS-C1'",
          "UPDATE Chemicals SET ehs = 257 WHERE recordId = 'F-EHS-C2'",
          "UPDATE Chemicals SET ehs = -255, belowReportingThresholds = 2 WHERE recordId = 'F-EHS-C3'"},
         "3 chemicals, 2 EHS, 1 below, 1 EHS below, 0 carriers, flags 0"},
        {"F-NULLS",
         {"UPDATE Chemicals SET ehs = NULL, belowReportingThresholds = NULL, validationFlags = NULL "
          "WHERE recordId = 'F-NULLS-C1'",
          "UPDATE Chemicals SET ehs = '1', belowReportingThresholds = '1' WHERE recordId = 'F-NULLS-C2'",
          "UPDATE Chemicals SET belowReportingThresholds = -4, validationFlags = -7 WHERE recordId = 'F-NULLS-C3'"},
         "3 chemicals, 1 EHS, 1 below, 1 EHS below, 0 carriers, flags 0"},
        {"F-FLAGS",
         {"UPDATE Chemicals SET validationFlags = 4 WHERE recordId = 'F-FLAGS-C1'",
          "UPDATE Chemicals SET validationFlags = 1024 WHERE recordId = 'F-FLAGS-C3'"},
         "3 chemicals, 0 EHS, 0 below, 0 EHS below, 0 carriers, flags 1028"},
        // Only a chemical's first state-field row counts; its owner is
        // matched without regard to case; a blank carrier is none.
        {"F-CARRIER",
         {"UPDATE StateFieldsChemicals SET parentRecordId = 'f-carrier-c2' WHERE text08 = 'Second'",
          "UPDATE Chemicals SET parentRecordId = 'f-carrier' WHERE recordId = 'F-CARRIER-C3'"},
         "3 chemicals, 0 EHS, 0 below, 0 EHS below, 2 carriers, flags 0"},
        // A chemical without an identifier reads the rows of no owner.
        {"F-NOID",
         {"UPDATE Chemicals SET recordId = NULL WHERE recordId = 'F-NOID-C1'",
          "UPDATE StateFieldsChemicals SET parentRecordId = '' WHERE text08 = 'Nobody'"},
         "3 chemicals, 0 EHS, 0 below, 0 EHS below, 1 carriers, flags 0"},
    };
    for (const auto& c : cases) {
        const std::string id = c.facilityId;
        seed::Facility(db, id, "CT");
        for (const char* chemical : {"-C1", "-C2", "-C3"})
            seed::Chemical(db, id, id + chemical, true);
        if (id == "F-CARRIER") {
            AddCarrier(id + "-C1", " ");
            AddCarrier(id + "-C1", "Late row");
            AddCarrier(id + "-C2", "Second");
            AddCarrier(id + "-C3", "Third");
        }
        if (id == "F-NOID")
            AddCarrier("orphan", "Nobody");
        for (const std::string& sql : c.changes)
            Exec(sql);

        StoredChemicalsSummary summary;
        ASSERT_EQ(SummarizeStoredChemicals(db, id, summary), "ok") << id;
        EXPECT_EQ(DescribeSummary(summary), c.expected) << id;
        EXPECT_EQ(DescribeSummary(summary), DescribeSummary(SummaryOfRead(id))) << id;
    }
}

}  // namespace
