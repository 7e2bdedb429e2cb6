// RecordDatabaseFixture.h
//
// A fresh record database in a temporary folder, made the main connection of
// gDB for the test, and plain-SQLite readers of what the records wrote.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <Poco/Path.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "support/ReadBack.h"
#include "support/TempFolder.h"
#include "util/GenericTreeElement.h"

class RecordDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        _temp = std::make_unique<TempFolder>();
        _folder = _temp->path;
        ASSERT_EQ(Open("data.db3", &gDB.db, DatabaseManager::RecordIdIndexes), "ok");
        db = gDB.db;
    }

    void TearDown() override
    {
        gDB.CloseDatabase(&gDB.db);
        _temp.reset();
    }

    std::string Open(const std::string& name, sqlite3** connection, DatabaseManager::IndexingOption option)
    {
        Poco::Path path(PathOf(name));
        return gDB.OpenDatabase(path, connection, option);
    }

    std::string PathOf(const std::string& name) const
    {
        return Poco::Path(Poco::Path(_folder).makeDirectory(), name).toString();
    }

    void Exec(const std::string& sql, sqlite3* connection = nullptr)
    {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(connection ? connection : db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }

    // The first column of every row of the query, as text ("NULL" for NULL).
    std::vector<std::string> Column(const std::string& sql, sqlite3* connection = nullptr)
    {
        return readback::Column(connection ? connection : db, sql);
    }

    // Every column of the table's row with the given rowid; NULL is "NULL".
    std::map<std::string, std::string> Row(const std::string& table, long long rowid, sqlite3* connection = nullptr)
    {
        std::map<std::string, std::string> row;
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT * FROM " + table + " WHERE rowid = ?";
        EXPECT_EQ(sqlite3_prepare_v2(connection ? connection : db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
        sqlite3_bind_int64(stmt, 1, rowid);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row[sqlite3_column_name(stmt, i)] = sqlite3_column_type(stmt, i) == SQLITE_NULL
                    ? "NULL"
                    : reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        sqlite3_finalize(stmt);
        return row;
    }

    // "kind:value" of every member of a JSON object: "2:-1" for the integer -1,
    // "3:-1000000" for the double, "4:" for the empty text, "5" for an object
    // and "6:<size>" for an array.
    static std::map<std::string, std::string> Members(const GenericTreeElement& node)
    {
        std::map<std::string, std::string> members;
        std::vector<std::string> keys;
        node.GetAllObjectProperties(keys);
        for (const std::string& key : keys) {
            const GenericTreeElement& member = node.O(key);
            const int kind = static_cast<int>(member.GetType());
            std::string text = std::to_string(kind);
            if (kind == GENERIC_TREE_ARRAY)
                text += ":" + std::to_string(member.GetArraySize());
            else if (kind != GENERIC_TREE_OBJECT)
                text += ":" + member.GetAsString(true);
            members[key] = text;
        }
        return members;
    }

    std::unique_ptr<TempFolder> _temp;  // a new folder for each SetUp
    std::string _folder;
    sqlite3* db = nullptr;
};
