// StoredRowReader.h
//
// Reads every row of one table into a fresh record of its class and hands it
// on. A row that cannot be read, or a step
// that fails before the last row, is a failure rather than the end of the rows.
// The rows are read in batches; on a connection that serializes its calls, or
// on one of the reader's own, the next batch is stepped and extracted on a
// thread of its own while the caller works through the one before, in row
// order all the same.
#pragma once

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "database/OperationLockCheck.h"
#include "database/SqliteContainers.h"
#include "database/SqliteRows.h"
#include "database/StatementCache.h"
#include "records/DatabaseRecord.h"
#include "util/Log.h"
#include "validation/RowBatchHandoff.h"

template <class Record>
class StoredRecordBatches {
public:
    // `stmt` is prepared and stays with the caller, unreset, until this is
    // gone. `ownConnection`: nothing else uses `db` until this is gone.
    StoredRecordBatches(sqlite3* db, SqliteStmtContainer& stmt, const std::string& kind, bool ownConnection = false)
        : _db(db), _stmt(stmt), _kind(kind), _handoff(kBuffers)
    {
        // Only a serialized connection, or one nothing else uses, may be
        // stepped here while the caller goes on; otherwise the rows are read
        // in Next, between the caller's batches.
        if (!ownConnection && !sqlite3_db_mutex(db))
            return;
        try {
            // The reader is joined before this is gone, so it works under
            // the caller's operation lock.
            _reader = std::thread([this, lease = OperationLockLease::OfThisThread()] {
                const OperationLockLease::Scope underLease(lease);
                while (FillOne()) {
                }
            });
        } catch (const std::system_error&) {
        }
    }
    ~StoredRecordBatches()
    {
        _handoff.Stop();
        if (_reader.joinable())
            _reader.join();
    }
    StoredRecordBatches(const StoredRecordBatches&) = delete;
    StoredRecordBatches& operator=(const StoredRecordBatches&) = delete;

    // The next batch of records in row order (the one before is given back),
    // or null once the rows have ended or failed: Status() tells which.
    std::vector<Record>* Next()
    {
        if (_current >= 0)
            _handoff.PutFree(_current);
        if (!_reader.joinable() && !_lastFilled)
            FillOne();
        _current = _handoff.TakeFull();
        return _current < 0 ? nullptr : &_batches[_current];
    }
    // "ok" or the logged message of the failure; read it once Next gave null.
    const std::string& Status() const { return _status; }

private:
    static constexpr size_t kBuffers = 4;
    static constexpr size_t kRowsPerBatch = 256;

    // Fills one free buffer; false once the rows have ended or failed, or the
    // caller has stopped.
    bool FillOne()
    {
        const int buffer = _handoff.TakeFree();
        if (buffer < 0)
            return false;
        std::vector<Record>& batch = _batches[buffer];
        batch.clear();
        bool more = false;
        try {
            more = FillBatch(batch);
        } catch (const std::exception& error) {
            _status = PrintError("RevalidateDatabase() failed reading the rows of " + _kind + ": " + error.what());
        }
        _lastFilled = !more;
        _handoff.PutFull(buffer, !more);
        return more;
    }

    // True when the batch is full and more rows may follow. The connection
    // is held for the whole batch: its calls then take their mutex again
    // without contention, and other users wait at most one batch.
    bool FillBatch(std::vector<Record>& batch)
    {
        SqliteConnectionLock lock(_db);
        bool full = false;
        std::string failure;
        const std::string status = StepRows(_stmt.stmt, "RevalidateDatabase()", [&](sqlite3_stmt*) {
            batch.emplace_back();
            const std::string extracted = batch.back().ExtractFromDatabaseStatement(_db, _stmt);
            if (extracted != "ok") {
                batch.pop_back();
                failure = PrintError("RevalidateDatabase() failed in ExtractFromDatabaseStatement() of " + _kind +
                                     ": " + extracted);
                return false;
            }
            full = batch.size() == kRowsPerBatch;
            return !full;
        });
        if (status != "ok")
            _status = status;
        else if (!failure.empty())
            _status = failure;
        return status == "ok" && failure.empty() && full;
    }

    sqlite3* _db;
    SqliteStmtContainer& _stmt;
    const std::string _kind;
    std::array<std::vector<Record>, kBuffers> _batches;
    RowBatchHandoff _handoff;
    int _current = -1;
    bool _lastFilled = false;
    std::string _status = "ok";
    std::thread _reader;
};

// "SELECT rowid, importDateTime, ..." of the prototype's table with its
// columns in stored order, NULL standing in for each column named in
// `unread`: the record reads those as it reads a NULL, and the pass reads
// nothing it does not look at.
std::string StoredRowQuery(const DatabaseRecord& prototype, const std::vector<std::string>& unread);

// How many rows the table has; 0 when it cannot be read.
long long RowCountOfTable(sqlite3* db, const std::string& table);

// The prepared query of a whole-table read. It runs on a read-only
// connection of its own to the same file when that connection sees what
// `db` sees (`db` has no transaction open, so all it wrote is in the file,
// and its main database is a file): its rows are then stepped without
// taking turns with the caller's queries on `db`. Otherwise it is a cached
// statement of `db`.
class StoredRowStatement {
public:
    StoredRowStatement(sqlite3* db, const std::string& query);
    StoredRowStatement(const StoredRowStatement&) = delete;
    StoredRowStatement& operator=(const StoredRowStatement&) = delete;

    // "ok" or the logged message of the failed preparation.
    const std::string& Status() const { return _status; }
    sqlite3* Connection() const { return _own.db ? _own.db : _db; }
    SqliteStmtContainer& Container() { return _cached ? _cached->Container() : _ownStatement; }
    bool OwnConnection() const { return _own.db != nullptr; }

private:
    sqlite3* _db;
    SqliteDatabaseContainer _own;
    // Finalized before its connection is closed.
    SqliteStmtContainer _ownStatement;
    std::unique_ptr<CachedStatement> _cached;
    std::string _status = "ok";
};

template <class Record, class OnRecord>
std::string ForEachStoredRecord(sqlite3* db, const std::string& kind, const std::vector<std::string>& unread,
                                OnRecord onRecord)
{
    StoredRowStatement stmt(db, StoredRowQuery(Record(), unread));
    if (stmt.Status() != "ok")
        return stmt.Status();
    StoredRecordBatches<Record> batches(stmt.Connection(), stmt.Container(), kind, stmt.OwnConnection());
    while (std::vector<Record>* batch = batches.Next())
        for (Record& record : *batch)
            onRecord(record);
    return batches.Status();
}
