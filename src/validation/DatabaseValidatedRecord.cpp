// DatabaseValidatedRecord.cpp
//
// Storing a validated record's combined flags in its row when validation
// finds them changed.
#include "validation/DatabaseValidatedRecord.h"

#include "database/DatabaseManager.h"
#include "util/Log.h"

std::string DatabaseValidatedRecord::UpdateValidationFlags(sqlite3* db, std::vector<ValidationProblem>& problems,
                                                           ChildRecordOrder& childOrder, const char* state,
                                                           bool sortChildren)
{
    if (rowid == -1)
        return PrintError("DatabaseRecord::UpdateValidationFlags() called with rowid = -1");
    sqlite3* connection = gDB.Connection(db);
    Validate(connection, problems, childOrder, state, true, sortChildren);
    const uint32_t stored = StoredValidationFlags(GetCombinedValidationFlags(problems));
    if (stored == validationFlags)
        return "ok";
    // Only numbers of our own reach this statement: the value and the rowid.
    const std::string table = databaseName.empty() ? GetTableName() : databaseName + "." + GetTableName();
    const std::string sql = "update " + table + " set validationFlags = " + std::to_string(stored) +
        " where rowid = '" + std::to_string(rowid) + "'";
    const std::string result = gDB.DoDatabaseExec(sql, "update validation flags", connection);
    if (result != "ok")
        return PrintError("DatabaseRecord::UpdateValidationFlags() unable to save updated "
                          "validation flags: " +
                          result);
    return "ok";
}
