// ListedRecord.cpp
//
// A list entry's JSON form ({"recordId": id}, the selection flag never
// travels) and its debug text, used in the record holder's messages.
#include "records/ListedRecord.h"

#include "util/GenericTreeElement.h"

void ListedRecord::GetAsJson(GenericTreeElement& out) const
{
    if (out.GetType() != GENERIC_TREE_OBJECT)
        out = GenericTreeElement(GENERIC_TREE_OBJECT);
    out.SetObjectPropertyS("recordId", recordId);
}

void ListedRecord::SetFromJson(GenericTreeElement& in)
{
    recordId = in.O("recordId").GetAsString(true);
}

std::string ListedRecord::GetAsDebugString() const
{
    return "[ recordId = " + recordId + ", recordIsSelected = " + (recordIsSelected ? "true" : "false") + " ]";
}
