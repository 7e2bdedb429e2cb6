// RequiredChildRecords.cpp
//
// The child rows every facility must carry (its Dun & Bradstreet and NAICS
// identifiers, a phone) and the state-field rows of a facility and its
// chemicals, kept in line with the facility's state. Every save calls these,
// so they read only the few columns they test, never the whole facility.
#include "editing/RequiredChildRecords.h"

#include <utility>

#include "app/InvoraApplication.h"

#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "records/EpcraFacilityId.h"
#include "records/EpcraPhone.h"
#include "records/StateFields.h"
#include "util/Dates.h"
#include "util/RecordIdentifiers.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

namespace {

const std::pair<const char*, int> kRequiredFacilityIdTypes[] = {
    {"Dun & Bradstreet", kHasDunAndBradstreetId},
    {"NAICS", kHasNaicsId},
};

// One state-field row as far as the checks need it: whose it is, and the
// state it names (empty also when the row does not exist).
struct StateFieldRow {
    std::string parentRecordId;
    std::string state;
};

// Rewrites the row for `state` when it names another one: cleared (the old
// answers belong to the other state), given its parent and the state.
template <class StateFieldsRecord>
std::string AlignStateFieldRow(sqlite3* db, const StateFieldRow& row, const std::string& state, bool stateHasFields)
{
    const std::string wanted = stateHasFields ? state : "";
    if (stateHasFields ? row.state == state : StringIsEmptyOrWhitespace(row.state))
        return "ok";
    StateFieldsRecord record;
    record.Clear();
    record.parentRecordId = row.parentRecordId;
    record.state = wanted;
    record.keyField1 = "parentRecordId";
    record.keyValue1 = row.parentRecordId;
    return record.UpdateOrAddToDatabase(db);
}

}  // namespace

int RequiredFacilityIdTypeBit(const std::string& type)
{
    for (const auto& [name, bit] : kRequiredFacilityIdTypes)
        if (StringsAreEqualCaseInsensitive(type, name))
            return bit;
    return 0;
}

std::string AddMissingRequiredFacilityIds(sqlite3* db, const std::string& facilityId, int presentTypes, int year,
                                          const std::string& caller)
{
    for (const auto& [name, bit] : kRequiredFacilityIdTypes) {
        if ((presentTypes & bit) != 0)
            continue;
        EpcraFacilityId identifier;
        identifier.recordId = GenerateQuentaId("FDVR", year);
        identifier.parentRecordId = facilityId;
        identifier.type = name;
        const std::string status = identifier.AddToDatabase(db);
        if (status != "ok")
            return PrintError("AddToDatabase() failed in " + caller + ": " + status);
    }
    return "ok";
}

std::string AddRequiredFacilityPhone(sqlite3* db, const std::string& facilityId, int year, const std::string& caller)
{
    EpcraPhone phone;
    phone.recordId = GenerateQuentaId("PHVR", year);
    phone.parentRecordId = facilityId;
    phone.phoneType = "24-hour";
    phone.lastModified = GetCurrentDateStringForStorage();
    const std::string status = phone.AddToDatabase(db);
    if (status != "ok")
        return PrintError("AddToDatabase() failed in " + caller + ": " + status);
    return "ok";
}

std::string InvoraApplication::EnsureRequiredFacilityIdChildRecords(sqlite3* connection, const std::string& facilityId)
{
    sqlite3* db = gDB.Connection(connection);
    const std::string caller = "EnsureRequiredFacilityIdChildRecords()";
    int presentTypes = 0;
    std::string status =
        ReadRows(db, "SELECT type FROM facilityIds WHERE parentRecordId = ?", {facilityId}, caller,
                 [&](const StatementRow& row) { presentTypes |= RequiredFacilityIdTypeBit(row.Text(0)); });
    if (status != "ok")
        return status;
    const int year = GetDataReportingYear();
    status = AddMissingRequiredFacilityIds(db, facilityId, presentTypes, year, caller);
    if (status != "ok")
        return status;

    // A failed read is no proof that the phone is missing: adding one then
    // would give the facility a second phone.
    bool hasPhone = false;
    status = ReadRows(db, "SELECT recordId FROM phones WHERE parentRecordId = ? LIMIT 1", {facilityId}, caller,
                      [&](const StatementRow&) { hasPhone = true; });
    if (status != "ok" || hasPhone)
        return status;
    return AddRequiredFacilityPhone(db, facilityId, year, caller);
}

std::string InvoraApplication::EnsureRequiredStateFieldRecords(sqlite3* connection, const std::string& facilityId)
{
    sqlite3* db = gDB.Connection(connection);
    const std::string caller = "EnsureRequiredStateFieldRecords()";
    int facilities = 0;
    std::string state;
    std::string status = ReadRows(db, "SELECT streetAddressState FROM Facilities WHERE recordId = ?", {facilityId},
                                  caller, [&](const StatementRow& row) {
                                      state = row.Text(0);
                                      ++facilities;
                                  });
    if (status == "ok" && facilities != 1)
        status = "DatabaseRecordHolder::Read() for module facilities expected 1 record for recordId " + facilityId +
            " but got " + std::to_string(facilities);
    if (status != "ok")
        return PrintError("EnsureRequiredStateFieldRecords() unable to read facility: " + status);

    // The first row of a parent counts, as when the record model reads it.
    StateFieldRow facilityRow{facilityId, ""};
    status = ReadRows(db, "SELECT state FROM StateFieldsFacilities WHERE parentRecordId = ? ORDER BY rowid LIMIT 1",
                      {facilityId}, caller, [&](const StatementRow& row) { facilityRow.state = row.Text(0); });
    std::vector<StateFieldRow> chemicalRows;
    if (status == "ok")
        status = ReadRows(db,
                          "SELECT Chemicals.recordId, StateFieldsChemicals.state FROM Chemicals "
                          "LEFT JOIN StateFieldsChemicals ON StateFieldsChemicals.parentRecordId = "
                          "Chemicals.recordId WHERE Chemicals.parentRecordId = ? "
                          "ORDER BY Chemicals.rowid, StateFieldsChemicals.rowid",
                          {facilityId}, caller, [&](const StatementRow& row) {
                              const std::string chemicalId = row.Text(0);
                              if (!chemicalRows.empty() && chemicalRows.back().parentRecordId == chemicalId)
                                  return;
                              chemicalRows.push_back({chemicalId, row.Text(1)});
                          });
    if (status != "ok")
        return PrintError("EnsureRequiredStateFieldRecords() unable to read facility: " + status);

    const bool blank = StringIsEmptyOrWhitespace(state);
    status = AlignStateFieldRow<EpcraStateFieldsFacilities>(
        db, facilityRow, state, !blank && EpcraStateFieldsFacilities::StateHasStateFields(state));
    if (status != "ok")
        return PrintError("EnsureRequiredStateFieldRecords() unable to write faclity state fields: " + status);
    const bool chemicalsHaveFields = !blank && EpcraStateFieldsChemicals::StateHasStateFields(state);
    for (const StateFieldRow& row : chemicalRows) {
        status = AlignStateFieldRow<EpcraStateFieldsChemicals>(db, row, state, chemicalsHaveFields);
        if (status != "ok")
            return PrintError("EnsureRequiredStateFieldRecords() unable to write chemical state fields: " + status);
    }
    return "ok";
}
