// SearchConditions.cpp
//
// The SQL condition of each criterion of a search, and the nesting of the
// conditions of related tables into IN subqueries starting from the searched
// module. Values go into the statement as bound parameters; only our own
// table, column and function names are written as text.
#include "search/Search.h"

#include "records/DatabaseRecord.h"
#include "search/SearchOperators.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

namespace ops = SearchOperators;

// Stored as items enclosed in vertical bars, "|A||B|".
bool IsListValuedField(const std::string& field)
{
    // The value is matched as a whole item by wrapping it in the bars (see LikeTest's "%|" and
    // "|%"), so "A" matches "|A||B|" but not "|AB|".
    return field == "contactTypes" || field == "responseAgency" || field == "responseAgencyType";
}

// Pairs an operator code with the SQL symbol written for it; SymbolOf looks the code up in one of
// the three tables below.
struct Comparison {
    int code;
    const char* symbol;
};

// Codes of number, integer and date comparisons with their SQL symbol.
const Comparison kNumberComparisons[] = {
    {ops::kNumberEqual, "="},         {ops::kNumberNotEqual, "!="},       {ops::kNumberGreater, ">"},
    {ops::kNumberGreaterOrEqual, ">="}, {ops::kNumberLess, "<"},          {ops::kNumberLessOrEqual, "<="},
};
const Comparison kIntegerComparisons[] = {
    {ops::kIntegerGreater, ">"}, {ops::kIntegerGreaterOrEqual, ">="},
    {ops::kIntegerLess, "<"},    {ops::kIntegerLessOrEqual, "<="},
};
const Comparison kDateComparisons[] = {
    {ops::kDateEqual, "="}, {ops::kDateBefore, "<"},     {ops::kDateOnOrBefore, "<="},
    {ops::kDateAfter, ">"}, {ops::kDateOnOrAfter, ">="},
};

// A linear scan that gives nullptr for a code the table lacks, which lets each `else if` in
// GetWhereClauseForSearchFieldSimple fall through to the next kind of operator.
template <size_t N>
const char* SymbolOf(const Comparison (&table)[N], int code)
{
    for (const Comparison& entry : table)
        if (entry.code == code)
            return entry.symbol;
    return nullptr;
}

// The value with "%" escaped for LIKE ... ESCAPE '\'.
std::string EscapePercent(const std::string& value)
{
    // Only "%" is escaped, and LikeTest adds the ESCAPE clause only when the value holds one, so
    // "50%" is bound as "50\%" and matches a literal percent sign.
    return CopyReplaceInString(value, "%", "\\%");
}

// A LIKE (or NOT LIKE) test of L against prefix + V + suffix, in the ESCAPE
// form when V holds a literal "%".
SqlFragment LikeTest(const SqlFragment& folded, const char* like, const std::string& prefix, const std::string& value,
                     const std::string& suffix)
{
    SqlFragment condition("( ");
    condition << folded << " " << like << " ";
    // The pattern is bound as a parameter, never written into the SQL; contains "5%" binds "%5\%%"
    // followed by ESCAPE '\'.
    if (value.find('%') != std::string::npos)
        condition.Bind(SqlValue::Text(prefix + EscapePercent(value) + suffix)) << " ESCAPE '\\' )";
    else
        condition.Bind(SqlValue::Text(prefix + value + suffix)) << " )";
    return condition;
}

}  // namespace

std::string Search::GetNumberOfSearchExpression(const SearchField& field) const
{
    // "numberOfPhones" becomes "Phones" and then "phones", the table whose records are counted.
    std::string related = CopyReplaceInString(field.field, "numberOf", "");
    if (!related.empty())
        related[0] = AsciiToLower(related[0]);
    // Both names were checked against the registered tables (SearchCheck.cpp).
    if (related == "contacts")
        return "CountContactsForModuleRecord( '" + module + "', " + module + ".recordId )";
    // When contacts are searched, every counted module but phones goes through
    // CountModuleRecordsForContact; phones take the parentRecordId subquery below.
    if (module == "contacts" && related != "phones")
        return "CountModuleRecordsForContact( '" + related + "', contacts.recordId )";
    // A correlated count, e.g. searching facilities on numberOfChemicals gives ( SELECT COUNT(*)
    // FROM chemicals WHERE chemicals.parentRecordId = facilities.recordId ).
    return "( SELECT COUNT(*) FROM " + related + " WHERE " + related + ".parentRecordId = " + module + ".recordId )";
}

SqlFragment Search::GetWhereClauseForSearchFieldSimple(const SearchField& field) const
{
    const std::string& m = field.module;
    const std::string& f = field.field;
    const std::string& s = field.secondaryField;
    const std::string& t = field.textValue;

    // The column expression is replaced in this order, so a later case wins; an amount with a unit
    // becomes a converted value with the unit bound.
    SqlFragment c(m + "." + f);
    if (IsComputedField(f))
        c = SqlFragment(f);
    if (StringStartsWith(f, "numberOf"))
        c = SqlFragment(GetNumberOfSearchExpression(field));
    if (m == "attachments" && f == "fileName" && s == "attachmentFileNotFound")
        c = SqlFragment("GetAttachmentNotFoundBoolean(attachments.recordId)");
    if (m == "storageLocations" && f == "amount" && !t.empty()) {
        c = SqlFragment("ConvertChemicalUnitsForSearch(storageLocations.amount, storageLocations.amountUnits, ");
        c.Bind(SqlValue::Text(t)) << ")";
    }

    // The column is always stripped of diacritical marks and lowered when the search is
    // case-insensitive; the typed value gets the same treatment below, so both sides are compared
    // in the same form.
    SqlFragment folded("RemoveDiacriticalMarks(");
    folded << c << ")";
    if (!caseSensitive) {
        SqlFragment lowered("StringToLower(");
        lowered << folded << ")";
        folded = lowered;
    }

    std::string v = RemoveDiacriticalMarks(t);
    if (!caseSensitive)
        StringToLower(&v);

    // Yes/no fields count as numeric here, so kEmptyNumericText also counts as empty for them.
    const bool numeric = field.fieldType == DatabaseRecord::kFieldBoolean ||
        DatabaseRecord::IsNumericType(static_cast<DatabaseRecord::FieldType>(field.fieldType));
    const bool listField = IsListValuedField(f);
    const bool cas = f == "casNumber";
    const bool code = StringEndsWith(f, "AmountCode");
    const int op = field.operatorCode;

    SqlFragment out;
    // Empty means NULL, the empty text, or for numeric fields kEmptyNumericText.
    if (op == ops::kIsEmpty) {
        out << "( " << c << " IS NULL OR " << c << " = ''";
        if (numeric)
            out << " OR " << c << " = " << kEmptyNumericText;
        out << " )";
    } else if (op == ops::kIsNotEmpty) {
        if (numeric)
            out << "( " << c << " IS not NULL AND " << c << " != '' AND " << c << " != " << kEmptyNumericText << " )";
        else
            out << "( " << c << " IS NOT NULL AND " << c << " != '' )";
    } else if (const char* symbol = SymbolOf(kNumberComparisons, op)) {
        // For "not equal", a record with NULL or '' counts as a match; every other number
        // comparison first drops empty values, so "amount > 5" never matches a blank amount.
        if (op == ops::kNumberNotEqual)
            out << "( ( " << c << " IS NULL OR " << c << " = '' ) OR ";
        else
            out << "( ( " << c << " IS NOT NULL AND " << c << " != '' AND " << c << " != " << kEmptyNumericText
                << " ) AND ";
        out << "( " << c << " " << symbol << " ";
        // The number is bound as a double whatever the field's type.
        out.Bind(SqlValue::Double(field.numberValue)) << " ) )";
    } else if (op == ops::kTextEqual || op == ops::kTextNotEqual) {
        const bool equal = op == ops::kTextEqual;
        if (listField) {
            out = LikeTest(folded, equal ? "LIKE" : "NOT LIKE", "%|", v, "|%");
        } else if (cas) {
            out << "( CompareCasNumbers(" << folded << ", ";
            out.Bind(SqlValue::Text(v)) << (equal ? ") = 1 )" : ") = 0 )");
        } else if (code) {
            // A NULL code is compared as the empty text, as a record shows it.
            out << "( CAST(IFNULL(" << c << ", '') as integer) " << (equal ? "=" : "!=") << " ";
            // The stored code is cast to an integer and compared with the typed value read as a
            // whole number, not as text.
            out.Bind(SqlValue::Integer(my_atoi(v.c_str()))) << " )";
        } else {
            out << "( " << folded << (equal ? " = " : " != ");
            out.Bind(SqlValue::Text(v)) << " )";
        }
    } else if (const char* symbol = SymbolOf(kIntegerComparisons, op)) {
        // NULL and '' are excluded first; the rest is compared as CAST(column as integer) against
        // the typed value read as a whole number.
        out << "( ( " << c << " IS NOT NULL AND " << c << " != '' ) AND ( CAST(" << c << " as integer) " << symbol
            << " ";
        out.Bind(SqlValue::Integer(my_atoi(v.c_str()))) << " ) )";
    } else if (op == ops::kTextContains || op == ops::kTextDoesNotContain) {
        const bool contains = op == ops::kTextContains;
        if (cas) {
            out << "( CompareCasNumbersContains(" << folded << ", ";
            out.Bind(SqlValue::Text(v)) << (contains ? ") = 1 )" : ") = 0 )");
        } else {
            out = LikeTest(folded, contains ? "LIKE" : "NOT LIKE", "%", v, "%");
        }
    } else if (op == ops::kTextHasWordStartingWith) {
        // ContainsWordStartingWith gets the folded column and the folded value.
        out << "ContainsWordStartingWith(" << folded << ", ";
        out.Bind(SqlValue::Text(v)) << ")";
    } else if (op == ops::kBooleanIs) {
        // The yes/no value is written as a literal 1 or 0 rather than bound.
        out << "( " << c << " = " << (field.booleanValue ? "1" : "0") << " )";
    } else if (const char* symbol = SymbolOf(kDateComparisons, op)) {
        out << "CompareDates(";
        // The field name is bound so CompareDates receives which field it compares; the symbol
        // comes from kDateComparisons, and the date was checked for storage form in
        // CheckCriterion.
        out.Bind(SqlValue::Text(f)) << ", '" << symbol << "', " << c << ", ";
        out.Bind(SqlValue::Text(field.dateValue)) << ")";
    }
    // An operator code in none of the branches leaves the fragment empty, and
    // GetConditionsByModule then drops the criterion.
    return out;
}

SqlFragment Search::GetWhereClauseForSearchField(const SearchField& field) const
{
    SqlFragment condition = GetWhereClauseForSearchFieldSimple(field);
    // The copy keeps the operator and value, so a chemical also matches when any of its mixture
    // components has a matching componentName.
    if (field.module == "chemicals" && field.secondaryField == "componentName") {
        SearchField component = field;
        component.module = "mixtureComponents";
        component.field = "componentName";
        SqlFragment wrapped("( ");
        wrapped << condition
                << " OR chemicals.recordId IN ( SELECT mixtureComponents.parentRecordId FROM mixtureComponents WHERE "
                << GetWhereClauseForSearchFieldSimple(component) << " ) )";
        condition = wrapped;
    }
    // State criteria test only the row for their state, e.g. "CA" gives
    // (stateFieldsChemicals.state = ? AND ( condition ) ).
    if (!condition.Empty() && !field.secondaryField.empty() &&
        (field.module == "stateFieldsChemicals" || field.module == "stateFieldsFacilities")) {
        SqlFragment wrapped("(");
        wrapped << field.module << ".state = ";
        wrapped.Bind(SqlValue::Text(field.secondaryField)) << " AND ( " << condition << " ) )";
        condition = wrapped;
    }
    return condition;
}

namespace {

// How a related module's records tie back to the module that lists them: by parentRecordId, by the
// parent's recordId, or through contactLinks in either direction.
enum class Relation { kChild, kParent, kContactsOfFacility, kFacilitiesOfContact };

struct RelatedModule {
    Relation relation;
    const char* module;
};

// The order of each list sets the order of the subquery parts in the statement and which path
// first reaches a module shared by two paths.
const std::vector<RelatedModule>& RelatedModulesOf(const std::string& module)
{
    static const std::map<std::string, std::vector<RelatedModule>> relations = {
        {"facilities",
         {{Relation::kChild, "stateFieldsFacilities"},
          {Relation::kChild, "facilityIds"},
          {Relation::kChild, "phones"},
          {Relation::kChild, "attachments"},
          {Relation::kChild, "chemicals"},
          {Relation::kChild, "stateFieldsChemicals"},
          {Relation::kContactsOfFacility, "contacts"}}},
        {"contacts", {{Relation::kChild, "phones"}, {Relation::kFacilitiesOfContact, "facilities"}}},
        {"chemicals",
         {{Relation::kChild, "stateFieldsChemicals"},
          {Relation::kChild, "storageLocations"},
          {Relation::kChild, "mixtureComponents"},
          {Relation::kParent, "facilities"},
          {Relation::kChild, "stateFieldsFacilities"}}},
    };
    // Static so that a module with no relations can still be returned by reference.
    static const std::vector<RelatedModule> none;
    auto found = relations.find(module);
    return found == relations.end() ? none : found->second;
}

// The subquery condition that ties module m to the related records matching
// `inner`.
SqlFragment RelationCondition(const std::string& m, const RelatedModule& related, const SqlFragment& inner)
{
    const std::string target = related.module;
    SqlFragment out;
    switch (related.relation) {
    case Relation::kChild:
        out << m << ".recordId IN ( SELECT " << target << ".parentRecordId FROM " << target << " WHERE ";
        break;
    case Relation::kParent:
        out << m << ".parentRecordId IN ( SELECT " << target << ".recordId FROM " << target << " WHERE ";
        break;
    case Relation::kContactsOfFacility:
        // The contact case closes its own parentheses around `inner`, so it returns before the
        // shared ending below.
        out << m << ".recordId IN ( SELECT contactLinks.facilityRecordId from contactLinks WHERE "
            << "contactLinks.contactRecordId IN ( SELECT contacts.recordId FROM contacts WHERE " << inner << " ) ) ";
        return out;
    case Relation::kFacilitiesOfContact:
        out << "contacts.recordId IN ( SELECT contactLinks.contactRecordId from contactLinks WHERE "
            << "contactLinks.facilityRecordId IN ( SELECT " << target << ".recordId FROM " << target << " WHERE "
            << inner << " ) ) ";
        return out;
    }
    // The child and parent cases share this ending: the related records' condition and the closing
    // parenthesis.
    out << inner << " ) ";
    return out;
}

}  // namespace

SqlFragment Search::GetWhereClausesForModule(const std::string& module, const ConditionsByModule& conditions,
                                             const std::string& joiner, std::set<std::string>& visited, int depth)
{
    // Depth 0 is the searched module; searching facilities, chemicals sit at depth 1 and
    // storageLocations at depth 2, and nothing at depth 3 is joined.
    if (depth >= 3)
        return SqlFragment();
    std::vector<SqlFragment> parts;
    auto own = conditions.find(module);
    if (own != conditions.end())
        parts = own->second;
    // The visited set is shared across branches: searching facilities, stateFieldsChemicals is
    // first reached under chemicals, so facilities' own later entry for it is skipped and cycles
    // such as chemicals to facilities to chemicals end.
    visited.insert(module);
    for (const RelatedModule& related : RelatedModulesOf(module)) {
        if (visited.count(related.module))
            continue;
        SqlFragment inner = GetWhereClausesForModule(related.module, conditions, joiner, visited, depth + 1);
        // A related module with no conditions of its own or below it adds no subquery.
        if (inner.Empty())
            continue;
        parts.push_back(RelationCondition(module, related, inner));
    }
    // The same AND or OR joins the conditions at every level, so an OR search matches records
    // whose related records meet any one criterion.
    return SqlFragment::Join(parts, joiner);
}
