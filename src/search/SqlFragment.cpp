// SqlFragment.cpp
//
// Building SQL text with its bound values side by side.
#include "search/SqlFragment.h"

SqlFragment& SqlFragment::operator<<(const std::string& sql)
{
    text += sql;
    return *this;
}

SqlFragment& SqlFragment::operator<<(const char* sql)
{
    text += sql;
    return *this;
}

// Text and values are appended together, so each value stays aligned with its "?" in placeholder
// order.
SqlFragment& SqlFragment::operator<<(const SqlFragment& other)
{
    text += other.text;
    values.insert(values.end(), other.values.begin(), other.values.end());
    return *this;
}

SqlFragment& SqlFragment::Bind(const SqlValue& value)
{
    text += "?";
    values.push_back(value);
    return *this;
}

SqlFragment SqlFragment::Join(const std::vector<SqlFragment>& parts, const std::string& joiner)
{
    SqlFragment joined;
    // The joiner is plain text and binds nothing. For example, "a = ?" [1] and "b = ?" [2] joined
    // by " AND " give "a = ? AND b = ?" with values [1, 2].
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined << joiner;
        joined << parts[i];
    }
    return joined;
}
