// SaveRecordEdits.cpp
//
// Saving the values typed into one record page: each value corrected, all
// written by one UPDATE of one row, then in the same transaction the record
// and its owners stamped, a changed facility state carried into the
// state-field rows, and the record and its dependants revalidated.
#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "database/Transactions.h"
#include "editing/RecordEditValues.h"
#include "editing/SaveRecordEditsUpdateInfo.h"
#include "records/EpcraChemical.h"
#include "records/EpcraContact.h"
#include "util/Dates.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

#include <cstdlib>

namespace {

// The modules a record page edits and the record each belongs to: the
// record of the page, which is stamped and revalidated.
struct EditModule {
    const char* module;
    const char* pageModule;
};

const EditModule kEditModules[] = {
    {"facilities", "facilities"},
    {"contacts", "contacts"},
    {"phones", "contacts"},
    {"facilityIds", "facilities"},
    {"attachments", "facilities"},
    {"stateFieldsFacilities", "facilities"},
    {"chemicals", "chemicals"},
    {"storageLocations", "chemicals"},
    {"mixtureComponents", "chemicals"},
    {"stateFieldsChemicals", "chemicals"},
};

const EditModule* FindEditModule(const std::string& module)
{
    for (const EditModule& entry : kEditModules)
        if (module == entry.module)
            return &entry;
    return nullptr;
}

// One field of the request, as it is written.
struct EditedField {
    std::string column;
    DatabaseRecord::FieldType type = DatabaseRecord::kFieldText;
    std::string corrected;
    SqlValue value;
};

// What the request's fields come to before anything is written.
struct EditPlan {
    std::string table;
    std::vector<EditedField> fields;
    std::string errorField;
    DatabaseRecord::FieldType errorFieldType = DatabaseRecord::kFieldText;
    bool stateChanged = false;
    std::string newStateId;  // the corrected "id" of a facility identifier
};

bool IsEmptyNumberText(const std::string& text)
{
    return IsIntegerString(text, true, false, 19) && my_atoi(text.c_str()) == EMPTY_NUMERIC_VALUE;
}

// Reads, maps and corrects every field of the edits; the table is the one
// all fields are written to. Nothing is written here.
std::string PlanEdits(const std::string& module, const std::string& state, GenericTreeElement& edits, EditPlan& plan,
                      SaveRecordEditsUpdateInfo& updateInfo)
{
    std::vector<std::string> keys;
    edits.GetAllObjectProperties(keys);
    for (const std::string& key : keys) {
        if (key == "selectedRecord" || key == "dropdownField")
            continue;
        GenericTreeElement& typed = edits.O(key);
        std::string table = module;
        std::string column = key;
        if (key == "phoneNumber" && module == "facilities")
            table = "phones";
        else if (module == "chemicals" && EpcraChemical::GetHazardIndex(key.c_str()) != -1)
            column = EpcraChemical::GetHazardFieldName(EpcraChemical::GetHazardIndex(key.c_str()));
        if (!plan.table.empty() && plan.table != table)
            return PrintError("SaveRecordEdits() cannot save fields of " + plan.table + " and of " + table +
                              " in one edit of module " + module);
        plan.table = table;
        EditedField field;
        field.column = column;
        field.type = GetEditableFieldType(table, column);
        if (field.type == DatabaseRecord::kFieldNotFound)
            return PrintError("SaveRecordEdits() unknown field " + key + " for module " + module);

        if (module == "contacts" && key == "contactTypes") {
            // Stored as chosen: "|type|" for each, in the page's order.
            if (typed.GetType() != GENERIC_TREE_ARRAY)
                return PrintError("SaveRecordEdits() contactTypes is not a list for module " + module);
            std::vector<std::string> types;
            typed.GetAsStringArray(types);
            field.corrected = EpcraContact::GetContactTypesString(types);
            field.value = SqlValue::Text(field.corrected);
            plan.fields.push_back(field);
            continue;
        }
        updateInfo.originalValue = typed.GetAsString(true);
        std::string message;
        field.corrected = InvoraApplication::AutoCorrectInputValue(table, column, state, field.type,
                                                                   updateInfo.originalValue, message);
        if (!message.empty())
            updateInfo.errorMessage = message;
        if (field.corrected != updateInfo.originalValue)
            updateInfo.correctedValue = field.corrected;
        if (field.type == DatabaseRecord::kFieldNumeric && IsEmptyNumberText(field.corrected))
            updateInfo.correctedValue = SaveRecordEditsUpdateInfo::kForceSendEmptyString;
        if (!message.empty()) {
            plan.errorField = column;
            plan.errorFieldType = field.type;
        }
        field.value = GetDataValueForBinding(field.type, field.corrected);
        if (module == "facilities" && column == "streetAddressState")
            plan.stateChanged = true;
        if (table == "facilityIds" && key == "id")
            plan.newStateId = field.corrected;
        plan.fields.push_back(field);
    }
    if (plan.fields.empty())
        return PrintError("SaveRecordEdits() no field to save for module " + module);
    return "ok";
}

}  // namespace

std::string DatabaseManager::SaveRecordEdits(sqlite3* connection, const std::string& module, const std::string& state,
                                             GenericTreeElement& edits,
                                             std::vector<DatabaseRecord::ValidationProblem>& problems,
                                             ChildRecordOrder& childOrder, std::vector<MenuValueCounts>& valueCounts,
                                             std::string& lastModified, SaveRecordEditsUpdateInfo& updateInfo)
{
    sqlite3* c = Connection(connection);
    if (!edits.HasObjectProperty("selectedRecord"))
        return PrintError("SaveRecordEdits() selectedRecord was not present for module " + module);
    const EditModule* editModule = FindEditModule(module);
    if (!editModule)
        return PrintError("SaveRecordEdits() cannot edit records of module " + module);
    GenericTreeElement& selected = edits.O("selectedRecord");
    const std::string selectedId = selected.O("recordId").GetAsString(true);
    const std::string subId =
        selected.HasObjectProperty("subRecordId") ? selected.O("subRecordId").GetAsString(true) : "";
    const std::string dropdownField =
        edits.HasObjectProperty("dropdownField") ? edits.O("dropdownField").GetAsString(true) : "";

    EditPlan plan;
    std::string status = PlanEdits(module, state, edits, plan, updateInfo);
    if (status != "ok")
        return status;
    std::string keyColumn, keyValue;
    GetEditRecordIds(module, plan.table, selectedId, subId, keyColumn, keyValue);

    // A refused value: nothing is written; the page shows what is stored.
    if (!updateInfo.errorMessage.empty()) {
        updateInfo.databaseValue = ReadSingleFieldValue(plan.table, plan.errorField, keyColumn, keyValue);
        if (plan.errorFieldType == DatabaseRecord::kFieldNumeric &&
            std::atof(updateInfo.databaseValue.c_str()) == EMPTY_NUMERIC_VALUE)
            updateInfo.databaseValue.clear();
        return "ok";
    }

    // One unchanged field stamps nothing; several are stamped whatever they hold.
    bool changed = true;
    if (plan.fields.size() == 1 &&
        ReadSingleFieldValue(plan.table, plan.fields[0].column, keyColumn, keyValue) == plan.fields[0].corrected)
        changed = false;

    // Utah compares State IDs between facilities: the facilities holding the
    // old and the new value are revalidated after the change.
    const bool utahStateIdEdit = state == "UT" && plan.table == "facilityIds" && edits.HasObjectProperty("id");
    const std::string oldStateId =
        utahStateIdEdit ? ReadSingleFieldValue("facilityIds", "id", "recordId", keyValue) : "";

    std::string sql = "UPDATE " + plan.table + " SET ";
    std::vector<SqlValue> values;
    for (const EditedField& field : plan.fields) {
        sql += (values.empty() ? "" : ", ") + field.column + " = ?";
        values.push_back(field.value);
    }
    sql += " WHERE " + keyColumn + " = ?";
    values.push_back(SqlValue::Text(keyValue));

    DatabaseTransactionObject transaction(connection, "SaveRecordEdits()");
    if (transaction.result != "ok")
        return PrintError("SaveRecordEdits() could not begin transaction: " + transaction.result);
    int rows = 0;
    status = ExecuteBound(c, sql, values, "SaveRecordEdits()", &rows);
    if (status != "ok")
        return PrintError("SaveRecordEdits() unable to execute statement " + sql + ", " + status);
    // An edit that reached no row would otherwise be reported as saved.
    if (rows == 0)
        return PrintError("SaveRecordEdits() found no row of " + plan.table + " with " + keyColumn + " " + keyValue +
                          " for module " + module);

    const std::string pageModule = editModule->pageModule;
    const std::string date = GetCurrentDateStringForStorage();
    lastModified = changed ? date : "";
    if (changed) {
        status = SetLastModifiedDateOfRecord(pageModule, selectedId, date);
        if (status == "ok" && pageModule == "chemicals") {
            const std::string facilityId = Cache::GetParentFacilityIdForChemical(c, selectedId);
            if (!facilityId.empty())
                status = SetLastModifiedDateOfRecord("facilities", facilityId, date);
        }
        if (status == "ok" && pageModule == "contacts")
            status = SetLastModifiedOfFaciltiesAssociatedWithContact(c, selectedId, date);
        if (status != "ok")
            return PrintError("SaveRecordEdits() failed in SetLastModifiedDate(): " + status);
    }

    if (plan.stateChanged) {
        Cache::ClearCachesRelatedToModule("facilities");
        status = gQVF.EnsureRequiredStateFieldRecords(c, selectedId);
        if (status != "ok")
            return PrintError("SaveRecordEdits() failed when calling EnsureRequiredStateFieldRecords(): " + status);
        const std::set<std::string>* contacts = Cache::GetContactsForFacility(c, selectedId);
        // A copy: revalidating may refill the cache the set lives in.
        const std::set<std::string> linked = contacts ? *contacts : std::set<std::string>();
        for (const std::string& contactId : linked) {
            std::vector<DatabaseRecord::ValidationProblem> scratchProblems;
            ChildRecordOrder scratchOrder;
            status = RevalidateModuleRecord(c, "contacts", contactId, scratchProblems, scratchOrder, true);
            if (status != "ok")
                return PrintError("SaveRecordEdits() error revalidating related contact record for changed state: " +
                                  status);
        }
        Cache::ClearCachesRelatedToModule("");
    }

    status = RevalidateModuleRecord(c, pageModule, selectedId, problems, childOrder, true);
    if (status != "ok")
        return PrintError("SaveRecordEdits() error revalidating record for module " + pageModule + ": " + status);
    status = transaction.Commit();
    if (status != "ok")
        return "SaveRecordEdits() could not complete transaction: " + status;

    // The edit is saved: a failure from here on leaves the flags to the
    // whole-database revalidation instead of hiding the saved edit.
    if (utahStateIdEdit) {
        std::set<std::string> stateIds;
        for (const std::string& value : {plan.newStateId, oldStateId})
            if (!StringIsEmptyOrWhitespace(value))
                stateIds.insert(value);
        if (!stateIds.empty() && RevalidateFacilitiesForChangedStateIdValue(c, stateIds) != "ok") {
            PrintError("SaveRecordEdits() error revalidating related UT facilities; left to the whole-database "
                       "revalidation");
            MarkDatabaseNeedsRevalidation();
        }
    }

    const std::string countState =
        plan.table == "stateFieldsChemicals" && InvoraApplication::IsNecState(state) ? "NEC" : state;
    if (!dropdownField.empty() && IsCountedMenuField(module, dropdownField, countState)) {
        std::vector<QualifiedField> fields{QualifiedField(plan.table, dropdownField, countState)};
        status = ReadMenuValueCountsForFields(c, fields, valueCounts);
        if (status != "ok")
            return PrintError("DatabaseManager::SaveRecordEdits() error getting custom entries for module " + module +
                              ": " + status);
    }
    return "ok";
}
