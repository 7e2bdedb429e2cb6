// MultiEditOperations.cpp
//
// The read side of editing many records at once: the per-field summary of
// the chosen records (also asked by the export dialog) and the check of one
// typed value before it is applied.
#include "ajax/AjaxOperations.h"

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "validation/ValidationFieldChecks.h"

namespace {

// Returns an empty string when the key is absent, so callers cannot tell an absent key from an
// empty one.
std::string OptionalText(GenericTreeElement& request, const char* key)
{
    return request.HasObjectProperty(key) ? request.O(key).GetAsString(true) : "";
}

// Only these three modules may reach the summary, because the module is used as the table it
// reads.
bool IsListingModule(const std::string& module)
{
    return module == "facilities" || module == "contacts" || module == "chemicals";
}

}  // namespace

bool HandleGetMultiEditRecordsSummary(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string module = request.O("module").GetAsString(true);
    // Any value other than "all" or "found", including an absent key, falls back to the user's
    // current selection below.
    const std::string selectionType = OptionalText(request, "exportSelectionType");
    const std::string detailRecordId = OptionalText(request, "exportDetailRecordId");
    const std::string fileType = OptionalText(request, "exportFileType");
    const std::string exportAction = OptionalText(request, "exportAction");
    // The module names the table the summary reads.
    if (!IsListingModule(module)) {
        AddShowErrorAction(actions, "GetMultiEditRecordsSummary received an invalid module: " + module, nullptr, true);
        return false;
    }

    const std::vector<ListedRecord>& list = gQVF.GetListedRecords(module);
    std::set<std::string> recordIds;
    // "all" reads every recordId of the module's table, while "found" takes the records currently
    // listed whether or not they are selected.
    if (selectionType == "all") {
        // A failed read is logged and leaves what was read.
        gDB.ReadTextFieldToStringSet(nullptr, module, "recordId", recordIds, nullptr, EMPTY_NUMERIC_VALUE);
    } else if (selectionType == "found") {
        for (const ListedRecord& listed : list)
            recordIds.insert(listed.recordId);
    } else {
        gQVF.GetSelectedRecordIds(module, recordIds);
    }
    // An export request with exactly one record is refused, but zero records or two or more go on
    // to the summary.
    if (!exportAction.empty() && recordIds.size() == 1) {
        AddShowErrorAction(actions, "This function cannot be used when only one record is selected for export.",
                           nullptr, false);
        return false;
    }

    std::vector<Search::MultiEditFieldSummary> summaries;
    std::set<std::string> states;
    // Any status other than "ok" aborts with an error that names it; the summaries and states are
    // only used on success.
    const std::string status =
        Search::GetMultiEditRecordsSummary(nullptr, module, fileType, recordIds, summaries, states);
    if (status != "ok") {
        AddShowErrorAction(actions, "GetMultiEditRecordsSummary failed in GetMultiEditRecordsSummary(): " + status,
                           nullptr, true);
        return false;
    }
    GenericTreeElement fields(GENERIC_TREE_ARRAY);
    // Each field summary is written into a fresh node before being appended, giving one array
    // element per field in the order the summary returned.
    for (const Search::MultiEditFieldSummary& summary : summaries) {
        GenericTreeElement node;
        summary.GetAsJson(node);
        fields.PushArrayElement(node);
    }
    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyS("module", module);
    result.SetObjectPropertyS("exportSelectionType", selectionType);
    result.SetObjectPropertyS("exportDetailRecordId", detailRecordId);
    result.SetObjectPropertyS("exportFileType", fileType);
    result.SetObjectPropertyS("exportAction", exportAction);
    result.SetObjectPropertyI("numSelectedRecords",
                              static_cast<long long>(selectionType == "all" ? list.size() : recordIds.size()));
    result.SetObjectPropertyE("fields", fields);
    // Filled only when every summarized record shares one state: states {CA} gives "CA", while
    // {CA, NV} or no states gives "".
    result.SetObjectPropertyS("stateAbbreviation", states.size() == 1 ? *states.begin() : "");
    AddAction(actions, "multi-edit-records-summary", "result", &result);
    return true;
}

bool HandleMultiEditValidateFieldValue(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string module = request.O("module").GetAsString(true);
    const std::string fieldName = request.O("fieldName").GetAsString(true);
    const std::string state = request.O("state").GetAsString(true);
    const std::string text = request.O("text").GetAsString(true);
    const std::string func = request.O("func").GetAsString(true);
    // Starts as the typed text, so the reply carries the input when the check leaves it unchanged;
    // the check receives it to write any adjusted form.
    std::string updatedText = text;
    const bool valid = ValidationFieldChecks::IsMultiEditFieldValueValid(module, fieldName, state, text, updatedText);
    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyS("module", module);
    result.SetObjectPropertyS("fieldName", fieldName);
    result.SetObjectPropertyS("state", state);
    result.SetObjectPropertyS("func", func);
    // An invalid value is reported as error true inside a normal result rather than as a
    // show-error action, and the handler still returns true.
    result.SetObjectPropertyB("error", !valid);
    result.SetObjectPropertyS("updatedText", updatedText);
    AddAction(actions, "multi-edit-validate-field-value-result", "result", &result);
    return true;
}
