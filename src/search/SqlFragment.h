// SqlFragment.h
//
// A piece of SQL text with the values bound to its "?" placeholders, in
// placeholder order. Search conditions are assembled from such pieces, so a
// value typed by the user never becomes SQL text.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

struct SqlValue {
    enum Kind { kText, kDouble, kInteger } kind = kText;
    std::string text;
    double number = 0.0;
    long long integer = 0;

    static SqlValue Text(const std::string& value);
    static SqlValue Double(double value);
    static SqlValue Integer(long long value);
};

struct SqlFragment {
    std::string text;
    std::vector<SqlValue> values;

    SqlFragment() = default;
    explicit SqlFragment(std::string sql) : text(std::move(sql)) {}

    bool Empty() const { return text.empty(); }
    SqlFragment& operator<<(const std::string& sql);
    SqlFragment& operator<<(const char* sql);
    SqlFragment& operator<<(const SqlFragment& other);
    // Appends "?" and binds the value to it.
    SqlFragment& Bind(const SqlValue& value);

    // The fragments joined by the joiner; the empty fragment for none.
    static SqlFragment Join(const std::vector<SqlFragment>& parts, const std::string& joiner);
};

// Binds the values to the statement's placeholders 1, 2, ...; the first
// result other than SQLITE_OK.
int BindSqlValues(sqlite3_stmt* stmt, const std::vector<SqlValue>& values);
