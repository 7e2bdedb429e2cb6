// ExportGrouped.cpp
//
// InvoraApplication::ExportFilesGroupedByValue: one export per distinct value
// of a field among the selected records, each written to a file named after
// the chosen file and the value, until the user cancels or a group fails;
// the files already in place stay and are the ones the outcome lists. Names
// are kept unique without regard to case, so two values that differ only in
// case never write the same file on a case-insensitive disk. The groups'
// exports share one ExportWorkers: the threads, connections and deflate pool
// are started for the first group that needs them, not once per group, and
// each group's file is completed while the next group is written.
#include "app/InvoraApplication.h"

#include <Poco/Path.h>

#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/SqliteRows.h"
#include "export/ExportDriver.h"
#include "export/ExportFiles.h"
#include "export/ExportOutcome.h"
#include "export/ExportQuery.h"
#include "export/ExportRecordRows.h"
#include "export/ExportWorkers.h"
#include "records/EpcraChemical.h"
#include "records/EpcraChemicalTables.h"
#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/Log.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "util/TextNames.h"

namespace {

constexpr size_t kMaxDisplayValueBytes = 150;

bool IsYesNoGroup(const std::string& module, const std::string& column)
{
    return DatabaseRecord::GetFieldType(module, column) == DatabaseRecord::kFieldBoolean ||
        (module == "facilities" && EpcraFacility::IsBooleanFieldStatic(column)) ||
        (module == "chemicals" && EpcraChemical::IsBooleanFieldStatic(column));
}

std::string DisplayValue(const std::string& value, bool yesNo)
{
    std::string display = value;
    if (yesNo)
        display = value == "1" ? "Yes" : value == "0" ? "No" : value == "-1" ? "" : value;
    if (display.size() > kMaxDisplayValueBytes)
        display.resize(kMaxDisplayValueBytes);
    return display;
}

// The distinct values of the group column among the records the export
// selects, as stored, a NULL as the empty text: every row of the group table
// for "all". Otherwise the selection is the one each group's export reads
// (GetExportSelection), a selected record its own id exactly: a record whose
// id differs from a selected one only in case is another record. The group
// table's rows are then theirs, their chemicals' (a chemical belongs to every
// facility its parent id names without regard to case), or each selected
// chemical's one facility, the one its export reads it with. As the export
// reads its records, a small selection is read through its ids and a larger
// one by reading the table whole; either way each row read is tested here.
std::string ReadGroupValues(const ExportOptions& options, const std::string& table, const std::string& column,
                            std::set<std::string>& values)
{
    const char caller[] = "ReadGroupValues()";
    std::set<std::string> ids;
    if (GetExportSelection(options, options.exportModule, ids))
        return ReadRows(gDB.db, "SELECT " + column + " FROM " + table, {}, caller,
                        [&](const StatementRow& row) { values.insert(row.Text(0)); });
    if (ids.empty())
        return "ok";
    const std::string exportTable = ExportModuleTable(options.exportModule);
    // The first column is the id tested against the selection: the selected
    // record's own, or the parent id of a facility's chemical.
    std::string select;
    std::string idColumn;
    bool byParent = false;
    if (exportTable == table || exportTable.empty()) {
        idColumn = "recordId";
        select = "SELECT recordId, " + column + " FROM " + table;
    } else if (exportTable == "Chemicals" && table == "Facilities") {
        idColumn = "Chemicals.recordId";
        select = "SELECT Chemicals.recordId, Facilities." + column + " FROM " + kChemicalsWithTheirFacility;
    } else if (exportTable == "Facilities" && table == "Chemicals") {
        idColumn = "parentRecordId";
        select = "SELECT parentRecordId, " + column + " FROM Chemicals";
        byParent = true;
    } else {
        return "ok";
    }
    std::vector<std::string> parameters;
    const std::string condition = SelectedIdsCondition(idColumn, &ids, parameters);
    if (!condition.empty())
        select += " WHERE " + condition;
    const RecordIdLookup parents = byParent ? RecordIdLookup(ids.begin(), ids.end()) : RecordIdLookup();
    return ReadSelectedRows(select, parameters, caller, [&](const StatementRow& row) {
        if (row.IsNull(0))
            return;
        const std::string id = row.Text(0);
        if (byParent ? parents.count(id) > 0 : ids.count(id) > 0)
            values.insert(row.Text(1));
    });
}

std::string UniqueName(const std::string& name, std::set<std::string>& usedLowerCase)
{
    std::string chosen = name;
    for (int suffix = 2; usedLowerCase.count(CopyStringToLower(chosen)); ++suffix)
        chosen = name + "_" + std::to_string(suffix);
    usedLowerCase.insert(CopyStringToLower(chosen));
    return chosen;
}

}  // namespace

std::string InvoraApplication::ExportFilesGroupedByValue(const std::string& opName, const ExportOptions& options,
                                                         ExportOutcome& outcome)
{
    const std::string column = GroupColumn(options);
    std::string table;
    if (!ResolveGroupColumn(options.groupByModule, column, table))
        return PrintError("ExportFilesGroupedByValue() cannot group by the field " + column + " of " +
                          options.groupByModule);
    std::set<std::string> values;
    std::string status = ReadGroupValues(options, table, column, values);
    if (status != "ok")
        return PrintError("ExportFilesGroupedByValue() failed in ReadGroupValues(): " + status);
    if (values.empty())
        return "ok";

    const bool yesNo = IsYesNoGroup(options.groupByModule, column);
    const Poco::Path chosen(options.filePath);
    const std::string baseName = chosen.getBaseName();
    const std::string extension = chosen.getExtension();
    std::set<std::string> used;
    // Each group's file is completed while the next group is written, and
    // reaches the outcome only once it is in place: after a cancel or a
    // failure the reply names the files that were written, and no file that
    // kept its previous bytes. A group's failure, its own or its completion's, ends the
    // export; a completion's came first, and a completion handed after a
    // failed one is never run.
    ExportWorkers workers(true);
    for (const std::string& value : values) {
        if (GetApplicationServices().IsOperationCanceled())
            break;
        // As when each group's file was in place before the next began, a
        // cancel from here on leaves the file of the group before alone.
        workers.KeepFromCancel();
        ExportGroup group;
        group.value = value;
        group.displayValue = DisplayValue(value, yesNo);
        std::string raw = baseName + "_" + group.displayValue;
        std::string name = ConvertToSafeFileName(&raw, false, false);
        if (value.empty())
            name += "(blank)";
        name = UniqueName(name, used);
        Poco::Path target(chosen);
        target.setFileName(extension.empty() ? name : name + "." + extension);
        group.filePath = target.toString();
        status = ExportFileUsing(workers, opName, options, group, outcome);
        const std::string completed = workers.TakeCompletions(status != "ok", outcome);
        if (completed != "ok")
            return completed;
        if (status != "ok")
            return status;
    }
    return workers.TakeCompletions(true, outcome);
}
