// RecordEditValues.cpp
//
// Typed values as bound UPDATE values, and the fields a request may write.
#include "editing/RecordEditValues.h"

#include "database/SqliteHelpers.h"
#include "util/TextHelpers.h"

namespace {

// Keys and bookkeeping that the program itself maintains.
const char* const kNeverEditedColumns[] = {"recordId",       "parentRecordId", "rowid",
                                           "importDateTime", "lastModified",   "validationFlags"};

}  // namespace

SqlValue GetDataValueForBinding(DatabaseRecord::FieldType type, const std::string& value)
{
    const bool blank = StringIsEmptyOrWhitespace(value);
    switch (type) {
    case DatabaseRecord::kFieldNumeric:
        return blank ? SqlValue::Null() : SqlValue::Text(value);
    case DatabaseRecord::kFieldBoolean: {
        if (blank)
            return SqlValue::Null();
        const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(value[0])));
        return SqlValue::Text(first == 't' || first == '1' || first == 'y' ? "1" : "0");
    }
    default:
        // A blank text or date is stored as the empty text, never NULL.
        return SqlValue::Text(blank ? std::string() : value);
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
