// SqlFragment.h
//
// A piece of SQL text with the values bound to its "?" placeholders, in
// placeholder order. Search conditions are assembled from such pieces, so a
// value typed by the user never becomes SQL text.
#pragma once

#include <string>
#include <vector>

#include "database/SqlValue.h"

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
