// SearchOperations.cpp
//
// The list view's operations: running a search, reading a list page,
// applying a page's check boxes, saving and deleting named searches, and the
// developer's comparison of found sets. A search or page request naming a
// module, field, unit or value that cannot be searched is answered with the
// reason before anything is stored or run.
#include "ajax/AjaxOperations.h"

#include <Poco/File.h>
#include <Poco/Path.h>

#include <climits>

#include "app/AjaxActions.h"
#include "app/InvoraApplication.h"
#include "database/DatabaseManager.h"
#include "database/SqliteRows.h"
#include "util/ApplicationServices.h"
#include "util/ChunkedFile.h"
#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

namespace {

// A search whose only field holds exactly this text asks for the scripted tests instead of a
// database search.
const char kAutomatedSearchTests[] = "run-automated-search-tests";

// Wraps a plain string as a tree element, because AddAction takes its values as element pointers.
GenericTreeElement TextNode(const std::string& text)
{
    GenericTreeElement node;
    node.SetString(text, true);
    return node;
}

// GetAsInteger yields a long long. Clamping stops a huge page number from wrapping on narrowing:
// 5000000000 becomes 2147483647 and -5000000000 becomes -2147483648.
int ClampToInt(long long value)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// The developer's scripted searches: the files named in files-to-run.txt of
// <data folder>/resources/AutomatedTesting/search, as one JSON array text.
// False when the list file is missing, so the search runs as typed.
bool ReadAutomatedSearchTests(std::string& json)
{
    Poco::Path folder(Poco::Path::forDirectory(GetApplicationServices().DataFolderPath()));
    folder.pushDirectory("resources");
    folder.pushDirectory("AutomatedTesting");
    folder.pushDirectory("search");
    const Poco::Path list(folder, "files-to-run.txt");
    ChunkedFile names(list.toString().c_str(), 4096);
    if (!names.IsOpen())
        return false;
    json = "[\n";
    bool first = true;
    for (;;) {
        const std::string line = names.ReadLine();
        // Only an empty read at end of file stops the loop. A blank line in mid-file goes on to
        // the skip below, and a last line with no newline is still used because it is not empty.
        if (line.empty() && names.IsEof())
            break;
        // Blank and "//" lines are skipped before the separator is written, so they add nothing to
        // the array.
        if (StringIsEmptyOrWhitespace(line) || StringStartsWith(line, "//"))
            continue;
        // Writes a separator before every entry except the first.
        if (!first)
            json += ",\n";
        first = false;
        // Only a plain file name of that folder is read.
        if (line.find('/') != std::string::npos || line.find("..") != std::string::npos)
            continue;
        ChunkedFile file(Poco::Path(folder, line).toString().c_str(), 4096);
        if (file.IsOpen())
            json += file.ReadEntireFileAsString();
    }
    // The text is returned as one JSON array for the client to run; the server does not parse it
    // here.
    json += "]\n";
    return true;
}

// Refuses a search that combines more criteria than one statement can hold,
// in the user's words: the user's to change, not an internal error. False
// when refused.
bool CriteriaCountFits(const Search& search, const char* failed, GenericTreeElement& actions)
{
    // CheckCriteriaCount returns "ok" or the message shown to the user.
    const std::string status = search.CheckCriteriaCount();
    if (status == "ok")
        return true;
    // The message is not marked as an internal error, because the user can fix it by dropping
    // criteria.
    AddShowErrorAction(actions, failed + status, nullptr, false);
    return false;
}

// The error of a request naming a module other than the active search's.
bool IsActiveModule(const std::string& module, const char* operation, GenericTreeElement& actions)
{
    // List operations act only on the active search's module. Any other module gets an internal
    // error, and nothing is read or stored.
    if (module == gQVF._activeSearch.module)
        return true;
    AddShowErrorAction(actions,
                       std::string(operation) + " requested incorrect module " + module +
                           " (the active search module is " + gQVF._activeSearch.module + ")",
                       nullptr, true);
    return false;
}

// Stores the requested page size; a size that cannot hold a record is
// refused with a message and nothing stored.
bool StorePageSize(const std::string& module, long long size, const char* operation, GenericTreeElement& actions)
{
    // SetModulePageSize returns false for a size outside 1 to kMaxPageSize, and that size is not
    // stored.
    if (gQVF.SetModulePageSize(module, size))
        return true;
    AddShowErrorAction(actions,
                       std::string(operation) + " cannot use the page size " + std::to_string(size) +
                           " (it must be between 1 and " + std::to_string(InvoraApplication::kMaxPageSize) + ")",
                       nullptr, true);
    return false;
}

// The selection counts that "list-page" and "list-page-selected-records" share.
void AddSelectionCounts(const std::string& module, const std::vector<std::string>& selectedOnPage,
                        GenericTreeElement& page)
{
    GenericTreeElement ids(GENERIC_TREE_ARRAY);
    ids.SetFromStringArray(selectedOnPage);
    page.SetObjectPropertyE("recordIdsSelectedOnPage", ids);
    // totalRecords here counts the records in the current list, not in the whole database.
    page.SetObjectPropertyI("totalRecords", static_cast<long long>(gQVF.GetListedRecords(module).size()));
    page.SetObjectPropertyI("totalSelectedRecords", gQVF.GetTotalSelectedRecords(module));
    page.SetObjectPropertyS("singleSelectedRecordId", gQVF.GetSingleSelectedRecordId(module));
}

// Runs the deferred whole-database revalidation before a page is shown. A
// failed pass is reported once and not rerun by later pages of this run,
// until a change asks for revalidation again; the flag stays set, so the
// next start retries it.
void RevalidateBeforeListPage(GenericTreeElement& actions)
{
    // Once a pass has failed, later pages skip it, so the same failure is not shown on every page.
    if (gQVF._deferredRevalidationFailed)
        return;
    const std::string status = gQVF.RevalidateDatabaseIfRequired();
    if (status == "ok")
        return;
    gQVF._deferredRevalidationFailed = true;
    // The status is trimmed before it goes into the message.
    AddShowErrorAction(actions, "GetListPage() could not revalidate the database: " + CopyAndTrimString(status),
                       nullptr, true);
}

}  // namespace

// Steps, in order: the scripted-test marker, the criteria count and searchability checks, storing
// a heading click, refusing a subset or append on a full list, saving the selection if asked,
// running the SQL, and then making the search active. Only a successful DoSearchSql replaces
// gQVF._activeSearch, so a failed search leaves the previous list in place.
bool HandleSearch(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    Search search;
    search.SetFromJson(request);

    // If files-to-run.txt is missing, ReadAutomatedSearchTests returns false and the marker text
    // is searched as an ordinary value. When the tests are sent, the handler returns false.
    if (search.searchFields.size() == 1 && search.searchFields[0].textValue == kAutomatedSearchTests) {
        std::string json;
        if (ReadAutomatedSearchTests(json)) {
            GenericTreeElement holder(GENERIC_TREE_OBJECT);
            holder.SetObjectPropertyS("json", json);
            AddAction(actions, "run-automated-search-tests", "json", &holder);
            return false;
        }
    }

    // Checked before the heading click is stored, so a refused request
    // changes nothing.
    if (!CriteriaCountFits(search, "Search failed: ", actions))
        return true;
    std::string status = search.CheckSearchable();
    if (status != "ok") {
        AddShowErrorAction(actions, "Search failed: " + status, nullptr, true);
        return true;
    }
    // A click on a column heading toggles that module's sort field. The toggle is stored only
    // after both checks have passed.
    const std::string clicked = request.HasObjectProperty("clickedHeadingField")
        ? request.O("clickedHeadingField").GetAsString(false)
        : std::string();
    if (!clicked.empty())
        gQVF.ToggleModuleHeadingSortField(search.module, clicked);

    const Search& active = gQVF._activeSearch;
    // An active search with no originating module and no search fields lists every record. A
    // subset or append search of such a list could not change it, so it is refused as a user error
    // before any SQL runs.
    if (active.associatedOriginatingModule.empty() && active.searchFields.empty()) {
        if (search.searchType == Search::kSearchSubset) {
            AddShowErrorAction(
                actions,
                "You cannot perform a \"subset\" search when the list already contains all records in the database.",
                nullptr, false);
            return false;
        }
        if (search.searchType == Search::kSearchAppend) {
            AddShowErrorAction(
                actions,
                "You cannot perform an \"append\" search when the list already contains all records in the database.",
                nullptr, false);
            return false;
        }
    }

    std::vector<std::string> options;
    // Options arrive as one "|"-separated string, for example "KEEP_RECORDS_SELECTED|OTHER", which
    // splits into two entries.
    StringSplit(request.O("options").GetAsString(false), options, "|");
    const bool keepSelected = VectorContainsString(options, "KEEP_RECORDS_SELECTED");
    std::set<std::string> selected;
    // The ids are taken from the old list before the search runs. They are marked again on the new
    // active search once it has been copied in.
    if (keepSelected)
        gQVF.GetSelectedRecordIds(search.module, selected);

    status = search.DoSearchSql();
    if (status != "ok") {
        AddShowErrorAction(actions, "Search failed: " + status, nullptr, true);
        return true;
    }
    gQVF._activeSearch.CopyFrom(search);
    if (keepSelected)
        gQVF.MarkRecordsSelected(gQVF._activeSearch.module, selected, true);

    GenericTreeElement searchJson;
    gQVF._activeSearch.GetAsJson(searchJson);
    GenericTreeElement mode = TextNode(request.O("viewStackSearchMode").GetAsString(false));
    GenericTreeElement totals;
    // Totals for the three listing modules, read from the cache's row counts. If this read fails,
    // the new search has already been made active.
    status = gQVF.GetTotalRecordsAsJson(totals);
    if (status != "ok") {
        AddShowErrorAction(actions, "Search failed: " + status, nullptr, true);
        return false;
    }
    // The request's options are sent back unchanged in the "search-results" action.
    GenericTreeElement optionsValue = request.O("options");
    AddAction(actions, "search-results", "search", &searchJson, "totalRecords", &totals, "viewStackSearchMode", &mode,
              "options", &optionsValue);
    return true;
}

// Sequence: deferred revalidation, dropping the association dialog's candidate list, checking the
// module, storing the page size, an optional single-record selection, then reading the page and
// its selection counts. A refused module or page size returns before any page is read.
bool HandleGetListPage(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    RevalidateBeforeListPage(actions);
    // clear() drops the candidate rows but keeps the vector's storage.
    gQVF._potentialAssociatedRecords.clear();

    const std::string module = request.O("module").GetAsString(false);
    if (!IsActiveModule(module, "GetListPage()", actions))
        return false;
    GenericTreeElement heading(GENERIC_TREE_OBJECT);
    gQVF.GetModuleHeadingSortField(module, heading);
    const std::string headingField = heading.O("field").GetAsString(false);
    const std::string headingDirection = heading.O("direction").GetAsString(false);

    // Clamped so that an out-of-range page number does not wrap when it is narrowed.
    int page = ClampToInt(request.O("page").GetAsInteger());
    if (!StorePageSize(module, request.O("pageSize").GetAsInteger(), "GetListPage()", actions))
        return false;

    const std::string viewStackRecordId = request.O("viewStackRecordId").GetAsString(false);
    if (request.O("selectSingleRecord").GetAsBoolean()) {
        const std::string mode = request.O("viewStackSearchMode").GetAsString(false);
        // The third argument is false only when the view-stack mode is "revisit".
        gQVF.MarkRecordSelected(module, viewStackRecordId, mode != "revisit");
    }

    GenericTreeElement records(GENERIC_TREE_ARRAY);
    const std::string status = gQVF._activeSearch.GetListPage(gDB.db, page, viewStackRecordId, records);
    if (status != "ok") {
        AddShowErrorAction(actions, "GetListPage() failed: " + status, nullptr, true);
        return false;
    }

    std::vector<std::string> selectedOnPage;
    // Called with no checks and an empty action, so that selectedOnPage is filled with this page's
    // selected record ids.
    gQVF.MarkRecordsSelected(module, nullptr, "", page, selectedOnPage);
    GenericTreeElement pageJson(GENERIC_TREE_OBJECT);
    pageJson.SetObjectPropertyS("module", module);
    pageJson.SetObjectPropertyS("headingSortField", headingField);
    pageJson.SetObjectPropertyS("headingSortFieldDirection", headingDirection);
    // The size read back is the one StorePageSize stored above, not the raw request value.
    pageJson.SetObjectPropertyI("pageSize", gQVF.GetModulePageSize(module));
    pageJson.SetObjectPropertyI("pageNumber", page);
    pageJson.SetObjectPropertyS("viewStackRecordId", viewStackRecordId);
    pageJson.SetObjectPropertyE("records", records);
    AddSelectionCounts(module, selectedOnPage, pageJson);
    GenericTreeElement mode = TextNode(request.O("viewStackSearchMode").GetAsString(false));
    AddAction(actions, "list-page", "page", &pageJson, "viewStackSearchMode", &mode);
    return true;
}

// Applies the check boxes of one page. Each element of "selections" is a {recordId, checked} pair,
// and "action" is passed through to MarkRecordsSelected with those pairs. An empty or missing
// array gives an empty list of checks. The reply carries only the page number and the selection
// counts.
bool HandleListRowsSelected(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string module = request.O("module").GetAsString(false);
    if (!IsActiveModule(module, "ListRowCheckboxToggled()", actions))
        return false;
    const int pageNumber = ClampToInt(request.O("pageNumber").GetAsInteger());
    if (!StorePageSize(module, request.O("pageSize").GetAsInteger(), "ListRowCheckboxToggled()", actions))
        return false;
    InvoraApplication::SelectionChecks checks;
    GenericTreeElement& selections = request.O("selections");
    for (int i = 0; i < selections.GetArraySize(); ++i) {
        GenericTreeElement& pair = selections.GetArrayElement(i);
        checks.emplace_back(pair.O("recordId").GetAsString(false), pair.O("checked").GetAsBoolean());
    }
    const std::string action = request.O("action").GetAsString(false);
    std::vector<std::string> selectedOnPage;
    gQVF.MarkRecordsSelected(module, &checks, action, pageNumber, selectedOnPage);

    GenericTreeElement pageJson(GENERIC_TREE_OBJECT);
    pageJson.SetObjectPropertyI("pageNumber", pageNumber);
    AddSelectionCounts(module, selectedOnPage, pageJson);
    AddAction(actions, "list-page-selected-records", "page", &pageJson);
    return true;
}

// Runs the same criteria count and searchability checks as HandleSearch before anything is
// written. The search is then stored as a Settings row of type "saved-search", added to the
// in-memory list, and the whole list is sent back.
bool HandleSaveSearch(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    Search search;
    search.SetFromJson(request.O("search"));
    // A saved search is run again later: one that could never run is refused now.
    if (!CriteriaCountFits(search, "SaveSearch failed: ", actions))
        return false;
    const std::string check = search.CheckSearchable();
    if (check != "ok") {
        AddShowErrorAction(actions, "SaveSearch failed: " + check, nullptr, true);
        return false;
    }
    DatabaseSettingsRecord row;
    row.type = "saved-search";
    search.GetAsJson(row.jsonTree);
    row.Changed();
    const std::string status = row.UpdateOrAddToDatabase(nullptr);
    if (status != "ok")
        AddShowErrorAction(actions, "SaveSearch failed: " + status, nullptr, true);
    gQVF._savedSearches.push_back(search);
    GenericTreeElement saved;
    gQVF.GetSavedSearchesAsJson(saved);
    AddAction(actions, "search-saved", "savedSearches", &saved);
    return true;
}

// Deletes at most one Settings row: the first one read whose JSON "name" equals the requested
// name. It then removes the first in-memory search with that name. If reading the rows fails, the
// error is shown, no row is deleted, and the in-memory entry is still removed.
bool HandleDeleteSearch(const std::string&, GenericTreeElement& request, GenericTreeElement& actions)
{
    const std::string name = request.O("name").GetAsString(false);
    std::vector<DatabaseSettingsRecord> rows;
    const std::string readStatus = gDB.ReadSettingsRecords(nullptr, "saved-search", "", rows);
    if (readStatus != "ok")
        AddShowErrorAction(actions, "DeleteSearch failed: " + readStatus, nullptr, true);
    for (DatabaseSettingsRecord& row : rows) {
        if (row.jsonTree.O("name").GetAsString(true) != name)
            continue;
        // Every saved search has the same type and an empty id: the rowid
        // alone names this one row.
        const std::string status =
            ExecuteBound(gDB.db, "DELETE FROM Settings WHERE rowid = ?", {std::to_string(row.rowid)}, "DeleteSearch()");
        if (status != "ok") {
            AddShowErrorAction(actions, "DeleteSearch failed: " + status, nullptr, true);
            return false;
        }
        break;
    }
    auto& saved = gQVF._savedSearches;
    // The loop stops right after erase, because the erased iterator is no longer valid.
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        if (it->name == name) {
            saved.erase(it);
            break;
        }
    }
    GenericTreeElement list;
    gQVF.GetSavedSearchesAsJson(list);
    AddAction(actions, "search-deleted", "savedSearches", &list);
    return true;
}

// Adds no action of its own; HandleAjaxRequest then answers with "none".
bool HandleDebugCompareSearchResults(const std::string&, GenericTreeElement&, GenericTreeElement&)
{
    CompareSearchResults();
    return true;
}
