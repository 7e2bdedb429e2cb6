// SqlValue.cpp
//
// Making bound values and binding them; texts are bound with their length,
// so a text holding a NUL byte is stored whole.
#include "database/SqlValue.h"

namespace {

int BindSqlText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    // The explicit length keeps bytes after a NUL, and SQLITE_TRANSIENT has SQLite copy them, so
    // the string need not outlive the statement.
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

int BindSqlValue(sqlite3_stmt* stmt, int index, const SqlValue& value)
{
    // kText leaves the switch and binds as text below, as a kind outside the enum would too.
    switch (value.kind) {
    case SqlValue::kDouble:
        return sqlite3_bind_double(stmt, index, value.number);
    case SqlValue::kInteger:
        return sqlite3_bind_int64(stmt, index, value.integer);
    case SqlValue::kNull:
        return sqlite3_bind_null(stmt, index);
    case SqlValue::kText:
        break;
    }
    return BindSqlText(stmt, index, value.text);
}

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

SqlValue SqlValue::Null()
{
    SqlValue v;
    v.kind = kNull;
    return v;
}

// Placeholders are numbered from `first`: three values with first = 2 bind ?2, ?3 and ?4. Binding
// stops at the first failure, and earlier placeholders keep their values.
int BindSqlValues(sqlite3_stmt* stmt, const std::vector<SqlValue>& values, int first)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const int result = BindSqlValue(stmt, first + static_cast<int>(i), values[i]);
        if (result != SQLITE_OK)
            return result;
    }
    return SQLITE_OK;
}

// The same numbering and stopping rule as BindSqlValues, with each text bound by its length.
int BindTextParameters(sqlite3_stmt* stmt, const std::vector<std::string>& texts, int first)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        const int result = BindSqlText(stmt, first + static_cast<int>(i), texts[i]);
        if (result != SQLITE_OK)
            return result;
    }
    return SQLITE_OK;
}
