// DatabaseValidatedRecord.cpp
//
// Storing a validated record's combined flags in its row when validation
// finds them changed.
#include "validation/DatabaseValidatedRecord.h"

#include "database/DatabaseManager.h"
#include "database/StatementCache.h"
#include "util/Log.h"

int DatabaseValidatedRecord::GetCombinedValidationFlags(const std::vector<ValidationProblem>& problems)
{
    int combined = 0;
    for (const ValidationProblem& problem : problems) {
        if (problem.flags & 0xff)
            combined |= kHasWarnings;
        if (problem.flags & 0xff00)
            combined |= kHasErrors;
    }
    return combined;
}

std::string DatabaseValidatedRecord::UpdateValidationFlags(sqlite3* db,
                                                           std::vector<ValidationProblem>& problems,
                                                           ChildRecordOrder& childOrder,
                                                           const char* state, bool flag)
{
    Validate(db, problems, childOrder, state, flag, false);
    const int combined = GetCombinedValidationFlags(problems);
    if (combined == validationFlags)
        return "ok";
    sqlite3* c = gDB.Connection(db);
    const std::string table =
        databaseName.empty() ? GetTableName() : databaseName + "." + GetTableName();
    CachedStatement update(c, "UPDATE " + table + " SET validationFlags = ? WHERE recordId = ?");
    if (!update.Ok())
        return PrintError("DatabaseValidatedRecord::UpdateValidationFlags() unable to prepare "
                          "statement for " + table + ", " + sqlite3_errmsg(c));
    const std::string id = GetRecordId();
    sqlite3_bind_int(update.Statement(), 1, combined);
    sqlite3_bind_text(update.Statement(), 2, id.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(update.Statement()) != SQLITE_DONE)
        return PrintError("DatabaseValidatedRecord::UpdateValidationFlags() unable to step "
                          "statement for " + table + ", " + sqlite3_errmsg(c));
    validationFlags = combined;
    return "ok";
}
