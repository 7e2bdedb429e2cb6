// Cache.cpp
//
// The record-count part of the cache, keyed by the lower-cased table name so
// that "facilities" and "Facilities" share one entry.
#include "database/Cache.h"

#include <Poco/String.h>

std::map<std::string, int>& Cache::RecordCounts()
{
    static std::map<std::string, int> counts;
    return counts;
}

void Cache::InvalidateRecordCount(const std::string& table)
{
    auto& counts = RecordCounts();
    if (table.empty()) {
        for (auto& entry : counts)
            entry.second = -1;
        return;
    }
    counts[Poco::toLower(table)] = -1;
}

int Cache::GetCachedRecordCount(const std::string& table)
{
    auto& counts = RecordCounts();
    auto found = counts.find(Poco::toLower(table));
    return found == counts.end() ? -1 : found->second;
}

void Cache::SetCachedRecordCount(const std::string& table, int count)
{
    RecordCounts()[Poco::toLower(table)] = count;
}
