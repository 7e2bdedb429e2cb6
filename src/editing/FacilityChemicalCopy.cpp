// FacilityChemicalCopy.cpp
//
// The chemicals of a facility copied to another one table by table: a
// temporary table pairs each source chemical with its new identifier, and
// each child table is copied through it in one statement, chemical by
// chemical and in row order within a chemical.
#include "editing/FacilityChemicalCopy.h"

#include <map>
#include <vector>

#include "database/Cache.h"
#include "database/SqliteRows.h"
#include "records/EpcraChemical.h"
#include "records/EpcraMixtureComponent.h"
#include "records/EpcraStorageLocation.h"
#include "records/StateFields.h"
#include "util/TextHelpers.h"

namespace {

constexpr char kCopyCaller[] = "CopyFacilityChemicals()";

// Its rowid is the position of the chemical in the facility's order.
constexpr char kCreatePairs[] = "CREATE TEMP TABLE IF NOT EXISTS CopiedChemicals "
                                "( sourceRowid INTEGER, sourceId TEXT COLLATE NOCASE, newId TEXT )";
constexpr char kClearPairs[] = "DELETE FROM temp.CopiedChemicals";
// The facility reads its chemicals through the parentRecordId index: in row
// order.
constexpr char kPairChemicals[] = "INSERT INTO temp.CopiedChemicals ( sourceRowid, sourceId, newId ) "
                                  "SELECT rowid, recordId, NewRecordId( 'CVVR', ?1 ) FROM Chemicals "
                                  "WHERE parentRecordId = ?2 ORDER BY rowid";
// The chemical's first state-field row, the one a read of the facility keeps.
// A chemical with an empty identifier gets none: a state-field row with an
// empty owner is never written.
constexpr char kFirstStateFieldRow[] = "( SELECT min( rowid ) FROM StateFieldsChemicals "
                                       "WHERE parentRecordId = copied.sourceId AND copied.sourceId <> '' )";

// One table's copy: "INSERT INTO <table> ( importDateTime, <its columns> )
// SELECT <each column of `source`, or its replacement> <from>" and the values
// of its placeholders.
struct ChemicalTableCopy {
    std::string table;
    std::string sql;
    std::vector<SqlValue> values;
};

ChemicalTableCopy MakeChemicalTableCopy(const DatabaseRecord& prototype,
                                        const std::map<std::string, std::string>& replaced, const std::string& from,
                                        std::vector<SqlValue> values)
{
    std::vector<std::string> columns{"importDateTime"};
    for (const std::string& field : prototype.GetFieldNames())
        columns.push_back(DatabaseRecord::ColumnNameOfField(field));
    std::string names;
    std::string selected;
    for (const std::string& column : columns) {
        const auto replacement = replaced.find(column);
        names += (names.empty() ? "" : ", ") + column;
        selected +=
            (selected.empty() ? "" : ", ") + (replacement == replaced.end() ? "source." + column : replacement->second);
    }
    const std::string table = prototype.GetTableName();
    return {table, "INSERT INTO " + table + " ( " + names + " ) SELECT " + selected + " " + from, std::move(values)};
}

std::vector<ChemicalTableCopy> ChemicalTableCopies(const std::string& newFacilityId, int year, const std::string& today)
{
    const SqlValue yearValue = SqlValue::Integer(year);
    const SqlValue todayValue = SqlValue::Text(today);
    const std::string fromPairs = "FROM temp.CopiedChemicals copied ";
    return {
        MakeChemicalTableCopy(
            EpcraChemical(),
            {{"importDateTime", "''"}, {"parentRecordId", "?1"}, {"recordId", "copied.newId"}, {"lastModified", "?2"}},
            fromPairs + "JOIN Chemicals source ON source.rowid = copied.sourceRowid ORDER BY copied.rowid",
            {SqlValue::Text(newFacilityId), todayValue}),
        MakeChemicalTableCopy(EpcraStateFieldsChemicals(), {{"parentRecordId", "copied.newId"}},
                              fromPairs + "JOIN StateFieldsChemicals source ON source.rowid = " + kFirstStateFieldRow +
                                  " ORDER BY copied.rowid",
                              {}),
        MakeChemicalTableCopy(EpcraStorageLocation(),
                              {{"importDateTime", "''"},
                               {"recordId", "NewRecordId( 'CLVR', ?1 )"},
                               {"parentRecordId", "copied.newId"},
                               {"lastModified", "?2"}},
                              fromPairs +
                                  "JOIN StorageLocations source ON source.parentRecordId = copied.sourceId "
                                  "ORDER BY copied.rowid, source.rowid",
                              {yearValue, todayValue}),
        MakeChemicalTableCopy(
            EpcraMixtureComponent(),
            {{"importDateTime", "''"}, {"recordId", "NewRecordId( 'CMVR', ?1 )"}, {"parentRecordId", "copied.newId"}},
            fromPairs +
                "JOIN MixtureComponents source ON source.parentRecordId = copied.sourceId "
                "ORDER BY copied.rowid, source.rowid",
            {yearValue}),
    };
}

}  // namespace

std::string CopyFacilityChemicals(sqlite3* db, const std::string& sourceFacilityId, const std::string& newFacilityId,
                                  int year, const std::string& today)
{
    std::string status = ExecuteBound(db, kCreatePairs, std::vector<SqlValue>(), kCopyCaller);
    if (status == "ok")
        status = ExecuteBound(db, kClearPairs, std::vector<SqlValue>(), kCopyCaller);
    if (status == "ok")
        status =
            ExecuteBound(db, kPairChemicals, {SqlValue::Integer(year), SqlValue::Text(sourceFacilityId)}, kCopyCaller);
    for (const ChemicalTableCopy& step : ChemicalTableCopies(newFacilityId, year, today)) {
        if (status != "ok")
            break;
        status = ExecuteBound(db, step.sql, step.values, kCopyCaller);
        Cache::InvalidateRecordCount(step.table);
    }
    return status;
}
