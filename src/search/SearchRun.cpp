// SearchRun.cpp
//
// Running a search: one SELECT over the searched module whose rows become
// the module's found set in list order. Subset, append and difference are
// done inside that statement by IsInExistingFoundSet against the found set
// before the run. The found set a failed run leaves is the one it found,
// never part of a new one.
#include "search/Search.h"

#include <unordered_set>

#include "database/Cache.h"
#include "database/DatabaseManager.h"
#include "database/SqliteContainers.h"
#include "database/SqliteRows.h"
#include "records/DatabaseRecord.h"
#include "records/EpcraChemical.h"
#include "search/ListingState.h"
#include "search/SearchOperators.h"
#include "search/SearchSqlFunctions.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// Originating module -> modules that an association search may list from it.
bool IsAllowedAssociation(const std::string& originating, const std::string& searched)
{
    static const std::map<std::string, std::set<std::string>> pairs = {
        {"facilities", {"contacts", "chemicals"}},
        {"contacts", {"facilities"}},
        {"chemicals", {"contacts"}},
    };
    auto found = pairs.find(originating);
    return found != pairs.end() && found->second.count(searched) > 0;
}

// Fills the membership set with views into `previous` for the run and
// empties it however the run ends.
class ExistingFoundSetScope {
public:
    ExistingFoundSetScope(const std::vector<ListedRecord>& previous, bool fill)
    {
        auto& ids = SearchSqlFunctions::RecordIdsInExistingFoundSet();
        ids.clear();
        if (!fill)
            return;
        ids.reserve(previous.size());
        for (const ListedRecord& record : previous)
            ids.insert(record.recordId);
    }
    ~ExistingFoundSetScope() { SearchSqlFunctions::RecordIdsInExistingFoundSet().clear(); }
    ExistingFoundSetScope(const ExistingFoundSetScope&) = delete;
    ExistingFoundSetScope& operator=(const ExistingFoundSetScope&) = delete;
};

// The search's condition joined to the found set before the run by the
// search type: narrowed to it, added to it, or taken from it.
SqlFragment CombineWithExistingFoundSet(int searchType, const std::string& module, const SqlFragment& where)
{
    SqlFragment combined;
    switch (searchType) {
    case Search::kSearchSubset:
        combined << "IsInExistingFoundSet(" << module << ".recordId) AND ( " << where << " ) ";
        break;
    case Search::kSearchAppend:
        combined << "IsInExistingFoundSet(" << module << ".recordId) OR ( " << where << " ) ";
        break;
    case Search::kSearchDifference:
        combined << "IsInExistingFoundSet(" << module << ".recordId) AND ( NOT ( " << where << " ) ) ";
        break;
    default:
        combined = where;
    }
    return combined;
}

// Appends the record of each row of `statement` to list, selected when it
// was selected before the run. The statement is held for this run: each
// search's SQL is its own, and would only fill the connection's cache.
std::string ReadFoundRecords(const SqlFragment& statement, const std::unordered_set<std::string_view>& selected,
                             size_t expected, std::vector<ListedRecord>& list)
{
    Statement select;
    select.Hold(gDB.db, statement.text, "DoSearchSql()");
    if (!select.BindValues(statement.values))
        return select.Status();
    list.reserve(expected);
    return select.EachRow([&](const StatementRow& row) {
        if (row.IsNull(0))
            return;
        list.emplace_back(row.Text(0));
        ListedRecord& added = list.back();
        added.recordIsSelected = selected.count(added.recordId) > 0;
    });
}

}  // namespace

std::string Search::ReadAssociatedOriginatingRecord()
{
    if (associatedOriginatingModule == "chemicals" && module == "contacts") {
        const std::string facility = Cache::GetParentFacilityIdForChemical(gDB.db, associatedOriginatingRecordId);
        if (facility.empty())
            return "could not find the parent facility for chemical " + associatedOriginatingRecordId;
        associatedOriginatingModule = "facilities";
        associatedOriginatingRecordId = facility;
        associatedOriginatingDatabaseRecord.ClearRecord();
    }
    ListedRecord listed(associatedOriginatingRecordId);
    associatedOriginatingDatabaseRecord.ClearRecord();
    const std::string status =
        associatedOriginatingDatabaseRecord.Read(gDB.db, associatedOriginatingModule, listed, true);
    if (status != "ok")
        return "DoSearchSql() of associated records from module " + module +
            " encountered an error when calling c.Read() from associated originating module " +
            associatedOriginatingModule + ": " + status;
    return "ok";
}

SqlFragment Search::GetAssociationCondition() const
{
    SqlFragment condition;
    if (associatedOriginatingModule == "contacts" && module == "facilities")
        condition << module
                  << ".recordId IN ( SELECT facilityRecordId from contactLinks WHERE contactLinks.contactRecordId = ";
    else if (module == "contacts" && associatedOriginatingModule == "facilities")
        condition
            << "contacts.recordId IN ( SELECT contactRecordId from contactLinks WHERE contactLinks.facilityRecordId = ";
    else
        condition << "chemicals.parentRecordId = ";
    condition.Bind(SqlValue::Text(associatedOriginatingRecordId));
    if (module != "chemicals")
        condition << " )";
    return condition;
}

std::string Search::CheckAssociation()
{
    if (associatedOriginatingModule.empty())
        return "ok";
    if (!IsAllowedAssociation(associatedOriginatingModule, module))
        return "Cannot search module " + module + " for an association search originating from module " +
            associatedOriginatingModule;
    return ReadAssociatedOriginatingRecord();
}

Search::ConditionsByModule Search::GetConditionsByModule() const
{
    ConditionsByModule conditions;
    conditions[module];
    for (const SearchField& original : searchFields) {
        SearchField field = original;
        field.fieldType = DatabaseRecord::GetFieldType(field.module, field.field);
        if (field.module == "contactPhones" || field.module == "facilityPhones")
            field.module = "phones";
        if (field.module == "chemicals") {
            const int hazard = EpcraChemical::GetHazardIndex(field.field.c_str());
            if (hazard != -1)
                field.field = EpcraChemical::GetHazardFieldName(hazard);
        }
        SqlFragment condition = GetWhereClauseForSearchField(field);
        if (condition.Empty())
            continue;
        conditions[StringStartsWith(field.field, "numberOf") ? module : field.module].push_back(condition);
    }
    if (!associatedOriginatingModule.empty())
        conditions[module].push_back(GetAssociationCondition());
    return conditions;
}

SqlFragment Search::GetSearchStatement() const
{
    std::vector<std::string> columns = {module + ".recordId"};
    AddSpecialFieldsNeededForSort(columns, module);
    const std::string joiner = searchFieldsJoiningOperator == SearchOperators::kJoinAnd ? " AND " : " OR ";
    std::set<std::string> visited;
    const SqlFragment where = GetWhereClausesForModule(module, GetConditionsByModule(), joiner, visited, 0);
    const SqlFragment combined = CombineWithExistingFoundSet(searchType, module, where);
    SqlFragment statement("SELECT ");
    statement << StringJoin(columns, ", ") << " FROM " << module << " ";
    if (!combined.Empty())
        statement << "WHERE " << combined << " ";
    statement << GetOrderByFieldsClause(&module);
    return statement;
}

std::string Search::DoSearchSql()
{
    numFound = 0;
    std::string status = CheckSearchable();
    if (status != "ok")
        return status;
    status = CheckAssociation();
    if (status != "ok")
        return status;
    const SqlFragment statement = GetSearchStatement();

    // The found set before the run: its membership feeds IsInExistingFoundSet,
    // its selection carries over, and it comes back if the run fails.
    std::vector<ListedRecord>& list = GetListingState().GetListedRecords(module);
    std::vector<ListedRecord> previous;
    previous.swap(list);
    ExistingFoundSetScope scope(previous, searchType != kSearchAll);
    std::unordered_set<std::string_view> previouslySelected;
    for (const ListedRecord& record : previous)
        if (record.recordIsSelected)
            previouslySelected.insert(record.recordId);
    status = ReadFoundRecords(statement, previouslySelected, previous.size(), list);
    if (status != "ok") {
        list.swap(previous);
        return status;
    }
    numFound = static_cast<int>(list.size());
    return "ok";
}
