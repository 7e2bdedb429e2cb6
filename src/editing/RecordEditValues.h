// RecordEditValues.h
//
// What saving one record's edits and editing many records at once share:
// which fields a request may write, a typed value turned into the value bound
// to an UPDATE, and the statement run with those values bound.
#pragma once

#include <string>
#include <vector>

#include <sqlite3.h>

#include "records/DatabaseRecord.h"

// SQL NULL, or a text whose column affinity turns it into the stored value.
struct BoundFieldValue {
    bool isNull = false;
    std::string text;
};

// The value written for a corrected value of the field's type: a blank
// number or yes/no is NULL; a yes/no is "1" when it begins (in any case) with
// "t", "1" or "y", else "0"; text, dates and numbers are written as they are.
BoundFieldValue GetDataValueForBinding(DatabaseRecord::FieldType type, const std::string& value);

// The field's type in the table, or kFieldNotFound for a column that the
// table's record class lacks and for the keys and stamps that the program
// keeps itself (recordId, parentRecordId: children and links hang on them).
DatabaseRecord::FieldType GetEditableFieldType(const std::string& table, const std::string& field);

// Prepares (once per connection) and runs one statement with the values
// bound in order; "ok" only when it ran to SQLITE_DONE. changes, when given,
// receives the number of rows it changed.
std::string ExecuteBoundValues(sqlite3* db, const std::string& sql, const std::vector<BoundFieldValue>& values,
                               const std::string& caller, int* changes = nullptr);
