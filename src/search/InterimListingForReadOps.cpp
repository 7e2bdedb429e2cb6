// InterimListingForReadOps.cpp
//
// interim: replaced by the search subsystem. Simple bodies of the found-set,
// selection and search members that the read-side operations call, working on
// the application's three listed-record vectors.
#include "app/InvoraApplication.h"

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "search/ListedRecord.h"
#include "search/Search.h"
#include "util/GenericTreeElement.h"
#include "util/Log.h"

// The selected flag is not read here, so an entry filled from JSON keeps whatever selection it had
// before.
void ListedRecord::SetFromJson(GenericTreeElement& json)
{
    recordId = json.O("recordId").GetAsString(true);
}

void ListedRecord::GetAsJson(GenericTreeElement& out) const
{
    // Replacing the node first drops anything it held, so the output carries the identifier alone
    // and never the selection.
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("recordId", recordId);
}

// Each unknown module gets the same fallback member, which is cleared on every such call, so the
// caller sees an empty list and anything added to it lasts only until the next unknown-module
// call.
std::vector<ListedRecord>& InvoraApplication::GetListedRecords(const std::string& module)
{
    if (module == "facilities")
        return _listedFacilities;
    if (module == "contacts")
        return _listedContacts;
    if (module == "chemicals")
        return _listedChemicals;
    PrintError("GetListedRecords() received invalid module: " + module);
    _listedFallback.clear();
    return _listedFallback;
}

int InvoraApplication::GetTotalSelectedRecords(const std::string& module)
{
    int total = 0;
    // Counts the selected entries of the module's list; an unknown module gives 0.
    for (const ListedRecord& listed : GetListedRecords(module))
        total += listed.recordIsSelected ? 1 : 0;
    return total;
}

void InvoraApplication::GetSelectedRecordIds(const std::string& module, std::set<std::string>& recordIds)
{
    // Adds to the caller's set without clearing it, so ids already there stay and a selected id
    // listed twice is kept once.
    for (const ListedRecord& listed : GetListedRecords(module))
        if (listed.recordIsSelected)
            recordIds.insert(listed.recordId);
}

// Gives an id only when exactly one entry is selected: with A and C selected, meeting C finds A
// already taken and returns the empty text; with none selected, the empty text is returned too.
std::string InvoraApplication::GetSingleSelectedRecordId(const std::string& module)
{
    std::string found;
    for (const ListedRecord& listed : GetListedRecords(module)) {
        if (!listed.recordIsSelected)
            continue;
        if (!found.empty())
            return "";
        found = listed.recordId;
    }
    return found;
}

void InvoraApplication::MarkRecordSelected(const std::string& module, const std::string& recordId,
                                           bool appendMissing)
{
    std::vector<ListedRecord>& list = GetListedRecords(module);
    bool found = false;
    // Makes recordId the only selection: every other entry is deselected, and every entry with
    // that id is selected.
    for (ListedRecord& listed : list) {
        listed.recordIsSelected = listed.recordId == recordId;
        found = found || listed.recordIsSelected;
    }
    // When the id is not listed and appendMissing is false, the list ends with nothing selected.
    if (!found && appendMissing)
        list.emplace_back(recordId, true);
}

// For [A, B, C] and B this gives index 2 (1-based), total 3, previousId A and nextId C; the first
// matching entry wins.
void InvoraApplication::GetListedRecordsPrevNextRecords(const std::string& module,
                                                        const std::string& recordId, int& index,
                                                        int& total, std::string& previousId,
                                                        std::string& nextId)
{
    // If the id is not listed, index stays -1 and total 0. The neighbour ids are written only when
    // that neighbour exists, so at either end the caller's values are kept.
    index = -1;
    total = 0;
    const std::vector<ListedRecord>& list = GetListedRecords(module);
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].recordId != recordId)
            continue;
        index = static_cast<int>(i) + 1;
        total = static_cast<int>(list.size());
        if (i > 0)
            previousId = list[i - 1].recordId;
        if (i + 1 < list.size())
            nextId = list[i + 1].recordId;
        return;
    }
}

std::string InvoraApplication::SetFoundSet(const std::string& module, const std::string& parentModule,
                                           const std::string& parentRecordId)
{
    std::string sql;
    std::string parentId = parentRecordId;
    if (module == "chemicals" && parentModule == "facilities") {
        sql = "SELECT recordId FROM Chemicals WHERE parentRecordId = ? ORDER BY chemName, recordId";
    } else if (module == "contacts" && (parentModule == "facilities" || parentModule == "chemicals")) {
        // Contacts are linked to facilities, so a chemical's parent facility is searched in its
        // place, while the search keeps the chemical's own id as its origin.
        if (parentModule == "chemicals") {
            parentId = Cache::GetParentFacilityIdForChemical(nullptr, parentRecordId);
            if (parentId.empty())
                return "Search failed in SetFoundSet(): could not find the parent facility for chemical " +
                       parentRecordId;
        }
        sql = "SELECT Contacts.recordId FROM Contacts, ContactLinks ON ContactLinks.contactRecordId = "
              "Contacts.recordId WHERE ContactLinks.facilityRecordId = ? "
              "ORDER BY lastName, firstName, Contacts.recordId";
    } else if (module == "facilities" && parentModule == "contacts") {
        sql = "SELECT Facilities.recordId FROM Facilities, ContactLinks ON "
              "ContactLinks.facilityRecordId = Facilities.recordId WHERE ContactLinks.contactRecordId = ? "
              "ORDER BY facilityName, Facilities.recordId";
    } else {
        return "Search failed in SetFoundSet(): Cannot search module " + module +
               " for an association search originating from module " + parentModule;
    }
    // Rows are read into a new vector, so a failed read returns before the module's current list
    // is touched.
    std::vector<ListedRecord> found;
    const std::string status = ReadRows(gDB.db, sql, {parentId}, "InvoraApplication::SetFoundSet()",
                                        [&](sqlite3_stmt* stmt) { found.emplace_back(SqliteColumnText(stmt, 0)); });
    if (status != "ok")
        return "Search failed in SetFoundSet(): " + status;
    // The old selection is taken before the list is replaced, and ids that are found again stay
    // selected.
    std::set<std::string> selected;
    GetSelectedRecordIds(module, selected);
    for (ListedRecord& listed : found)
        listed.recordIsSelected = selected.count(listed.recordId) > 0;
    // Assigns through the returned reference, so for the three known modules this replaces the
    // member list itself.
    GetListedRecords(module) = std::move(found);
    Search search;
    search.module = module;
    search.associatedOriginatingModule = parentModule;
    search.associatedOriginatingRecordId = parentRecordId;
    // numFound is counted from the new list, after the move.
    search.numFound = static_cast<int>(GetListedRecords(module).size());
    _activeSearch.CopyFrom(search);
    return "ok";
}

void InvoraApplication::SetScreenZoomLevel(double zoomLevel)
{
    GenericTreeElement& settings = _settingsRecord.jsonTree;
    // An exact comparison: an unchanged level neither marks the settings changed nor saves them.
    if (settings.HasObjectProperty("screenZoomLevel") &&
        settings.O("screenZoomLevel").GetAsDouble() == zoomLevel)
        return;
    settings.SetObjectPropertyD("screenZoomLevel", zoomLevel);
    _settingsRecord.Changed();
    SaveSettings();
}

void Search::GetAsJson(GenericTreeElement& out)
{
    static const char* const kTypes[] = {"all", "subset", "append", "difference"};
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("name", name);
    out.SetObjectPropertyS("module", module);
    GenericTreeElement fields(GENERIC_TREE_ARRAY);
    for (const SearchField& field : searchFields) {
        GenericTreeElement node(GENERIC_TREE_OBJECT);
        node.SetObjectPropertyS("module", field.module);
        node.SetObjectPropertyS("field", field.field);
        node.SetObjectPropertyS("secondaryField", field.secondaryField);
        node.SetObjectPropertyI("operator", field.operatorCode);
        node.SetObjectPropertyS("textValue", field.textValue);
        node.SetObjectPropertyD("numberValue", field.numberValue);
        node.SetObjectPropertyB("booleanValue", field.booleanValue);
        node.SetObjectPropertyS("dateValue", field.dateValue);
        fields.PushArrayElement(node);
    }
    out.SetObjectPropertyE("searchFields", fields);
    // Only 2 is written as "or"; every other value is written as "and".
    out.SetObjectPropertyS("searchFieldsJoiningOperator", searchFieldsJoiningOperator == 2 ? "or" : "and");
    // A type outside 0..3 is written as "all" rather than indexing past the table.
    out.SetObjectPropertyS("searchType", searchType >= 0 && searchType <= 3 ? kTypes[searchType] : "all");
    out.SetObjectPropertyB("caseSensitive", caseSensitive);
    out.SetObjectPropertyI("numFound", numFound);
    out.SetObjectPropertyS("associatedOriginatingModule", associatedOriginatingModule);
    out.SetObjectPropertyS("associatedOriginatingRecordId", associatedOriginatingRecordId);
    GenericTreeElement record;
    // Without a held record the property is set to a default element.
    if (DatabaseRecord* held = associatedOriginatingDatabaseRecord.GetRecord())
        held->GetAsJson(record);
    out.SetObjectPropertyE("associatedOriginatingDatabaseRecord", record);
}

void Search::CopyFrom(Search& other)
{
    // A self-copy returns early, before any field is touched.
    if (this == &other)
        return;
    CopyFieldsFrom(other);
    // The origin record keeps its module and list entry, but its loaded record is cleared, so the
    // copy does not carry the loaded record.
    associatedOriginatingDatabaseRecord.SetModule(other.associatedOriginatingDatabaseRecord.module);
    associatedOriginatingDatabaseRecord.listedRecord = other.associatedOriginatingDatabaseRecord.listedRecord;
    associatedOriginatingDatabaseRecord.ClearRecord();
}
