// InvoraApplicationListing.cpp
//
// The listing state of the application object: the found set of each
// listing module with its selection flags, and the page sizes, heading sort
// fields and zoom level kept in the settings. The found sets are plain
// vectors in list order; lookups build their hash maps per call, so code
// that changes a vector in place has nothing else to keep in step.
#include "app/InvoraApplication.h"

#include <string_view>
#include <unordered_map>

#include "database/SqliteHelpers.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

// A page's ids are bound in the one statement that reads the page.
static_assert(InvoraApplication::kMaxPageSize <= kMostBoundParameters, "a list page's ids must fit one statement");

namespace {

// The first position of a page and the position after its last, in 64 bits
// so that a large page number cannot wrap.
struct PageRange {
    long long first;
    long long end;
    bool Holds(size_t position) const
    {
        return static_cast<long long>(position) >= first && static_cast<long long>(position) < end;
    }
};

PageRange RangeOfPage(long long page, long long size)
{
    return {page * size, page * size + size};
}

// A text of a stored heading, empty where the settings lack it.
std::string HeadingText(const GenericTreeElement& heading, const std::string& key)
{
    return heading.HasObjectProperty(key) ? heading.O(key).GetAsString(false) : std::string();
}

}  // namespace

// Returns a reference to one of the three found-set vectors. An unknown module is logged and gets
// the shared fallback vector, cleared first, so callers can still loop over it. Anything they add
// to it is lost at the next unknown-module call.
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

void InvoraApplication::GetSelectedRecordIds(const std::string& module, std::set<std::string>& ids)
{
    for (const ListedRecord& record : GetListedRecords(module))
        if (record.recordIsSelected)
            ids.insert(record.recordId);
}

// Unlike the set overload, this keeps list order, keeps duplicate ids and appends to whatever the
// vector already holds.
void InvoraApplication::GetSelectedRecordIds(const std::string& module, std::vector<std::string>& ids)
{
    for (const ListedRecord& record : GetListedRecords(module))
        if (record.recordIsSelected)
            ids.push_back(record.recordId);
}

int InvoraApplication::GetTotalSelectedRecords(const std::string& module)
{
    int count = 0;
    for (const ListedRecord& record : GetListedRecords(module))
        count += record.recordIsSelected ? 1 : 0;
    return count;
}

// Returns an empty text both when nothing is selected and when more than one record is selected.
std::string InvoraApplication::GetSingleSelectedRecordId(const std::string& module)
{
    const ListedRecord* single = nullptr;
    for (const ListedRecord& record : GetListedRecords(module)) {
        if (!record.recordIsSelected)
            continue;
        // A second selected record ends the scan at once; the rest of the list is not read.
        if (single)
            return "";
        single = &record;
    }
    return single ? single->recordId : "";
}

void InvoraApplication::ClearSelectedRecords(const std::string& module)
{
    // An empty module clears the selection in all three listings; otherwise only the named one is
    // cleared.
    static const char* const kListingModules[] = {"facilities", "contacts", "chemicals"};
    for (const char* listing : kListingModules) {
        if (!module.empty() && module != listing)
            continue;
        for (ListedRecord& record : GetListedRecords(listing))
            record.recordIsSelected = false;
    }
}

// The set is consumed: each matched id is erased, so afterwards it holds only ids absent from the
// list. Example: list {a, b} and ids {b, c} leave a unselected, b selected and ids {c}; with
// appendMissing, c is then appended as selected. Appended ids come in the set's sorted order.
void InvoraApplication::MarkRecordsSelected(const std::string& module, std::set<std::string>& ids, bool appendMissing)
{
    std::vector<ListedRecord>& list = GetListedRecords(module);
    for (ListedRecord& record : list) {
        auto found = ids.find(record.recordId);
        record.recordIsSelected = found != ids.end();
        if (found != ids.end())
            ids.erase(found);
    }
    if (!appendMissing)
        return;
    for (const std::string& id : ids)
        list.emplace_back(id, true);
}

void InvoraApplication::MarkRecordSelected(const std::string& module, const std::string& recordId, bool appendMissing)
{
    // A one-element set is built because the overload erases from the set it is given.
    std::set<std::string> ids = {recordId};
    MarkRecordsSelected(module, ids, appendMissing);
}

void InvoraApplication::MarkRecordsSelected(const std::string& module, const SelectionChecks* checks,
                                            const std::string& action, int page,
                                            std::vector<std::string>& selectedOnPage)
{
    std::vector<ListedRecord>& list = GetListedRecords(module);
    // Pages count from zero. Page 2 with size 50 covers positions 100 to 149, so first is 100 and
    // end is 150. The 64-bit product keeps a huge page number from wrapping, and a negative page
    // yields a range that holds no position.
    const PageRange range = RangeOfPage(page, GetModulePageSize(module));
    // Without checks nothing changes; the call only reports which records on the page are
    // selected.
    if (!checks) {
        for (size_t i = 0; i < list.size(); ++i)
            if (range.Holds(i) && list[i].recordIsSelected)
                selectedOnPage.push_back(list[i].recordId);
        return;
    }
    // The first pair naming a record decides its flag.
    std::unordered_map<std::string_view, bool> checked;
    checked.reserve(checks->size());
    for (const auto& pair : *checks)
        checked.emplace(pair.first, pair.second);

    // Empty checks act on the whole list: "Select All" selects every record and any other action
    // clears them all. "Select One" first unselects every record in the list, then applies the
    // checks. Other non-empty checks touch only the current page.
    const bool selectOne = action == "Select One";
    const bool pageOnly = !checks->empty() && !selectOne;
    size_t first = 0;
    size_t end = list.size();
    if (pageOnly) {
        // Clamps the page into the list. Example: 120 records, page 2, size 50 gives first 100 and
        // end 120, not 150.
        first = range.first < 0 ? 0 : static_cast<size_t>(std::min<long long>(range.first, list.size()));
        end = range.end < 0 ? 0 : static_cast<size_t>(std::min<long long>(range.end, list.size()));
    }
    for (size_t i = first; i < end; ++i) {
        ListedRecord& record = list[i];
        if (checks->empty()) {
            record.recordIsSelected = action == "Select All";
        } else {
            if (selectOne)
                record.recordIsSelected = false;
            auto found = checked.find(record.recordId);
            if (found != checked.end())
                record.recordIsSelected = found->second;
        }
        // Even when the loop spans the whole list, only records inside the page are reported.
        if (record.recordIsSelected && range.Holds(i))
            selectedOnPage.push_back(record.recordId);
    }
}

void InvoraApplication::GetListedRecordsPrevNextRecords(const std::string& module, const std::string& recordId,
                                                        int& index, int& total, std::string& previousId,
                                                        std::string& nextId)
{
    // index is 1-based and stays -1, with total 0, when the record is not listed. previousId and
    // nextId are only assigned when a neighbour exists, so the caller must clear them beforehand.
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

std::string InvoraApplication::ListingSettingsModule(const std::string& module) const
{
    // An empty module means the module of the active search.
    return module.empty() ? _activeSearch.module : module;
}

int InvoraApplication::GetModulePageSize(const std::string& module)
{
    const std::string name = ListingSettingsModule(module);
    GenericTreeElement& sizes = _settingsRecord.jsonTree.O("pageSizes");
    if (!sizes.HasObjectProperty(name)) {
        PrintError("InvoraApplication::GetModulePageSize() no record for module " + name);
        // There are two defaults: 25 when the settings lack the module, and 50 when the stored
        // size is outside 1 to kMaxPageSize.
        return 25;
    }
    const long long size = sizes.O(name).GetAsInteger();
    // A size below 1 (from an older settings file) would put no record on a page.
    if (size < 1 || size > kMaxPageSize)
        return 50;
    return static_cast<int>(size);
}

bool InvoraApplication::SetModulePageSize(const std::string& module, long long size)
{
    const std::string name = ListingSettingsModule(module);
    GenericTreeElement& sizes = _settingsRecord.jsonTree.O("pageSizes");
    if (!sizes.HasObjectProperty(name)) {
        PrintError("InvoraApplication::SetModulePageSize() no record for module " + name);
        return false;
    }
    if (size < 1 || size > kMaxPageSize) {
        PrintError("InvoraApplication::SetModulePageSize() refused the page size " + std::to_string(size) +
                   " for module " + name);
        return false;
    }
    // An unchanged size returns true without writing the settings.
    if (sizes.O(name).GetAsInteger() == size)
        return true;
    sizes.SetObjectPropertyI(name, size);
    _settingsRecord.Changed();
    SaveSettings();
    return true;
}

void InvoraApplication::GetModuleHeadingSortField(const std::string& module, GenericTreeElement& out)
{
    const std::string name = ListingSettingsModule(module);
    const GenericTreeElement& headings = _settingsRecord.jsonTree.O("headingSortFields");
    if (!headings.HasObjectProperty(name))
        PrintError("InvoraApplication::GetModuleHeadingSortField() no record for module " + name);
    // Settings stored without the module's heading, or without one of its
    // texts, sort as a heading never clicked: by the primary sort field,
    // ascending. Every caller reads both texts.
    static const GenericTreeElement kNoHeading;
    const GenericTreeElement& heading = headings.HasObjectProperty(name) ? headings.O(name) : kNoHeading;
    std::string field = HeadingText(heading, "field");
    std::string direction = HeadingText(heading, "direction");
    // A missing field falls back to the module's primary sort field, ascending, as the getter
    // above does.
    if (field.empty()) {
        field = Search::GetModulePrimarySortField(name);
        direction = "ascending";
    }
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("field", field);
    out.SetObjectPropertyS("direction", direction);
}

void InvoraApplication::ToggleModuleHeadingSortField(const std::string& module, const std::string& clickedField)
{
    const std::string name = ListingSettingsModule(module);
    GenericTreeElement& headings = _settingsRecord.jsonTree.O("headingSortFields");
    if (!headings.HasObjectProperty(name)) {
        PrintError("InvoraApplication::ToggleModuleHeadingSortField() no record for module " + name);
        return;
    }
    GenericTreeElement& heading = headings.O(name);
    std::string field = HeadingText(heading, "field");
    std::string direction = HeadingText(heading, "direction");
    if (field.empty()) {
        field = Search::GetModulePrimarySortField(name);
        direction = "ascending";
    }
    // Clicking a different field starts it ascending, with "-ascending" removed from the clicked
    // name. Clicking the same field cycles ascending, then descending, then cleared. For example,
    // with primary field "name", clicking "city" three times gives city ascending, then city
    // descending, then empty texts. The getter then reports that as name ascending. The primary
    // field itself goes from descending back to ascending. Any other direction text is left as it
    // is.
    if (field != clickedField) {
        field = CopyReplaceInString(clickedField, "-ascending", "");
        direction = "ascending";
    } else if (direction.empty()) {
        direction = "ascending";
    } else if (direction == "ascending") {
        direction = "descending";
    } else if (direction == "descending") {
        if (field == Search::GetModulePrimarySortField(name)) {
            direction = "ascending";
        } else {
            field.clear();
            direction.clear();
        }
    }
    // These are written and saved on every click, even when nothing changed.
    heading.SetObjectPropertyS("field", field);
    heading.SetObjectPropertyS("direction", direction);
    _settingsRecord.Changed();
    SaveSettings();
}

void InvoraApplication::SetScreenZoomLevel(double level)
{
    // An exact comparison, so settings are saved only when the level really differs.
    if (_settingsRecord.jsonTree.O("screenZoomLevel").GetAsDouble() == level)
        return;
    _settingsRecord.jsonTree.SetObjectPropertyD("screenZoomLevel", level);
    _settingsRecord.Changed();
    SaveSettings();
}

std::string InvoraApplication::SetFoundSet(const std::string& module, const std::string& parentModule,
                                           const std::string& parentRecordId)
{
    Search search;
    search.module = module;
    search.searchType = Search::kSearchAll;
    search.associatedOriginatingModule = parentModule;
    search.associatedOriginatingRecordId = parentRecordId;
    // This is a search over all records of the module, limited by the parent module and record.
    // The active search is replaced only when it succeeds; on failure it keeps its old contents.
    const std::string status = search.DoSearchSql();
    if (status != "ok")
        return "Search failed in SetFoundSet(): " + status;
    _activeSearch.CopyFrom(search);
    return "ok";
}
