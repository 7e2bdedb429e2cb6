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

#include "database/SqliteHelpers.h"

class ExportOptions;
struct ExportGroup;

// The records of `module` the request selects: true for "all" (ids left
// empty); else false with the one detail record, or the module's listed
// records (only the selected ones for "selected"). Every reader of an export
// takes its selection from here, the grouped export's values too, so that
// each reads the records the export writes.
bool GetExportSelection(const ExportOptions& options, const std::string& module, std::set<std::string>& ids);

// The module's table ("Facilities", "Contacts", "Chemicals"), or empty when
// the module is none of "facilities", "contacts", "chemicals" (exactly).
std::string ExportModuleTable(const std::string& module);

// The result columns of a chemicals export's main query that hold the state
// and the name of the chemical's facility, after the chemical's own columns.
constexpr char kExportFacilityStateColumn[] = "exportFacilityState";
constexpr char kExportFacilityNameColumn[] = "exportFacilityName";

// A selection of at most this many records is read by its ids, a bound list
// on an indexed id column, rather than by reading a whole table and testing
// every row: an export of a few records then costs what their own rows cost.
// The limit is that of one bound list, not where reading by ids stops paying:
// the main query keeps the export order in one statement, so its ids are not
// split into runs. Timed on 10,000 facilities, 100,000 chemicals and 20,000
// contacts, an export read by ids stays the cheaper up to 2,000 selected
// records (0.2 to 0.96 of the whole read) and breaks even near 5,000
// facilities or contacts: the multi-edit summary, which reads in runs, stops
// at 2,000 (Search::kMostRecordsSummarizedByTheirIds).
constexpr size_t kMostRecordsReadByTheirIds = kMaxBoundIdentifiers;

// The condition "column IN (?, ...)" on the ids, with the ids added to
// parameters; empty when ids is null (every record) or holds more than
// kMostRecordsReadByTheirIds. The column compares as it is declared (without
// regard to case), so the rows it keeps include every row whose id is one of
// ids exactly; a caller that needs exact ids still tests each row.
std::string SelectedIdsCondition(const std::string& column, const std::set<std::string>* ids,
                                 std::vector<std::string>& parameters);

// The main query of a facilities, contacts or chemicals export, with the
// clause that keeps the records of group's value when the request is
// grouped, the ids of a small selection (null: every record) and the export
// order; its bound values go to parameters. "ok" or a message naming the
// field or module refused.
std::string BuildExportQuery(const ExportOptions& options, const ExportGroup& group, const std::string& module,
                             const std::set<std::string>* selection, std::string& sql,
                             std::vector<std::string>& parameters);

// How many records the main query of BuildExportQuery reads, at most the
// size of a selection: what an export decides its threads and pools from.
// "ok" or the message.
std::string CountExportRecords(const ExportOptions& options, const ExportGroup& group, const std::string& module,
                               const std::set<std::string>* selection, size_t& count);

// The column a grouped request groups by: its groupByField, except that a
// hazard category of the chemicals ("Explosive") is its yes/no column
// ("hazardExplosive").
std::string GroupColumn(const ExportOptions& options);

// The checked, table-qualified column of a group: groupByModule's table and
// a column of its record class (a hazard name already turned into its
// column by GroupColumn). Empty table on refusal.
bool ResolveGroupColumn(const std::string& groupModule, const std::string& field, std::string& table);
