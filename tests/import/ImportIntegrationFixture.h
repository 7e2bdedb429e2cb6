// ImportIntegrationFixture.h
//
// A data folder in a temporary directory with the user's database as gDB's
// main connection, the archive beside it and a staging database at
// tmp/import.db3 filled through the record classes, for the in-process tests
// of identifier conflicts and integration.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "app/InvoraApplication.h"
#include "app/ZorvanApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "support/FrameDataFolder.h"
#include "support/ReadBack.h"
#include "support/Seed.h"
#include "util/RecordIdentifiers.h"

namespace importintegrate {

class IntegrationFixture : public FrameDataFolder {
protected:
    void SetUp() override
    {
        FrameDataFolder::SetUp();
        folder = TempPath();
        Poco::File(folder + "/tmp").createDirectories();
        UseDataFolder(folder);
        Cache::ClearCachesRelatedToModule("");
        Cache::InvalidateRecordCount("");
        ASSERT_EQ(Open("data.db3", &gDB.db), "ok");
        sqlite3* archive = nullptr;
        ASSERT_EQ(Open("data_deleted.db3", &archive), "ok");
        gDB.CloseDatabase(&archive);
        ASSERT_EQ(Open("tmp/import.db3", &staging), "ok");
        // The application object is shared by every test of the executable.
        savedStagingPass = gQVF.LastImportStagingResult();
        gQVF.SetDefaultSettings();
        gQVF._settingsRecord.jsonTree.SetObjectPropertyI("dataReportingYear", 2025);
        gQVF._settingsRecord.Changed();
        gQVF.SaveSettings();
        ResetConflictState();
    }

    void TearDown() override
    {
        if (staging)
            gDB.CloseDatabase(&staging);
        gDB.CloseDatabase(&gDB.db);
        Cache::ClearCachesRelatedToModule("");
        FrameDataFolder::TearDown();
        gQVF._settingsRecord.Changed();
        gQVF.SetLastImportStagingResult(savedStagingPass);
        ResetConflictState();
    }

    std::string Open(const std::string& name, sqlite3** connection)
    {
        Poco::Path path(folder + "/" + name);
        return gDB.OpenDatabase(path, connection, DatabaseManager::RecordIdIndexes);
    }

    // The staging pass that the integration checks: valid, not cancelled.
    void StagingPassDone(const std::string& stamp)
    {
        ImportStagingResult pass;
        pass.valid = true;
        pass.stamp = stamp;
        gQVF.SetLastImportStagingResult(pass);
    }

    void ResetConflictState()
    {
        gQVF._matchingRecordIds.clear();
        gQVF._unrelatedChildRecordIdMatches.clear();
        gQVF._importRecordCounts = ImportRecordCounts();
    }

    // The first column of every row, as text ("NULL" for NULL); null db is
    // the user's database.
    std::vector<std::string> Column(const std::string& sql, sqlite3* db = nullptr)
    {
        return readback::Column(db ? db : gDB.db, sql);
    }
    std::string Value(const std::string& sql, sqlite3* db = nullptr)
    {
        const std::vector<std::string> values = Column(sql, db);
        return values.empty() ? "" : values.front();
    }
    int Count(const std::string& sql, sqlite3* db = nullptr) { return std::stoi(Value(sql, db)); }

    void Exec(sqlite3* db, const std::string& sql)
    {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }

    void WriteFile(const std::string& relativePath, const std::string& content)
    {
        Poco::File(Poco::Path(folder + "/" + relativePath).parent()).createDirectories();
        std::ofstream(folder + "/" + relativePath, std::ios::binary) << content;
    }
    std::string ReadFile(const std::string& relativePath)
    {
        std::ifstream in(folder + "/" + relativePath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& relativePath) { return Poco::File(folder + "/" + relativePath).exists(); }
    std::string FileBytes(const std::string& relativePath) { return ReadFile(relativePath); }

    std::string folder;
    sqlite3* staging = nullptr;
    ImportStagingResult savedStagingPass;
};

}  // namespace importintegrate
