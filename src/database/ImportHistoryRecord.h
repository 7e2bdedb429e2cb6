// ImportHistoryRecord.h
//
// One row of the main database's ImportHistory table: when an import ran,
// which file it read and how many facilities it brought.
#pragma once

#include <string>

class GenericTreeElement;

class ImportHistoryRecord {
public:
    ImportHistoryRecord() = default;

    // {"importDateTime": ..., "fileName": ..., "numFacilities": n}
    void GetAsJson(GenericTreeElement& node) const;

    std::string importDateTime;
    std::string fileName;
    int numFacilities = 0;
};
