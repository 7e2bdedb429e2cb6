// ExportCsvTwins.h
//
// Record ids that differ only in ASCII letter case are one id to this system,
// as its columns compare them: two records with such ids ("twins") each own
// every child row that names either. A submission file or a report nests
// the children inside each twin; the CSV file set, whose child rows name
// their owner themselves, lists each child row once: with the first of the
// twins it writes.
#pragma once

#include <map>
#include <set>
#include <string>

#include <sqlite3.h>

#include "util/TextCompare.h"

// What a CSV export has learnt of each table's twins, so that it asks no
// more than it must. The ids of a few records are asked one by one, an
// index seek each, whatever the size of their table: a one-record export
// costs what its own rows cost. Once more than kMostRecordsReadByTheirIds
// ids of a table are to be asked, its id index is read whole, once, which
// then costs less than asking on; most databases hold no twins, and the
// ids of such a table need no asking from there on.
class ExportTwinTables {
public:
    // Whether `count` more ids of `table` (read on db) must be asked one by
    // one, into `ask`; "ok" or the message.
    std::string MustAsk(sqlite3* db, const std::string& table, size_t count, bool& ask);

private:
    struct Known {
        size_t asked = 0;        // ids to be asked so far
        bool wholeRead = false;  // the id index was read whole
        bool anyTwins = true;    // false only once the whole read found none
    };
    std::map<std::string, Known> _tables;
};

class ExportCsvTwins {
public:
    // db: where HasTwin reads (the thread that holds it alone calls it).
    explicit ExportCsvTwins(sqlite3* db = nullptr) : _db(db) {}

    // Whether the children of the record of `table` with this id are written
    // with it: always when it has no twin; for a twin, only when no twin of
    // it was written before in this file set (it is then noted).
    bool WritesChildrenOf(const std::string& table, const std::string& id, bool twinned);

    // Whether another row of `table` has an id equal to `id` without regard
    // to case; "ok" or the message.
    std::string HasTwin(const std::string& table, const std::string& id, bool& twinned);

private:
    sqlite3* _db;
    std::map<std::string, RecordIdSet> _written;
    ExportTwinTables _tables;
};

// The SQL condition that holds when the id `idExpression` (a bound
// parameter or a column of another table) names more than one row of
// `table`. The id column compares without regard to case, so its index
// counts a record with its twins.
std::string IdHasTwinCondition(const std::string& table, const std::string& idExpression);
