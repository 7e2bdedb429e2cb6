// CountyDataResources.cpp
//
// Start-up loading of the county data from the bundle's reference files. Kept
// apart from the reader so that the reader can be used without the frame.
#include "util/CountyData.h"

#include "util/ApplicationServices.h"

std::string CountyInfo::ReadCountyBoundingRects()
{
    return ReadCountyBoundingRectsFromPath(GetApplicationServices().ResourceFilePath("county_boundaries.txt"));
}
