// StoredChemicalsSummary.cpp
//
// The counts and stored flags of a facility's chemicals in one pass over its
// chemical rows. The columns are converted as the chemical record converts
// them, so that the counts are those of the facility rules run on the
// chemicals as read.
#include "validation/StoredChemicalsSummary.h"

#include "database/SqliteRows.h"
#include "records/DatabaseRecord.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/TextHelpers.h"

namespace {

// A chemical's state fields are its first row in row order, matched by its
// identifier as read (NULL reads as the empty text). text08 is the "Carrier"
// field of the states that have one.
constexpr char kStoredChemicalsSummarySql[] =
    "SELECT c.ehs, c.belowReportingThresholds, c.validationFlags, "
    "( SELECT s.text08 FROM StateFieldsChemicals s WHERE s.parentRecordId = IFNULL( c.recordId, '' ) "
    "ORDER BY s.rowid LIMIT 1 ) FROM Chemicals c WHERE c.parentRecordId = ?";

}  // namespace

std::string SummarizeStoredChemicals(sqlite3* db, const std::string& facilityId, StoredChemicalsSummary& summary)
{
    summary = StoredChemicalsSummary();
    FacilityChemicalInfo& info = summary.info;
    return ReadRows(db, kStoredChemicalsSummarySql, std::vector<std::string>{facilityId}, "SummarizeStoredChemicals()",
                    [&](const StatementRow& row) {
                        // ehs is kept in a signed byte; the other two read 1 as set.
                        const bool ehs =
                            static_cast<int8_t>(DatabaseRecord::IntegerAsRead(row.Value(0), BOOLEAN_NO_VALUE)) == 1;
                        const bool below = DatabaseRecord::IntegerAsRead(row.Value(1), 0) == 1;
                        summary.storedFlags |= static_cast<uint32_t>(DatabaseRecord::IntegerAsRead(row.Value(2), 0));
                        ++info.numChemicals;
                        info.numEhsChemicals += ehs ? 1 : 0;
                        info.numBelowThresholds += below ? 1 : 0;
                        info.numEhsBelowThresholds += ehs && below ? 1 : 0;
                        if (!StringIsEmptyOrWhitespace(row.Text(3)))
                            ++info.numCarrierListed;
                    });
}

std::string StoreFacilityFlagsOverStoredChemicals(sqlite3* db, EpcraFacility& facility)
{
    StoredChemicalsSummary chemicals;
    std::string status = SummarizeStoredChemicals(db, facility.recordId, chemicals);
    if (status != "ok")
        return "StoreFacilityFlagsOverStoredChemicals() could not summarise the chemicals of " + facility.recordId +
            ", " + status;
    std::vector<DatabaseRecord::ValidationProblem> problems;
    ChildRecordOrder childOrder;
    const std::string state = facility.GetStateAbbreviation(db);
    facility.Validate(db, problems, childOrder, state.c_str(), true, true, nullptr, &chemicals.info,
                      GetApplicationServices().DataFolderPath());
    const uint32_t flags = EpcraFacility::StoredValidationFlags(EpcraFacility::GetCombinedValidationFlags(problems) |
                                                                chemicals.storedFlags);
    status = facility.StoreValidationFlags(db, flags);
    if (status != "ok")
        return "StoreFacilityFlagsOverStoredChemicals() could not store the flags of facility " + facility.recordId +
            ", " + status;
    return "ok";
}
