// SaveRecordEditsRequest.cpp
//
// "SaveRecordEdits": the request's edit handed to the database manager, and
// its outcome sent back: the record's problems and child order after the
// save, refreshed drop-down counts, the stamp and what became of the value.
#include "editing/SaveRecordEditsRequest.h"

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "editing/SaveRecordEditsUpdateInfo.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"
#include "validation/ValidationFieldChecks.h"

// The save's results are collected in these locals and turned into JSON only when the database
// manager answers "ok", so a failed save never sends a partial "record-edits-saved".
void HandleSaveRecordEditsRequest(GenericTreeElement& request, GenericTreeElement& actions)
{
    PrintMessage("SaveRecordEdits", kPrintTimePrefix);
    const std::string module = request.O("module").GetAsString(true);
    const std::string selectedRecordId = request.O("selectedRecordId").GetAsString(true);
    const std::string state = request.O("stateAbbreviation").GetAsString(true);
    GenericTreeElement& edits = request.O("edits");

    std::vector<DatabaseRecord::ValidationProblem> problems;
    ChildRecordOrder childOrder;
    std::vector<MenuValueCounts> valueCounts;
    std::string lastModified;
    SaveRecordEditsUpdateInfo updateInfo;
    // Any status other than "ok" is reported as the only action; the problems, order, counts,
    // stamp and update info are then dropped unsent.
    const std::string status =
        gDB.SaveRecordEdits(nullptr, module, state, edits, problems, childOrder, valueCounts, lastModified, updateInfo);
    if (status != "ok") {
        AddShowErrorAction(actions, "SaveRecordEdits() failed in SaveRecordEdits: " + status, nullptr, true);
        return;
    }

    GenericTreeElement problemsJson;
    ValidationFieldChecks::GetValidationProblemsAsJson(problems, problemsJson);
    GenericTreeElement orderJson;
    ValidationFieldChecks::GetMiniListRecordIdOrderAsJson(childOrder, orderJson);
    GenericTreeElement countsJson;
    gQVF.GetMenuValueCountsAsJson(countsJson, valueCounts);
    GenericTreeElement lastModifiedJson;
    lastModifiedJson.SetString(lastModified, true);
    GenericTreeElement selectedJson;
    selectedJson.SetString(selectedRecordId, true);
    // update is created as an object so the page always gets an object: a value stored as typed
    // makes GetAsJson write nothing, and update stays empty unless screenLocation is added.
    GenericTreeElement update(GENERIC_TREE_OBJECT);
    updateInfo.GetAsJson(update);
    // screenLocation is echoed back into update only when the request carried it; it is never read
    // as a required key.
    if (request.HasObjectProperty("screenLocation"))
        update.SetObjectPropertyS("screenLocation", request.O("screenLocation").GetAsString(true));
    PrintMessage("SaveRecordEdits2", kPrintTimePrefix);
    // Each key is followed by the tree sent under it, and every one of the six is sent on each
    // successful save.
    AddAction(actions, "record-edits-saved", "validationProblems", &problemsJson, "miniListRecordIdOrder", &orderJson,
              "customFields", &countsJson, "lastModified", &lastModifiedJson, "selectedRecordId", &selectedJson,
              "update", &update);
}
