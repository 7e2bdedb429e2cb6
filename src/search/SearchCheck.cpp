// SearchCheck.cpp
//
// The check a search passes before any SQL is built from it: it combines no
// more criteria than one statement can hold, the module is a listing
// module, and every criterion names a table and column we own (or a
// computed field or hazard category), a known unit, a date in storage form
// and a state code of the expected shape. A search from a request that fails
// here is answered with the reason and runs nothing.
#include "search/Search.h"

#include "database/SqliteHelpers.h"
#include "records/EpcraChemical.h"
#include "search/SearchOperators.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/PickLists.h"
#include "util/TextHelpers.h"

#include <cctype>

// Four levels a criterion, past three subqueries, with room for the levels
// of each criterion's own condition and of the conditions around the chain.
static_assert(static_cast<int>(Search::kMostCriteria) * 4 + 100 <= kMostExpressionDepth,
              "a search of the most criteria must fit SQLite's expression depth");

namespace {

// The lower-camel form of a registered table ("storageLocations"); the
// settings table holds no searchable records.
bool IsSearchableTable(const std::string& module)
{
    const std::string table = RegisteredTableName(module);
    if (table.empty() || module == "settings" || strcmpnocase(table.c_str(), "settings") == 0)
        return false;
    return module[0] == AsciiToLower(table[0]) && module.compare(1, std::string::npos, table, 1) == 0;
}

// The table a criterion's stored module stands for in SQL.
std::string TableOfCriterion(const std::string& module)
{
    return module == "contactPhones" || module == "facilityPhones" ? "phones" : module;
}

bool IsAsciiDigitsAt(const std::string& text, size_t from, size_t count)
{
    if (text.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// "YYYY-MM-DD" followed by nothing, " HH:MM", " HH:MM:SS" or " HH:MM:SS.mmm".
bool IsDateTimeInStorageForm(const std::string& text)
{
    if (!IsDateInStorageFormat(text.substr(0, 10)))
        return false;
    static const char* const kShapes[] = {"", " 00:00", " 00:00:00", " 00:00:00.000"};
    const std::string time = text.substr(10);
    for (const char* shape : kShapes) {
        const std::string pattern = shape;
        if (pattern.size() != time.size())
            continue;
        bool matches = true;
        for (size_t i = 0; i < pattern.size() && matches; ++i)
            matches = pattern[i] == '0' ? IsAsciiDigitsAt(time, i, 1) : pattern[i] == time[i];
        if (matches)
            return true;
    }
    return false;
}

bool IsStateCodeShape(const std::string& state)
{
    if (state.empty() || state == "NEC")
        return true;
    return state.size() == 2 && std::isalpha(static_cast<unsigned char>(state[0])) &&
        std::isalpha(static_cast<unsigned char>(state[1]));
}

std::string Refuse(const std::string& reason)
{
    return "Search::CheckSearchable() " + reason;
}

std::string CheckCountedModule(const std::string& searched, const std::string& field)
{
    std::string related = CopyReplaceInString(field, "numberOf", "");
    if (!related.empty())
        related[0] = AsciiToLower(related[0]);
    if (!IsSearchableTable(related))
        return Refuse("cannot count the records of " + related);
    const bool fromCache = related == "contacts" || (searched == "contacts" && related != "phones");
    if (!fromCache && !RegisteredTableHasColumn(related, "parentRecordId"))
        return Refuse("cannot count the records of " + related);
    return "ok";
}

std::string CheckCriterion(const std::string& searched, const Search::SearchField& field)
{
    const std::string table = TableOfCriterion(field.module);
    if (!IsSearchableTable(table))
        return Refuse("cannot search the module " + field.module);
    if (StringStartsWith(field.field, "numberOf")) {
        const std::string status = CheckCountedModule(searched, field.field);
        if (status != "ok")
            return status;
    } else if (!Search::IsComputedField(field.field) &&
               !(table == "chemicals" && EpcraChemical::GetHazardIndex(field.field.c_str()) != -1) &&
               !RegisteredTableHasColumn(table, field.field)) {
        return Refuse("cannot search the field " + field.field + " of the module " + field.module);
    }
    if (table == "storageLocations" && field.field == "amount" && !field.textValue.empty() &&
        !VectorContainsString(StandardMenuItems::AmountUnits, field.textValue))
        return Refuse("cannot convert amounts to the unit " + field.textValue);
    if ((table == "stateFieldsFacilities" || table == "stateFieldsChemicals") &&
        !IsStateCodeShape(field.secondaryField))
        return Refuse("cannot search the state " + field.secondaryField);
    if (SearchOperators::IsDateComparison(field.operatorCode)) {
        const bool dateTime = field.field == "importDateTime";
        if (dateTime ? !IsDateTimeInStorageForm(field.dateValue) : !IsDateInStorageFormat(field.dateValue))
            return Refuse("cannot compare dates with " + field.dateValue);
    }
    return "ok";
}

}  // namespace

bool Search::IsListingModule(const std::string& module)
{
    return module == "facilities" || module == "contacts" || module == "chemicals";
}

std::string Search::CheckCriteriaCount() const
{
    if (searchFields.size() <= kMostCriteria)
        return "ok";
    return "This search has " + FormatNumberWithCommas(static_cast<int>(searchFields.size())) +
        " criteria; a search can combine at most " + FormatNumberWithCommas(static_cast<int>(kMostCriteria)) +
        ". Combine fewer criteria, or split them over several searches that narrow or extend the found set.";
}

std::string Search::CheckSearchable() const
{
    const std::string count = CheckCriteriaCount();
    if (count != "ok")
        return count;
    if (!IsListingModule(module))
        return Refuse("cannot search the module " + module);
    if (!associatedOriginatingModule.empty() && !IsListingModule(associatedOriginatingModule))
        return "Cannot search module " + module + " for an association search originating from module " +
            associatedOriginatingModule;
    for (const SearchField& field : searchFields) {
        const std::string status = CheckCriterion(module, field);
        if (status != "ok")
            return status;
    }
    return "ok";
}
