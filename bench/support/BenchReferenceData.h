// BenchReferenceData.h
//
// The reference data the server loads at start-up and the rules consult (the
// chemical list, the NAICS codes and the county outlines), read from the
// source tree's resources by a benchmark that runs the application in its own
// process. Each benchmark executable defines INVORA_SOURCE_DIR.
#pragma once

#include <string>

#include "app/InvoraApplication.h"
#include "app/ReferenceFiles.h"

inline void LoadBenchReferenceData()
{
    const std::string resources = std::string(INVORA_SOURCE_DIR) + "/resources/";
    ReadListOfListsFile(resources + "list_of_lists.txt", gQVF._listOfListsChemicals,
                        gQVF._listOfListsFlaggedCasNumbers);
    ReadNaicsFile(resources + "naics.txt", gQVF._naicsCodeSet, gQVF._naicsCodes);
    gQVF._countyInfo.ReadCountyBoundingRectsFromPath(resources + "county_boundaries.txt");
}
