// ModuleRecords.h
//
// Record identifiers collected by module, as the delete operations report
// the records they removed: modules and identifiers in ascending byte order,
// each identifier at most once.
#pragma once

#include <map>
#include <set>
#include <string>

class GenericTreeElement;

class ModuleRecords {
public:
    void Insert(const std::string& module, const std::string& recordId);
    // Creates the module's entry also for an empty set.
    void Insert(const std::string& module, const std::set<std::string>& recordIds);
    // One array per module; an empty collection leaves out as it was.
    void GetAsJson(GenericTreeElement& out) const;

    std::map<std::string, std::set<std::string>> records;
};
