// MenuFields.cpp
//
// The JSON form of menu value counts and the NEC state group.
#include "database/MenuFields.h"

#include "util/GenericTreeElement.h"

void MenuValueCounts::GetAsJson(GenericTreeElement& node) const
{
    // Assigning a fresh object discards whatever the node held before.
    node = GenericTreeElement(GENERIC_TREE_OBJECT);
    node.SetObjectPropertyS("module", module);
    node.SetObjectPropertyS("fieldName", fieldName);
    node.SetObjectPropertyS("state", state);
    GenericTreeElement list(GENERIC_TREE_ARRAY);
    // Each map entry becomes one {"value", "count"} object. An empty map gives an empty "values"
    // array rather than a missing property.
    for (const auto& entry : values) {
        GenericTreeElement item(GENERIC_TREE_OBJECT);
        item.SetObjectPropertyS("value", entry.first);
        item.SetObjectPropertyI("count", entry.second);
        list.PushArrayElement(item);
    }
    node.SetObjectPropertyE("values", list);
}
