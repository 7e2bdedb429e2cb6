// CountyData.h
//
// The counties (and county equivalents) of every state: their full and display
// names for the menus, the correction of typed and imported county names, and
// their outlines, loaded once at start-up, for testing a facility's location.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "util/Geometry.h"

// One county: its bounding rectangle in degrees and its run of outline points
// in the shared point vector (points start to start + count - 1). A (0, 0)
// point in the run joins separate parts of the county.
class CountyBoundary {
public:
    // Whether the point (longitude, latitude) lies in the county or within
    // 1000 m of its outline; points is the shared vector (countyPoints).
    bool InCountyBounds(const MyPoint& point, const std::vector<MyPoint>& points) const;

    MyRect rect;
    int start = 0;
    int count = 0;
};

class CountyInfo {
public:
    CountyInfo() = default;
    ~CountyInfo() = default;
    CountyInfo(const CountyInfo&) = delete;
    CountyInfo& operator=(const CountyInfo&) = delete;

    // Loads "county_boundaries.txt" and "county_points.bin" from the bundle's
    // reference files. "ok", also when the files are missing; otherwise the
    // message logged when the points file exists but cannot be read.
    std::string ReadCountyBoundingRects();
    // The same from a given boundary file; the points file is looked for in
    // the same folder.
    std::string ReadCountyBoundingRectsFromPath(const std::string& boundaryPath);

    // Empties counties, then fills it with the state's full names (or display
    // names), sorted byte-wise; empty for a state not in the data.
    void GetCountiesForState(const std::string& state, std::vector<std::string>& counties, bool displayNames) const;

    // The name the menus show: Adams County gives Adams, Orleans Parish in LA
    // gives Orleans; VA, MD and MO county twins of independent cities keep "County".
    static std::string GetCountyDisplayName(const std::string& state, const std::string& fullName);

    // A key that ignores case, accents, punctuation, spacing and the kind of
    // county: St. Louis County gives stlouis, Baltimore city gives baltimore.
    static std::string GetSimplifiedCountyName(const std::string& state, const std::string& county);

    // The full name of the state's first county (in full-name order) whose
    // display name is exactly displayName; empty when none.
    std::string GetCountyFullName(const std::string& state, const std::string& displayName) const;

    // Maps a county as typed or imported onto the display name the data uses,
    // applying renamed counties and city/county twins; empty for areas that
    // were split with no single successor.
    std::string CorrectCountyName(const std::string& state, const std::string& county) const;

    // state -> full county name -> boundary
    std::map<std::string, std::map<std::string, CountyBoundary>> countyBoundaries;
    // every county's outline, one run after another, as in the points file
    std::vector<MyPoint> countyPoints;
    // state -> full county name -> display name
    std::map<std::string, std::map<std::string, std::string>> countyDisplayNames;
    // state -> simplified county name -> full county name
    std::map<std::string, std::map<std::string, std::string>> simplifiedCountyNames;
};

// Reverses the order of the four bytes of the value in place.
void FlipIntEndian(int* value);
