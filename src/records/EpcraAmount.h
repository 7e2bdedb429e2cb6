// EpcraAmount.h
//
// The amount held at one storage location: a unit and a number. A part
// without a table of its own; its two values are columns of the storage
// location's row and one nested object in the storage location's JSON.
#pragma once

#include <string>

#include "records/DatabaseRecord.h"

class EpcraAmount : public DatabaseRecord {
public:
    EpcraAmount() = default;
    EpcraAmount(const EpcraAmount&) = default;
    EpcraAmount& operator=(const EpcraAmount&) = default;
    EpcraAmount(EpcraAmount&&) = default;
    EpcraAmount& operator=(EpcraAmount&&) = default;
    ~EpcraAmount() override = default;

    // {"unit": text, "amount": double}; an unset amount is sent as -1000000.
    void GetAsJson(GenericTreeElement& node) override;
    // Both keys must be present (a missing one throws); null reads as "null".
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraAmount(); }

    std::string unit;
    double amount = EMPTY_NUMERIC_VALUE;
};
