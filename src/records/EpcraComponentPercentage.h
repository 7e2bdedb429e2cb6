// EpcraComponentPercentage.h
//
// A mixture component's share of its mixture: by weight or by volume, and the
// percentage. A part without a table; its two values are columns of the
// component's row and one nested object in the component's JSON.
#pragma once

#include <string>

#include "records/DatabaseRecord.h"

class EpcraComponentPercentage : public DatabaseRecord {
public:
    EpcraComponentPercentage() = default;
    EpcraComponentPercentage(const EpcraComponentPercentage&) = default;
    EpcraComponentPercentage& operator=(const EpcraComponentPercentage&) = default;
    EpcraComponentPercentage(EpcraComponentPercentage&&) = default;
    EpcraComponentPercentage& operator=(EpcraComponentPercentage&&) = default;
    ~EpcraComponentPercentage() override = default;

    // {"weightOrVolume": text, "componentPercentage": double}; unset is -1000000.
    void GetAsJson(GenericTreeElement& node) override;
    // Both keys must be present (a missing one throws); null reads as "null".
    void SetFromJson(GenericTreeElement& node) override;
    DatabaseRecord* Generate() override { return new EpcraComponentPercentage(); }

    std::string weightOrVolume;  // "weight" or "volume" from the pick list
    double componentPercentage = EMPTY_NUMERIC_VALUE;
};
