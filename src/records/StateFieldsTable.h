// StateFieldsTable.h
//
// The shape shared by the facility and the chemical state-field tables: per
// state, its columns in display order with their labels and pick lists, and
// the rules that say which columns a state requires. Lookups follow the
// comparison rules the callers rely on (see each function).
#pragma once

#include <climits>
#include <map>
#include <string>
#include <vector>

enum class StateFieldKind { Bool, Text, Number, Date };

// Each kind has the columns 01 to 10.
constexpr int kColumnsPerKind = 10;

// One column as a state shows it: "text05", its label, and its pick list
// (null when the column is answered freely).
struct StateFieldColumn {
    const char* column;
    const char* label;
    const std::vector<std::string>* choices;
};

// The columns of one or more states that ask the same questions.
struct StateFieldGroup {
    std::vector<std::string> states;
    std::vector<StateFieldColumn> columns;
};

// A state's column of another pick list than its group's.
struct StateFieldChoicesOverride {
    const char* state;
    const char* column;
    const std::vector<std::string>* choices;
};

// The state requires the columns of this kind whose index lies in
// [firstIndex, lastIndex].
struct StateFieldRequiredRule {
    const char* state;
    StateFieldKind kind;
    int firstIndex;
    int lastIndex;
};
constexpr int kAnyIndexFirst = INT_MIN;
constexpr int kAnyIndexLast = INT_MAX;

class StateFieldsTable {
public:
    StateFieldsTable(const std::vector<StateFieldGroup>& groups,
                     const std::vector<StateFieldChoicesOverride>& overrides,
                     std::vector<StateFieldRequiredRule> requiredRules);

    // ASCII letter case ignored.
    bool HasState(const std::string& state) const;
    // State compared exactly; `columns` untouched when the state is unknown.
    void GetOrder(const std::string& state, std::vector<std::string>& columns) const;
    // State and column compared exactly; `choices` untouched when either is unknown.
    void GetChoices(const std::string& state, const std::string& column, std::vector<std::string>& choices) const;
    // Only a two-character code matches, compared exactly.
    std::string GetLabel(StateFieldKind kind, int index, const std::string& state) const;
    bool IsRequired(StateFieldKind kind, int index, const std::string& state) const;

    // The column name of a kind and 0-based index: (Text, 4) gives "text05".
    static std::string ColumnName(StateFieldKind kind, int index);

private:
    std::vector<std::string> _states;
    std::map<std::string, std::vector<std::string>> _order;
    std::map<std::string, std::map<std::string, std::string>> _labels;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> _choices;
    std::vector<StateFieldRequiredRule> _requiredRules;
};
