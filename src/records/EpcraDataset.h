// EpcraDataset.h
//
// The contents of one data-standard file being read: its reporting year and
// its facilities and contacts. A part without a table.
#pragma once

#include <vector>

#include "records/EpcraContact.h"
#include "records/EpcraFacility.h"

class EpcraDataset : public DatabaseRecord {
public:
    EpcraDataset() = default;
    EpcraDataset(EpcraDataset&&) = default;
    // Moves the year and both lists; the base members are copied.
    EpcraDataset& operator=(EpcraDataset&& other);

    void GetAsJson(GenericTreeElement& node) override;
    // Reads "reportYear"; the arrays must be present and each element must
    // read, but the lists are left as they were.
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraDataset(); }

    std::string reportYear;
    std::vector<EpcraFacility> facilities;
    std::vector<EpcraContact> contacts;
};
