// RecordEditValues.h
//
// What saving one record's edits and editing many records at once share:
// which fields a request may write, a typed value turned into the value bound
// to an UPDATE.
#pragma once

#include <string>

#include "database/SqlValue.h"
#include "records/DatabaseRecord.h"

// The value written for a corrected value of the field's type: a blank
// number or yes/no is NULL; a yes/no is "1" when it begins (in any case) with
// "t", "1" or "y", else "0"; text, dates and numbers are written as they are.
SqlValue GetDataValueForBinding(DatabaseRecord::FieldType type, const std::string& value);

// The field's type in the table, or kFieldNotFound for a column that the
// table's record class lacks and for the keys and stamps that the program
// keeps itself (recordId, parentRecordId: children and links hang on them).
DatabaseRecord::FieldType GetEditableFieldType(const std::string& table, const std::string& field);
