// StoredRowReader.h
//
// Reads every row of one table into a record of its class, as fresh, and
// hands it on. A row that cannot be read, or a step
// that fails before the last row, is a failure rather than the end of the rows.
// The rows are read in batches; on a connection that serializes its calls, or
// on connections of the reader's own, the next batches are stepped and
// extracted on threads of their own while the caller works through the one
// before, in row order all the same (OrderedHandover.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "database/OperationLockCheck.h"
#include "database/SqliteContainers.h"
#include "database/Statement.h"
#include "records/DatabaseRecord.h"
#include "util/Log.h"
#include "util/OrderedHandover.h"
#include "validation/RowBatchWork.h"

// The most rows of one batch, and the width of a range of rowids read as one.
constexpr size_t kStoredRowsPerBatch = 256;

// One statement that reads rows, on its connection.
struct StoredRowReaderStatement {
    sqlite3* db = nullptr;
    Statement* statement = nullptr;
};

// The rowids read as batches of their own: batch n holds the rows from
// firstRowid + n * kStoredRowsPerBatch on, up to the next batch's first.
// No batches: each statement is stepped to its end instead.
struct StoredRowRanges {
    long long firstRowid = 0;
    size_t batches = 0;
};

// "SELECT rowid, importDateTime, ..." of the prototype's table with its
// columns in stored order, NULL standing in for each column named in
// `unread`: the record reads those as it reads a NULL, and the pass reads
// nothing it does not look at.
std::string StoredRowQuery(const DatabaseRecord& prototype, const std::vector<std::string>& unread);

// The first and last rowid of the table, found without a scan; false when
// it has no rows or cannot be read.
bool RowidBoundsOfTable(sqlite3* db, const std::string& table, long long& first, long long& last);

// As many rows as the table can hold, judged from its first and last rowid
// without a scan (deleted rows make it more), to size look-ups by; 0 when it
// cannot be read.
size_t RowsOfTableAtMost(sqlite3* db, const std::string& table);

// The prepared query of a whole-table read. It runs on read-only
// connections of its own to the same file when they see what `db` sees
// (`db` has no transaction open, so all it wrote is in the file, and its
// main database is a file): its rows are then stepped without taking turns
// with the caller's queries on `db`, and with `rangedTable` named (the
// query's table, whose rows it reads in rowid order) and more than one
// reader asked for, each of them reads ranges of rowids in turn. Otherwise
// it is one cached statement of `db`. The caller must not write through
// `db` while this holds its connections.
class StoredRowStatement {
public:
    StoredRowStatement(sqlite3* db, const std::string& query, const std::string& rangedTable = "",
                       size_t readers = 1);
    StoredRowStatement(const StoredRowStatement&) = delete;
    StoredRowStatement& operator=(const StoredRowStatement&) = delete;

    // "ok" or the logged message of the failed preparation.
    const std::string& Status() const { return _status; }
    bool OwnConnection() const { return !_own.empty(); }
    const StoredRowRanges& Ranges() const { return _ranges; }
    // The statements to step: one, or one per reader on its own connection.
    std::vector<StoredRowReaderStatement> Statements();
    // The first statement.
    Statement& First() { return *Statements().front().statement; }

private:
    struct OwnReader {
        SqliteDatabaseContainer connection;
        // Held across the batches; finalized before its connection is closed.
        Statement statement;
    };
    // The rowid ranges of the table, when it has enough rows to share out
    // and its rowids leave few gaps; none otherwise.
    StoredRowRanges RangesOf(const std::string& table);
    bool OpenOwnReaders(const std::string& query, const std::string& rangedTable, size_t readers);

    sqlite3* _db;
    std::vector<std::unique_ptr<OwnReader>> _own;
    std::unique_ptr<Statement> _cached;
    StoredRowRanges _ranges;
    std::string _status = "ok";
};

// Threads: each reader (a filler of an ordered hand-over, one per statement,
// or none where the caller's connection may not be stepped from another
// thread) owns a batch while it reads rows into it and again once the caller
// gives it back, to read into it again; the caller owns the batch Next gave
// it until its next call.
template <class Record>
class StoredRecordBatches {
public:
    // `statement` is prepared and stays with the caller, unreset, until this
    // is gone. Only a serialized connection may be stepped on a reader's
    // thread while the caller uses the same connection meanwhile; otherwise
    // the rows are read in Next, between the caller's batches.
    StoredRecordBatches(sqlite3* db, Statement& statement, const std::string& kind)
        : _kind(kind), _readers{{db, &statement}}, _batches(Handover::Source::numbered, sqlite3_db_mutex(db) ? 1 : 0, kBatchesAlive, ReadersFill())
    {
    }
    // The statements of `source`, each stepped on a thread of its own when
    // it has its own connection (or a serialized one).
    StoredRecordBatches(StoredRowStatement& source, const std::string& kind)
        : _kind(kind), _readers(source.Statements()), _ranges(source.Ranges()),
          _batches(Handover::Source::numbered,
                   source.OwnConnection() || sqlite3_db_mutex(_readers.front().db) ? _readers.size() : 0,
                   kBatchesAlive, ReadersFill(), _ranges.batches ? _ranges.batches : UINT64_MAX)
    {
    }
    ~StoredRecordBatches()
    {
        if (_holding)
            _batches.GiveBack(std::move(_current));
    }
    StoredRecordBatches(const StoredRecordBatches&) = delete;
    StoredRecordBatches& operator=(const StoredRecordBatches&) = delete;

    // The next batch of records in row order (the one before is given back),
    // or null once the rows have ended or failed: Status() tells which.
    std::vector<Record>* Next()
    {
        if (_holding)
            _batches.GiveBack(std::move(_current));
        _holding = _batches.Take(_current);
        return _holding ? &_current : nullptr;
    }
    // "ok" or the logged message of the failure; read it once Next gave null.
    std::string Status() { return _batches.Status(); }

private:
    // Batches of rows in flight: a few per reader keep them and the caller busy.
    static constexpr size_t kBatchesAlive = 4;

    using Handover = OrderedHandover<std::vector<Record>>;

    // The readers' fill, under the caller's operation lock: they are joined
    // before this is gone.
    typename Handover::Fill ReadersFill()
    {
        return [this, lease = OperationLockLease::OfThisThread()](size_t reader, uint64_t number,
                                                                 std::vector<Record>& batch, bool& last) {
            const OperationLockLease::Scope underLease(lease);
            return FillOne(_readers[reader], number, batch, last);
        };
    }

    // Reads batch `number` into `batch`; `last` when no rows follow it.
    std::string FillOne(const StoredRowReaderStatement& reader, uint64_t number, std::vector<Record>& batch,
                        bool& last)
    {
        size_t rows = 0;
        std::string status;
        try {
            status = FillBatch(reader, number, batch, rows, last);
        } catch (const std::exception& error) {
            status = PrintError("RevalidateDatabase() failed reading the rows of " + _kind + ": " + error.what());
        }
        batch.erase(batch.begin() + static_cast<std::ptrdiff_t>(rows), batch.end());
        return status;
    }

    // Reads the batch's rows into batch[0] to batch[rows - 1]; `last` when
    // no rows follow the batch. The records of the batch read before are
    // read again: each is first made equal to a fresh one, member by member
    // (its strings keep their buffers), so that nothing of an earlier row,
    // nor of what the caller set on it, is left over. Without ranges the
    // statement goes on from where it stopped and the batch is full at
    // kStoredRowsPerBatch rows; with them it reads the batch's range of
    // rowids, which holds no more rows than that. The connection is held for
    // the whole batch: its calls then take their mutex again without
    // contention, and other users wait at most one batch.
    std::string FillBatch(const StoredRowReaderStatement& reader, uint64_t number, std::vector<Record>& batch,
                          size_t& rows, bool& last)
    {
        SqliteConnectionLock lock(reader.db);
        Statement& statement = *reader.statement;
        if (_ranges.batches) {
            const long long first = _ranges.firstRowid + static_cast<long long>(number * kStoredRowsPerBatch);
            statement.Reset();
            statement.BindInt64(1, first);
            statement.BindInt64(2, first + static_cast<long long>(kStoredRowsPerBatch));
        }
        bool full = false;
        std::string failure = "ok";
        const std::string status = statement.EachRow([&](const StatementRow&) {
            if (rows < batch.size())
                batch[rows] = _fresh;
            else
                batch.emplace_back();
            const std::string extracted = batch[rows].ExtractFromDatabaseStatement(reader.db, statement.Container());
            if (extracted != "ok") {
                failure = PrintError("RevalidateDatabase() failed in ExtractFromDatabaseStatement() of " + _kind +
                                     ": " + extracted);
                return false;
            }
            full = ++rows == kStoredRowsPerBatch;
            return !full;
        });
        if (status != "ok")
            return status;
        last = _ranges.batches ? number + 1 >= _ranges.batches : !full;
        return failure;
    }

    const std::string _kind;
    std::vector<StoredRowReaderStatement> _readers;
    const StoredRowRanges _ranges;
    // What a record read again is reset to; only ever read, by any reader.
    const Record _fresh;
    std::vector<Record> _current;  // the caller's, from Next to Next
    bool _holding = false;
    // Last: its readers use the members above, and are joined first.
    Handover _batches;
};

// Hands each batch of records to onBatch(std::vector<Record>&), in row order.
template <class Record, class OnBatch>
std::string ForEachStoredBatch(sqlite3* db, const std::string& kind, const std::vector<std::string>& unread,
                               OnBatch onBatch)
{
    // Two readers share out the rows where the process has the processors
    // for them besides the caller's and a rule helper's: the records are
    // then built at twice the pace the rules of most tables take them at.
    const size_t readers = ProcessorsAvailable() >= 4 ? 2 : 1;
    const Record prototype;
    StoredRowStatement stmt(db, StoredRowQuery(prototype, unread), prototype.GetTableName(), readers);
    if (stmt.Status() != "ok")
        return stmt.Status();
    StoredRecordBatches<Record> batches(stmt, kind);
    while (std::vector<Record>* batch = batches.Next())
        onBatch(*batch);
    return batches.Status();
}

template <class Record, class OnRecord>
std::string ForEachStoredRecord(sqlite3* db, const std::string& kind, const std::vector<std::string>& unread,
                                OnRecord onRecord)
{
    return ForEachStoredBatch<Record>(db, kind, unread, [&](std::vector<Record>& batch) {
        for (Record& record : batch)
            onRecord(record);
    });
}
