// EditingSupport.cpp
//
// Shared steps of the record-changing operations (see EditingSupport.h).
#include "editing/EditingSupport.h"

#include <vector>

#include <Poco/Path.h>

#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "records/DatabaseRecordHolder.h"
#include "util/ApplicationServices.h"
#include "util/DataFolderPaths.h"
#include "validation/ValidationFieldChecks.h"

std::string RevalidateRecordAsJson(const std::string& module, const std::string& recordId, GenericTreeElement& problems,
                                   GenericTreeElement& childOrder)
{
    std::vector<DatabaseRecord::ValidationProblem> problemList;
    ChildRecordOrder order;
    const std::string status = gDB.RevalidateModuleRecord(gDB.db, module, recordId, problemList, order, true);
    // Both lists are converted whatever the status, so a failed revalidation still fills the reply
    // from the lists as the call left them.
    ValidationFieldChecks::GetValidationProblemsAsJson(problemList, problems);
    ValidationFieldChecks::GetMiniListRecordIdOrderAsJson(order, childOrder);
    return status;
}

void GetModuleMenuValueCountsAsJson(const std::string& module, GenericTreeElement& out)
{
    std::vector<QualifiedField> fields;
    DatabaseManager::AddModuleMenuFields(module, fields);
    std::vector<MenuValueCounts> counts;
    // A module without counted drop-down fields skips the read, and an empty count list is still
    // written to out.
    if (!fields.empty())
        gDB.ReadMenuValueCountsForFields(gDB.db, fields, counts);
    gQVF.GetMenuValueCountsAsJson(out, counts);
}

std::string RecordExists(const std::string& module, const std::string& recordId, bool& exists)
{
    // Reset first, so an unknown module, a failed read or no matching row all leave it false.
    exists = false;
    // The prototype only supplies the table name; an unknown module returns before any SQL is
    // built, and the recordId is bound as a parameter.
    DatabaseRecord* prototype = DatabaseRecordHolder::GetModuleGenerator(module);
    if (!prototype)
        return "RecordExists() unknown module " + module;
    // The callback runs once per matching row, so any row sets exists.
    return ReadRows(gDB.db, "SELECT 1 FROM " + prototype->GetTableName() + " WHERE recordId = ?", {recordId},
                    "RecordExists()", [&](const StatementRow&) { exists = true; });
}

std::string ReadStoredRecordIds(const std::string& module, const std::set<std::string>& recordIds,
                                std::set<std::string>& stored)
{
    DatabaseRecord* prototype = DatabaseRecordHolder::GetModuleGenerator(module);
    if (!prototype)
        return "ReadStoredRecordIds() unknown module " + module;
    // The ids are read in chunks, each with a placeholder list of its own size. stored is never
    // cleared, so a failing chunk returns with the earlier chunks' ids already added.
    for (const auto& chunk : ChunksOf(recordIds)) {
        const std::string status = ReadRows(
            gDB.db,
            "SELECT recordId FROM " + prototype->GetTableName() + " WHERE recordId IN " + PlaceholderList(chunk.size()),
            chunk, "ReadStoredRecordIds()", [&](const StatementRow& row) { stored.insert(row.Text(0)); });
        if (status != "ok")
            return status;
    }
    return "ok";
}

void SetLastModifiedOfFacilitiesAssociatedWithContact(const std::string& contactId, const std::string& date)
{
    const LinkedIds* facilities = Cache::GetFacilitiesForContact(gDB.db, contactId);
    // A contact with no cached links, or an empty list, stamps nothing; building a set drops any
    // repeated facility id.
    if (facilities && !facilities->empty())
        gDB.SetLastModifiedDate("facilities", std::set<std::string>(facilities->begin(), facilities->end()), date);
}

std::string DeletedDatabasePath()
{
    return ArchiveDatabasePath(GetApplicationServices().DataFolderPath());
}
