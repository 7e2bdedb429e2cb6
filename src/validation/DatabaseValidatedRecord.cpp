// DatabaseValidatedRecord.cpp
//
// Storing a validated record's combined flags in its row when validation
// finds them changed.
#include "validation/DatabaseValidatedRecord.h"

#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "util/Log.h"

// Validates the record, folds its problems into one flag value, turns that into the stored form
// and passes it to StoreValidationFlags, which writes the row only when the value differs from
// validationFlags.
std::string DatabaseValidatedRecord::UpdateValidationFlags(sqlite3* db, std::vector<ValidationProblem>& problems,
                                                           ChildRecordOrder& childOrder, const char* state,
                                                           bool sortChildren)
{
    if (rowid == -1)
        return PrintError("DatabaseRecord::UpdateValidationFlags() called with rowid = -1");
    sqlite3* connection = gDB.Connection(db);
    Validate(connection, problems, childOrder, state, true, sortChildren);
    return StoreValidationFlags(connection, StoredValidationFlags(GetCombinedValidationFlags(problems)));
}

std::string DatabaseValidatedRecord::StoreValidationFlags(sqlite3* db, uint32_t stored)
{
    if (rowid == -1)
        return PrintError("DatabaseRecord::UpdateValidationFlags() called with rowid = -1");
    // An unchanged value costs no UPDATE statement, so revalidating a record whose flags hold
    // still leaves its row untouched.
    if (stored == validationFlags)
        return "ok";
    sqlite3* connection = gDB.Connection(db);
    // A non-empty databaseName qualifies the table with that schema, so a name "aux" and a table
    // "chemicals" give "aux.chemicals".
    const std::string table = databaseName.empty() ? GetTableName() : databaseName + "." + GetTableName();
    // The flags and rowid are bound as integer parameters, and the row is found by its rowid.
    return ExecuteBound(connection, "update " + table + " set validationFlags = ? where rowid = ?",
                        {SqlValue::Integer(stored), SqlValue::Integer(rowid)},
                        "DatabaseRecord::UpdateValidationFlags()");
}
