// FacilityValidationInfo.h
//
// Summaries of a facility's chemicals and attachment rows that the
// whole-database revalidation builds and hands to the facility rules in place
// of the child records, which it does not read.
#pragma once

#include <cstdint>

struct FacilityChemicalInfo {
    int32_t numChemicals = 0;
    int32_t numEhsChemicals = 0;        // ehs equal to 1
    int32_t numBelowThresholds = 0;     // belowReportingThresholds set
    int32_t numEhsBelowThresholds = 0;  // both of the above
    int32_t numCarrierListed = 0;       // state field text08 ("Carrier") not blank
};

struct FacilityAttachmentInfo {
    uint8_t numAttachments = 0;
    uint8_t numMissingFiles = 0;  // file absent under <data>/attachments/<facility>/

    // Counters stop at 255 instead of wrapping round to 0.
    static void Increment(uint8_t& counter)
    {
        if (counter < 255)
            ++counter;
    }
};
