// ImportStagingResult.h
//
// What the last staging pass of an import left for the integration to check:
// whether it was valid, whether the user cancelled it, and the stamp of the
// request that ran it. Integration refuses a pass that does not match.
#pragma once

#include <string>

struct ImportStagingResult {
    bool valid = false;      // accepted, and no problem in an error category
    bool cancelled = false;  // the user cancelled the pass
    std::string stamp;       // "importDateTimeStamp" of the pass, empty when none ran
};
