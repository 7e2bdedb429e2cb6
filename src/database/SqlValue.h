// SqlValue.h
//
// A value bound to one "?" placeholder: text, integer, real or NULL. Every
// value the program hands to SQLite travels as one of these (or as a plain
// text), so a value never becomes SQL text.
#pragma once

#include <string>
#include <vector>

#include <sqlite3.h>

struct SqlValue {
    enum Kind { kText, kDouble, kInteger, kNull } kind = kText;
    std::string text;
    double number = 0.0;
    long long integer = 0;

    static SqlValue Text(const std::string& value);
    static SqlValue Double(double value);
    static SqlValue Integer(long long value);
    static SqlValue Null();

    bool IsNull() const { return kind == kNull; }
};

// Binds the value to the placeholder `index`, counted from 1.
int BindSqlValue(sqlite3_stmt* stmt, int index, const SqlValue& value);

// Binds the values to the placeholders first, first + 1, ...; the first
// result other than SQLITE_OK.
int BindSqlValues(sqlite3_stmt* stmt, const std::vector<SqlValue>& values, int first = 1);

// The same for a list of texts, the common case of keys and identifiers.
int BindTextParameters(sqlite3_stmt* stmt, const std::vector<std::string>& texts, int first = 1);
