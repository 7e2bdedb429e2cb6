// SqlFragment.cpp
//
// Building SQL text with its bound values side by side, and binding them.
#include "search/SqlFragment.h"

SqlValue SqlValue::Text(const std::string& value)
{
    SqlValue v;
    v.kind = kText;
    v.text = value;
    return v;
}

SqlValue SqlValue::Double(double value)
{
    SqlValue v;
    v.kind = kDouble;
    v.number = value;
    return v;
}

SqlValue SqlValue::Integer(long long value)
{
    SqlValue v;
    v.kind = kInteger;
    v.integer = value;
    return v;
}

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
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined << joiner;
        joined << parts[i];
    }
    return joined;
}

int BindSqlValues(sqlite3_stmt* stmt, const std::vector<SqlValue>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const SqlValue& value = values[i];
        int result = SQLITE_OK;
        switch (value.kind) {
        case SqlValue::kText:
            result = sqlite3_bind_text(stmt, index, value.text.c_str(), static_cast<int>(value.text.size()),
                                       SQLITE_TRANSIENT);
            break;
        case SqlValue::kDouble:
            result = sqlite3_bind_double(stmt, index, value.number);
            break;
        case SqlValue::kInteger:
            result = sqlite3_bind_int64(stmt, index, value.integer);
            break;
        }
        if (result != SQLITE_OK)
            return result;
    }
    return SQLITE_OK;
}
