// RecordEditValues.cpp
//
// Typed values as bound UPDATE values, the fields a request may write, and
// the one runner of the editing statements.
#include "editing/RecordEditValues.h"

#include "database/SqliteHelpers.h"
#include "database/StatementCache.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// Keys and bookkeeping that the program itself maintains.
const char* const kNeverEditedColumns[] = {"recordId",       "parentRecordId", "rowid",
                                           "importDateTime", "lastModified",   "validationFlags"};

}  // namespace

BoundFieldValue GetDataValueForBinding(DatabaseRecord::FieldType type, const std::string& value)
{
    const bool blank = StringIsEmptyOrWhitespace(value);
    switch (type) {
    case DatabaseRecord::kFieldNumeric:
        return blank ? BoundFieldValue{true, ""} : BoundFieldValue{false, value};
    case DatabaseRecord::kFieldBoolean: {
        if (blank)
            return {true, ""};
        const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
        return {false, first == 't' || first == '1' || first == 'y' ? "1" : "0"};
    }
    default:
        // A blank text or date is stored as the empty text, never NULL.
        return {false, blank ? std::string() : value};
    }
}

DatabaseRecord::FieldType GetEditableFieldType(const std::string& table, const std::string& field)
{
    for (const char* column : kNeverEditedColumns)
        if (field == column)
            return DatabaseRecord::kFieldNotFound;
    if (RegisteredTableName(table).empty() || !RegisteredTableHasColumn(table, field))
        return DatabaseRecord::kFieldNotFound;
    return DatabaseRecord::GetFieldType(table, field);
}

std::string ExecuteBoundValues(sqlite3* db, const std::string& sql, const std::vector<BoundFieldValue>& values,
                               const std::string& caller, int* changes)
{
    CachedStatement statement(db, sql);
    if (!statement.Ok())
        return PrintError(caller + " unable to prepare statement '" + sql + "': " + SqliteErrorText(db));
    sqlite3_stmt* stmt = statement.Statement();
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const int bound = values[i].isNull
            ? sqlite3_bind_null(stmt, index)
            : sqlite3_bind_text(stmt, index, values[i].text.data(), static_cast<int>(values[i].text.size()),
                                SQLITE_TRANSIENT);
        if (bound != SQLITE_OK)
            return PrintError(caller + " unable to bind the values of '" + sql + "': " + SqliteErrorText(db));
    }
    if (sqlite3_step(stmt) != SQLITE_DONE)
        return PrintError(caller + " unable to execute statement '" + sql + "': " + SqliteErrorText(db));
    if (changes)
        *changes = sqlite3_changes(db);
    return "ok";
}
