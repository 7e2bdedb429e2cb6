// RevalidateModuleRecord.cpp
//
// Bringing stored flags up to date after a record or one of its child rows
// changed: the record itself, then the facilities whose validity depends on
// it; and the facilities that share a changed Utah State ID value.
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"
#include "records/ListedRecord.h"
#include "util/Log.h"

namespace {

// More linked facilities than this are left to a whole-database revalidation.
constexpr size_t kMaxFacilitiesRevalidatedForContact = 20;

std::string ModuleOfOwner(const std::string& module)
{
    if (module == "facilityIds" || module == "attachments" || module == "stateFieldsFacilities")
        return "facilities";
    if (module == "phones")
        return "contacts";
    if (module == "storageLocations" || module == "mixtureComponents" || module == "stateFieldsChemicals")
        return "chemicals";
    return module;
}

}  // namespace

std::string DatabaseManager::RevalidateModuleRecord(sqlite3* db, const std::string& module, const std::string& recordId,
                                                    std::vector<DatabaseRecord::ValidationProblem>& problems,
                                                    std::map<std::string, std::vector<std::string>>& childOrder,
                                                    bool withChildRecords)
{
    const std::string owner = ModuleOfOwner(module);
    DatabaseRecordHolder holder(owner, ListedRecord(recordId));
    std::string status = holder.Read(db, true);
    if (status != "ok")
        return PrintError("DatabaseManager::RevalidateModuleRecord() for module " + owner +
                          " could not read record id " + recordId + ", " + status);
    DatabaseRecord* record = holder.GetRecord();
    const std::string state = record->GetStateAbbreviation(db);
    // A facility validated with its children validates each chemical as the
    // chemical's own validation would: its flags are kept from that run.
    auto* facility = owner == "facilities" ? dynamic_cast<EpcraFacility*>(record) : nullptr;
    std::vector<DatabaseRecord::ValidationFlags> chemicalFlags;
    if (facility && withChildRecords)
        status = UpdateValidationFlagsOfFacility(db, *facility, state, problems, childOrder, chemicalFlags);
    else
        status = record->UpdateValidationFlags(db, problems, childOrder, state.c_str(), withChildRecords);
    if (status != "ok")
        return PrintError("DatabaseManager::RevalidateModuleRecord() for module " + owner +
                          " could not validate record id " + recordId + ", " + status);

    // A dependent facility that cannot be re-evaluated is a failure of this
    // call too: its stored flags are now out of date. A facility's own flags
    // are stored above (its rules never read stored flags), so only its
    // chemicals are left, from the record already read.
    if (owner == "facilities") {
        if (!facility)
            return PrintError("DatabaseManager::RevalidateModuleRecord() record id " + recordId +
                              " is not a facility");
        status = withChildRecords ? StoreValidationFlagsOfChemicals(db, *facility, chemicalFlags)
                                  : UpdateValidationFlagsOfChemicals(db, *facility, state);
        if (status != "ok")
            return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() error in "
                              "chemical.UpdateValidationFlags(), " +
                              status);
        return "ok";
    }
    // The chemical's new flags are stored: its facility takes them with the
    // other chemicals' stored flags, without running their rules again.
    if (owner == "chemicals")
        return EvaluateFacilityDeepValidity(db, record->GetParentRecordId(), false);
    if (owner != "contacts")
        return "ok";
    const LinkedIds* facilities = Cache::GetFacilitiesForContact(db, record->GetRecordId());
    if (!facilities || facilities->empty())
        return "ok";
    if (facilities->SpellingCount() > kMaxFacilitiesRevalidatedForContact) {
        MarkDatabaseNeedsRevalidation();
        return "ok";
    }
    // A copy: re-evaluating may refill the cache the set points into.
    const RecordIdSet linked(facilities->begin(), facilities->end());
    for (const std::string& facilityId : linked) {
        status = EvaluateFacilityDeepValidity(db, facilityId, false);
        if (status != "ok")
            return status;
    }
    return "ok";
}

std::string DatabaseManager::RevalidateFacilitiesForChangedStateIdValue(sqlite3* db,
                                                                        const std::set<std::string>& values)
{
    // One bound lookup per value: a State ID is whatever the user typed.
    sqlite3* c = Connection(db);
    const char sql[] = "SELECT parentRecordId FROM facilityIds WHERE type = 'State ID' and id = ?";
    Statement select(c, sql, "RevalidateFacilitiesForChangedStateIdValue()");
    std::set<std::string> facilities;
    for (const std::string& value : values) {
        select.Reset();
        select.BindText(1, value);
        std::string status = select.EachRow([&](const StatementRow& row) { facilities.insert(row.Text(0)); });
        if (status != "ok")
            return status;
    }
    for (const std::string& facilityId : facilities) {
        std::vector<DatabaseRecord::ValidationProblem> problems;
        ChildRecordOrder order;
        const std::string status = RevalidateModuleRecord(db, "facilities", facilityId, problems, order, true);
        if (status != "ok")
            return PrintError("SaveRecordEdits() error revalidating involved facilities: " + status);
    }
    return "ok";
}
