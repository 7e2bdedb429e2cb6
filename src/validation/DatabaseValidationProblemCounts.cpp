// DatabaseValidationProblemCounts.cpp
//
// Choosing the facilities whose problems are shown after an import (those in
// error first, then the lowest with warnings, 100 in all) and validating them
// with all their child records.
#include "validation/DatabaseValidationProblemCounts.h"

#include "records/DatabaseRecordHolder.h"
#include "records/EpcraFacility.h"
#include "records/ListedRecord.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "validation/ValidationFieldChecks.h"

// Keeps ids only while the set holds fewer than detailLimit of them. An id already in the set is
// not added again and takes no room. Once the set is full, later ids are dropped, so the ids kept
// are the first ones noted. With a detailLimit of zero or less, nothing is kept.
void DatabaseValidationProblemCounts::NoteFacility(std::set<std::string>& ids, const std::string& facilityId) const
{
    if (static_cast<int>(ids.size()) < detailLimit)
        ids.insert(facilityId);
}

// Warning ids are added in the set's string order until the error set reaches detailLimit. For
// example, with 98 errors and warnings {"A","B","C"}, A and B are added and C is skipped. An id in
// both sets does not grow the set. errorFacilityIds keeps the added ids after the call. The first
// facility that cannot be read ends the call, and the facilities read before it stay in
// facilitiesDetails.
std::string DatabaseValidationProblemCounts::ReadValidationDetails(sqlite3* db, const std::string& folder)
{
    for (const std::string& id : warningFacilityIds) {
        if (static_cast<int>(errorFacilityIds.size()) >= detailLimit)
            break;
        errorFacilityIds.insert(id);
    }
    for (const std::string& id : errorFacilityIds) {
        DatabaseRecordHolder holder("facilities", ListedRecord(id));
        const std::string status = holder.Read(db, true);
        if (status != "ok")
            return PrintError("DatabaseValidationProblemCounts::ReadValidationDetails() could not "
                              "read facility " +
                              id + ", " + status);
        auto* facility = dynamic_cast<EpcraFacility*>(holder.GetRecord());
        if (!facility)
            return PrintError("DatabaseValidationProblemCounts::ReadValidationDetails() could not "
                              "read facility " +
                              id + ", the record is not a facility");
        const std::string state = facility->GetStateAbbreviation(db);
        FacilityDatabaseValidationProblems details;
        ChildRecordOrder order;
        // Sorts and validates the children from the lists just read, with no summaries. The folder
        // is where the attachment files are looked for.
        facility->Validate(db, details.problems, order, state.c_str(), true, true, nullptr, nullptr, folder);
        details.name = facility->facilityName;
        details.stateAbbreviation = facility->streetAddress.state;
        // Keyed by id, so GetAsJson lists the facilities in id order, not error-first.
        facilitiesDetails[id] = std::move(details);
    }
    return "ok";
}

void DatabaseValidationProblemCounts::GetAsJson(GenericTreeElement& out) const
{
    // Replaces whatever out held. The facility details come out as an array in the map's key
    // order.
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyI("facilitiesErrors", facilitiesErrors);
    out.SetObjectPropertyI("facilitiesWarnings", facilitiesWarnings);
    out.SetObjectPropertyI("contactsErrors", contactsErrors);
    out.SetObjectPropertyI("contactsWarnings", contactsWarnings);
    out.SetObjectPropertyI("chemicalsErrors", chemicalsErrors);
    out.SetObjectPropertyI("chemicalsWarnings", chemicalsWarnings);
    GenericTreeElement details(GENERIC_TREE_ARRAY);
    for (const auto& entry : facilitiesDetails) {
        GenericTreeElement facility(GENERIC_TREE_OBJECT);
        facility.SetObjectPropertyS("name", entry.second.name);
        facility.SetObjectPropertyS("stateAbbreviation", entry.second.stateAbbreviation);
        GenericTreeElement problems;
        ValidationFieldChecks::GetValidationProblemsAsJson(entry.second.problems, problems);
        facility.SetObjectPropertyE("problems", problems);
        details.PushArrayElement(facility);
    }
    out.SetObjectPropertyE("facilitiesDetails", details);
}
