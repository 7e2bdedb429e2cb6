// ImportCsvReader.h
//
// The reader of CSV and MER record file sets: one processor per file kind
// turns the rows of its file into records, the frame finds the file, checks
// its header and writes the records into the staging database. The value
// setters below file their problems under the kind's module name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <Poco/Path.h>
#include <sqlite3.h>

#include "records/ImportProblemType.h"
#include "records/DatabaseRecord.h"
#include "records/StateFields.h"
#include "util/IdentifierTable.h"
#include "util/TextCompare.h"

class TextFileObject;
class EpcraChemical;

// A column known to the reader: the processor's starting field plus the
// column name's place in its list; 0 is a column that is ignored.
using CsvFieldType = int;
constexpr CsvFieldType kCsvIgnoredField = 0;

// What one import of a file set shares between the frame and the processors.
// ProcessImportFileCsv owns it for the one file set it reads; the column
// actions reach it through their row.
struct CsvImportState {
    sqlite3* db = nullptr;      // the staging connection of the open transaction
    int* reportYear = nullptr;  // the caller's report year of the file; null when it keeps none
    std::string fileType;       // "csv" or "mer"
    Poco::Path importFolderPath;
    Poco::Path attachmentCopyFolderPath;
    TextFileObject* outputFile = nullptr;  // the import log, null when it is not open
    // Ids read so far under "facilities", "chemicals" and "contacts", for the
    // parent checks of the later kinds.
    std::unordered_map<std::string, RecordIdLookup> recordIds;
    // Facility id to the facility's state code in capitals.
    RecordIdLookupMap<std::string> facilityStates;
    // Ids of facility and contact rows passed over because they were empty;
    // a link naming one goes with it.
    RecordIdLookup skippedEmptyRecordIds;
};

// One row as a processor sees it while it fills a record.
struct CsvRowContext {
    CsvImportState& run;
    const std::string& moduleName;
    int lineNumber = 0;
    bool& skipRecord;
};

class ImportCsvFileProcessor {
public:
    ImportCsvFileProcessor() = default;
    virtual ~ImportCsvFileProcessor() = default;
    ImportCsvFileProcessor(const ImportCsvFileProcessor&) = delete;
    ImportCsvFileProcessor& operator=(const ImportCsvFileProcessor&) = delete;

    // Names the kind in every problem text ("Facilities", "ContactsLink").
    virtual std::string GetModuleName() = 0;
    // The kind's alternative file names ending ".csv", in the order tried.
    virtual void GetFileNames(std::vector<std::string>& names) = 0;
    // Accepted column names in CsvFieldType order.
    virtual const std::vector<std::string>& GetFieldNames() = 0;
    virtual const std::vector<CsvFieldType>& GetRequiredFieldsMer() = 0;
    virtual const std::vector<CsvFieldType>& GetRequiredFieldsCsv() = 0;
    virtual CsvFieldType GetStartingField() = 0;
    virtual std::unique_ptr<DatabaseRecord> AllocateRecord() = 0;
    // Sets the record's fields from one row; fieldTypes and values have one
    // entry per column. Sets skipRecord when the row must not be written.
    virtual void FillRecordWithValues(CsvImportState& run, DatabaseRecord* record,
                                      std::vector<CsvFieldType>& fieldTypes, std::vector<std::string>& values,
                                      int& lineNumber, bool& skipRecord) = 0;
};

// A processor whose columns are one table of names and actions: the column's
// CsvFieldType is the starting field plus its row in the table, and its
// action receives the row's value, which it may change or take: the row is
// not read again.
template <class Record>
class ImportCsvTableProcessor : public ImportCsvFileProcessor {
public:
    using Action = std::function<void(Record&, std::string&, CsvRowContext&)>;
    struct Column {
        std::string name;
        Action action;  // empty: accepted and ignored
    };

    const std::vector<std::string>& GetFieldNames() override
    {
        if (_fieldNames.empty())
            for (const Column& column : Columns())
                _fieldNames.push_back(column.name);
        return _fieldNames;
    }
    const std::vector<CsvFieldType>& GetRequiredFieldsMer() override
    {
        static const std::vector<CsvFieldType> types = TypesOf(RequiredNames(true));
        return types;
    }
    const std::vector<CsvFieldType>& GetRequiredFieldsCsv() override
    {
        static const std::vector<CsvFieldType> types = TypesOf(RequiredNames(false));
        return types;
    }
    std::unique_ptr<DatabaseRecord> AllocateRecord() override { return std::make_unique<Record>(); }

    void FillRecordWithValues(CsvImportState& run, DatabaseRecord* record, std::vector<CsvFieldType>& fieldTypes,
                              std::vector<std::string>& values, int& lineNumber, bool& skipRecord) override
    {
        Record& target = static_cast<Record&>(*record);
        if (_moduleName.empty())
            _moduleName = GetModuleName();
        CsvRowContext row{run, _moduleName, lineNumber, skipRecord};
        BeginRow(target, row);
        const std::vector<Column>& columns = Columns();
        const CsvFieldType first = GetStartingField();
        for (size_t i = 0; i < fieldTypes.size() && i < values.size(); ++i) {
            const int index = fieldTypes[i] - first;
            if (fieldTypes[i] == kCsvIgnoredField || index < 0 || index >= static_cast<int>(columns.size()))
                continue;
            if (columns[index].action)
                columns[index].action(target, values[i], row);
        }
        EndRow(target, row);
    }

protected:
    // The accepted columns, one per field number from GetStartingField().
    virtual std::vector<Column> MakeColumns() const = 0;
    // The required column names of a MER (true) or CSV (false) set, in order.
    virtual std::vector<std::string> RequiredNames(bool mer) = 0;
    virtual void BeginRow(Record&, CsvRowContext&) {}
    virtual void EndRow(Record&, CsvRowContext&) {}

private:
    const std::vector<Column>& Columns()
    {
        if (_columns.empty())
            _columns = MakeColumns();
        return _columns;
    }

    std::vector<Column> _columns;
    std::vector<std::string> _fieldNames;
    std::string _moduleName;  // GetModuleName(), asked once rather than per row

    std::vector<CsvFieldType> TypesOf(const std::vector<std::string>& required)
    {
        std::vector<CsvFieldType> types;
        const std::vector<std::string>& names = GetFieldNames();
        for (const std::string& name : required) {
            for (size_t k = 0; k < names.size(); ++k) {
                if (names[k] == name) {
                    types.push_back(GetStartingField() + static_cast<int>(k));
                    break;
                }
            }
        }
        return types;
    }
};

// The 80 state-field columns shared by the facilities and chemicals files,
// in their order: "StateText01".."StateText10", "State01Text".."State10Text",
// then the same two runs of Bool/Checkbox, Number and Date. Each pair of
// names sets the same value; problems name the value as "StateBool0" to
// "StateBool9" (and so on), counted from 0.
template <class Record>
void AddStateFieldImportColumns(std::vector<typename ImportCsvTableProcessor<Record>::Column>& columns,
                                EpcraStateFields& (*fieldsOf)(Record&));

// ---- the processors of the nine kinds, in reading order -------------------
std::vector<std::unique_ptr<ImportCsvFileProcessor>> MakeImportCsvFileProcessors();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvFacilitiesFileProcessor();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvFacilityIdsFileProcessor();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvAttachmentsFileProcessor();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvChemicalsFileProcessor();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvStorageLocationsFileProcessor();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvMixtureComponentsFileProcessor();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvContactsFileProcessor();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvContactsLinkFileProcessor();
std::unique_ptr<ImportCsvFileProcessor> MakeImportCsvPhonesFileProcessor();

// ---- value conversion -------------------------------------------------------
// Logs the problem, writes it to the import log without its bold tags and,
// unless type is kImportProblemLogOnly, files it as moduleName + ": " +
// message. Returns the message.
std::string CsvPrintError(const CsvImportState& run, const std::string& message, const std::string& moduleName,
                          int lineNumber, ImportProblemType type);

// Files a row whose record lacks its own identifier or its owner's under
// "empty record ID" and marks it skipped. `recordName` names the record in
// the problem text ("the phone").
template <class Record>
void SkipCsvRowWithoutIds(const Record& record, CsvRowContext& row, const char* recordName)
{
    if (!record.recordId.empty() && !record.parentRecordId.empty())
        return;
    CsvPrintError(row.run,
                  std::string("the ") + recordName +
                      " has an <b>empty record ID or empty parent record ID</b> and will not be imported",
                  row.moduleName, row.lineNumber, kImportProblemEmptyRecordId);
    row.skipRecord = true;
}
// Registers a record's own id for the whole import; id may be rewritten.
void AddCsvUniqueId(const CsvImportState& run, const std::string& moduleName, const char* prefix, std::string& id,
                    int lineNumber);
// The identifier rule of every kind: a blank value becomes a new id with the
// prefix and the data reporting year, any other is registered.
std::string ReadCsvRecordId(const CsvImportState& run, const std::string& moduleName, const char* prefix,
                            std::string value, int lineNumber);
// A reference to another record, moved to the data reporting year as that
// record's own id was.
std::string ReadCsvReferenceId(std::string value);

void SetCsvIntegerValue(const CsvImportState& run, int32_t& out, std::string& value, const std::string& moduleName,
                        const std::string& fieldName, int lineNumber);
void SetCsvDoubleValue(const CsvImportState& run, double& out, std::string& value, const std::string& moduleName,
                       const std::string& fieldName, int lineNumber);
void SetCsvDateValue(const CsvImportState& run, std::string& out, const std::string& value,
                     const std::string& moduleName, const std::string& fieldName, int lineNumber);
bool IsCsvBooleanString(const std::string& value);
// "<b>" + fieldName + " is not a valid true/false value: " + the value + "</b>".
std::string CsvTrueFalseProblem(const std::string& fieldName, const std::string& value);
// 1 for a yes, 0 for a no, -1 for anything else.
int GetCsvBooleanValue(const std::string& value);
void SetCsvTwoStateBoolean(const CsvImportState& run, int8_t& out, const std::string& value,
                           const std::string& moduleName, const std::string& fieldName, int lineNumber);
void SetCsvTwoStateBoolean(const CsvImportState& run, bool& out, const std::string& value,
                           const std::string& moduleName, const std::string& fieldName, int lineNumber);
void SetCsvFacilityPropertyThreeStateBoolean(const CsvImportState& run, int8_t& out, const std::string& value,
                                             const std::string& fieldName, int lineNumber);
// columnName names the column in the problem text; hazardIndex is the
// hazard's place in EpcraChemical's list.
void SetCsvChemicalHazardBoolean(const CsvImportState& run, EpcraChemical& chemical, const std::string& value,
                                 const char* columnName, int hazardIndex, int lineNumber);
// value is corrected in place; an invalid code is reported and emptied.
void SetCsvAmountCode(const CsvImportState& run, std::string& field, std::string& value, const std::string& moduleName,
                      const std::string& fieldName, int lineNumber);
// A last-modified value: the date as SetCsvDateValue reads it, today when
// that leaves it empty.
void SetCsvLastModified(const CsvImportState& run, std::string& out, const std::string& value,
                        const std::string& moduleName, int lineNumber);

template <class Record>
void AddStateFieldImportColumns(std::vector<typename ImportCsvTableProcessor<Record>::Column>& columns,
                                EpcraStateFields& (*fieldsOf)(Record&))
{
    using Action = typename ImportCsvTableProcessor<Record>::Action;
    // Both spellings of each kind, "StateText07" and "State07Text".
    auto addRuns = [&](const char* kind, const std::function<Action(int)>& actionFor) {
        for (int n = 0; n < EpcraStateFields::kValueCount; ++n)
            columns.push_back({"State" + std::string(kind) + (n < 9 ? "0" : "") + std::to_string(n + 1), actionFor(n)});
        const std::string suffix = std::string(kind) == "Bool" ? "Checkbox" : kind;
        for (int n = 0; n < EpcraStateFields::kValueCount; ++n)
            columns.push_back({"State" + std::string(n < 9 ? "0" : "") + std::to_string(n + 1) + suffix, actionFor(n)});
    };
    addRuns("Text", [fieldsOf](int n) -> Action {
        return [fieldsOf, n](Record& record, std::string& value, CsvRowContext&) {
            fieldsOf(record).textValues[n] = value;
        };
    });
    addRuns("Bool", [fieldsOf](int n) -> Action {
        return [fieldsOf, n](Record& record, std::string& value, CsvRowContext& row) {
            SetCsvTwoStateBoolean(row.run, fieldsOf(record).boolValues[n], value, row.moduleName,
                                  "StateBool" + std::to_string(n), row.lineNumber);
        };
    });
    addRuns("Number", [fieldsOf](int n) -> Action {
        return [fieldsOf, n](Record& record, std::string& value, CsvRowContext& row) {
            SetCsvDoubleValue(row.run, fieldsOf(record).numberValues[n], value, row.moduleName,
                              "StateNumber" + std::to_string(n), row.lineNumber);
        };
    });
    addRuns("Date", [fieldsOf](int n) -> Action {
        return [fieldsOf, n](Record& record, std::string& value, CsvRowContext& row) {
            SetCsvDateValue(row.run, fieldsOf(record).dateValues[n], value, row.moduleName,
                            "StateDate" + std::to_string(n), row.lineNumber);
        };
    });
}
