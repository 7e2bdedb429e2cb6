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
    explicit ListedRecord(const std::string& id, bool selected = false)
        : recordId(id), recordIsSelected(selected) {}

    // "[ recordId = ..., recordIsSelected = true|false ]" for log messages.
    std::string GetAsDebugString() const;
    // Reads the required "recordId" as text; the selected flag is left.
    void SetFromJson(GenericTreeElement& json);
    // Makes the node the object {"recordId": id}.
    void GetAsJson(GenericTreeElement& out) const;

    std::string recordId;
    bool recordIsSelected = false;
};
