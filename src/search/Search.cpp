// Search.cpp
//
// Construction, copying and both JSON directions of a search and its
// criteria, and the preparation of a connection for the search's SQL.
#include "search/Search.h"

#include "database/DatabaseManager.h"
#include "search/SearchOperators.h"
#include "search/SearchSqlFunctions.h"
#include "util/Dates.h"
#include "util/GenericTreeElement.h"
#include "util/TextHelpers.h"

// A copy takes the plain fields through CopyFieldsFrom; the associated record holder is not copied
// and starts default-constructed here.
Search::Search(const Search& other)
{
    CopyFieldsFrom(other);
}

// Assignment takes the plain fields and then clears any record this search held, so it never keeps
// a record that belonged to the search it was before.
Search& Search::operator=(const Search& other)
{
    // Guarding self-assignment keeps the ClearRecord below from dropping this search's own record.
    if (this != &other) {
        CopyFieldsFrom(other);
        associatedOriginatingDatabaseRecord.ClearRecord();
    }
    return *this;
}

// Unlike assignment, this moves the associated record: the holder is cleared first, given the
// source's module, database name and listed record, and then takes what ReleaseRecord hands over
// from the source.
void Search::CopyFrom(Search& other)
{
    // Without this guard, ClearRecord would empty the source's holder before its record could be
    // released and taken.
    if (this == &other)
        return;
    CopyFieldsFrom(other);
    associatedOriginatingDatabaseRecord.ClearRecord();
    associatedOriginatingDatabaseRecord.module = other.associatedOriginatingDatabaseRecord.module;
    associatedOriginatingDatabaseRecord.databaseName = other.associatedOriginatingDatabaseRecord.databaseName;
    associatedOriginatingDatabaseRecord.listedRecord = other.associatedOriginatingDatabaseRecord.listedRecord;
    associatedOriginatingDatabaseRecord.TakeRecord(other.associatedOriginatingDatabaseRecord.ReleaseRecord());
}

// Copies every field except the record holder; each caller decides what happens to the holder.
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

// Keys that are absent reset their fields to the defaults, so no value from this search's earlier
// state survives the read.
void Search::SetFromJson(GenericTreeElement& json)
{
    name = json.O("name").GetAsString(true);
    module = json.O("module").GetAsString(true);
    searchFields.clear();
    if (json.HasObjectProperty("searchFields")) {
        GenericTreeElement& fields = json.O("searchFields");
        for (int i = 0; i < fields.GetArraySize(); ++i) {
            // Each criterion is appended first and then filled in place from its array element.
            searchFields.emplace_back();
            searchFields.back().SetFromJson(fields.GetArrayElement(i));
        }
    }
    // Only the exact text "or" gives OR; a missing key, "OR" or any other text leaves AND.
    searchFieldsJoiningOperator = SearchOperators::kJoinAnd;
    if (json.HasObjectProperty("searchFieldsJoiningOperator") &&
        json.O("searchFieldsJoiningOperator").GetAsString(true) == "or")
        searchFieldsJoiningOperator = SearchOperators::kJoinOr;
    // Unknown descriptions become kSearchAll through DescriptionToSearchType, as does a missing
    // key.
    searchType = json.HasObjectProperty("searchType") ? DescriptionToSearchType(json.O("searchType").GetAsString(true))
                                                      : kSearchAll;
    caseSensitive = json.HasObjectProperty("caseSensitive") && json.O("caseSensitive").GetAsBoolean();
    numFound = json.HasObjectProperty("numFound") ? static_cast<int>(json.O("numFound").GetAsInteger()) : 0;
    associatedOriginatingModule = json.HasObjectProperty("associatedOriginatingModule")
        ? json.O("associatedOriginatingModule").GetAsString(true)
        : std::string();
    associatedOriginatingRecordId = json.HasObjectProperty("associatedOriginatingRecordId")
        ? json.O("associatedOriginatingRecordId").GetAsString(true)
        : std::string();
    // The held record belonged to the search read before, so it is released.
    associatedOriginatingDatabaseRecord.ClearRecord();
}

void Search::GetAsJson(GenericTreeElement& out)
{
    // kJoiners is indexed by the joining operator's value; the check below keeps any value other
    // than kJoinAnd or kJoinOr from indexing it and writes "" instead.
    static const char* const kJoiners[] = {"", "and", "or"};
    static const char* const kTypes[] = {"all", "subset", "append", "difference"};
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("name", name);
    out.SetObjectPropertyS("module", module);
    GenericTreeElement fields(GENERIC_TREE_ARRAY);
    for (const SearchField& field : searchFields) {
        GenericTreeElement written;
        field.GetAsJson(written);
        fields.PushArrayElement(written);
    }
    out.SetObjectPropertyE("searchFields", fields);
    out.SetObjectPropertyS("searchFieldsJoiningOperator",
                           searchFieldsJoiningOperator == SearchOperators::kJoinAnd ||
                                   searchFieldsJoiningOperator == SearchOperators::kJoinOr
                               ? kJoiners[searchFieldsJoiningOperator]
                               : "");
    // kTypes follows the enum order, so kSearchAppend (2) writes "append"; a value outside 0..3
    // writes "". DescriptionToSearchType reads each of these texts back to the same value.
    out.SetObjectPropertyS("searchType", searchType >= 0 && searchType <= 3 ? kTypes[searchType] : "");
    out.SetObjectPropertyB("caseSensitive", caseSensitive);
    out.SetObjectPropertyI("numFound", numFound);
    out.SetObjectPropertyS("associatedOriginatingModule", associatedOriginatingModule);
    out.SetObjectPropertyS("associatedOriginatingRecordId", associatedOriginatingRecordId);
    // The record is written only when the holder has one.
    if (DatabaseRecord* record = associatedOriginatingDatabaseRecord.GetRecord()) {
        GenericTreeElement recordJson;
        record->GetAsJson(recordJson);
        out.SetObjectPropertyE("associatedOriginatingDatabaseRecord", recordJson);
    }
}

// True for any name beginning "numberOf" and for the two sort-value fields.
bool Search::IsComputedField(const std::string& field)
{
    static const std::vector<std::string> kSortValues = {"casSortValue", "ehsSortValue"};
    return StringStartsWith(field, "numberOf") || VectorContainsString(kSortValues, field);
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
    // The combined name is stored as two columns, chemName and componentName, which GetAsJson
    // recognises to write the combined name again.
    if (field == "chemNameOrMixtureComponentName") {
        field = "chemName";
        secondaryField = "componentName";
    }
    if (field == "attachmentFileNotFound") {
        field = "fileName";
        secondaryField = "attachmentFileNotFound";
    }
    // GetAsJson restores "quantityAmountPlusUnits" only when textValue is non-empty, so an amount
    // criterion without a text value is written back as "amount".
    if (field == "quantityAmountPlusUnits")
        field = "amount";

    // "operator" is read without a presence check; the value keys below are read only when present
    // and otherwise keep the field's current values.
    operatorCode = static_cast<int>(json.O("operator").GetAsInteger());
    if (json.HasObjectProperty("textValue"))
        textValue = json.O("textValue").GetAsString(true);
    if (json.HasObjectProperty("numberValue"))
        numberValue = json.O("numberValue").GetAsDouble();
    if (json.HasObjectProperty("booleanValue"))
        booleanValue = json.O("booleanValue").GetAsBoolean();
    // The date is kept in its storage form; GetAsJson converts it back for display, except for
    // importDateTime.
    if (json.HasObjectProperty("dateValue"))
        dateValue = NormalizeDateStringForStorage(json.O("dateValue").GetAsString(true));
}

void Search::SearchField::GetAsJson(GenericTreeElement& out) const
{
    // The renames form one else-if chain, so at most one of them applies to a criterion, the first
    // whose test matches.
    std::string writtenModule = module;
    std::string writtenField = field;
    if (module == "contactPhones") {
        writtenModule = "phones";
    } else if (module == "facilityPhones") {
        writtenModule = "facilities";
        writtenField = "emergency24HourPhoneNumber";
    } else if (field == "chemName" && secondaryField == "componentName") {
        writtenField = "chemNameOrMixtureComponentName";
    } else if (module == "attachments" && field == "fileName" && secondaryField == "attachmentFileNotFound") {
        writtenField = "attachmentFileNotFound";
    } else if (field == "amount" && !textValue.empty()) {
        writtenField = "quantityAmountPlusUnits";
    }
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("module", writtenModule);
    out.SetObjectPropertyS("field", writtenField);
    out.SetObjectPropertyS("secondaryField", secondaryField);
    out.SetObjectPropertyI("operator", operatorCode);
    out.SetObjectPropertyS("textValue", textValue);
    out.SetObjectPropertyD("numberValue", numberValue);
    out.SetObjectPropertyB("booleanValue", booleanValue);
    out.SetObjectPropertyS("dateValue",
                           field == "importDateTime" ? dateValue : NormalizeDateStringForDisplay(dateValue));
}

std::string Search::InitializeSearch(sqlite3* connection)
{
    // LIKE then compares case exactly; searches that ignore case fold both
    // sides themselves. A failure here only loses that, so it is not checked.
    gDB.DoDatabaseExec("PRAGMA case_sensitive_like=ON;", "InitializeSearch()", nullptr);
    return SearchSqlFunctions::RegisterAll(connection);
}
