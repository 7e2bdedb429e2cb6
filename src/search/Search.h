// Search.h
//
// One search over a listing module ("facilities", "contacts", "chemicals"):
// its criteria, how they are joined, what the result does to the current
// found set, and the record an association search starts from.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "records/DatabaseRecordHolder.h"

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

    Search() = default;
    ~Search() = default;
    // A copy takes every field; the associated record stays with the source.
    Search(const Search& other);
    Search& operator=(const Search& other);

    // "name" and "module" are required (a missing one throws as the tree
    // does); the other keys are read when present; the held record is released.
    void SetFromJson(GenericTreeElement& json);

    // 1 "subset", 2 "append", 3 "difference", exact; 0 for anything else.
    static int DescriptionToSearchType(const std::string& text);

    // Makes LIKE heed case on the connection and registers the search's SQL
    // functions with it; "ok" or the message.
    static std::string InitializeSearch(sqlite3* connection);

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
};
