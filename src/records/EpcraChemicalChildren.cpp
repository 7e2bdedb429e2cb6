// EpcraChemicalChildren.cpp
//
// Reading a chemical's children: its state-field row, storage locations,
// mixture components and its facility's name and notes, all from the
// database the chemical was read from (for example the import staging one).
#include "records/DatabaseRecordHolder.h"
#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
#include "util/Log.h"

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

}  // namespace

std::string EpcraChemical::ReadChildRecords(sqlite3* db)
{
    {
        EpcraStateFieldsChemicals prototype;
        DatabaseRecordsHolder rows;
        std::string status = ReadRows(db, prototype, *this, "parentRecordId", recordId, rows);
        if (status != "ok")
            return status;
        if (!rows.records.empty())
            stateFieldsChemicals = static_cast<EpcraStateFieldsChemicals&>(*rows.records.front());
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
