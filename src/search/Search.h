// Search.h
//
// One search over a listing module ("facilities", "contacts", "chemicals"):
// its criteria, how they are joined, what the result does to the current
// found set, and the record an association search starts from.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/DatabaseRecordHolder.h"
#include "search/SearchOperators.h"
#include "search/SqlFragment.h"

class GenericTreeElement;

class Search {
public:
    // One criterion, with module and field in their stored form.
    class SearchField {
    public:
        // Reads "module", "field", "secondaryField" and "operator" (required)
        // and the values present; the interface's field names become the
        // stored ones.
        void SetFromJson(GenericTreeElement& json);
        // Writes the criterion back with the interface's field names.
        void GetAsJson(GenericTreeElement& out) const;

        std::string module;
        std::string field;
        std::string secondaryField;
        int operatorCode = -1;  // "operator" in JSON, a C++ keyword
        std::string textValue;
        double numberValue = 0.0;
        bool booleanValue = false;
        std::string dateValue;
        int fieldType = -1;
    };

    // The values one field holds over the records chosen for editing many
    // records at once.
    class MultiEditFieldSummary {
    public:
        MultiEditFieldSummary() = default;
        MultiEditFieldSummary(const std::string& moduleName, const std::string& fieldName)
            : module(moduleName), field(fieldName)
        {}
        // {"module", "field", "numUniqueValues", "mostFrequentValues"}: at most
        // 20 {"value", "count"}, highest count first, ties in byte order.
        void GetAsJson(GenericTreeElement& out) const;

        std::string module;  // the listing module, or "state" for a state field
        std::string field;
        std::map<std::string, int32_t> valueCounts;
    };

    enum SearchType : int { kSearchAll = 0, kSearchSubset = 1, kSearchAppend = 2, kSearchDifference = 3 };

    // Conditions of one run, filed by the table whose columns they test.
    using ConditionsByModule = std::map<std::string, std::vector<SqlFragment>>;

    Search() = default;
    ~Search() = default;
    // A copy takes every field; the associated record stays with the source.
    Search(const Search& other);
    Search& operator=(const Search& other);

    // Takes every field of other and moves its associated record here.
    void CopyFrom(Search& other);

    // "name" and "module" are required (a missing one throws as the tree
    // does); the other keys are read when present; the held record is released.
    void SetFromJson(GenericTreeElement& json);
    void GetAsJson(GenericTreeElement& out);

    // 1 "subset", 2 "append", 3 "difference", exact; 0 for anything else.
    static int DescriptionToSearchType(const std::string& text);
    static bool IsComputedField(const std::string& field);

    // Makes LIKE heed case on the connection and registers the search's SQL
    // functions with it; "ok" or the message.
    static std::string InitializeSearch(sqlite3* connection);

    // ---- checking a search before it reaches SQL (SearchCheck.cpp) -------
    // The most criteria one search may combine. SQLite refuses a statement
    // whose expressions are deeper than kMostExpressionDepth (1,000), and a
    // search joins its criteria into one chain of AND (or OR), one level
    // deeper for each criterion. SQLite counts that chain again for each
    // subquery it stands in: the criteria on a module three subqueries away
    // (a chemical's or a mixture component's name in a search of contacts,
    // a contact's in a search of chemicals) count four times, plus a few
    // levels of their own, so that 240 of them are the most a search can
    // hold, with the found set's and the association's conditions. A search
    // of one module's own fields could hold nearly a thousand; one bound for
    // every kind of criterion keeps the rule one the user can be told.
    static constexpr size_t kMostCriteria = 200;

    // "ok", or the message that tells the user the search combines more
    // criteria than kMostCriteria.
    std::string CheckCriteriaCount() const;
    // "ok", or why the search cannot be run: too many criteria
    // (CheckCriteriaCount), or a module, criterion's table, field, unit,
    // date or state code that cannot be searched. Runs no SQL.
    std::string CheckSearchable() const;
    static bool IsListingModule(const std::string& module);

    // ---- running (SearchRun.cpp) -----------------------------------------
    // Replaces the module's found set with the records found; "ok" or the
    // message of the first failure (the found set is then as before).
    std::string DoSearchSql();

    // ---- conditions (SearchConditions.cpp) -------------------------------
    SqlFragment GetWhereClauseForSearchFieldSimple(const SearchField& field) const;
    SqlFragment GetWhereClauseForSearchField(const SearchField& field) const;
    std::string GetNumberOfSearchExpression(const SearchField& field) const;
    static SqlFragment GetWhereClausesForModule(const std::string& module, const ConditionsByModule& conditions,
                                                const std::string& joiner, std::set<std::string>& visited, int depth);

    // ---- sort order (SortOrder.cpp) --------------------------------------
    static std::string GetModulePrimarySortField(const std::string& module);
    static std::string GetBitFieldSortExpression(const std::string& field);
    static void AddSpecialFieldsNeededForSort(std::vector<std::string>& columns, const std::string& module);
    // The clause of `module` (or the search's own when null) with the
    // module's stored heading sort field.
    std::string GetOrderByFieldsClause(const std::string* module = nullptr, const std::string* extra = nullptr) const;
    static std::string GetOrderByFieldsClause(const std::string& module, const std::string& field,
                                              const std::string& direction, const std::string* extra = nullptr);

    // ---- list page (ListPage.cpp) ----------------------------------------
    // Appends the rows of page `page` (moved to the page of viewStackRecordId
    // when it is listed, to 0 when out of range) to out; "ok" or the message.
    std::string GetListPage(sqlite3* db, int& page, const std::string& viewStackRecordId, GenericTreeElement& out);
    // ---- candidates for linking records ------------------------------------
    // Appends one row of display texts per candidate ("contacts" for
    // "facilities", "facilities" for "contacts" or "chemicals"); the modes
    // "individual" and "details" leave out the records already linked to
    // selectedRecordId.
    static std::string GetPotentialAssociatedRecords(sqlite3* db, const std::string& listingModule,
                                                     const std::string& activeModule,
                                                     const std::string& selectedRecordId, const std::string& mode,
                                                     std::vector<std::vector<std::string>>& rows);
    // Appends the first 100 rows whose display columns hold every word of the
    // search text (case and accents folded); returns the number of all matches.
    static int SearchPotentialAssociatedRecords(const std::vector<std::vector<std::string>>& rows,
                                                const std::string& searchText, GenericTreeElement& records);

    // ---- summary for editing many records ----------------------------------
    // Up to this many chosen records are read through the id columns'
    // indexes, in runs of kMaxBoundIdentifiers; more are filtered from one
    // pass over each whole table. A pass costs what its table holds, the
    // reads by id what was chosen: timed on 10,000 facilities, 20,000
    // contacts and 100,000 chemicals, the reads by id cost 0.25 (chemicals)
    // to 0.86 (contacts) of the pass at 2,000 records, and the two break even
    // near 3,000 contacts and 4,000 facilities. An export's selection stops
    // at one bound list instead (kMostRecordsReadByTheirIds).
    static constexpr size_t kMostRecordsSummarizedByTheirIds = 2000;
    // One summary per editable field of the module over the records of
    // recordIds (an empty set summarises nothing), plus the state fields when
    // exportFileType is empty and the selected records lie in one state.
    static std::string GetMultiEditRecordsSummary(sqlite3* db, const std::string& module,
                                                  const std::string& exportFileType,
                                                  const std::set<std::string>& recordIds,
                                                  std::vector<MultiEditFieldSummary>& summaries,
                                                  std::set<std::string>& states);

    std::string name;
    std::string module;
    std::vector<SearchField> searchFields;
    int searchFieldsJoiningOperator = SearchOperators::kJoinAnd;
    int searchType = kSearchAll;
    bool caseSensitive = false;
    int numFound = 0;
    std::string associatedOriginatingModule;
    std::string associatedOriginatingRecordId;
    DatabaseRecordHolder associatedOriginatingDatabaseRecord;

private:
    void CopyFieldsFrom(const Search& other);
    std::string CheckAssociation();
    std::string ReadAssociatedOriginatingRecord();
    SqlFragment GetAssociationCondition() const;
    ConditionsByModule GetConditionsByModule() const;
    SqlFragment GetSearchStatement() const;
};

// Compares the found sets with the developer's reference exports, when the
// setting "compareSearchResultsFolder" names a folder; else does nothing.
void CompareSearchResults();
void CompareSearchResults(const std::string& module);
