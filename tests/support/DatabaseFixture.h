// DatabaseFixture.h
//
// The record database fixture with the cache emptied and the temporary folder
// made the data folder, plus seeding helpers for the database-layer tests.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "support/RecordDatabaseFixture.h"

class DatabaseFixture : public RecordDatabaseFixture {
protected:
    void SetUp() override
    {
        RecordDatabaseFixture::SetUp();
        Cache::ClearCachesRelatedToModule("");
        Cache::InvalidateRecordCount("");
        gZorvanApplication._dataFilePath = _folder;
    }

    void TearDown() override
    {
        Cache::ClearCachesRelatedToModule("");
        RecordDatabaseFixture::TearDown();
    }

    // Names of the schema objects of a kind ("table", "index") in name order.
    std::vector<std::string> Names(const char* kind, sqlite3* connection)
    {
        return Column(std::string("SELECT name FROM sqlite_master WHERE type = '") + kind + "' ORDER BY name",
                      connection);
    }
};
