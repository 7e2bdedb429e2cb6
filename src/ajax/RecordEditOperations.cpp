// RecordEditOperations.cpp
//
// The dispatcher's entry for giving one field of the list's selected
// records one value ("ApplyMultiEditValue").
#include "ajax/AjaxOperations.h"

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "util/GenericTreeElement.h"

namespace {

// The list whose selection a module's field belongs to.
std::string ListingModuleOf(const std::string& module)
{
    if (module == "stateFieldsFacilities")
        return "facilities";
    if (module == "stateFieldsChemicals")
        return "chemicals";
    return module;
}

}  // namespace

bool HandleApplyMultiEditValue(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string module = request.O("module").GetAsString(true);
    const std::string fieldName = request.O("fieldName").GetAsString(true);
    const std::string value = request.O("value").GetAsString(true);
    const std::string func = request.O("func").GetAsString(true);
    // The selected records are those of the list the user works in; a field
    // of another kind of record would be written to rows of the wrong ids.
    const std::string listModule = gQVF._activeSearch.module;
    if (ListingModuleOf(module) != listModule) {
        AddShowErrorAction(actions,
                           "ApplyMultiEditValue failed: the field's module " + module +
                               " does not belong to the listed " + listModule,
                           nullptr, true);
        return false;
    }
    std::set<std::string> recordIds;
    gQVF.GetSelectedRecordIds(listModule, recordIds);
    std::string correctedValue;
    const std::string status =
        gDB.SetFieldValueForRecords(nullptr, module, fieldName, recordIds, func, value, correctedValue);
    if (status != "ok") {
        AddShowErrorAction(actions, "ApplyMultiEditValue failed in SetFieldValueForRecords(): " + status, nullptr,
                           true);
        return false;
    }
    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyS("module", module);
    result.SetObjectPropertyS("fieldName", fieldName);
    result.SetObjectPropertyS("func", func);
    result.SetObjectPropertyS("value", correctedValue);
    AddAction(actions, "multi-edit-value-applied", "result", &result);
    return true;
}
