// AjaxDispatcher.cpp
//
// The application's entry for every AJAX operation and the dispatch on the
// operation name. No exception of an operation leaves the entry: it becomes
// an internal "show-error" and the envelope releases the lock as usual.
#include "ajax/AjaxDispatcher.h"

#include <utility>

#include "ajax/AjaxOperations.h"
#include "app/AjaxActions.h"
#include "app/ApplicationHooks.h"
#include "app/InvoraApplication.h"
#include "util/TextHelpers.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"

#include <Poco/String.h>

namespace {

// Set once at start-up, before the server listens.
ExtraAjaxOperationHandler gExtraHandler = nullptr;

// Operations that change nothing: the reply is the tail alone.
bool HandleTailOnly(const std::string&, GenericTreeElement&, GenericTreeElement&)
{
    // Returning true lets the dispatcher go on to ReturnObjectToClient; the operation name and the
    // request are not looked at.
    return true;
}

// The operations built so far; the other names stay unknown until their
// handlers exist.
const std::pair<const char*, AjaxOperationHandler> kOperations[] = {
    {"SaveSearch", HandleSaveSearch},
    {"DeleteSearch", HandleDeleteSearch},
    {"Search", HandleSearch},
    {"GetListPage", HandleGetListPage},
    {"ListRowsSelected", HandleListRowsSelected},
    {"GetUrls", HandleGetUrls},
    {"GetVersion", HandleGetVersion},
    {"GetSettings", HandleGetSettings},
    {"SetUserSetting", HandleSetUserSetting},
    {"ChangeScreenZoomLevel", HandleChangeScreenZoomLevel},
    {"DoNotShowAnnouncementAgain", HandleDoNotShowAnnouncementAgain},
    {"GetRecordValidationProblems", HandleGetRecordValidationProblems},
    {"ListPotentialAssociatedRecords", HandleListPotentialAssociatedRecords},
    {"SearchPotentialAssociatedRecords", HandleSearchPotentialAssociatedRecords},
    {"DisposePotentialAssociatedRecords", HandleDisposePotentialAssociatedRecords},
    {"GetRecordDetails", HandleGetRecordDetails},
    {"GetMenuItemsForExploreValues", HandleGetMenuItemsForExploreValues},
    {"GetNaicsIndexEntryDescriptions", HandleGetNaicsIndexEntryDescriptions},
    {"GetMultiEditRecordsSummary", HandleGetMultiEditRecordsSummary},
    {"MultiEditValidateFieldValue", HandleMultiEditValidateFieldValue},
    {"RevalidateDatabaseIfRequired", HandleRevalidateDatabaseIfRequired},
    {"GetJustInTimeRecordCounts", HandleGetJustInTimeRecordCounts},
    {"GetFacilityQuickReport", HandleTailOnly},
    {"FindOnPage", HandleFindOnPage},
    {"FindOnPageClear", HandleTailOnly},
    {"DebugCompareSearchResults", HandleDebugCompareSearchResults},
    {"ExportFile", HandleExportFile},
    {"WriteSubmissionFile", HandleWriteSubmissionFile},
    {"GetSubmitValidationStatus", HandleGetSubmitValidationStatus},
    {"ShowFileInFolder", HandleShowFileInFolder},
    {"OpenFileWithDefaultApplication", HandleOpenFileWithDefaultApplication},
    {"OpenAttachmentFile", HandleOpenAttachmentFile},
    {"SaveRecordEdits", HandleAddRemoveRecords},
    {"ApplyMultiEditValue", HandleApplyMultiEditValue},
    {"AddRecord", HandleAddRemoveRecords},
    {"DeleteSubRecords", HandleAddRemoveRecords},
    {"DeleteRecords", HandleAddRemoveRecords},
    {"LinkAssociatedRecords", HandleAddRemoveRecords},
    {"AddAttachmentFile", HandleAddRemoveRecords},
    {"DeleteAttachmentFile", HandleAddRemoveRecords},
    {"CopyChemical", HandleAddRemoveRecords},
    {"CountFacilitiesForContactToBeDeleted", HandleCountFacilitiesForContactToBeDeleted},
    {"CheckImportFiles", HandleCheckImportFiles},
    {"ProcessImportFile", HandleProcessImportFile},
    {"SaveImportHtml", HandleSaveImportHtml},
    {"SaveImportSummaryHtml", HandleSaveImportSummaryHtml},
    {"IntegrateImportRecords", HandleIntegrateImportRecords},
    {"RevalidateDatabaseAfterImport", HandleRevalidateDatabaseAfterImport},
};

}  // namespace

// Scans kOperations in order and compares the whole name, case-sensitively; several names may map
// to one handler, as the eight record-changing names share HandleAddRemoveRecords.
AjaxOperationHandler FindAjaxOperationHandler(const std::string& operation)
{
    for (const auto& entry : kOperations)
        if (operation == entry.first)
            return entry.second;
    // An unknown name yields nullptr, which HandleAjaxRequest turns into an "Unknown AJAX
    // operation" error.
    return nullptr;
}

void ReturnObjectToClient(GenericTreeElement& request, GenericTreeElement& actions)
{
    // Nothing is returned unless the request is a JSON object that has the property.
    if (request.GetType() != GENERIC_TREE_OBJECT || !request.HasObjectProperty("returnObjectToClient"))
        return;
    GenericTreeElement value = request.O("returnObjectToClient");
    // A property that holds a string, number or array is ignored; only an object is sent back.
    if (value.GetType() != GENERIC_TREE_OBJECT)
        return;
    // With actions already queued, the object rides on the first of them instead of adding a
    // separate action; only an empty action list gets a "return-object-to-client" action.
    if (actions.GetArraySize() > 0)
        actions.GetArrayElement(0).SetObjectPropertyE("returnObjectToClient", value);
    else
        AddAction(actions, "return-object-to-client", "returnObjectToClient", &value);
}

void SetExtraAjaxOperationHandler(ExtraAjaxOperationHandler handler)
{
    // Passing nullptr switches the extra handler off, because HandleAjaxRequest tests the pointer
    // before calling it.
    gExtraHandler = handler;
}

void HandleApplicationSpecificAjaxRequest(const std::vector<std::string>& segments, GenericTreeElement& request,
                                          GenericTreeElement& actions)
{
    // Logged before dispatch, so the request appears in the log even when the operation throws.
    PrintMessage("begin processing ajax request: " + StringJoin(segments, "/"), kPrintTimePrefix);
    // Any exception, of any type, is caught here; actions the handler queued before throwing stay
    // in the list, followed by the error action.
    try {
        gQVF.HandleAjaxRequest(segments, request, actions);
    } catch (...) {
        // The name here is the raw second segment, prefix included; with fewer than two segments
        // the message ends with an empty name.
        std::string operation = segments.size() > 1 ? segments[1] : "";
        AddShowErrorAction(actions, "Invora encountered an error when processing the operation " + operation, nullptr,
                           true);
    }
}

// The order is: normalise the name, offer it to the extra handler, look it up in the built-in
// table, then copy the request's returnObjectToClient into the reply.
void InvoraApplication::HandleAjaxRequest(const std::vector<std::string>& segments, GenericTreeElement& request,
                                          GenericTreeElement& actions)
{
    std::string operation = segments.size() > 1 ? segments[1] : "";
    // The compare matches the prefix only at the start of the name, but replaceInPlace then
    // removes every occurrence of it from the name.
    if (operation.compare(0, sizeof(kFastNoThreadPrefix) - 1, kFastNoThreadPrefix) == 0)
        Poco::replaceInPlace(operation, std::string(kFastNoThreadPrefix), std::string());
    // The extra handler sees the normalised name; when it returns true, both the built-in table
    // and ReturnObjectToClient are skipped.
    if (gExtraHandler && gExtraHandler(operation, request, actions))
        return;
    if (AjaxOperationHandler handler = FindAjaxOperationHandler(operation)) {
        // False means the handler reported its own error and stopped early, so the tail does not
        // run.
        if (!handler(operation, request, actions))
            return;
    } else {
        // Unknown names still fall through to ReturnObjectToClient, so an empty action list gets
        // the object on this error action.
        AddShowErrorAction(actions, "Unknown AJAX operation: " + operation, nullptr, true);
    }
    ReturnObjectToClient(request, actions);
}
