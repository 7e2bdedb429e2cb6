// FacilityDeepValidity.cpp
//
// Recomputes and stores the flags of one facility (and, when asked, of each
// of its chemicals, from the same run of the rules) after something it
// depends on has changed, and the flags of the chemicals of a facility
// already read.
#include "database/DatabaseManager.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraFacility.h"
#include "records/ListedRecord.h"
#include "util/ApplicationServices.h"
#include "util/ApplicationState.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "validation/FacilityRules.h"
#include "validation/StoredChemicalsSummary.h"

namespace {

// Every change that alters what a chemical's rules give stores the
// chemical's new flags, except the large ones that leave the whole database
// to be revalidated: until then a chemical's stored flags may be stale.
bool StoredChemicalFlagsAreCurrent()
{
    const GenericTreeElement& settings = GetApplicationState().Settings();
    return settings.GetType() != GENERIC_TREE_OBJECT || !settings.HasObjectProperty("databaseNeedsRevalidation") ||
        !settings.O("databaseNeedsRevalidation").GetAsBoolean();
}

// The facility's own flags from its rules run on it read without its
// chemicals, which enter as their counts and stored flags: the flags of a run
// that validates each chemical, while the chemicals' stored flags are current.
std::string EvaluateFacilityFromStoredChemicals(DatabaseManager& manager, sqlite3* db,
                                                const std::string& facilityRecordId)
{
    DatabaseRecordHolder holder("facilities", ListedRecord(facilityRecordId));
    std::string status = holder.Read(db, false);
    auto* facility = dynamic_cast<EpcraFacility*>(holder.GetRecord());
    if (status == "ok" && !facility)
        status = "the record is not a facility";
    if (status == "ok")
        status = facility->ReadChildRecordsExceptChemicals(db);
    if (status != "ok")
        return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() could not read facility " +
                          facilityRecordId + ", " + status);
    status = StoreFacilityFlagsOverStoredChemicals(manager.Connection(db), *facility);
    if (status != "ok")
        return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() failed: " + status);
    return "ok";
}

}  // namespace

std::string DatabaseManager::EvaluateFacilityDeepValidity(sqlite3* db, const std::string& facilityRecordId,
                                                          bool chemicalsToo)
{
    if (!chemicalsToo && StoredChemicalFlagsAreCurrent())
        return EvaluateFacilityFromStoredChemicals(*this, db, facilityRecordId);
    DatabaseRecordHolder holder("facilities", ListedRecord(facilityRecordId));
    std::string status = holder.Read(db, true);
    if (status != "ok")
        return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() could not read facility " +
                          facilityRecordId + ", " + status);
    auto* facility = dynamic_cast<EpcraFacility*>(holder.GetRecord());
    if (!facility)
        return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() could not read facility " +
                          facilityRecordId + ", the record is not a facility");
    return EvaluateFacilityDeepValidity(db, *facility, chemicalsToo);
}

std::string DatabaseManager::EvaluateFacilityDeepValidity(sqlite3* db, EpcraFacility& facility, bool chemicalsToo)
{
    // Chemical rules depend on the facility's state, taken once for all.
    const std::string state = facility.GetStateAbbreviation(db);
    std::vector<DatabaseRecord::ValidationProblem> problems;
    ChildRecordOrder order;
    std::vector<DatabaseRecord::ValidationFlags> chemicalFlags;
    std::string status = UpdateValidationFlagsOfFacility(db, facility, state, problems, order, chemicalFlags);
    if (status != "ok")
        return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() error in "
                          "facility.UpdateValidationFlags(), " +
                          status);
    if (!chemicalsToo)
        return "ok";
    status = StoreValidationFlagsOfChemicals(db, facility, chemicalFlags);
    if (status != "ok")
        return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() error in "
                          "chemical.UpdateValidationFlags(), " +
                          status);
    return "ok";
}

std::string DatabaseManager::UpdateValidationFlagsOfFacility(
    sqlite3* db, EpcraFacility& facility, const std::string& state,
    std::vector<DatabaseRecord::ValidationProblem>& problems, ChildRecordOrder& childOrder,
    std::vector<DatabaseRecord::ValidationFlags>& chemicalFlags)
{
    if (facility.rowid == -1)
        return PrintError("DatabaseRecord::UpdateValidationFlags() called with rowid = -1");
    sqlite3* connection = Connection(db);
    FacilityRuleRun run(facility, connection, problems, childOrder, state.c_str(), true, true, nullptr, nullptr,
                        GetApplicationServices().DataFolderPath());
    run.Run();
    chemicalFlags = run.ChemicalFlags();
    return facility.StoreValidationFlags(
        connection, EpcraFacility::StoredValidationFlags(EpcraFacility::GetCombinedValidationFlags(problems)));
}

std::string DatabaseManager::StoreValidationFlagsOfChemicals(
    sqlite3* db, EpcraFacility& facility, const std::vector<DatabaseRecord::ValidationFlags>& chemicalFlags)
{
    if (chemicalFlags.size() != facility.chemicals.size())
        return PrintError("DatabaseManager::StoreValidationFlagsOfChemicals() has the flags of " +
                          std::to_string(chemicalFlags.size()) + " chemicals for " +
                          std::to_string(facility.chemicals.size()));
    for (size_t i = 0; i < chemicalFlags.size(); ++i) {
        const std::string status = facility.chemicals[i].StoreValidationFlags(
            Connection(db), EpcraChemical::StoredValidationFlags(chemicalFlags[i]));
        if (status != "ok")
            return status;
    }
    return "ok";
}

std::string DatabaseManager::UpdateValidationFlagsOfChemicals(sqlite3* db, EpcraFacility& facility,
                                                              const std::string& state)
{
    for (EpcraChemical& chemical : facility.chemicals) {
        std::vector<DatabaseRecord::ValidationProblem> problems;
        ChildRecordOrder order;
        std::string status = chemical.UpdateValidationFlags(db, problems, order, state.c_str(), true);
        if (status != "ok")
            return status;
    }
    return "ok";
}
