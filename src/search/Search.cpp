// Search.cpp
//
// Construction, copying and reading from JSON of a search and its criteria,
// and the preparation of a connection for the search's SQL.
#include "search/Search.h"

#include "util/Dates.h"
#include "util/GenericTreeElement.h"

Search::Search(const Search& other)
{
    CopyFieldsFrom(other);
}

Search& Search::operator=(const Search& other)
{
    if (this != &other) {
        CopyFieldsFrom(other);
        associatedOriginatingDatabaseRecord.ClearRecord();
    }
    return *this;
}

void Search::CopyFieldsFrom(const Search& other)
{
    name = other.name;
    module = other.module;
    searchFields = other.searchFields;
    searchFieldsJoiningOperator = other.searchFieldsJoiningOperator;
    searchType = other.searchType;
    caseSensitive = other.caseSensitive;
    numFound = other.numFound;
    associatedOriginatingModule = other.associatedOriginatingModule;
    associatedOriginatingRecordId = other.associatedOriginatingRecordId;
}

void Search::SetFromJson(GenericTreeElement& json)
{
    name = json.O("name").GetAsString(true);
    module = json.O("module").GetAsString(true);
    searchFields.clear();
    if (json.HasObjectProperty("searchFields")) {
        GenericTreeElement& fields = json.O("searchFields");
        for (int i = 0; i < fields.GetArraySize(); ++i) {
            searchFields.emplace_back();
            searchFields.back().SetFromJson(fields.GetArrayElement(i));
        }
    }
    searchFieldsJoiningOperator = 1;
    if (json.HasObjectProperty("searchFieldsJoiningOperator")
        && json.O("searchFieldsJoiningOperator").GetAsString(true) == "or")
        searchFieldsJoiningOperator = 2;
    searchType = json.HasObjectProperty("searchType")
                     ? DescriptionToSearchType(json.O("searchType").GetAsString(true))
                     : kSearchAll;
    caseSensitive = json.HasObjectProperty("caseSensitive") && json.O("caseSensitive").GetAsBoolean();
    numFound = json.HasObjectProperty("numFound") ? static_cast<int>(json.O("numFound").GetAsInteger()) : 0;
    associatedOriginatingModule = json.HasObjectProperty("associatedOriginatingModule")
                                      ? json.O("associatedOriginatingModule").GetAsString(true)
                                      : std::string();
    associatedOriginatingRecordId = json.HasObjectProperty("associatedOriginatingRecordId")
                                        ? json.O("associatedOriginatingRecordId").GetAsString(true)
                                        : std::string();
    associatedOriginatingDatabaseRecord.ClearRecord();
}

int Search::DescriptionToSearchType(const std::string& text)
{
    if (text == "subset")
        return kSearchSubset;
    if (text == "append")
        return kSearchAppend;
    if (text == "difference")
        return kSearchDifference;
    return kSearchAll;
}

void Search::SearchField::SetFromJson(GenericTreeElement& json)
{
    module = json.O("module").GetAsString(true);
    field = json.O("field").GetAsString(true);
    secondaryField = json.O("secondaryField").GetAsString(true);

    // The interface's names for the phone and computed criteria become the
    // table and column the conditions test.
    if (field == "emergency24HourPhoneNumber") {
        module = "facilityPhones";
        field = "phoneNumber";
    } else if (module == "phones") {
        module = "contactPhones";
    }
    if (field == "chemNameOrMixtureComponentName") {
        field = "chemName";
        secondaryField = "componentName";
    }
    if (field == "attachmentFileNotFound") {
        field = "fileName";
        secondaryField = "attachmentFileNotFound";
    }
    if (field == "quantityAmountPlusUnits")
        field = "amount";

    operatorCode = static_cast<int>(json.O("operator").GetAsInteger());
    if (json.HasObjectProperty("textValue"))
        textValue = json.O("textValue").GetAsString(true);
    if (json.HasObjectProperty("numberValue"))
        numberValue = json.O("numberValue").GetAsDouble();
    if (json.HasObjectProperty("booleanValue"))
        booleanValue = json.O("booleanValue").GetAsBoolean();
    if (json.HasObjectProperty("dateValue"))
        dateValue = NormalizeDateStringForStorage(json.O("dateValue").GetAsString(true));
}

std::string Search::InitializeSearch(sqlite3* connection)
{
    sqlite3_exec(connection, "PRAGMA case_sensitive_like=ON;", nullptr, nullptr, nullptr);
    return "ok";
}
