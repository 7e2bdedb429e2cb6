// Search.h
//
// One search over a listing module ("facilities", "contacts", "chemicals"):
// its criteria, how they are joined, what the result does to the current
// found set, and the record an association search starts from.
#pragma once

#include <sqlite3.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/DatabaseRecordHolder.h"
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
    // "ok", or why the module, a criterion's table, field, unit, date or
    // state code cannot be searched. Runs no SQL.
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
    static SqlFragment GetWhereClausesForModule(const std::string& module,
                                                const ConditionsByModule& conditions,
                                                const std::string& joiner,
                                                std::set<std::string>& visited, int depth);

    // ---- sort order (SortOrder.cpp) --------------------------------------
    static std::string GetModulePrimarySortField(const std::string& module);
    static std::string GetBitFieldSortExpression(const std::string& field);
    static void AddSpecialFieldsNeededForSort(std::vector<std::string>& columns,
                                              const std::string& module);
    // The clause of `module` (or the search's own when null) with the
    // module's stored heading sort field.
    std::string GetOrderByFieldsClause(const std::string* module = nullptr,
                                       const std::string* extra = nullptr) const;
    static std::string GetOrderByFieldsClause(const std::string& module, const std::string& field,
                                              const std::string& direction,
                                              const std::string* extra = nullptr);

    // ---- list page (ListPage.cpp) ----------------------------------------
    // Appends the rows of page `page` (moved to the page of viewStackRecordId
    // when it is listed, to 0 when out of range) to out; "ok" or the message.
    std::string GetListPage(sqlite3* db, int& page, const std::string& viewStackRecordId,
                            GenericTreeElement& out);

    std::string name;
    std::string module;
    std::vector<SearchField> searchFields;
    int searchFieldsJoiningOperator = 1;
    int searchType = kSearchAll;
    bool caseSensitive = false;
    int numFound = 0;
    std::string associatedOriginatingModule;
    std::string associatedOriginatingRecordId;
    DatabaseRecordHolder associatedOriginatingDatabaseRecord;

private:
    void CopyFieldsFrom(const Search& other);
    std::string ReadAssociatedOriginatingRecord();
    SqlFragment GetAssociationCondition() const;
};

// Compares the found sets with the developer's reference exports, when the
// setting "compareSearchResultsFolder" names a folder; else does nothing.
void CompareSearchResults();
void CompareSearchResults(const std::string& module);
