// FacilityDeepValidity.cpp
//
// Recomputes and stores the flags of one facility (and, when asked, of each
// of its chemicals first) after something it depends on has changed, and the
// flags of the chemicals of a facility already read.
#include "database/DatabaseManager.h"
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraFacility.h"
#include "records/ListedRecord.h"
#include "util/Log.h"

std::string DatabaseManager::EvaluateFacilityDeepValidity(sqlite3* db, const std::string& facilityRecordId,
                                                          bool chemicalsToo)
{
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
    if (chemicalsToo) {
        const std::string status = UpdateValidationFlagsOfChemicals(db, facility, state);
        if (status != "ok")
            return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() error in "
                              "chemical.UpdateValidationFlags(), " +
                              status);
    }
    std::vector<DatabaseRecord::ValidationProblem> problems;
    ChildRecordOrder order;
    const std::string status = facility.UpdateValidationFlags(db, problems, order, state.c_str(), true);
    if (status != "ok")
        return PrintError("DatabaseManager::EvaluateFacilityDeepValidity() error in "
                          "facility.UpdateValidationFlags(), " +
                          status);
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
