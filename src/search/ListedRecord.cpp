// ListedRecord.cpp
//
// The debug text of a list entry, used in the record holder's messages.
#include "search/ListedRecord.h"

std::string ListedRecord::GetAsDebugString() const
{
    return "[ recordId = " + recordId + ", recordIsSelected = " +
           (recordIsSelected ? "true" : "false") + " ]";
}
