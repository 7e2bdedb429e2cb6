// ImportIntegrateOperations.cpp
//
// The two operations that close an import: "IntegrateImportRecords" merges
// the staged records with the user's choice and enters the import in the
// history; "RevalidateDatabaseAfterImport" validates the whole database again.
#include "ajax/AjaxOperations.h"

#include <vector>

#include <Poco/Path.h>

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/ImportHistoryRecord.h"
#include "util/GenericTreeElement.h"

// Success is judged by _importIntegrationCommitted, not by status: a committed merge whose
// attachments failed still enters the history, clears the caches and returns data, with the
// attachment error shown alongside.
bool HandleIntegrateImportRecords(const std::string& /*operation*/, GenericTreeElement& request,
                                  GenericTreeElement& actions)
{
    const std::string filePath = request.O("filePath").GetAsString(true);
    const std::string choice = request.O("choice").GetAsString(true);
    const std::string stamp = request.O("importDateTimeStamp").GetAsString(true);
    int numFacilities = 0;
    const std::string status = gQVF.IntegrateImportRecords(choice, stamp, numFacilities);
    // Only an uncommitted merge stops here, with nothing written to the history.
    if (!gQVF._importIntegrationCommitted) {
        AddShowErrorAction(
            actions, "An error was encountered while integrating the imported records into the database: " + status,
            nullptr, true);
        return false;
    }

    // The records are in: the import belongs in the history even when its
    // attachment files could not all be placed afterwards.
    ImportHistoryRecord history;
    // The history entry holds the request's stamp, the imported file's name without its folder and
    // the facility count the merge reported.
    history.importDateTime = stamp;
    history.fileName = Poco::Path(filePath).getFileName();
    history.numFacilities = numFacilities;
    const std::string historyStatus = gDB.SaveImportHistoryRecord(gDB.db, history);
    // The empty module name is passed so caches of every module are cleared after the new records
    // arrive.
    Cache::ClearCachesRelatedToModule("");
    if (status != "ok")
        AddShowErrorAction(actions,
                           "The imported records were integrated into the database, but an error was encountered "
                           "with their attachment files: " +
                               status,
                           nullptr, true);
    // A failed history save is reported but does not stop the reply, so both errors can appear
    // together.
    if (historyStatus != "ok")
        AddShowErrorAction(actions, "The import could not be entered in the import history: " + historyStatus, nullptr,
                           true);

    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyS("filePath", filePath);
    result.SetObjectPropertyS("fileName", history.fileName);
    result.SetObjectPropertyS("choice", choice);
    GenericTreeElement historyJson;
    history.GetAsJson(historyJson);
    result.SetObjectPropertyE("importHistoryRecord", historyJson);

    std::vector<QualifiedField> fields;
    std::vector<MenuValueCounts> counts;
    // Menu counts are read again with the live database so the custom field menus include the
    // imported values.
    gDB.ReadMenuValueCountsForFields(gDB.db, fields, counts);
    GenericTreeElement customFields;
    gQVF.GetMenuValueCountsAsJson(customFields, counts);
    GenericTreeElement totals;
    const std::string totalsStatus = gQVF.GetTotalRecordsAsJson(totals);
    // A totals failure returns false although the records and the history entry are already saved.
    if (totalsStatus != "ok") {
        AddShowErrorAction(actions, "GetTotalRecordsAsJson() failed in IntegrateImportRecords: " + totalsStatus,
                           nullptr, true);
        return false;
    }
    AddAction(actions, "integrated-import-records", "result", &result, "totalRecords", &totals, "customFields",
              &customFields);
    return true;
}

bool HandleRevalidateDatabaseAfterImport(const std::string& /*operation*/, GenericTreeElement& /*request*/,
                                         GenericTreeElement& actions)
{
    // The selection is cleared before revalidation; the handler returns true and sends its action
    // even when the check failed.
    gQVF.ClearSelectedRecords("");
    const std::string status = gQVF.RevalidateDatabaseAfterImport();
    // The page goes on either way; the mark left set retries the check.
    if (status != "ok")
        AddShowErrorAction(actions, "The database could not be checked after the import: " + status, nullptr, true);
    AddAction(actions, "revalidated-database-after-import");
    return true;
}
