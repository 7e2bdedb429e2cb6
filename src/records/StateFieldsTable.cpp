// StateFieldsTable.cpp
//
// Builds the lookup maps of a state-field table from its rows and answers the
// label, order, pick-list and required questions. The two comparison rules
// differ on purpose: "has state fields" ignores letter case, everything else
// matches only the exact (upper-case) code.
#include "records/StateFieldsTable.h"

#include <cstdio>
#include <utility>

#include "util/TextCompare.h"

namespace {

// Gives the prefix that ColumnName joins to the two-digit number. A value outside the four kinds
// gets an empty prefix, so its name would be the digits alone.
const char* KindWord(StateFieldKind kind)
{
    switch (kind) {
    case StateFieldKind::Bool:
        return "bool";
    case StateFieldKind::Text:
        return "text";
    case StateFieldKind::Number:
        return "number";
    case StateFieldKind::Date:
        return "date";
    }
    return "";
}

}  // namespace

StateFieldsTable::StateFieldsTable(const std::vector<StateFieldGroup>& groups,
                                   const std::vector<StateFieldChoicesOverride>& overrides,
                                   std::vector<StateFieldRequiredRule> requiredRules)
    : _requiredRules(std::move(requiredRules))
{
    // Every state in a group gets its own copy of the group's order, labels and pick lists. A
    // state named in two groups would have both column lists appended to its order, and a repeated
    // column would keep the later label.
    for (const StateFieldGroup& group : groups) {
        for (const std::string& state : group.states) {
            _states.push_back(state);
            std::vector<std::string>& order = _order[state];
            for (const StateFieldColumn& column : group.columns) {
                order.push_back(column.column);
                _labels[state][column.column] = column.label;
                if (column.choices)
                    _choices[state][column.column] = *column.choices;
            }
        }
    }
    // Overrides run after all groups, so they replace the group's pick list for that one state and
    // column. An override for a column without a group list adds one.
    for (const StateFieldChoicesOverride& entry : overrides)
        _choices[entry.state][entry.column] = *entry.choices;
}

// A linear scan with case ignored, so "ma" is found here, although GetOrder("ma") leaves its
// output untouched.
bool StateFieldsTable::HasState(const std::string& state) const
{
    for (const std::string& known : _states)
        if (StringsAreEqualCaseInsensitive(known, state))
            return true;
    return false;
}

void StateFieldsTable::GetOrder(const std::string& state, std::vector<std::string>& columns) const
{
    auto found = _order.find(state);
    if (found != _order.end())
        columns = found->second;
}

void StateFieldsTable::GetChoices(const std::string& state, const std::string& column,
                                  std::vector<std::string>& choices) const
{
    auto ofState = _choices.find(state);
    if (ofState == _choices.end())
        return;
    auto ofColumn = ofState->second.find(column);
    if (ofColumn != ofState->second.end())
        choices = ofColumn->second;
}

std::string StateFieldsTable::GetLabel(StateFieldKind kind, int index, const std::string& state) const
{
    // Rejects codes that are not two characters and indexes outside 0 to 9 before building a
    // column name. An unknown state or an unlisted column also gives an empty label.
    if (state.size() != 2 || index < 0 || index >= kColumnsPerKind)
        return "";
    auto ofState = _labels.find(state);
    if (ofState == _labels.end())
        return "";
    auto ofColumn = ofState->second.find(ColumnName(kind, index));
    return ofColumn == ofState->second.end() ? "" : ofColumn->second;
}

bool StateFieldsTable::IsRequired(StateFieldKind kind, int index, const std::string& state) const
{
    if (state.size() != 2)
        return false;
    // Scans the rules in order and returns on the first match. Unlike GetLabel, this does not
    // check the index, so an any-index rule also matches indexes past 9.
    for (const StateFieldRequiredRule& rule : _requiredRules)
        if (rule.kind == kind && state == rule.state && index >= rule.firstIndex && index <= rule.lastIndex)
            return true;
    return false;
}

std::string StateFieldsTable::ColumnName(StateFieldKind kind, int index)
{
    char number[16];
    // Writes index + 1 with at least two digits: index 0 gives "01" and index 9 gives "10".
    std::snprintf(number, sizeof number, "%02d", index + 1);
    return std::string(KindWord(kind)) + number;
}
