// ModuleRecords.cpp
//
// The collection of deleted record identifiers by module and its JSON form.
#include "editing/ModuleRecords.h"

#include "util/GenericTreeElement.h"

void ModuleRecords::Insert(const std::string& module, const std::string& recordId)
{
    records[module].insert(recordId);
}

void ModuleRecords::Insert(const std::string& module, const std::set<std::string>& recordIds)
{
    records[module].insert(recordIds.begin(), recordIds.end());
}

void ModuleRecords::GetAsJson(GenericTreeElement& out) const
{
    for (const auto& [module, ids] : records) {
        GenericTreeElement array;
        array.SetFromStringSet(ids);
        out.SetObjectPropertyE(module, array);
    }
}
