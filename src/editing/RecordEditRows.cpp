// RecordEditRows.cpp
//
// The rows an edit of one record touches: which row of which table a field
// is written to, the value stored there now, and the modification stamps of
// a record and of the facilities linked to a contact.
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "util/Log.h"

namespace {

// Modules whose rows are keyed by their own recordId, and of those the child
// rows that the request names by "subRecordId".
const char* const kOwnKeyModules[] = {"contacts",    "facilities",       "chemicals",        "facilityIds",
                                      "attachments", "storageLocations", "mixtureComponents"};
const char* const kSubRecordModules[] = {"facilityIds", "attachments", "storageLocations", "mixtureComponents"};

template <size_t N>
bool IsOneOf(const std::string& name, const char* const (&names)[N])
{
    for (const char* candidate : names)
        if (name == candidate)
            return true;
    return false;
}

}  // namespace

void DatabaseManager::GetEditRecordIds(const std::string& module, const std::string& table,
                                       const std::string& selectedId, const std::string& subId, std::string& keyColumn,
                                       std::string& keyValue)
{
    if (IsOneOf(module, kOwnKeyModules))
        keyColumn = "recordId";
    else if (table == "phones")
        keyColumn = module == "phones" ? "recordId" : "parentRecordId";
    else
        keyColumn = "parentRecordId";
    // A facility's own phone row hangs on the facility.
    if (table == "phones" && module == "facilities")
        keyColumn = "parentRecordId";
    const bool subRow = IsOneOf(module, kSubRecordModules) || (module == "phones" && table == "phones");
    keyValue = subRow ? subId : selectedId;
}

std::string DatabaseManager::ReadSingleFieldValue(const std::string& table, const std::string& field,
                                                  const std::string& keyColumn, const std::string& keyValue)
{
    const std::string sql = "SELECT " + field + " FROM " + table + " WHERE " + keyColumn + " = ?";
    if (!RegisteredTableHasColumn(table, field) || !RegisteredTableHasColumn(table, keyColumn)) {
        PrintError("ReadSingleFieldValue() unable to prepare statement: " + QuotedStatementStart(sql) +
                   ", unknown table or column");
        return "";
    }
    std::string value;
    ReadRows(db, sql, {keyValue}, "ReadSingleFieldValue()", [&](const StatementRow& row) {
        value = row.Text(0);
        return false;
    });
    return value;
}

std::string DatabaseManager::SetLastModifiedDateOfRecord(const std::string& table, const std::string& recordId,
                                                         const std::string& date)
{
    return SetLastModifiedDate(table, std::set<std::string>{recordId}, date);
}

std::string DatabaseManager::SetLastModifiedOfFaciltiesAssociatedWithContact(sqlite3* connection,
                                                                             const std::string& contactId,
                                                                             const std::string& date)
{
    const LinkedIds* facilities = Cache::GetFacilitiesForContact(Connection(connection), contactId);
    if (!facilities || facilities->empty())
        return "ok";
    // One statement per run of identifiers rather than per facility: a
    // contact may be linked to thousands of them.
    const std::string status =
        SetLastModifiedDate("facilities", std::set<std::string>(facilities->begin(), facilities->end()), date);
    if (status != "ok")
        return PrintError("SetLastModifiedOfFaciltiesAssociatedWithContact() failed in SetLastModifiedDate(): " +
                          status);
    return "ok";
}
