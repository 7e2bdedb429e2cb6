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
#include "util/StepList.h"
#include "util/TextHelpers.h"

#include <optional>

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
    for (const auto& run : ChunksOf(recordIds)) {
        std::vector<SqlValue> values = head;
        for (const std::string& id : run)
            values.push_back(SqlValue::Text(id));
        const std::string status = ExecuteBound(db, sql + PlaceholderList(run.size()), values, caller);
        if (status != "ok")
            return status;
    }
    return "ok";
}

// One value written to one field of many records, as a list of steps, each
// "ok" or the failure. The value is corrected and the statement built before
// the transaction; the rows, stamps and flags are then written in it.
class MultiRecordFieldEdit {
public:
    MultiRecordFieldEdit(DatabaseManager& manager, sqlite3* connection, const std::string& module,
                         const std::string& field, const std::set<std::string>& recordIds, const std::string& func,
                         const std::string& value, std::string& correctedValue)
        : _manager(manager), _connection(connection), _c(manager.Connection(connection)), _module(module),
          _field(field), _recordIds(recordIds), _func(func), _value(value), _correctedValue(correctedValue)
    {}
    MultiRecordFieldEdit(const MultiRecordFieldEdit&) = delete;
    MultiRecordFieldEdit& operator=(const MultiRecordFieldEdit&) = delete;

    std::string Run()
    {
        return RunSteps(*this,
                        {
                            &MultiRecordFieldEdit::ResolveColumn,
                            &MultiRecordFieldEdit::CorrectValue,
                            &MultiRecordFieldEdit::BuildAssignment,
                            &MultiRecordFieldEdit::BeginTransaction,
                            &MultiRecordFieldEdit::EnsurePhoneRows,
                            &MultiRecordFieldEdit::WriteValue,
                            &MultiRecordFieldEdit::CarryStateChange,
                            &MultiRecordFieldEdit::StampRecords,
                            &MultiRecordFieldEdit::RevalidateFacilities,
                            &MultiRecordFieldEdit::Commit,
                        });
    }

private:
    // The table and column the list's field is stored in.
    std::string ResolveColumn()
    {
        _editModule = FindMultiEditModule(_module);
        if (!_editModule)
            return PrintError("SetFieldValueForRecords() cannot edit records of module " + _module);
        _table = _module;
        _column = _field;
        if (_module == "facilities" && _field == "emergency24HourPhoneNumber") {
            _table = "phones";
            _column = "phoneNumber";
        } else if (_module == "chemicals" && EpcraChemical::GetHazardIndex(_field.c_str()) != -1) {
            _column = EpcraChemical::GetHazardFieldName(EpcraChemical::GetHazardIndex(_field.c_str()));
        }
        _type = GetEditableFieldType(_table, _column);
        if (_type == DatabaseRecord::kFieldNotFound)
            return PrintError("SetFieldValueForRecords() unknown field " + _field + " for module " + _module);
        return "ok";
    }

    // A value the correction finds fault with is refused, as a single edit
    // refuses it: a number field must never receive text.
    std::string CorrectValue()
    {
        std::string message;
        _corrected = InvoraApplication::AutoCorrectInputValue(_table, _column, "", _type, _value, message);
        if (!message.empty())
            return PrintError("SetFieldValueForRecords() refused the value \"" + _value + "\" for field " + _field +
                              ": " + message);
        _correctedValue = _type == DatabaseRecord::kFieldDate ? NormalizeDateStringForDisplay(_corrected) : _corrected;
        return "ok";
    }

    std::string BuildAssignment()
    {
        _keyColumn = _table.compare(0, 5, "state") == 0 || _table == "phones" ? "parentRecordId" : "recordId";
        _stampedModule = _editModule->stampedModule;
        _date = GetCurrentDateStringForStorage();
        // Where the written rows are the stamped records, one statement does both.
        _stampInUpdate = _table == _stampedModule;
        _assignment = _column + " = ?";
        _head = {GetDataValueForBinding(_type, _corrected)};
        // Appending applies to text; an empty text, or none, takes the value alone.
        if (_func == "append" && _type == DatabaseRecord::kFieldText) {
            _assignment = _column + " = CASE WHEN " + _column + " IS NULL OR " + _column + " = '' THEN ? ELSE " +
                _column + " || ? END";
            _head.push_back(SqlValue::Text("\n\n" + _corrected));
        }
        if (_stampInUpdate) {
            _assignment += ", lastModified = ?";
            _head.push_back(SqlValue::Text(_date));
        }
        return "ok";
    }

    std::string BeginTransaction()
    {
        _transaction.emplace(_connection, "SetFieldValueForRecords()");
        if (_transaction->result != "ok")
            return PrintError("SetFieldValueForRecords() could not begin transaction: " + _transaction->result);
        return "ok";
    }

    // A facility whose phone row is missing would silently keep no number.
    std::string EnsurePhoneRows()
    {
        if (_table != "phones")
            return "ok";
        for (const std::string& facilityId : _recordIds) {
            const std::string status = gQVF.EnsureRequiredFacilityIdChildRecords(_c, facilityId);
            if (status != "ok")
                return PrintError("SetFieldValueForRecords() failed when calling "
                                  "EnsureRequiredFacilityIdChildRecords(): " +
                                  status);
        }
        return "ok";
    }

    std::string WriteValue()
    {
        const std::string update = "UPDATE " + _table + " SET " + _assignment;
        const std::string status = ExecuteForRecordRuns(_c, update + " WHERE " + _keyColumn + " IN ", _head, _recordIds,
                                                        "SetFieldValueForRecords()");
        if (status != "ok")
            return PrintError("SetFieldValueForRecords() unable to execute statement " + QuotedStatementStart(update) +
                              ", " + status);
        return "ok";
    }

    // A facility's new state brings its state-field rows, and its county no
    // longer applies.
    std::string CarryStateChange()
    {
        if (_module != "facilities" || _field != "streetAddressState")
            return "ok";
        Cache::ClearCachesRelatedToModule("facilities");
        for (const std::string& facilityId : _recordIds) {
            const std::string status = gQVF.EnsureRequiredStateFieldRecords(_c, facilityId);
            if (status != "ok")
                return PrintError("SetFieldValueForRecords() failed when calling EnsureRequiredStateFieldRecords(): " +
                                  status);
        }
        const std::string status = _manager.SetTextFieldValue(_c, "facilities", "county", "", _recordIds);
        if (status != "ok")
            return PrintError("SetFieldValueForRecords() unable to clear county, " + status);
        return "ok";
    }

    // The facilities of edited chemicals are stamped and revalidated too.
    std::string StampRecords()
    {
        if (!_stampInUpdate) {
            const std::string status = _manager.SetLastModifiedDate(_stampedModule, _recordIds, _date);
            if (status != "ok")
                return PrintError("SetFieldValueForRecords() unable to stamp " + _stampedModule + ", " + status);
        }
        if (_stampedModule == "facilities") {
            _facilities = _recordIds;
            return "ok";
        }
        if (_stampedModule != "chemicals")
            return "ok";
        for (const std::string& chemicalId : _recordIds) {
            const std::string facilityId = Cache::GetParentFacilityIdForChemical(_c, chemicalId);
            if (!facilityId.empty())
                _facilities.insert(facilityId);
        }
        if (_facilities.empty())
            return "ok";
        const std::string status = _manager.SetLastModifiedDate("facilities", _facilities, _date);
        if (status != "ok")
            return PrintError("SetFieldValueForRecords() unable to stamp facilities, " + status);
        return "ok";
    }

    // The note is written in the same transaction as the change it is for.
    std::string RevalidateFacilities()
    {
        if (_recordIds.size() > kMaxRecordsRevalidated || _module == "contacts") {
            _manager.MarkDatabaseNeedsRevalidation();
            return "ok";
        }
        for (const std::string& facilityId : _facilities) {
            std::vector<DatabaseRecord::ValidationProblem> problems;
            ChildRecordOrder childOrder;
            if (_manager.RevalidateModuleRecord(_c, "facilities", facilityId, problems, childOrder, true) != "ok") {
                // The edit stands; the whole-database pass brings the flags up to date.
                PrintError("SetFieldValueForRecords() error revalidating record for module " + _module +
                           "; left to the whole-database revalidation");
                _manager.MarkDatabaseNeedsRevalidation();
                break;
            }
        }
        return "ok";
    }

    std::string Commit()
    {
        const std::string status = _transaction->Commit();
        if (status != "ok")
            return PrintError("SetFieldValueForRecords() could not complete transaction: " + status);
        return "ok";
    }

    DatabaseManager& _manager;
    sqlite3* _connection;
    sqlite3* _c;
    const std::string& _module;
    const std::string& _field;
    const std::set<std::string>& _recordIds;
    const std::string& _func;
    const std::string& _value;
    std::string& _correctedValue;

    const MultiEditModule* _editModule = nullptr;
    std::string _table;
    std::string _column;
    DatabaseRecord::FieldType _type = DatabaseRecord::kFieldText;
    std::string _corrected;
    std::string _keyColumn;
    std::string _stampedModule;
    std::string _date;
    bool _stampInUpdate = false;
    std::string _assignment;
    std::vector<SqlValue> _head;  // the values bound before the records' ids
    std::set<std::string> _facilities;
    std::optional<DatabaseTransactionObject> _transaction;
};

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
    return MultiRecordFieldEdit(*this, connection, module, field, recordIds, func, value, correctedValue).Run();
}
