// MultiRecordEdits.cpp
//
// One value given to one field of many records at once (the list's
// selection): corrected once, written to every row, the records and their
// facilities stamped, all in one transaction, so that a crash leaves either
// every record changed or none. Past 100 records, and for contacts, the
// flags are left to the whole-database revalidation.
#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "editing/RecordEditValues.h"
#include "records/EpcraChemical.h"
#include "util/Dates.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// More records than this are not revalidated one by one.
constexpr size_t kMaxRecordsRevalidated = 100;

// The modules a multi-record edit writes, and the record each stamps.
struct MultiEditModule {
    const char* module;
    const char* stampedModule;
};

const MultiEditModule kMultiEditModules[] = {
    {"facilities", "facilities"},
    {"chemicals", "chemicals"},
    {"contacts", "contacts"},
    {"stateFieldsFacilities", "facilities"},
    {"stateFieldsChemicals", "chemicals"},
};

const MultiEditModule* FindMultiEditModule(const std::string& module)
{
    for (const MultiEditModule& entry : kMultiEditModules)
        if (module == entry.module)
            return &entry;
    return nullptr;
}

// Runs the statement once per run of at most kMaxBoundIdentifiers records:
// sql ends in "IN " and gets the run's placeholders; `head` values come first.
std::string ExecuteForRecordRuns(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& head,
                                 const std::set<std::string>& recordIds, const std::string& caller)
{
    for (const auto& run : ChunksOf(recordIds, kMaxBoundIdentifiers)) {
        std::vector<SqlValue> values = head;
        for (const std::string& id : run)
            values.push_back(SqlValue::Text(id));
        const std::string status = ExecuteBound(db, sql + PlaceholderList(run.size()), values, caller);
        if (status != "ok")
            return status;
    }
    return "ok";
}

}  // namespace

std::string DatabaseManager::SetTextFieldValue(sqlite3* connection, const std::string& table, const std::string& field,
                                               const std::string& value, const std::set<std::string>& recordIds)
{
    if (GetEditableFieldType(table, field) == DatabaseRecord::kFieldNotFound)
        return "SetTextFieldValue() unknown field " + field + " of " + table;
    return ExecuteForRecordRuns(Connection(connection), "UPDATE " + table + " SET " + field + " = ? WHERE recordId IN ",
                                {SqlValue::Text(value)}, recordIds, "set text field value");
}

std::string DatabaseManager::SetFieldValueForRecords(sqlite3* connection, const std::string& module,
                                                     const std::string& field, const std::set<std::string>& recordIds,
                                                     const std::string& func, const std::string& value,
                                                     std::string& correctedValue)
{
    sqlite3* c = Connection(connection);
    const MultiEditModule* editModule = FindMultiEditModule(module);
    if (!editModule)
        return PrintError("SetFieldValueForRecords() cannot edit records of module " + module);
    std::string table = module;
    std::string column = field;
    if (module == "facilities" && field == "emergency24HourPhoneNumber") {
        table = "phones";
        column = "phoneNumber";
    } else if (module == "chemicals" && EpcraChemical::GetHazardIndex(field.c_str()) != -1) {
        column = EpcraChemical::GetHazardFieldName(EpcraChemical::GetHazardIndex(field.c_str()));
    }
    const DatabaseRecord::FieldType type = GetEditableFieldType(table, column);
    if (type == DatabaseRecord::kFieldNotFound)
        return PrintError("SetFieldValueForRecords() unknown field " + field + " for module " + module);

    // A value the correction finds fault with is refused, as a single edit
    // refuses it: a number field must never receive text.
    std::string message;
    const std::string corrected = InvoraApplication::AutoCorrectInputValue(table, column, "", type, value, message);
    if (!message.empty())
        return PrintError("SetFieldValueForRecords() refused the value \"" + value + "\" for field " + field + ": " +
                          message);
    correctedValue = type == DatabaseRecord::kFieldDate ? NormalizeDateStringForDisplay(corrected) : corrected;

    const SqlValue newValue = GetDataValueForBinding(type, corrected);
    const std::string keyColumn =
        table.compare(0, 5, "state") == 0 || table == "phones" ? "parentRecordId" : "recordId";
    const std::string stampedModule = editModule->stampedModule;
    const std::string date = GetCurrentDateStringForStorage();
    // Where the written rows are the stamped records, one statement does both.
    const bool stampInUpdate = table == stampedModule;
    std::string assignment = column + " = ?";
    std::vector<SqlValue> head{newValue};
    // Appending applies to text; an empty text, or none, takes the value alone.
    if (func == "append" && type == DatabaseRecord::kFieldText) {
        assignment =
            column + " = CASE WHEN " + column + " IS NULL OR " + column + " = '' THEN ? ELSE " + column + " || ? END";
        head.push_back(SqlValue::Text("\n\n" + corrected));
    }
    if (stampInUpdate) {
        assignment += ", lastModified = ?";
        head.push_back(SqlValue::Text(date));
    }

    DatabaseTransactionObject transaction(connection, "SetFieldValueForRecords()");
    if (transaction.result != "ok")
        return PrintError("SetFieldValueForRecords() could not begin transaction: " + transaction.result);
    std::string status;
    // A facility whose phone row is missing would silently keep no number.
    if (table == "phones") {
        for (const std::string& facilityId : recordIds) {
            status = gQVF.EnsureRequiredFacilityIdChildRecords(c, facilityId);
            if (status != "ok")
                return PrintError("SetFieldValueForRecords() failed when calling "
                                  "EnsureRequiredFacilityIdChildRecords(): " +
                                  status);
        }
    }
    const std::string update = "UPDATE " + table + " SET " + assignment;
    status =
        ExecuteForRecordRuns(c, update + " WHERE " + keyColumn + " IN ", head, recordIds, "SetFieldValueForRecords()");
    if (status != "ok")
        return PrintError("SetFieldValueForRecords() unable to execute statement " + update + ", " + status);

    if (module == "facilities" && field == "streetAddressState") {
        Cache::ClearCachesRelatedToModule("facilities");
        for (const std::string& facilityId : recordIds) {
            status = gQVF.EnsureRequiredStateFieldRecords(c, facilityId);
            if (status != "ok")
                return PrintError("SetFieldValueForRecords() failed when calling EnsureRequiredStateFieldRecords(): " +
                                  status);
        }
        status = SetTextFieldValue(c, "facilities", "county", "", recordIds);
        if (status != "ok")
            return PrintError("SetFieldValueForRecords() unable to clear county, " + status);
    }

    if (!stampInUpdate) {
        status = SetLastModifiedDate(stampedModule, recordIds, date);
        if (status != "ok")
            return PrintError("SetFieldValueForRecords() unable to stamp " + stampedModule + ", " + status);
    }
    // The facilities of edited chemicals are stamped and revalidated too.
    std::set<std::string> facilities;
    if (stampedModule == "chemicals") {
        for (const std::string& chemicalId : recordIds) {
            const std::string facilityId = Cache::GetParentFacilityIdForChemical(c, chemicalId);
            if (!facilityId.empty())
                facilities.insert(facilityId);
        }
        if (!facilities.empty()) {
            status = SetLastModifiedDate("facilities", facilities, date);
            if (status != "ok")
                return PrintError("SetFieldValueForRecords() unable to stamp facilities, " + status);
        }
    } else if (stampedModule == "facilities") {
        facilities = recordIds;
    }

    // The note is written in the same transaction as the change it is for.
    if (recordIds.size() > kMaxRecordsRevalidated || module == "contacts") {
        MarkDatabaseNeedsRevalidation();
    } else {
        for (const std::string& facilityId : facilities) {
            std::vector<DatabaseRecord::ValidationProblem> problems;
            ChildRecordOrder childOrder;
            status = RevalidateModuleRecord(c, "facilities", facilityId, problems, childOrder, true);
            if (status != "ok") {
                // The edit stands; the whole-database pass brings the flags up to date.
                PrintError("SetFieldValueForRecords() error revalidating record for module " + module +
                           "; left to the whole-database revalidation");
                MarkDatabaseNeedsRevalidation();
                break;
            }
        }
    }
    status = transaction.Commit();
    if (status != "ok")
        return PrintError("SetFieldValueForRecords() could not complete transaction: " + status);
    return "ok";
}
