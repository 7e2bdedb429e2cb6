// CountyData.cpp
//
// Loading of the county boundary and point files, the county lookups by state
// and the point-in-county test with its 1000 m tolerance around the outline.
#include "util/CountyData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <Poco/File.h>
#include <Poco/Path.h>

#include "util/ChunkedFile.h"
#include "util/DomainChecks.h"
#include "util/Files.h"
#include "util/Log.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

// The points file stores whole microdegrees, so dividing by this gives degrees: -80250000 becomes
// -80.25.
constexpr double kMicrodegreesPerDegree = 1000000.0;
// About 990 m of latitude: how far the bounding rectangle is widened before the outline is tested.
constexpr double kRectMarginDegrees = 0.0089;
// A point outside every outline still counts as in the county when some edge of the outline lies
// within this distance of it.
constexpr double kOutlineToleranceMetres = 1000.0;

// Any exception from the file system counts as a missing file, so a bad path skips that part of
// the loading instead of failing.
bool FileExists(const std::string& path)
{
    try {
        return Poco::File(path).exists();
    } catch (...) {
        return false;
    }
}

// The leading decimal number of a field, 0 when there is none.
double LeadingDouble(const std::string& field)
{
    return std::strtod(field.c_str(), nullptr);
}

// A (0, 0) point only joins separate parts of a county, so no edge is measured to or from it.
bool IsJoint(const MyPoint& p)
{
    return p.x == 0.0 && p.y == 0.0;
}

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};

}  // namespace

// Goes through a byte array rather than shifting, so the value's sign bit never takes part:
// 0x01020304 becomes 0x04030201.
void FlipIntEndian(int* value)
{
    unsigned char bytes[4];
    std::memcpy(bytes, value, 4);
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
    std::memcpy(value, bytes, 4);
}

std::string CountyInfo::ReadCountyBoundingRectsFromPath(const std::string& boundaryPath)
{
    // Loading happens once: while any boundary is held, every later call returns at once, whatever
    // path it is given, and the points are not reread.
    if (!countyBoundaries.empty())
        return "ok";

    if (FileExists(boundaryPath)) {
        ChunkedFile file(boundaryPath.c_str(), 4096);
        int lineNumber = 0;
        while (!file.IsEof()) {
            std::string line = file.ReadLine();
            lineNumber++;
            std::vector<std::string> fields;
            StringSplit(line, fields, ",");
            // A short line, including the empty string that ReadLine gives at the end of the file,
            // is logged and skipped; lineNumber still counts it, so later messages name the right
            // line.
            if (fields.size() < 8) {
                PrintError("Too few entries in county_boundaries.txt line " + std::to_string(lineNumber));
                continue;
            }
            const std::string& state = fields[0];
            const std::string& fullName = fields[1];
            CountyBoundary boundary;
            boundary.rect = MyRect(LeadingDouble(fields[2]), LeadingDouble(fields[3]), LeadingDouble(fields[4]),
                                   LeadingDouble(fields[5]));
            boundary.start = my_atoi(fields[6].c_str());
            boundary.count = my_atoi(fields[7].c_str());
            // A state and full name that appear twice keep the values of the later line.
            countyBoundaries[state][fullName] = boundary;
            countyDisplayNames[state][fullName] = GetCountyDisplayName(state, fullName);
            simplifiedCountyNames[state][GetSimplifiedCountyName(state, fullName)] = fullName;
        }
    }

    // The points are reread even when the boundary file is missing, and then no boundary refers to
    // them.
    countyPoints.clear();
    Poco::Path pointsPath(boundaryPath);
    pointsPath.setFileName("county_points.bin");
    std::string points = pointsPath.toString();
    if (!FileExists(points))
        return "ok";

    int size = 0;
    std::unique_ptr<unsigned char, FreeDeleter> buffer(ReadBinaryFileIntoBuffer(points.c_str(), &size));
    if (!buffer)
        return PrintMessage("could not read county_points.bin", 0);
    // A file too short for a single value loads no points and still reports "ok".
    if (size < 4)
        return "ok";

    // Pairs of 32-bit values; a lone value left after the last pair has no partner and is ignored.
    size_t pairs = static_cast<size_t>(size) / 8;
    countyPoints.reserve(pairs);
    const unsigned char* bytes = buffer.get();
    for (size_t i = 0; i < pairs; i++) {
        int32_t lon;
        int32_t lat;
        std::memcpy(&lon, bytes + i * 8, 4);
        std::memcpy(&lat, bytes + i * 8 + 4, 4);
        // Values are stored little-endian, so on any other machine both halves of each pair are
        // flipped before use.
        if (!gMachineIsLittleEndian) {
            FlipIntEndian(&lon);
            FlipIntEndian(&lat);
        }
        countyPoints.emplace_back(lon / kMicrodegreesPerDegree, lat / kMicrodegreesPerDegree);
    }
    return "ok";
}

void CountyInfo::GetCountiesForState(const std::string& state, std::vector<std::string>& counties,
                                     bool displayNames) const
{
    counties.clear();
    // A county with no display name is listed by its full name, and the list is sorted again
    // because display names need not follow full-name order.
    auto boundaries = countyBoundaries.find(state);
    if (boundaries == countyBoundaries.end())
        return;
    const std::map<std::string, std::string>* names = nullptr;
    if (displayNames) {
        auto found = countyDisplayNames.find(state);
        if (found != countyDisplayNames.end())
            names = &found->second;
    }
    for (const auto& entry : boundaries->second) {
        if (names) {
            auto name = names->find(entry.first);
            counties.push_back(name != names->end() ? name->second : entry.first);
        } else {
            counties.push_back(entry.first);
        }
    }
    std::sort(counties.begin(), counties.end());
}

std::string CountyInfo::GetCountyFullName(const std::string& state, const std::string& displayName) const
{
    auto names = countyDisplayNames.find(state);
    if (names == countyDisplayNames.end())
        return "";
    // The scan runs in full-name order, so when two counties share a display name the first full
    // name wins.
    for (const auto& entry : names->second) {
        if (entry.second == displayName)
            return entry.first;
    }
    return "";
}

bool CountyBoundary::InCountyBounds(const MyPoint& point, const std::vector<MyPoint>& points) const
{
    // A run that does not lie wholly in the data (also a negative start or
    // count from a damaged boundary file) never matches.
    if (start < 0 || count < 0 || static_cast<long long>(start) + count > static_cast<long long>(points.size()))
        return false;

    // One degree of longitude shrinks by cos(latitude), so the longitude margin is widened to
    // cover about the same ground: at 60 degrees latitude it is 0.0178.
    double dx = kRectMarginDegrees / std::cos(DegreesToRadians(point.y));
    if (!rect.Contains(&point, dx, kRectMarginDegrees))
        return false;

    if (IsPointInPolygon(point, points, start, count))
        return true;
    // The tolerance test needs at least one edge, which takes two points.
    if (count < 2)
        return false;

    // Each edge joins neighbouring points of the run: start 10 and count 4 give edges 10-11, 11-12
    // and 12-13.
    for (int i = start; i + 1 < start + count; i++) {
        const MyPoint& a = points[i];
        const MyPoint& b = points[i + 1];
        if (IsJoint(a) || IsJoint(b))
            continue;
        MyPoint closest;
        DistanceFromLineSegmentToPoint(a.x, a.y, b.x, b.y, point.x, point.y, &closest.x, &closest.y);
        if (DistanceBetweenWorldPoints(&point, &closest, false, true) <= kOutlineToleranceMetres)
            return true;
    }
    return false;
}
