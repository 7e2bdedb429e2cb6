// ExportQuery.h
//
// What an export reads: the records its request selects, and the SQL of its
// main query: which table the module reads, the clause that keeps one group's
// records, and the export order. Field names from the request are checked
// against the record classes' columns; values are bound, never written into
// the SQL.
#pragma once

#include <set>
#include <string>
#include <vector>

class ExportOptions;

// The records of `module` the request selects: true for "all" (ids left
// empty); else false with the one detail record, or the module's listed
// records (only the selected ones for "selected").
bool GetExportSelection(const ExportOptions& options, const std::string& module, std::set<std::string>& ids);

// The module's table ("Facilities", "Contacts", "Chemicals"), or empty when
// the module is none of "facilities", "contacts", "chemicals" (exactly).
std::string ExportModuleTable(const std::string& module);

// The result column of a chemicals export's main query that holds the state
// of the chemical's facility, after the chemical's own columns.
constexpr char kExportFacilityStateColumn[] = "exportFacilityState";

// The main query of a facilities, contacts or chemicals export, with the
// group clause of a grouped export and the export order; its bound values go
// to parameters. "ok" or a message naming the field or module refused.
std::string BuildExportQuery(const ExportOptions& options, const std::string& module, std::string& sql,
                             std::vector<std::string>& parameters);

// The checked, table-qualified column of a group: groupByModule's table and
// a column of its record class (a hazard name already turned into its
// column). Empty table on refusal.
bool ResolveGroupColumn(const std::string& groupModule, const std::string& field, std::string& table);
