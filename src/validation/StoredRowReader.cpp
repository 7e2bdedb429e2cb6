// StoredRowReader.cpp
//
// The query that reads a table's rows for the whole-database revalidation
// (every column in stored order, with NULL for those the pass does not read)
// and the connections it runs on.
#include "validation/StoredRowReader.h"

#include "database/SqliteHelpers.h"

#include <algorithm>

namespace {

// Each page is read once, so a small page cache does: the memory goes to the
// batches.
constexpr int kOwnReaderCacheKiB = 256;

std::string ColumnOrNull(const std::string& column, const std::vector<std::string>& unread)
{
    return std::find(unread.begin(), unread.end(), column) == unread.end() ? column : "NULL";
}

}  // namespace

std::string StoredRowQuery(const DatabaseRecord& prototype, const std::vector<std::string>& unread)
{
    std::string query = "SELECT rowid, " + ColumnOrNull("importDateTime", unread);
    for (const std::string& field : prototype.GetFieldNames())
        query += ", " + ColumnOrNull(DatabaseRecord::ColumnNameOfField(field), unread);
    return query + " FROM " + prototype.GetTableName();
}

bool RowidBoundsOfTable(sqlite3* db, const std::string& table, long long& first, long long& last)
{
    // Each of min and max alone is read from one end of the table's b-tree.
    Statement bounds;
    bounds.Hold(db, "SELECT ( SELECT min(rowid) FROM " + table + " ), ( SELECT max(rowid) FROM " + table + " )",
                "RowidBoundsOfTable()");
    if (!bounds.Step() || bounds.Row().IsNull(0))
        return false;
    first = bounds.Row().Int64(0);
    last = bounds.Row().Int64(1);
    return true;
}

size_t RowsOfTableAtMost(sqlite3* db, const std::string& table)
{
    // A few rows with far-apart rowids must not size a look-up for millions.
    constexpr long long kRowsSizedAtMost = 1 << 20;
    long long first = 0;
    long long last = 0;
    if (!RowidBoundsOfTable(db, table, first, last) || first < 0 || last < first)
        return 0;
    return static_cast<size_t>(std::min(last - first, kRowsSizedAtMost - 1) + 1);
}

StoredRowStatement::StoredRowStatement(sqlite3* db, const std::string& query, const std::string& rangedTable,
                                       size_t readers)
    : _db(db)
{
    if (OpenOwnReaders(query, rangedTable, readers))
        return;
    _own.clear();
    _ranges = StoredRowRanges();
    // The caller's connection says why a query that it cannot prepare
    // either is refused.
    _cached = std::make_unique<Statement>(db, query, "RevalidateDatabase()");
    _status = _cached->Status();
}

bool StoredRowStatement::OpenOwnReaders(const std::string& query, const std::string& rangedTable, size_t readers)
{
    _own.push_back(std::make_unique<OwnReader>());
    if (!OpenOwnReadConnection(_db, _own.front()->connection, kOwnReaderCacheKiB))
        return false;
    if (readers > 1 && !rangedTable.empty())
        _ranges = RangesOf(rangedTable);
    const std::string sql = _ranges.batches ? query + " WHERE rowid >= ?1 AND rowid < ?2" : query;
    for (size_t i = 0; i < (_ranges.batches ? readers : 1); ++i) {
        if (i > 0) {
            _own.push_back(std::make_unique<OwnReader>());
            if (!OpenOwnReadConnection(_db, _own.back()->connection, kOwnReaderCacheKiB))
                return false;
        }
        OwnReader& reader = *_own.back();
        if (reader.statement.Hold(reader.connection.db, sql, "RevalidateDatabase()") != "ok")
            return false;
    }
    return true;
}

StoredRowRanges StoredRowStatement::RangesOf(const std::string& table)
{
    StoredRowRanges ranges;
    long long first = 0;
    long long last = 0;
    if (!RowidBoundsOfTable(_own.front()->connection.db, table, first, last))
        return ranges;
    // A few batches are read as quickly by one reader. Rowids far apart
    // (set on purpose, never by an insert) would leave most ranges empty;
    // the gaps that deleted rows leave cost a look-up per empty range.
    const long long perBatch = static_cast<long long>(kStoredRowsPerBatch);
    constexpr long long kRowidsReadAsRangesAtMost = 1LL << 24;
    if (first < 0 || last < first || last - first < 4 * perBatch || last - first > kRowidsReadAsRangesAtMost)
        return ranges;
    ranges.firstRowid = first;
    ranges.batches = static_cast<size_t>((last - first) / perBatch + 1);
    return ranges;
}

std::vector<StoredRowReaderStatement> StoredRowStatement::Statements()
{
    if (_cached)
        return {{_db, _cached.get()}};
    std::vector<StoredRowReaderStatement> statements;
    for (const std::unique_ptr<OwnReader>& reader : _own)
        statements.push_back({reader->connection.db, &reader->statement});
    return statements;
}
