// ImportIntegrationRekey.h
//
// Giving staged rows new identifiers or new owners in bulk: one read of a
// table's (rowid, key) pairs, then one prepared, bound UPDATE per changed row
// addressed by rowid, so that no identifier is ever pasted into SQL text and
// no UPDATE scans the table.
#pragma once

#include <map>
#include <string>

#include <sqlite3.h>

#include "util/TextCompare.h"

// One change of a staged table: the rows whose `keyColumn` is a key of the
// map get the mapped value there; with newRecordIds each such row also gets
// a freshly generated recordId (prefix of the table, reportingYear), recorded
// old -> new in *newIds when given. `table` must be one of the record tables,
// optionally qualified ("import.phones"); `keyColumn` one of its columns.
struct StagedRekey {
    std::string table;
    std::string keyColumn;
    bool newRecordIds = false;
};

// Runs the change on the connection; "ok" or the PrintError'd message
// beginning with caller: the failed statement's (Statement), or " unable to
// read from database " + table for a table or column that is not ours.
// The key column is matched as the database compares ids, without regard to
// ASCII case.
std::string RekeyStagedRows(sqlite3* db, const StagedRekey& change, const RecordIdMap& keyMap, int reportingYear,
                            RecordIdMap* newIds, const std::string& caller);
