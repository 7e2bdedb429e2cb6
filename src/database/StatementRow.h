// StatementRow.h
//
// The row a statement stands on, and the one way its columns are read: the
// row loops hand it to their callbacks, and a Statement stepped by hand
// gives it by Row(). It holds only the statement's handle and reads through
// SQLite's column functions inline, so that a loop over a million rows pays
// nothing for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <sqlite3.h>

class StatementRow {
public:
    explicit StatementRow(sqlite3_stmt* stmt) : _stmt(stmt) {}

    // The statement's result columns, known once it is prepared.
    int Count() const { return sqlite3_column_count(_stmt); }
    // The first result column of that name, or -1.
    int Index(const char* name) const
    {
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            const char* column = sqlite3_column_name(_stmt, i);
            if (column && std::string_view(column) == name)
                return i;
        }
        return -1;
    }

    // The current row's columns, counted from 0.
    bool IsNull(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }
    long long Int64(int column) const { return sqlite3_column_int64(_stmt, column); }
    int Int(int column) const { return sqlite3_column_int(_stmt, column); }
    double Double(int column) const { return sqlite3_column_double(_stmt, column); }
    // NULL reads as the empty text (not a null pointer: a view may reach
    // memcmp and memcpy). The view is valid until the statement steps or is
    // reset.
    std::string_view View(int column) const
    {
        const unsigned char* text = sqlite3_column_text(_stmt, column);
        if (!text)
            return "";
        return {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(_stmt, column))};
    }
    std::string Text(int column) const { return std::string(View(column)); }
    // The column's value as SQLite holds it, for the records' column
    // functions and DatabaseRecord::IntegerAsRead, which read a column as the
    // records do; valid as the view is.
    sqlite3_value* Value(int column) const { return sqlite3_column_value(_stmt, column); }

private:
    sqlite3_stmt* _stmt;
};
