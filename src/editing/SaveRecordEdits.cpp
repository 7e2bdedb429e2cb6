// SaveRecordEdits.cpp
//
// Saving the values typed into one record page: each value corrected, all
// written by one UPDATE of one row, then in the same transaction the record
// and its owners stamped, a changed facility state carried into the
// state-field rows, and the record and its dependants revalidated.
#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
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
#include "util/StepList.h"
#include "util/TextHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// The modules a record page edits and the record each belongs to: the
// record of the page, which is stamped and revalidated.
struct EditModule {
    // The module named by the request; FindEditModule matches it exactly, case included.
    const char* module;
    // The module whose record is stamped and revalidated; for a page's own module it equals the
    // module, for a child such as "phones" it names the owner ("contacts").
    const char* pageModule;
};

// A module missing from this table is refused by CheckRequest before anything is read; editing a
// storage location, for example, stamps and revalidates its chemical rather than the location
// itself.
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

// Linear search over the static table; the returned pointer stays valid for the program's
// lifetime, and nullptr means the module cannot be edited.
const EditModule* FindEditModule(const std::string& module)
{
    for (const EditModule& entry : kEditModules)
        if (module == entry.module)
            return &entry;
    return nullptr;
}

// One field of the request, as it is written.
struct EditedField {
    // The database column, which for a chemical's hazard key is the mapped hazard field name
    // rather than the request key.
    std::string column;
    // Taken from GetEditableFieldType, so it is never kFieldNotFound once the field is in a plan.
    DatabaseRecord::FieldType type = DatabaseRecord::kFieldText;
    // The text after auto-correction; ReadValuesBefore compares the stored value against this, not
    // against the typed text.
    std::string corrected;
    // What is bound into the UPDATE; for a blank number or yes/no this is NULL.
    SqlValue value;
};

// What the request's fields come to before anything is written.
struct EditPlan {
    // Empty until the first key is mapped; every later key must map to the same table, since one
    // UPDATE writes them all.
    std::string table;
    std::vector<EditedField> fields;
    // The last field whose correction produced a message; KeepRefusedValue reads back its stored
    // value.
    std::string errorField;
    DatabaseRecord::FieldType errorFieldType = DatabaseRecord::kFieldText;
    // Set whenever a facility's streetAddressState is in the request, even if its value did not
    // change.
    bool stateChanged = false;
    std::string newStateId;  // the corrected "id" of a facility identifier
};

// True for whole-number text equal to EMPTY_NUMERIC_VALUE, the value KeepRefusedValue also treats
// as an empty number.
bool IsEmptyNumberText(const std::string& text)
{
    return IsIntegerString(text, true, false, 19) && my_atoi(text.c_str()) == EMPTY_NUMERIC_VALUE;
}

// Reads, maps and corrects every field of the edits; the table is the one
// all fields are written to. Nothing is written here.
std::string PlanEdits(const std::string& module, const std::string& state, GenericTreeElement& edits, EditPlan& plan,
                      SaveRecordEditsUpdateInfo& updateInfo)
{
    // Keys come from the request object itself, so its two bookkeeping keys must be skipped below.
    std::vector<std::string> keys;
    edits.GetAllObjectProperties(keys);
    for (const std::string& key : keys) {
        if (key == "selectedRecord" || key == "dropdownField")
            continue;
        GenericTreeElement& typed = edits.O(key);
        // Example: a facilities request carrying phoneNumber and facilityName maps the first to
        // "phones" and the second to "facilities", so the table check below refuses the pair.
        std::string table = module;
        std::string column = key;
        if (key == "phoneNumber" && module == "facilities")
            table = "phones";
        else if (module == "chemicals" && EpcraChemical::GetHazardIndex(key.c_str()) != -1)
            column = EpcraChemical::GetHazardFieldName(EpcraChemical::GetHazardIndex(key.c_str()));
        // A single UPDATE can touch only one table, so mixed tables end the plan with an error.
        if (!plan.table.empty() && plan.table != table)
            return PrintError("SaveRecordEdits() cannot save fields of " + plan.table + " and of " + table +
                              " in one edit of module " + module);
        plan.table = table;
        EditedField field;
        field.column = column;
        // Keys, stamps and columns the table lacks are refused here; one bad field aborts the
        // whole plan before anything is written.
        field.type = GetEditableFieldType(table, column);
        if (field.type == DatabaseRecord::kFieldNotFound)
            return PrintError("SaveRecordEdits() unknown field " + key + " for module " + module);

        // Contact types arrive as a list and skip auto-correction, so updateInfo is left untouched
        // for this field.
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
        // Shared across fields: after the loop originalValue holds the last corrected field's
        // text, and a later message replaces an earlier one.
        updateInfo.originalValue = typed.GetAsString(true);
        std::string message;
        field.corrected = InvoraApplication::AutoCorrectInputValue(table, column, state, field.type,
                                                                   updateInfo.originalValue, message);
        if (!message.empty())
            updateInfo.errorMessage = message;
        // Example: "12 " corrected to "12" reports "12" back to the page; an unchanged value
        // leaves correctedValue as it was.
        if (field.corrected != updateInfo.originalValue)
            updateInfo.correctedValue = field.corrected;
        // A number corrected to the empty marker tells the page to show an empty box instead of
        // the marker's text.
        if (field.type == DatabaseRecord::kFieldNumeric && IsEmptyNumberText(field.corrected))
            updateInfo.correctedValue = SaveRecordEditsUpdateInfo::kForceSendEmptyString;
        if (!message.empty()) {
            plan.errorField = column;
            plan.errorFieldType = field.type;
        }
        // Bound value chosen by type: blank numbers and yes/no become NULL, blank text becomes the
        // empty text.
        field.value = GetDataValueForBinding(field.type, field.corrected);
        if (module == "facilities" && column == "streetAddressState")
            plan.stateChanged = true;
        if (table == "facilityIds" && key == "id")
            plan.newStateId = field.corrected;
        plan.fields.push_back(field);
    }
    // A request holding only selectedRecord and dropdownField has nothing to write and is refused.
    if (plan.fields.empty())
        return PrintError("SaveRecordEdits() no field to save for module " + module);
    return "ok";
}

// One record page's save as a list of steps, each "ok" or the failure. The
// values are planned before anything is written; the UPDATE, the
// stamps, the state change and the page's revalidation share one
// transaction, committed once.
class RecordPageSave {
public:
    // Keeps references to the caller's request and outputs; _c is the manager's connection for the
    // given one and carries every statement, while the raw connection goes to the transaction.
    RecordPageSave(DatabaseManager& manager, sqlite3* connection, const std::string& module, const std::string& state,
                   GenericTreeElement& edits, std::vector<DatabaseRecord::ValidationProblem>& problems,
                   ChildRecordOrder& childOrder, std::vector<MenuValueCounts>& valueCounts, std::string& lastModified,
                   SaveRecordEditsUpdateInfo& updateInfo)
        : _manager(manager), _connection(connection), _c(manager.Connection(connection)), _module(module),
          _state(state), _edits(edits), _problems(problems), _childOrder(childOrder), _valueCounts(valueCounts),
          _lastModified(lastModified), _updateInfo(updateInfo)
    {}
    // Not copyable: it holds references and the open transaction.
    RecordPageSave(const RecordPageSave&) = delete;
    RecordPageSave& operator=(const RecordPageSave&) = delete;

    std::string Run()
    {
        // Order matters: values are planned and stored values read before the transaction opens,
        // and Commit precedes the Utah revalidation so a failure there cannot undo the saved edit;
        // _finished lets a refused value end the save early.
        return RunSteps(*this,
                        {
                            &RecordPageSave::CheckRequest,
                            &RecordPageSave::Plan,
                            &RecordPageSave::KeepRefusedValue,
                            &RecordPageSave::ReadValuesBefore,
                            &RecordPageSave::BeginTransaction,
                            &RecordPageSave::WriteFields,
                            &RecordPageSave::StampRecords,
                            &RecordPageSave::CarryStateChange,
                            &RecordPageSave::RevalidatePage,
                            &RecordPageSave::Commit,
                            &RecordPageSave::RevalidateUtahFacilities,
                            &RecordPageSave::CountMenuValues,
                        },
                        &_finished);
    }

private:
    // selectedRecord is required; subRecordId and dropdownField are optional and default to empty.
    std::string CheckRequest()
    {
        if (!_edits.HasObjectProperty("selectedRecord"))
            return PrintError("SaveRecordEdits() selectedRecord was not present for module " + _module);
        _editModule = FindEditModule(_module);
        if (!_editModule)
            return PrintError("SaveRecordEdits() cannot edit records of module " + _module);
        GenericTreeElement& selected = _edits.O("selectedRecord");
        _selectedId = selected.O("recordId").GetAsString(true);
        _subId = selected.HasObjectProperty("subRecordId") ? selected.O("subRecordId").GetAsString(true) : "";
        _dropdownField = _edits.HasObjectProperty("dropdownField") ? _edits.O("dropdownField").GetAsString(true) : "";
        return "ok";
    }

    std::string Plan()
    {
        const std::string status = PlanEdits(_module, _state, _edits, _plan, _updateInfo);
        if (status != "ok")
            return status;
        // Derives from module, table and the selected ids the key column and value that the
        // UPDATE's WHERE clause and the later reads use.
        DatabaseManager::GetEditRecordIds(_module, _plan.table, _selectedId, _subId, _keyColumn, _keyValue);
        return "ok";
    }

    // A refused value: nothing is written; the page shows what is stored.
    std::string KeepRefusedValue()
    {
        // An empty message means every correction was accepted and the save goes on.
        if (_updateInfo.errorMessage.empty())
            return "ok";
        // The stored value is sent back so the page can revert the refused box.
        _updateInfo.databaseValue = _manager.ReadSingleFieldValue(_plan.table, _plan.errorField, _keyColumn, _keyValue);
        // A stored empty-number marker is reported as an empty string, matching what the page
        // shows for an empty number.
        if (_plan.errorFieldType == DatabaseRecord::kFieldNumeric &&
            std::atof(_updateInfo.databaseValue.c_str()) == EMPTY_NUMERIC_VALUE)
            _updateInfo.databaseValue.clear();
        _finished = true;
        return "ok";
    }

    // One unchanged field stamps nothing; several are stamped whatever they
    // hold. Utah compares State IDs between facilities: the facilities
    // holding the old and the new value are revalidated after the change.
    std::string ReadValuesBefore()
    {
        // Only a single-field edit is compared with its stored value; with two or more fields
        // _changed stays true even if none differs, so the record is stamped.
        if (_plan.fields.size() == 1 &&
            _manager.ReadSingleFieldValue(_plan.table, _plan.fields[0].column, _keyColumn, _keyValue) ==
                _plan.fields[0].corrected)
            _changed = false;
        _today = GetCurrentDateStringForStorage();
        // Needs a Utah state, a facilityIds edit and an "id" key in the request; only then are the
        // old and new State IDs tracked.
        _utahStateIdEdit = _state == "UT" && _plan.table == "facilityIds" && _edits.HasObjectProperty("id");
        // Read before WriteFields replaces it, so the facilities holding the old ID can be
        // revalidated after commit.
        if (_utahStateIdEdit)
            _oldStateId = _manager.ReadSingleFieldValue("facilityIds", "id", "recordId", _keyValue);
        return "ok";
    }

    std::string BeginTransaction()
    {
        // The transaction object lives in the optional until this save object is destroyed; Commit
        // uses it later.
        _transaction.emplace(_connection, "SaveRecordEdits()");
        if (_transaction->result != "ok")
            return PrintError("SaveRecordEdits() could not begin transaction: " + _transaction->result);
        return "ok";
    }

    // The page's own row is stamped by the same UPDATE.
    bool StampsWithFields() const
    {
        // True only for a changed edit of the page module's own table; then the stamp rides in the
        // same UPDATE and StampRecords skips its separate write.
        return _changed && _plan.table == _editModule->pageModule &&
            std::none_of(_plan.fields.begin(), _plan.fields.end(),
                         [](const EditedField& field) { return field.column == "lastModified"; });
    }

    std::string WriteFields()
    {
        // Example: a chemicals name edit builds "UPDATE chemicals SET name = ?, lastModified = ?
        // WHERE <key> = ?" with three bound values; the column names passed the registered-column
        // check in PlanEdits.
        std::string sql = "UPDATE " + _plan.table + " SET ";
        std::vector<SqlValue> values;
        for (const EditedField& field : _plan.fields) {
            sql += (values.empty() ? "" : ", ") + field.column + " = ?";
            values.push_back(field.value);
        }
        if (StampsWithFields()) {
            sql += ", lastModified = ?";
            values.push_back(SqlValue::Text(_today));
        }
        sql += " WHERE " + _keyColumn + " = ?";
        values.push_back(SqlValue::Text(_keyValue));
        // Filled by ExecuteBound with the number of rows the UPDATE reached.
        int rows = 0;
        const std::string status = ExecuteBound(_c, sql, values, "SaveRecordEdits()", &rows);
        if (status != "ok")
            return PrintError("SaveRecordEdits() unable to execute statement " + QuotedStatementStart(sql) + ", " +
                              status);
        // An edit that reached no row would otherwise be reported as saved.
        if (rows == 0)
            return PrintError("SaveRecordEdits() found no row of " + _plan.table + " with " + _keyColumn + " " +
                              _keyValue + " for module " + _module);
        return "ok";
    }

    // The page's record is stamped, and with it a chemical's facility or a
    // contact's facilities.
    std::string StampRecords()
    {
        const std::string pageModule = _editModule->pageModule;
        const std::string& date = _today;
        // The caller receives today's date only when the record was stamped, otherwise an empty
        // string.
        _lastModified = _changed ? date : "";
        if (!_changed)
            return "ok";
        std::string status =
            StampsWithFields() ? "ok" : _manager.SetLastModifiedDateOfRecord(pageModule, _selectedId, date);
        if (status == "ok" && pageModule == "chemicals") {
            // An empty facility id from the cache leaves the chemical stamped but no facility.
            const std::string facilityId = Cache::GetParentFacilityIdForChemical(_c, _selectedId);
            if (!facilityId.empty())
                status = _manager.SetLastModifiedDateOfRecord("facilities", facilityId, date);
        }
        if (status == "ok" && pageModule == "contacts")
            status = _manager.SetLastModifiedOfFaciltiesAssociatedWithContact(_c, _selectedId, date);
        if (status != "ok")
            return PrintError("SaveRecordEdits() failed in SetLastModifiedDate(): " + status);
        return "ok";
    }

    // A facility's new state brings its state-field rows and changes the
    // problems of its contacts.
    std::string CarryStateChange()
    {
        if (!_plan.stateChanged)
            return "ok";
        // The facility's cached data is dropped before the state-field rows are aligned and its
        // contacts revalidated, since the UPDATE may have changed its state.
        Cache::ClearCachesRelatedToModule("facilities");
        // Runs on _c inside the open transaction, so the aligned state-field rows commit or fail
        // with the edit.
        std::string status = gQVF.EnsureRequiredStateFieldRecords(_c, _selectedId);
        if (status != "ok")
            return PrintError("SaveRecordEdits() failed when calling EnsureRequiredStateFieldRecords(): " + status);
        const LinkedIds* contacts = Cache::GetContactsForFacility(_c, _selectedId);
        // A copy: revalidating may refill the cache the set lives in.
        const RecordIdSet linked = contacts ? RecordIdSet(contacts->begin(), contacts->end()) : RecordIdSet();
        for (const std::string& contactId : linked) {
            // Each contact's problems and child order are discarded; only the page record's
            // revalidation reaches the caller.
            std::vector<DatabaseRecord::ValidationProblem> scratchProblems;
            ChildRecordOrder scratchOrder;
            status = _manager.RevalidateModuleRecord(_c, "contacts", contactId, scratchProblems, scratchOrder, true);
            if (status != "ok")
                return PrintError("SaveRecordEdits() error revalidating related contact record for changed state: " +
                                  status);
        }
        // All caches are dropped once the contacts are revalidated under the new state.
        Cache::ClearCachesRelatedToModule("");
        return "ok";
    }

    std::string RevalidatePage()
    {
        const std::string pageModule = _editModule->pageModule;
        // Revalidates inside the transaction, filling the caller's problems and child order for
        // the page's record.
        const std::string status =
            _manager.RevalidateModuleRecord(_c, pageModule, _selectedId, _problems, _childOrder, true);
        if (status != "ok")
            return PrintError("SaveRecordEdits() error revalidating record for module " + pageModule + ": " + status);
        return "ok";
    }

    std::string Commit()
    {
        const std::string status = _transaction->Commit();
        if (status != "ok")
            return "SaveRecordEdits() could not complete transaction: " + status;
        return "ok";
    }

    // The edit is saved: a failure from here on leaves the flags to the
    // whole-database revalidation instead of hiding the saved edit.
    std::string RevalidateUtahFacilities()
    {
        if (!_utahStateIdEdit)
            return "ok";
        // The set drops duplicates: an old and new ID of "A1" revalidate once, "A1" and "A2" both,
        // and a blank ID is skipped.
        std::set<std::string> stateIds;
        for (const std::string& value : {_plan.newStateId, _oldStateId})
            if (!StringIsEmptyOrWhitespace(value))
                stateIds.insert(value);
        // Any failure marks the database for full revalidation and the step still returns "ok",
        // because the edit is already committed.
        if (!stateIds.empty() && _manager.RevalidateFacilitiesForChangedStateIdValue(_c, stateIds) != "ok") {
            PrintError("SaveRecordEdits() error revalidating related UT facilities; left to the whole-database "
                       "revalidation");
            _manager.MarkDatabaseNeedsRevalidation();
        }
        return "ok";
    }

    // A counted menu field answers with its values' fresh counts.
    std::string CountMenuValues()
    {
        // A stateFieldsChemicals edit in a state that IsNecState accepts is counted under "NEC";
        // every other edit uses the request's state.
        const std::string countState =
            _plan.table == "stateFieldsChemicals" && InvoraApplication::IsNecState(_state) ? "NEC" : _state;
        if (_dropdownField.empty() || !DatabaseManager::IsCountedMenuField(_module, _dropdownField, countState))
            return "ok";
        // Counts are read only for the one dropdown field named by the request.
        std::vector<QualifiedField> fields{QualifiedField(_plan.table, _dropdownField, countState)};
        const std::string status = _manager.ReadMenuValueCountsForFields(_c, fields, _valueCounts);
        if (status != "ok")
            return PrintError("DatabaseManager::SaveRecordEdits() error getting custom entries for module " + _module +
                              ": " + status);
        return "ok";
    }

    DatabaseManager& _manager;
    sqlite3* _connection;
    // The connection that statements run on, from manager.Connection(connection); _connection
    // itself only opens the transaction.
    sqlite3* _c;
    const std::string& _module;
    const std::string& _state;
    GenericTreeElement& _edits;
    std::vector<DatabaseRecord::ValidationProblem>& _problems;
    ChildRecordOrder& _childOrder;
    std::vector<MenuValueCounts>& _valueCounts;
    std::string& _lastModified;
    SaveRecordEditsUpdateInfo& _updateInfo;

    const EditModule* _editModule = nullptr;
    std::string _selectedId;
    std::string _subId;
    std::string _dropdownField;
    EditPlan _plan;
    std::string _keyColumn;
    std::string _keyValue;
    bool _finished = false;  // answered without writing
    // Cleared only by ReadValuesBefore when a single field already holds its corrected value;
    // false suppresses every stamp.
    bool _changed = true;
    std::string _today;  // the stamp's date
    bool _utahStateIdEdit = false;
    // Read only for a Utah State ID edit, before the UPDATE.
    std::string _oldStateId;
    std::optional<DatabaseTransactionObject> _transaction;
};

}  // namespace

// Builds a one-use RecordPageSave and runs its steps; the result is "ok" or the first failing
// step's message, and the outputs are filled through the references passed in.
std::string DatabaseManager::SaveRecordEdits(sqlite3* connection, const std::string& module, const std::string& state,
                                             GenericTreeElement& edits,
                                             std::vector<DatabaseRecord::ValidationProblem>& problems,
                                             ChildRecordOrder& childOrder, std::vector<MenuValueCounts>& valueCounts,
                                             std::string& lastModified, SaveRecordEditsUpdateInfo& updateInfo)
{
    return RecordPageSave(*this, connection, module, state, edits, problems, childOrder, valueCounts, lastModified,
                          updateInfo)
        .Run();
}
