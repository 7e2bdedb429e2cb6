// MenuCountOperations.cpp
//
// Small questions the user interface asks without changing stored data: how
// often each value of one field is used, the NAICS index lines of a
// code, counts about the selection and the contact links, and the
// acknowledgement of a find-on-page request. Counts come from the database
// layer's menu counting and relationship cache.
#include "ajax/AjaxOperations.h"

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteHelpers.h"

namespace {

// Among the selected records of the list, those whose links give two or more
// spellings of records of the other module.
int CountSelectedWithMultipleAssociations(const std::string& module)
{
    using LinkedSet = const LinkedIds* (*)(sqlite3*, const std::string&);
    LinkedSet linked = nullptr;
    if (module == "facilities")
        linked = &Cache::GetContactsForFacility;
    else if (module == "contacts")
        linked = static_cast<LinkedSet>(&Cache::GetFacilitiesForContact);
    else
        return 0;
    int count = 0;
    for (const ListedRecord& listed : gQVF.GetListedRecords(module)) {
        if (!listed.recordIsSelected)
            continue;
        const LinkedIds* ids = linked(gDB.db, listed.recordId);
        if (ids && ids->SpellingCount() >= 2)
            ++count;
    }
    return count;
}

}  // namespace

bool HandleGetMenuItemsForExploreValues(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string module = request.O("module").GetAsString(true);
    const std::string fieldName = request.O("fieldName").GetAsString(true);
    const std::string state = request.HasObjectProperty("state") ? request.O("state").GetAsString(true) : "";
    // Any column of the module's table can be explored. The module and field
    // become the table and column of the count's SQL, so both must be ours.
    if (!RegisteredTableHasColumn(module, fieldName)) {
        AddShowErrorAction(actions,
                           "GetMenuItemsForExploreValues: " + module + " " + fieldName +
                               " is not a column of the module's table",
                           nullptr, true);
        return true;
    }
    std::vector<QualifiedField> fields = {QualifiedField(module, fieldName, state)};
    std::vector<MenuValueCounts> counts;
    gDB.ReadMenuValueCountsForFields(nullptr, fields, counts);
    GenericTreeElement customFields;
    gQVF.GetMenuValueCountsAsJson(customFields, counts);
    AddAction(actions, "menu-items-for-explore-values", "customFields", &customFields);
    return true;
}

bool HandleGetNaicsIndexEntryDescriptions(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string code = request.O("code").GetAsString(true);
    std::vector<std::string> descriptions;
    for (const auto& entry : gQVF._naicsCodes)
        if (entry.first == code)
            descriptions.push_back(entry.second);
    GenericTreeElement list(GENERIC_TREE_ARRAY);
    list.SetFromStringArray(descriptions);
    AddAction(actions, "naics-index-entry-descriptions", "descriptions", &list);
    return true;
}

bool HandleGetJustInTimeRecordCounts(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string activeModule = request.O("activeModule").GetAsString(true);
    GenericTreeElement result(GENERIC_TREE_OBJECT);
    result.SetObjectPropertyI("nOrphanContacts", Cache::GetNumOrphanContacts(gDB.db));
    result.SetObjectPropertyI("nSelectedFacilities", gQVF.GetTotalSelectedRecords("facilities"));
    result.SetObjectPropertyI("nFoundFacilities", static_cast<long long>(gQVF.GetListedRecords("facilities").size()));
    result.SetObjectPropertyI("numRecordsWithMultipleAssociations",
                              CountSelectedWithMultipleAssociations(activeModule));
    AddAction(actions, "just-in-time-record-counts", "result", &result);
    return true;
}

bool HandleFindOnPage(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    GenericTreeElement function = request.O("function");
    // The reply does not depend on the text, but a request without it is malformed.
    request.O("text");
    AddAction(actions, "did-find-on-page", "function", &function);
    return true;
}
