// Cache.h
//
// Process-wide cache of record counts per table. Inserting a row makes its
// table's count stale; the next reader counts again.
#pragma once

#include <map>
#include <string>

class Cache {
public:
    // Marks the table's cached row count stale (-1), the name compared
    // ignoring ASCII case; an empty name marks every table.
    static void InvalidateRecordCount(const std::string& table);
    // The cached count, -1 when stale or never counted.
    static int GetCachedRecordCount(const std::string& table);
    static void SetCachedRecordCount(const std::string& table, int count);

private:
    static std::map<std::string, int>& RecordCounts();
};
