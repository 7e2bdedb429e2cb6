// ChemicalRecordsFixture.h
//
// A fresh record database in a temporary folder for the chemical, storage
// location and mixture component tests, and plain-SQLite readers of what the
// records wrote, so that a test checks the row itself, NULLs included.
#pragma once

#include <map>
#include <string>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "util/GenericTreeElement.h"

class ChemicalRecordsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        _folder = Poco::TemporaryFile::tempName();
        Poco::File(_folder).createDirectories();
        ASSERT_EQ(OpenFile("data.db3", &db), "ok");
    }

    void TearDown() override
    {
        gDB.CloseDatabase(&db);
        Poco::File(_folder).remove(true);
    }

    // Opens (creating, with the record-id indexes) a database file of the folder.
    std::string OpenFile(const std::string& name, sqlite3** connection)
    {
        Poco::Path path(Poco::Path(_folder).makeDirectory(), name);
        return gDB.OpenDatabase(path, connection, DatabaseManager::RecordIdIndexes);
    }

    std::string PathOf(const std::string& name) const
    {
        return Poco::Path(Poco::Path(_folder).makeDirectory(), name).toString();
    }

    // Every column of the table's row with the given rowid, as text; NULL is "NULL".
    std::map<std::string, std::string> Row(const std::string& table, long long rowid,
                                           sqlite3* connection = nullptr)
    {
        std::map<std::string, std::string> row;
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT * FROM " + table + " WHERE rowid = ?";
        EXPECT_EQ(sqlite3_prepare_v2(connection ? connection : db, sql.c_str(), -1, &stmt, nullptr),
                  SQLITE_OK);
        sqlite3_bind_int64(stmt, 1, rowid);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row[sqlite3_column_name(stmt, i)] =
                    sqlite3_column_type(stmt, i) == SQLITE_NULL
                        ? "NULL"
                        : reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        sqlite3_finalize(stmt);
        return row;
    }

    void Exec(const std::string& sql, sqlite3* connection = nullptr)
    {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(connection ? connection : db, sql.c_str(), nullptr, nullptr, &message),
                  SQLITE_OK)
            << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }

    // The kind and text of every member of a JSON object, e.g. "2:-1" for the
    // integer -1, "3:-1000000" for the double, "4:" for the empty string.
    static std::map<std::string, std::string> Members(const GenericTreeElement& node)
    {
        std::map<std::string, std::string> members;
        std::vector<std::string> keys;
        node.GetAllObjectProperties(keys);
        for (const std::string& key : keys) {
            const GenericTreeElement& member = node.O(key);
            members[key] = std::to_string(static_cast<int>(member.GetType())) + ":" +
                           member.GetAsString(true);
        }
        return members;
    }

    sqlite3* db = nullptr;

private:
    std::string _folder;
};
