// ImportIdConflict.h
//
// One record identifier of an import file that is already in the database,
// with what the user needs to decide between the two records.
#pragma once

#include <string>

class GenericTreeElement;

class ImportIdConflict {
public:
    std::string conflictingRecordId;
    std::string existingRecordDescription;
    std::string incomingRecordDescription;
    std::string existingParentRecordId;
    std::string incomingParentRecordId;
    std::string existingLastModifiedDate;
    std::string incomingLastModifiedDate;

    // The seven texts under their member names.
    void GetAsJson(GenericTreeElement& out) const;
};
