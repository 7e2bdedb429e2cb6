// ReadBack.h
//
// Reading back what the code under test wrote, with plain SQLite and plain
// file reads: one value of a query, every first column of a query, a file's
// bytes, and JSON spelled as the server's writer spells it.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "util/GenericTreeElement.h"

namespace readback {

// The first column of every row of the query, as text ("NULL" for NULL).
inline std::vector<std::string> Column(sqlite3* db, const std::string& sql)
{
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
        values.push_back(sqlite3_column_type(stmt, 0) == SQLITE_NULL
                             ? "NULL"
                             : reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return values;
}

// The first value of the query on the file opened read-only: "NULL" for
// NULL, "no row" and "cannot open" for what those say.
inline std::string QueryText(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string value = "no row";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_text(stmt, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "NULL";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The JSON text as the server's writer spells it, for exact comparisons.
inline std::string Json(const std::string& text)
{
    GenericTreeElement node;
    if (!text.empty() && text[0] == '[')
        node.ParseJsonStringToArray(text);
    else
        node.ParseJsonStringToObject(text);
    return node.GetAsJson();
}

}  // namespace readback
