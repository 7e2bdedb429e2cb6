// EpcraChemicalChildren.cpp
//
// Reading a chemical's children: its state-field row, storage locations,
// mixture components and its facility's name and notes, all from the
// database the chemical was read from (for example the import staging one);
// for all chemicals of a facility at once, with one statement per table.
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
#include "util/Log.h"
#include "util/TextCompare.h"

namespace {

// Reads the rows of the prototype's table whose keyField equals keyValue,
// from the chemical's database, into `rows`.
std::string ReadRows(sqlite3* db, DatabaseRecord& prototype, const EpcraChemical& chemical, const char* keyField,
                     const std::string& keyValue, DatabaseRecordsHolder& rows)
{
    prototype.databaseName = chemical.databaseName;
    prototype.keyField1 = keyField;
    prototype.keyValue1 = keyValue;
    return prototype.ReadManyFromDatabase(db, rows);
}

// Replaces `children` by the rows read for the chemical (moved out of the
// holder, which is dropped at once).
template <typename Child>
std::string ReadChildList(sqlite3* db, const EpcraChemical& chemical, std::vector<Child>& children)
{
    Child prototype;
    DatabaseRecordsHolder rows;
    std::string status = ReadRows(db, prototype, chemical, "parentRecordId", chemical.recordId, rows);
    if (status != "ok")
        return status;
    children.clear();
    children.reserve(rows.records.size());
    for (const auto& row : rows.records)
        children.push_back(std::move(static_cast<Child&>(*row)));
    return "ok";
}

// The rows of one child table for all chemicals of the facility, grouped by
// the chemical they name; each group keeps the row order.
template <typename Child>
using ChildrenByChemical = RecordIdLookupMap<std::vector<Child>>;

template <typename Child>
std::string ReadChildrenOfChemicals(sqlite3* db, const EpcraFacility& facility,
                                    const std::vector<std::string>& chemicalIds, ChildrenByChemical<Child>& groups)
{
    Child prototype;
    prototype.databaseName = facility.databaseName;
    std::vector<std::unique_ptr<DatabaseRecord>> rows;
    std::string status = prototype.ReadManyOfParents(db, chemicalIds, rows);
    if (status != "ok")
        return status;
    for (auto& row : rows) {
        Child& child = static_cast<Child&>(*row);
        groups[child.parentRecordId].push_back(std::move(child));
    }
    return "ok";
}

// The group of the chemical, moved out (a second chemical with the same id
// gets a copy, as its own read would give it the same rows).
template <typename Child>
std::vector<Child> TakeGroup(ChildrenByChemical<Child>& groups, const std::string& chemicalId, bool last)
{
    const auto group = groups.find(chemicalId);
    if (group == groups.end())
        return {};
    return last ? std::move(group->second) : group->second;
}

}  // namespace

std::string EpcraChemical::ReadChildRecordsOfChemicals(sqlite3* db, const EpcraFacility& facility,
                                                       std::vector<EpcraChemical>& chemicals)
{
    // Each identifier once, so that no child row is read twice.
    RecordIdLookupMap<int> remaining;
    std::vector<std::string> chemicalIds;
    for (const EpcraChemical& chemical : chemicals)
        if (remaining[chemical.recordId]++ == 0)
            chemicalIds.push_back(chemical.recordId);

    ChildrenByChemical<EpcraStateFieldsChemicals> stateFields;
    ChildrenByChemical<EpcraStorageLocation> locations;
    ChildrenByChemical<EpcraMixtureComponent> components;
    std::string status = ReadChildrenOfChemicals(db, facility, chemicalIds, stateFields);
    if (status == "ok")
        status = ReadChildrenOfChemicals(db, facility, chemicalIds, locations);
    if (status == "ok")
        status = ReadChildrenOfChemicals(db, facility, chemicalIds, components);
    // The chemicals get the children read so far; the failure is returned.
    if (status != "ok")
        status = PrintError("EpcraChemical::ReadChildRecordsOfChemicals() for facility " + facility.recordId + ": " +
                            status);

    for (EpcraChemical& chemical : chemicals) {
        const bool last = --remaining[chemical.recordId] == 0;
        std::vector<EpcraStateFieldsChemicals> rows = TakeGroup(stateFields, chemical.recordId, last);
        if (!rows.empty())
            chemical.stateFieldsChemicals = std::move(rows.front());
        if (rows.size() > 1)
            PrintError("For chemical " + chemical.recordId + " there are " + std::to_string(rows.size()) +
                       " stateFieldsChemicals child records");
        chemical.storageLocations = TakeGroup(locations, chemical.recordId, last);
        chemical.mixtureComponents = TakeGroup(components, chemical.recordId, last);
        chemical.facilityName = facility.facilityName;
        chemical.facilityNotes = facility.notes;
    }
    return status;
}

std::string EpcraChemical::ReadChildRecords(sqlite3* db)
{
    {
        EpcraStateFieldsChemicals prototype;
        DatabaseRecordsHolder rows;
        std::string status = ReadRows(db, prototype, *this, "parentRecordId", recordId, rows);
        if (status != "ok")
            return status;
        if (!rows.records.empty())
            stateFieldsChemicals = std::move(static_cast<EpcraStateFieldsChemicals&>(*rows.records.front()));
        if (rows.records.size() > 1)
            PrintError("For chemical " + recordId + " there are " + std::to_string(rows.records.size()) +
                       " stateFieldsChemicals child records");
    }

    std::string status = ReadChildList(db, *this, storageLocations);
    if (status != "ok")
        return status;
    status = ReadChildList(db, *this, mixtureComponents);
    if (status != "ok")
        return status;

    // The facility is read without its own children: only its name and notes are wanted.
    EpcraFacility prototype;
    DatabaseRecordsHolder facilities;
    status = ReadRows(db, prototype, *this, "recordId", parentRecordId, facilities);
    if (status != "ok")
        return status;
    if (!facilities.records.empty()) {
        const auto& facility = static_cast<const EpcraFacility&>(*facilities.records.front());
        facilityName = facility.facilityName;
        facilityNotes = facility.notes;
    }
    if (facilities.records.size() > 1)
        PrintError("For chemical " + recordId + " there are " + std::to_string(facilities.records.size()) +
                   " facilities parent records");
    return "ok";
}
