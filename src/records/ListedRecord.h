// ListedRecord.h
//
// One entry of a list or found set: a record identifier and whether the user
// has selected it.
#pragma once

#include <string>

class GenericTreeElement;

class ListedRecord {
public:
    ListedRecord() = default;
    explicit ListedRecord(const std::string& id, bool selected = false) : recordId(id), recordIsSelected(selected) {}

    // Makes out an object (when it is not one) holding "recordId".
    void GetAsJson(GenericTreeElement& out) const;
    // Takes "recordId" as text (null reads "null"); a missing key throws as
    // the tree does and leaves the identifier unchanged.
    void SetFromJson(GenericTreeElement& in);

    // "[ recordId = ..., recordIsSelected = true|false ]" for log messages.
    std::string GetAsDebugString() const;

    std::string recordId;
    bool recordIsSelected = false;
};
