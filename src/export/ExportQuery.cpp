// ExportQuery.cpp
//
// What an export reads: the records its request selects, taken from the
// listing the user sees, and its main query. Chemicals are read through their
// parent facility, so a chemicals export grouped by a facility field (a
// state, a county) keeps the chemicals of that group's facilities; a
// facilities export grouped by a chemical field keeps the facilities that
// hold such a chemical.
#include "export/ExportQuery.h"

#include <algorithm>

#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"
#include "database/Statement.h"
#include "export/ExportFiles.h"
#include "records/DatabaseRecord.h"
#include "records/EpcraChemical.h"
#include "records/EpcraChemicalTables.h"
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

std::string GroupColumn(const ExportOptions& options)
{
    if (options.groupByModule != "chemicals" || !EpcraChemical::IsBooleanFieldStatic(options.groupByField))
        return options.groupByField;
    const int hazard = EpcraChemical::GetHazardIndex(options.groupByField.c_str());
    return hazard == -1 ? options.groupByField : EpcraChemical::GetHazardFieldName(hazard);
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

std::string SelectedIdsCondition(const std::string& column, const std::set<std::string>* ids,
                                 std::vector<std::string>& parameters)
{
    if (!ids || ids->size() > kMostRecordsReadByTheirIds)
        return "";
    if (ids->empty())
        return "0";
    std::string condition = column + " IN (";
    for (const std::string& id : *ids) {
        condition += &id == &*ids->begin() ? "?" : ",?";
        parameters.push_back(id);
    }
    return condition + ")";
}

namespace {

// The FROM and WHERE clauses of an export's main query.
std::string ExportQuerySource(const ExportOptions& options, const ExportGroup& group, const std::string& module,
                              const std::string& table, const std::set<std::string>* selection, std::string& sql,
                              std::vector<std::string>& parameters)
{
    // A chemical is read once, with one facility.
    if (table == "Chemicals")
        sql += std::string(" FROM ") + kChemicalsWithTheirFacility;
    else
        sql += " FROM " + table;

    std::vector<std::string> conditions;
    if (!options.groupByField.empty()) {
        const std::string field = GroupColumn(options);
        std::string groupTable;
        if (!ResolveGroupColumn(options.groupByModule, field, groupTable))
            return "ExportFile() cannot group by the field " + field + " of " + options.groupByModule;
        const std::string column = groupTable + "." + field;
        // Groups are the distinct stored bytes: "Tank" and "tank" are two
        // groups even where the column compares without regard to case. The
        // comparison as declared comes first, so that the column's index
        // finds the group's rows; the exact one keeps the group's own.
        std::string condition = "(" + column + " = ? AND " + column + " = ? COLLATE BINARY";
        parameters.push_back(group.value);
        parameters.push_back(group.value);
        const int type = DatabaseRecord::GetFieldType(options.groupByModule, field);
        if (group.value.empty() &&
            (type == DatabaseRecord::kFieldNumeric || type == DatabaseRecord::kFieldBoolean))
            condition += " OR " + column + " = " + (type == DatabaseRecord::kFieldNumeric ? kEmptyNumericText : "-1") +
                " OR " + column + " IS NULL";
        condition += ")";
        if (groupTable == table || (table == "Chemicals" && groupTable == "Facilities"))
            conditions.push_back(condition);
        else if (table == "Facilities" && groupTable == "Chemicals")
            conditions.push_back("Facilities.recordId IN (SELECT parentRecordId FROM Chemicals WHERE " + condition +
                                 ")");
        else
            return "ExportFile() cannot group " + module + " by a field of " + options.groupByModule;
    }
    const std::string selected = SelectedIdsCondition(table + ".recordId", selection, parameters);
    if (!selected.empty())
        conditions.push_back(selected);
    for (size_t i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    return "ok";
}

}  // namespace

std::string BuildExportQuery(const ExportOptions& options, const ExportGroup& group, const std::string& module,
                             const std::set<std::string>* selection, std::string& sql,
                             std::vector<std::string>& parameters)
{
    const std::string table = ExportModuleTable(module);
    if (table.empty())
        return "ExportFile() cannot export the module " + module;
    sql = "SELECT " + table + ".rowid, " + table + ".*";
    if (table == "Chemicals")
        sql += std::string(", Facilities.streetAddressState AS ") + kExportFacilityStateColumn +
            ", Facilities.facilityName AS " + kExportFacilityNameColumn;
    const std::string status = ExportQuerySource(options, group, module, table, selection, sql, parameters);
    if (status != "ok")
        return status;

    // The list's own order (heading sort field, then the module's default
    // fields), with the requested field first; rowid last keeps equal rows in
    // one order from batch to batch.
    if (!options.sortByField.empty() && !RegisteredTableHasColumn(table, options.sortByField))
        return "ExportFile() cannot sort " + module + " by the field " + options.sortByField;
    const std::string* extra = options.sortByField.empty() ? nullptr : &options.sortByField;
    sql += " " + gQVF._activeSearch.GetOrderByFieldsClause(&module, extra) + ", " + table + ".rowid";
    return "ok";
}

std::string CountExportRecords(const ExportOptions& options, const ExportGroup& group, const std::string& module,
                               const std::set<std::string>* selection, size_t& count)
{
    count = 0;
    const std::string table = ExportModuleTable(module);
    if (table.empty())
        return "ExportFile() cannot export the module " + module;
    std::string sql = "SELECT COUNT(*)";
    std::vector<std::string> parameters;
    const std::string status = ExportQuerySource(options, group, module, table, selection, sql, parameters);
    if (status != "ok")
        return status;
    // Held, not cached: the text varies with the selection.
    Statement query;
    query.Hold(gDB.db, sql, "ExportFile()");
    if (!query.BindTexts(parameters))
        return query.Status();
    const std::string counted =
        query.EachRow([&count](const StatementRow& row) { count = static_cast<size_t>(row.Int64(0)); });
    if (counted != "ok")
        return counted;
    if (selection)
        count = std::min(count, selection->size());
    return "ok";
}
