// MenuFields.h
//
// The fields answered from drop-down menus, named by module, column and (for
// the state-field modules) state, and the counts of the values the records
// hold in one of them, which the user interface shows beside each menu item.
#pragma once

#include <map>
#include <string>
#include <vector>

class GenericTreeElement;

class QualifiedField {
public:
    QualifiedField(const std::string& moduleName, const std::string& fieldName, const std::string& stateCode)
        : module(moduleName), field(fieldName), state(stateCode)
    {}

    std::string module;  // lower-camel table name, as requests spell it
    std::string field;   // column name
    std::string state;   // "" , a state code, or "NEC" for the NEC states together
};

class MenuValueCounts {
public:
    MenuValueCounts() = default;

    // {"module", "fieldName", "state", "values": [{"value", "count"}, ...]}
    // with the values in byte order.
    void GetAsJson(GenericTreeElement& node) const;

    std::string module;
    std::string fieldName;
    std::string state;
    std::map<std::string, int32_t> values;
};
