// EpcraLatLong.h
//
// A facility's coordinates in decimal degrees; -1000000.0 in either member
// means no value. A part without a table.
#pragma once

#include "records/DatabaseRecord.h"

class EpcraLatLong : public DatabaseRecord {
public:
    EpcraLatLong() = default;

    void GetAsJson(GenericTreeElement& node) override;
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraLatLong(); }
    // Both values unset.
    bool IsEmpty() const override;
    // Neither value unset; a half-filled pair is neither empty nor complete.
    bool IsComplete() const;
    // Within -90..90 and -180..180, bounds included; an empty pair is not valid.
    bool IsValid() const;

    double latitude = EMPTY_NUMERIC_VALUE;
    double longitude = EMPTY_NUMERIC_VALUE;
};
