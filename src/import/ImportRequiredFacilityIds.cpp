// ImportRequiredFacilityIds.cpp
//
// After a file has been staged, every staged facility gets the identifier
// records and the phone it must carry and the file lacked. The whole staging
// database is read in three passes rather than asking once per facility.
// A failed read is a failure: counting a facility as lacking a record that
// could not be read would give it a second one.
#include "app/InvoraApplication.h"

#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "editing/RequiredChildRecords.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextCompare.h"

namespace {

const char* const kCaller = "EnsureImportRequiredFacilityIdChildRecords()";

}  // namespace

std::string InvoraApplication::EnsureImportRequiredFacilityIdChildRecords(sqlite3* stagingDb)
{
    sqlite3* db = gDB.Connection(stagingDb);
    std::set<std::string> facilityIds;
    std::string status = gDB.ReadTextFieldToStringSet(db, "facilities", "recordId", facilityIds, nullptr,
                                                      EMPTY_NUMERIC_VALUE);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " unable to read facility record IDs: " + status);

    // Ordered by identifier, so the records are added facility by facility in that order.
    RecordIdMapOf<int> presentTypes;
    for (const std::string& id : facilityIds)
        presentTypes.emplace(id, 0);
    status = ReadRows(db, "SELECT parentRecordId, type FROM facilityIds", {}, kCaller, [&](const StatementRow& row) {
        auto facility = presentTypes.find(row.Text(0));
        if (facility != presentTypes.end())
            facility->second |= RequiredFacilityIdTypeBit(row.Text(1));
    });
    if (status != "ok")
        return status;

    DatabaseTransactionObject transaction(db, kCaller);
    if (transaction.result != "ok")
        return transaction.result;
    const int year = GetDataReportingYear();
    for (const auto& [facilityId, types] : presentTypes) {
        if (types == kHasAllRequiredIds)
            continue;
        status = AddMissingRequiredFacilityIds(db, facilityId, types, year, kCaller);
        if (status != "ok")
            return status;
    }

    std::set<std::string> phoneParentIds;
    status =
        gDB.ReadTextFieldToStringSet(db, "phones", "parentRecordId", phoneParentIds, nullptr, EMPTY_NUMERIC_VALUE);
    if (status != "ok")
        return PrintError(std::string(kCaller) + " unable to read phone parent record IDs: " + status);
    const RecordIdSet phoneParents(phoneParentIds.begin(), phoneParentIds.end());
    for (const std::string& facilityId : facilityIds) {
        if (phoneParents.count(facilityId) != 0)
            continue;
        status = AddRequiredFacilityPhone(db, facilityId, year, kCaller);
        if (status != "ok")
            return status;
    }
    return transaction.Commit();
}
