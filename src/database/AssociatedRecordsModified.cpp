// AssociatedRecordsModified.cpp
//
// After contact links change: stamp the facilities concerned and revalidate
// them and their contacts, or, past 500 of either, leave the whole-database
// revalidation a note in the settings instead.
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/Transactions.h"
#include "util/ApplicationServices.h"
#include "util/Dates.h"
#include "util/Log.h"
#include "util/NumberText.h"

namespace {

// When either set holds more than 500 records, for example 501 facilities and 3 contacts, no
// record is revalidated here. The facilities still get their lastModified stamp.
constexpr size_t kMaxRecordsRevalidatedAtOnce = 500;
constexpr size_t kProgressEvery = 100;

std::string ProgressText(size_t done, size_t total, const char* what)
{
    // Both numbers are cast to int for FormatNumberWithCommas.
    return "Checked " + FormatNumberWithCommas(static_cast<int>(done)) + " of " +
        FormatNumberWithCommas(static_cast<int>(total)) + " " + what + " ...";
}

}  // namespace

std::string DatabaseManager::AssociatedRecordsWereModified(sqlite3* connection,
                                                           const std::set<std::string>& facilityIds,
                                                           const std::set<std::string>& contactIds)
{
    // "facilities" clears every relationship map and the state map, and it invalidates all three
    // record counts, so the revalidation below reads links and states afresh.
    Cache::ClearCachesRelatedToModule("facilities");
    const std::string today = GetCurrentDateStringForStorage();
    DatabaseTransactionObject transaction(connection, "AssociatedRecordsWereModified()");
    if (transaction.result != "ok")
        return PrintError("AssociatedRecordsWereModified() could not begin transaction: " + transaction.result);
    if (!facilityIds.empty()) {
        std::string status = SetLastModifiedDate("facilities", facilityIds, today);
        if (status != "ok")
            return status;
    }
    if (facilityIds.size() > kMaxRecordsRevalidatedAtOnce || contactIds.size() > kMaxRecordsRevalidatedAtOnce) {
        MarkDatabaseNeedsRevalidation();
    } else {
        size_t i = 0;
        for (const std::string& facilityId : facilityIds) {
            // The message is raised before the 101st, 201st, … facility, so it reads "Checked 100
            // of N facilities", "Checked 200 of N facilities" and so on. It is skipped at i == 0.
            if (i && i % kProgressEvery == 0)
                GetApplicationServices().SetProgressMessage("RevalidateFacilitiesForContact",
                                                            ProgressText(i, facilityIds.size(), "facilities"));
            ++i;
            std::string status = EvaluateFacilityDeepValidity(connection, facilityId, false);
            if (status != "ok")
                return status;
        }
        i = 0;
        for (const std::string& contactId : contactIds) {
            if (i && i % kProgressEvery == 0)
                GetApplicationServices().SetProgressMessage("RevalidateContactsForContact",
                                                            ProgressText(i + 1, contactIds.size(), "contacts"));
            ++i;
            // The problems and the child order are fresh for each contact and are thrown away
            // afterwards. Only the returned status is used here.
            std::vector<DatabaseRecord::ValidationProblem> problems;
            ChildRecordOrder childOrder;
            std::string status = RevalidateModuleRecord(connection, "contacts", contactId, problems, childOrder, false);
            if (status != "ok")
                return status;
        }
    }
    std::string commit = transaction.Commit();
    if (commit != "ok")
        return "AssociatedRecordsWereModified() could not complete transaction: " + commit;
    return "ok";
}
