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

class ExportCsvTwins {
public:
    // db: where HasTwin reads (the thread that holds it alone calls it).
    explicit ExportCsvTwins(sqlite3* db = nullptr) : _db(db) {}

    // Whether the children of the record of `table` with this id are written
    // with it: always when it has no twin; for a twin, only when no twin of
    // it was written before in this file set (it is then noted).
    bool WritesChildrenOf(const std::string& table, const std::string& id, bool twinned);

    // Whether another row of `table` has an id equal to `id` without regard
    // to case; asked of each row only once the table is known to hold twins.
    // "ok" or the message.
    std::string HasTwin(const std::string& table, const std::string& id, bool& twinned);

private:
    sqlite3* _db;
    std::map<std::string, std::set<std::string, AsciiCaseInsensitiveLess>> _written;
    std::map<std::string, bool> _tablesWithTwins;
};

// Whether any two rows of `table` (read on db) have ids that differ only in
// case, into `any`, the answer remembered in `known` for the next call;
// "ok" or the message. Most databases have none, so their rows need not be
// asked one by one.
std::string TableHasTwins(sqlite3* db, const std::string& table, std::map<std::string, bool>& known, bool& any);
