// SharedLockHolder.h
//
// A second connection that keeps a shared lock on a database file, as a
// reader in another program would: the server can still read and write into
// its own transaction, but its COMMIT cannot take the file and fails.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

// A plain connection inside a read transaction: it holds a shared lock on
// the file until Release, so no other connection can commit.
class SharedLockHolder {
public:
    explicit SharedLockHolder(const std::string& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
        EXPECT_EQ(sqlite3_exec(_db, "BEGIN; SELECT count(*) FROM Facilities", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(_db);
    }
    ~SharedLockHolder()
    {
        Release();
        sqlite3_close(_db);
    }
    SharedLockHolder(const SharedLockHolder&) = delete;
    SharedLockHolder& operator=(const SharedLockHolder&) = delete;

    void Release()
    {
        if (sqlite3_get_autocommit(_db) == 0) {
            EXPECT_EQ(sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(_db);
        }
    }

private:
    sqlite3* _db = nullptr;
};
