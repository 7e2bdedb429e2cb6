// ValidationProblem.cpp
//
// The JSON form of one validation finding, as the record page and the problem
// list receive it.
#include "records/DatabaseRecord.h"

#include "util/GenericTreeElement.h"

void DatabaseRecord::ValidationProblem::GetAsJson(GenericTreeElement& out) const
{
    out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("module", module);
    out.SetObjectPropertyI("moduleItemIndex", moduleItemIndex);
    out.SetObjectPropertyS("moduleItemName", moduleItemName);
    out.SetObjectPropertyS("submodule", submodule);
    out.SetObjectPropertyI("submoduleItemIndex", submoduleItemIndex);
    out.SetObjectPropertyS("submoduleItemName", submoduleItemName);
    out.SetObjectPropertyS("fieldName", fieldName);
    // The details only mean something beside a main text.
    if (!customText.empty()) {
        out.SetObjectPropertyS("customText", customText);
        out.SetObjectPropertyS("customDetailsText", customDetailsText);
    }
    out.SetObjectPropertyI("flags", static_cast<long long>(flags));
    out.SetObjectPropertyI("specialType", static_cast<long long>(specialType));
}
