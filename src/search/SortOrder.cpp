// SortOrder.cpp
//
// The ORDER BY clause of the three listing modules: the module's default
// columns, with the user's heading sort field put first and an export's own
// field before that. A stored heading is used only when it names one of the
// module's sort entries (or the validation, CAS or EHS order), so the
// settings never put text of their own into SQL.
#include "search/Search.h"

#include <cctype>

#include "records/EpcraChemical.h"
#include "records/EpcraFacility.h"
#include "search/ListingState.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

namespace {

// These exact strings are used both as sort entries and as selected columns, and FindHeadingEntry
// matches them by text. Any change must keep every use identical.
const std::string kCasSortExpression = "ScoreCasNumberForSort( chemicals.casNumber )";
const std::string kEhsSortExpression = "ScoreBitFieldForSort( chemicals.ehs )";
const std::vector<std::string> kFacilitiesOrderBy = {
    "facilityName", "streetAddressCity", "county", "streetAddressStreet", "streetAddressState", "streetAddressZipcode"};
const std::vector<std::string> kContactsOrderBy = {"lastName", "firstName", "title", "contactTypes"};
// The "facilityName" entry resolves through the alias that AddSpecialFieldsNeededForSort adds to
// the chemicals query.
const std::vector<std::string> kChemicalsOrderBy = {"facilityName", "chemicals.chemName", kEhsSortExpression,
                                                    kCasSortExpression};

const std::vector<std::string>& DefaultOrderOf(const std::string& module)
{
    // Any module other than contacts or facilities gets the chemicals order.
    if (module == "contacts")
        return kContactsOrderBy;
    if (module == "facilities")
        return kFacilitiesOrderBy;
    return kChemicalsOrderBy;
}

const char* DirectionSuffix(const std::string& direction)
{
    // Anything but "descending", including empty or unknown text, sorts ascending.
    return direction == "descending" ? " DESC" : " ASC";
}

// A column name, optionally qualified by its table: letters, digits and "_".
bool IsPlainColumnName(const std::string& name)
{
    // "chemicals.ehs" and "lastName" pass. "a..b", ".a", "a b" and the empty string fail.
    int dots = 0;
    for (char c : name) {
        if (c == '.')
            ++dots;
        else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return !name.empty() && dots <= 1 && name.front() != '.' && name.back() != '.';
}

// Index of the entry the heading replaces: the entry equal to the field, or
// the CAS or EHS expression for their two special names; -1 when none.
int FindHeadingEntry(const std::vector<std::string>& entries, const std::string& field)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] == field || (field == "chemicals.casNumber" && entries[i] == kCasSortExpression) ||
            (field == "chemicals.ehs" && entries[i] == kEhsSortExpression))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::string Search::GetModulePrimarySortField(const std::string& module)
{
    if (module == "facilities" || module == "chemicals")
        return "facilityName";
    if (module == "contacts")
        return "lastName";
    // An unknown module gives the empty string.
    return "";
}

std::string Search::GetBitFieldSortExpression(const std::string& field)
{
    return "ScoreBitFieldForSort( " + field + " )";
}

void Search::AddSpecialFieldsNeededForSort(std::vector<std::string>& columns, const std::string& module)
{
    // Only chemicals needs the facility subqueries and the score columns that its order entries
    // name.
    if (module != "chemicals")
        return;
    columns.push_back(
        "( SELECT facilityName FROM facilities WHERE chemicals.parentRecordId = facilities.recordId ) as facilityName");
    columns.push_back("( SELECT streetAddressState FROM facilities WHERE chemicals.parentRecordId = "
                      "facilities.recordId ) as parentState");
    columns.push_back(kCasSortExpression + " as casSortValue");
    columns.push_back(kEhsSortExpression + " as ehsSortValue");
}

std::string Search::GetOrderByFieldsClause(const std::string* forModule, const std::string* extra) const
{
    // A null forModule means the search's own module.
    const std::string& target = forModule ? *forModule : module;
    GenericTreeElement heading;
    GetListingState().GetModuleHeadingSortField(target, heading);
    return GetOrderByFieldsClause(target, heading.O("field").GetAsString(false),
                                  heading.O("direction").GetAsString(false), extra);
}

std::string Search::GetOrderByFieldsClause(const std::string& module, const std::string& field,
                                           const std::string& direction, const std::string* extra)
{
    // A copy, so the shared default vectors keep their order.
    std::vector<std::string> entries = DefaultOrderOf(module);
    if (!field.empty() && !direction.empty()) {
        if (field == "validation") {
            const std::string column = module == "chemicals" ? "chemicals.validationFlags" : "validationFlags";
            // Rows with a bit set in the mask 65280 rank 1, rows with only bits of 255 rank 2, and
            // the rest rank 3.
            entries.insert(entries.begin(),
                           "CASE WHEN ( ( " + column + " & 65280 ) != 0 ) THEN 1 WHEN ( ( " + column +
                               " & 255 ) != 0 ) THEN 2 ELSE 3 END" + DirectionSuffix(direction));
        } else {
            // For example, chemicals with field "chemicals.ehs" and "ascending": the EHS
            // expression moves from index 2 to the front with " ASC", and the other three entries
            // follow without a suffix. A field that matches no entry leaves the order unchanged,
            // so stored text never reaches the SQL.
            const int found = FindHeadingEntry(entries, field);
            if (found >= 0) {
                const std::string first = entries[found];
                entries.erase(entries.begin() + found);
                entries.insert(entries.begin(), first + DirectionSuffix(direction));
            }
        }
    }
    // The export's field goes in front of the heading, always ascending. Text failing
    // IsPlainColumnName is logged and dropped; an empty extra is ignored silently.
    if (extra && IsPlainColumnName(*extra)) {
        const int found = GetIndexOfPartialStringInVector(entries, extra->c_str());
        if (found >= 0)
            entries.erase(entries.begin() + found);
        std::string first = *extra;
        // The CAS field sorts by its score, and a boolean field of either record type sorts
        // through ScoreBitFieldForSort.
        if (*extra == "chemicals.casNumber")
            first = kCasSortExpression;
        else if (EpcraFacility::IsBooleanFieldStatic(*extra) || EpcraChemical::IsBooleanFieldStatic(*extra))
            first = GetBitFieldSortExpression(*extra);
        entries.insert(entries.begin(), first + " ASC");
    } else if (extra && !extra->empty()) {
        PrintError("Search::GetOrderByFieldsClause() ignored the sort field " + *extra);
    }
    return "ORDER BY " + StringJoin(entries, ", ");
}
