// ExportQuery.cpp
//
// What an export reads: the records its request selects, taken from the
// listing the user sees, and its main query. Chemicals are read through their
// parent facility, so a chemicals export grouped by a facility field (a
// state, a county) keeps the chemicals of that group's facilities; a
// facilities export grouped by a chemical field keeps the facilities that
// hold such a chemical.
#include "export/ExportQuery.h"

#include "app/InvoraApplication.h"
#include "database/SqliteHelpers.h"
#include "export/ExportFiles.h"
#include "records/DatabaseRecord.h"
#include "records/EpcraChemical.h"
#include "util/NumberText.h"

namespace {

struct ModuleTable {
    const char* module;
    const char* table;
};

const ModuleTable kModules[] = {
    {"facilities", "Facilities"},
    {"contacts", "Contacts"},
    {"chemicals", "Chemicals"},
};

}  // namespace

bool GetExportSelection(const ExportOptions& options, const std::string& module, std::set<std::string>& ids)
{
    ids.clear();
    if (options.selectionType == "all")
        return true;
    if (!options.detailRecordId.empty()) {
        ids.insert(options.detailRecordId);
        return false;
    }
    const bool selectedOnly = options.selectionType == "selected";
    for (const ListedRecord& listed : gQVF.GetListedRecords(module))
        if (!selectedOnly || listed.recordIsSelected)
            ids.insert(listed.recordId);
    return false;
}

std::string ExportModuleTable(const std::string& module)
{
    for (const ModuleTable& entry : kModules)
        if (module == entry.module)
            return entry.table;
    return "";
}

bool ResolveGroupColumn(const std::string& groupModule, const std::string& field, std::string& table)
{
    table = RegisteredTableName(groupModule);
    if (table.empty() || DatabaseRecord::GetFieldType(groupModule, field) == DatabaseRecord::kFieldNotFound ||
        !RegisteredTableHasColumn(table, field)) {
        table.clear();
        return false;
    }
    return true;
}

std::string BuildExportQuery(const ExportOptions& options, const std::string& module, std::string& sql,
                             std::vector<std::string>& parameters)
{
    const std::string table = ExportModuleTable(module);
    if (table.empty())
        return "ExportFile() cannot export the module " + module;
    sql = "SELECT " + table + ".rowid, " + table + ".*";
    if (table == "Chemicals")
        sql += std::string(", Facilities.streetAddressState AS ") + kExportFacilityStateColumn +
            " FROM Chemicals JOIN Facilities ON Chemicals.parentRecordId = Facilities.recordId";
    else
        sql += " FROM " + table;

    if (!options.groupByField.empty()) {
        std::string groupTable;
        if (!ResolveGroupColumn(options.groupByModule, options.groupByField, groupTable))
            return "ExportFile() cannot group by the field " + options.groupByField + " of " + options.groupByModule;
        const std::string column = groupTable + "." + options.groupByField;
        // Groups are the distinct stored bytes: "Tank" and "tank" are two
        // groups even where the column compares without regard to case.
        std::string condition = "(" + column + " = ? COLLATE BINARY";
        parameters.push_back(options.groupByValue);
        const int type = DatabaseRecord::GetFieldType(options.groupByModule, options.groupByField);
        if (options.groupByValue.empty() &&
            (type == DatabaseRecord::kFieldNumeric || type == DatabaseRecord::kFieldBoolean))
            condition += " OR " + column + " = " + (type == DatabaseRecord::kFieldNumeric ? kEmptyNumericText : "-1") +
                " OR " + column + " IS NULL";
        condition += ")";
        if (groupTable == table || (table == "Chemicals" && groupTable == "Facilities"))
            sql += " WHERE " + condition;
        else if (table == "Facilities" && groupTable == "Chemicals")
            sql += " WHERE Facilities.recordId IN (SELECT parentRecordId FROM Chemicals WHERE " + condition + ")";
        else
            return "ExportFile() cannot group " + module + " by a field of " + options.groupByModule;
    }

    // The list's own order (heading sort field, then the module's default
    // fields), with the requested field first; rowid last keeps equal rows in
    // one order from batch to batch.
    if (!options.sortByField.empty() && !RegisteredTableHasColumn(table, options.sortByField))
        return "ExportFile() cannot sort " + module + " by the field " + options.sortByField;
    const std::string* extra = options.sortByField.empty() ? nullptr : &options.sortByField;
    sql += " " + gQVF._activeSearch.GetOrderByFieldsClause(&module, extra) + ", " + table + ".rowid";
    return "ok";
}
