// ImportRecordCounts.h
//
// The numbers of records staged from an import file and of the identifier
// conflicts found when the import is compared with the database.
#pragma once

class GenericTreeElement;

class ImportRecordCounts {
public:
    ImportRecordCounts() = default;

    int facilities = 0;
    int chemicals = 0;
    int contacts = 0;
    int totalMatchingRecordIds = 0;
    int totalUnrelatedChildRecordIdMatches = 0;

    // The five counts as integers under their member names.
    void GetAsJson(GenericTreeElement& out) const;
};
