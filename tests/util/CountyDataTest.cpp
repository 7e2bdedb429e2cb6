// CountyDataTest.cpp
//
// The county reader on small files written by each test (bad lines, short and
// missing point files), the display, simplified and corrected county names, and
// the point-in-county test with its 1000 m tolerance.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "util/CountyData.h"

namespace {

// Degrees of latitude per metre on the sphere of the distance functions.
constexpr double kDegreesPerMetre = 180.0 / (6371000.0 * 3.141592653589793);

// Gives each test its own temporary folder holding county_boundaries.txt and county_points.bin.
// Only BoundaryPath() is passed to the reader, yet points are loaded (see NoBoundaryFile), so the
// points file is found beside the boundary file.
class CountyFiles : public ::testing::Test {
protected:
    std::string BoundaryPath() const { return folder + "/county_boundaries.txt"; }
    std::string PointsPath() const { return folder + "/county_points.bin"; }

    // Binary mode keeps each "\n" as one byte on every platform, so the line numbers in the
    // reader's messages match the text given here.
    void WriteBoundaries(const std::string& text) { std::ofstream(BoundaryPath(), std::ios::binary) << text; }
    // Points in millionths of a degree, little-endian, as the server ships them.
    void WritePoints(const std::vector<std::pair<int32_t, int32_t>>& points, int extraBytes = 0)
    {
        // Each point becomes 8 bytes, x (longitude) then y (latitude), each the low byte first.
        // For example -105000000 is 0xF9BDD3C0 in two's complement and is written as C0 D3 BD F9.
        std::string bytes;
        auto put = [&bytes](int32_t v) {
            // Shifting the unsigned copy is well defined for negative values and yields their
            // two's-complement bytes.
            uint32_t u = static_cast<uint32_t>(v);
            for (int i = 0; i < 4; i++)
                bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
        };
        for (const auto& p : points) {
            put(p.first);
            put(p.second);
        }
        // Four extra bytes form half a point, which the reader must drop rather than read as a
        // partial point.
        bytes.append(extraBytes, '\x7f');
        std::ofstream(PointsPath(), std::ios::binary) << bytes;
    }

    // temp is declared before folder, which refers to temp.path, so the reference stays valid for
    // the fixture's life.
    TempFolder temp;
    const std::string& folder = temp.path;
};

// An L-shaped county: a one-degree square near Denver with its north-west
// quarter cut out, so the inner edge at latitude 39.5 lies well inside the
// bounding rectangle. Then a triangle, the last run of the file. Rings are
// closed (last point = first) as in the shipped file: the edge back to the
// first point is only measured when it is written out.
const std::vector<std::pair<int32_t, int32_t>> kPoints = {
    {-105000000, 39000000}, {-104000000, 39000000}, {-104000000, 40000000}, {-104500000, 40000000},
    {-104500000, 39500000}, {-105000000, 39500000}, {-105000000, 39000000}, {-103000000, 39000000},
    {-102000000, 39000000}, {-103000000, 40000000}, {-103000000, 39000000},
};
// Fields are state, name, the rectangle (x1, y1, x2, y2) and then start and count into the points.
// Ell takes kPoints[0..6], Tri takes kPoints[7..10], and Orleans has an empty run.
const char* kBoundaries = "CO,Ell County,-105.0,39.0,-104.0,40.0,0,7\n"
                          "CO,Tri County,-103.0,39.0,-102.0,40.0,7,4\n"
                          "LA,Orleans Parish,-90.14,29.86,-89.62,30.2,0,0\n";

}  // namespace

TEST_F(CountyFiles, LoadsCountiesAndPoints)
{
    WriteBoundaries(std::string(kBoundaries) +
                    "VA,Fairfax County,1,2,3,4,0\n"  // seven fields: skipped
                    "\n"
                    "VA,Fairfax city,x,2.5abc,3,4,0,0,extra\n"
                    "VA,Arlington County,1,2,3,4,0,0\n");
    WritePoints(kPoints, 4);  // a lone value after the last point is ignored

    CountyInfo info;
    ::testing::internal::CaptureStderr();
    // Rejected lines are reported on stderr while the call still returns "ok", so stderr is
    // captured to check the messages.
    ASSERT_EQ(info.ReadCountyBoundingRectsFromPath(BoundaryPath()), "ok");
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Too few entries in county_boundaries.txt line 4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Too few entries in county_boundaries.txt line 5\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("line 6"), std::string::npos) << log;
    // 11 points from 88 bytes; the 4 trailing bytes add no point.
    EXPECT_EQ(info.countyPoints.size(), kPoints.size());
    // {-104000000, 39000000} divided by a million gives (-104.0, 39.0), with the first value as x.
    EXPECT_DOUBLE_EQ(info.countyPoints[1].x, -104.0);
    EXPECT_DOUBLE_EQ(info.countyPoints[1].y, 39.0);

    // The pre-filled entry shows the vector is cleared before it is filled.
    std::vector<std::string> counties = {"left over"};
    info.GetCountiesForState("VA", counties, false);
    // The names come out in name order rather than file order, and the rejected Fairfax County is
    // absent.
    EXPECT_EQ(counties, (std::vector<std::string>{"Arlington County", "Fairfax city"}));
    info.GetCountiesForState("VA", counties, true);
    // With true, display names are returned: "Arlington County" loses its suffix, while "Fairfax
    // city" keeps it.
    EXPECT_EQ(counties, (std::vector<std::string>{"Arlington", "Fairfax city"}));
    info.GetCountiesForState("WY", counties, true);
    EXPECT_TRUE(counties.empty());

    // Non-numbers read as 0 and a number's leading digits count.
    const CountyBoundary& city = info.countyBoundaries["VA"]["Fairfax city"];
    // "x" reads as 0, and "2.5abc" reads as 2.5.
    EXPECT_EQ(city.rect.x1, 0);
    EXPECT_EQ(city.rect.y1, 2.5);

    // Lookup is by display name within one state and is case-sensitive.
    EXPECT_EQ(info.GetCountyFullName("LA", "Orleans"), "Orleans Parish");
    EXPECT_EQ(info.GetCountyFullName("LA", "orleans"), "");
    EXPECT_EQ(info.GetCountyFullName("TX", "Orleans"), "");

    // Loaded once: a second call changes nothing even when the files are gone.
    std::remove(PointsPath().c_str());
    // The second call reloads nothing, so deleting the points file leaves the 11 points in place.
    EXPECT_EQ(info.ReadCountyBoundingRectsFromPath(BoundaryPath()), "ok");
    EXPECT_EQ(info.countyPoints.size(), kPoints.size());
}

TEST_F(CountyFiles, MissingOrShortPointsFile)
{
    WriteBoundaries(kBoundaries);
    CountyInfo withoutPoints;
    ASSERT_EQ(withoutPoints.ReadCountyBoundingRectsFromPath(BoundaryPath()), "ok");
    std::vector<std::string> counties;
    withoutPoints.GetCountiesForState("CO", counties, true);
    EXPECT_EQ(counties, (std::vector<std::string>{"Ell", "Tri"}));
    // With no points loaded, Ell's run of 0 to 7 lies outside the data, so a point inside its
    // rectangle still fails.
    EXPECT_FALSE(withoutPoints.countyBoundaries["CO"]["Ell County"].InCountyBounds(MyPoint(-104.2, 39.2),
                                                                                   withoutPoints.countyPoints));

    // Three bytes are fewer than one 8-byte point, so the file yields no points and loading still
    // succeeds.
    std::ofstream(PointsPath(), std::ios::binary) << "abc";
    CountyInfo shortPoints;
    EXPECT_EQ(shortPoints.ReadCountyBoundingRectsFromPath(BoundaryPath()), "ok");
    EXPECT_TRUE(shortPoints.countyPoints.empty());
}

// Opening a directory as the points file fails. This failure, unlike a missing file, makes the
// call return a message instead of "ok".
TEST_F(CountyFiles, UnreadablePointsFileStopsLoading)
{
    WriteBoundaries(kBoundaries);
    // A folder under the points file's name exists but cannot be read as a file.
    ASSERT_TRUE(Poco::File(PointsPath()).createDirectory());
    CountyInfo info;
    std::string status = info.ReadCountyBoundingRectsFromPath(BoundaryPath());
    EXPECT_NE(status, "ok");
    EXPECT_NE(status.find("could not read county_points.bin"), std::string::npos) << status;
}

TEST_F(CountyFiles, NoBoundaryFile)
{
    WritePoints(kPoints);
    CountyInfo info;
    ASSERT_EQ(info.ReadCountyBoundingRectsFromPath(BoundaryPath()), "ok");
    EXPECT_EQ(info.countyPoints.size(), kPoints.size());  // the points are still read
    EXPECT_EQ(info.GetCountyFullName("CO", "Ell"), "");
    // Names are trimmed and renamed even when no boundaries are loaded.
    EXPECT_EQ(info.CorrectCountyName("AK", " Wade Hampton Census Area "), "Kusilvak Census Area");
}

TEST_F(CountyFiles, InCountyBoundsTolerance)
{
    WriteBoundaries(kBoundaries);
    WritePoints(kPoints);
    CountyInfo info;
    ASSERT_EQ(info.ReadCountyBoundingRectsFromPath(BoundaryPath()), "ok");
    const CountyBoundary& ell = info.countyBoundaries["CO"]["Ell County"];
    const CountyBoundary& tri = info.countyBoundaries["CO"]["Tri County"];

    // With kDegreesPerMetre near 8.99e-6, 999 m is about 0.00898 degrees. Points near the
    // polygon's edges pass within 1000 m, but the rectangle check is widened by somewhere between
    // 985 m and 995 m, so a point 995 m outside it fails before any edge is measured.
    const struct {
        const char* what;
        double x, y;
        bool expected;
    } cases[] = {
        {"inside", -104.2, 39.2, true},
        {"on the outline", -104.0, 39.7, true},
        {"in the cut-out, 999 m from the inner edge", -104.8, 39.5 + 999 * kDegreesPerMetre, true},
        {"in the cut-out, 1001 m from the inner edge", -104.8, 39.5 + 1001 * kDegreesPerMetre, false},
        {"985 m north of the north edge", -104.2, 40.0 + 985 * kDegreesPerMetre, true},
        {"995 m north: beyond the widened rectangle", -104.2, 40.0 + 995 * kDegreesPerMetre, false},
        {"far away", -100.0, 35.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ell.InCountyBounds(MyPoint(c.x, c.y), info.countyPoints), c.expected) << c.what;

    // The last run of the file is tested like any other.
    EXPECT_TRUE(tri.InCountyBounds(MyPoint(-102.8, 39.2), info.countyPoints));
    // The point (-102.1, 39.8) lies inside Tri's rectangle but beyond the edge from (-102, 39) to
    // (-103, 40), which satisfies x + y = -63. Its distance from that edge is (-62.3 + 63) / √2,
    // about 0.49 degrees, far beyond 1000 m.
    EXPECT_FALSE(tri.InCountyBounds(MyPoint(-102.1, 39.8), info.countyPoints));

    // Runs that do not lie in the data never match.
    CountyBoundary broken = ell;
    // Start 0 plus count 100 runs past the 11 points.
    broken.count = 100;
    EXPECT_FALSE(broken.InCountyBounds(MyPoint(-104.2, 39.2), info.countyPoints));
    broken.start = -3;
    broken.count = 7;
    EXPECT_FALSE(broken.InCountyBounds(MyPoint(-104.2, 39.2), info.countyPoints));
    broken.start = 0;
    broken.count = -1;
    EXPECT_FALSE(broken.InCountyBounds(MyPoint(-104.2, 39.2), info.countyPoints));

    // A count of 0 before the end takes the rest of the points as the ring, without the segment test.
    CountyBoundary rest = tri;
    // Starting at 7, the remaining points are the same four that form the triangle. The first
    // point below lies 500 * kDegreesPerMetre degrees of longitude west of the edge at x = -103,
    // which is about 386 m at latitude 39.5; it fails without the segment test.
    rest.count = 0;
    EXPECT_TRUE(rest.InCountyBounds(MyPoint(-102.8, 39.2), info.countyPoints));
    EXPECT_FALSE(rest.InCountyBounds(MyPoint(-103.0 - 500 * kDegreesPerMetre, 39.5), info.countyPoints));
    // Dividing by 0.77, roughly cos 39.5°, puts the point about 500 m west on the ground. That is
    // within 1000 m, so the edge test accepts it.
    EXPECT_TRUE(tri.InCountyBounds(MyPoint(-103.0 - 500 * kDegreesPerMetre / 0.77, 39.5), info.countyPoints));
}

// The table fixes which suffixes are dropped. "County" is kept for some names in VA, MD and MO,
// "Parish" is dropped only in LA, and "Municipio" is dropped in PR. A lower-case suffix or state
// code changes the result, and a name that is only "County" becomes empty.
TEST(CountyNames, DisplayNames)
{
    const struct {
        const char* state;
        const char* full;
        const char* display;
    } cases[] = {
        {"VA", "Fairfax County", "Fairfax County"},
        {"VA", "Arlington County", "Arlington"},
        {"VA", "Fairfax city", "Fairfax city"},
        {"VA", "Roanoke County", "Roanoke County"},
        {"MD", "Baltimore County", "Baltimore County"},
        {"MD", "Baltimore city", "Baltimore city"},
        {"MO", "St. Louis County", "St. Louis County"},
        {"MO", "St. Charles County", "St. Charles"},
        {"CO", "Adams County", "Adams"},
        {"CO", "Adams county", "Adams county"},
        {"LA", "Orleans Parish", "Orleans"},
        {"TX", "Orleans Parish", "Orleans Parish"},
        {"PR",
         "Mayag\xC3\xBC"
         "ez Municipio",
         "Mayag\xC3\xBC"
         "ez"},
        {"AK", "Anchorage Municipality", "Anchorage Municipality"},
        {"va", "Fairfax County", "Fairfax"},
        {"CO", "County", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountyInfo::GetCountyDisplayName(c.state, c.full), c.display) << c.state << " " << c.full;
}

// Simplified names are lower case with spaces and punctuation removed, ñ folded to n and suffixes
// dropped. "Island" is dropped only in VI, and "St." becomes "st" rather than "saint".
TEST(CountyNames, SimplifiedNames)
{
    const struct {
        const char* state;
        const char* county;
        const char* simplified;
    } cases[] = {
        {"VI", "St. Croix Island", "stcroix"},
        {"AK", "St. Croix Island", "stcroixisland"},
        {"MO", "St. Louis County", "stlouis"},
        {"MO", "Saint Louis", "saintlouis"},
        {"MD", "Baltimore County", "baltimore"},
        {"MD", "Baltimore city", "baltimore"},
        {"AK", "Juneau City and Borough", "juneau"},
        {"AK", "Kusilvak Census Area", "kusilvak"},
        {"NM",
         "Do\xC3\xB1"
         "a Ana County",
         "donaana"},
        {"PR",
         "A\xC3\xB1"
         "asco Municipio",
         "anasco"},
        {"LA", "  ST. JOHN THE BAPTIST PARISH\t", "stjohnthebaptist"},
        {"DC", "District of Columbia", "districtofcolumbia"},
        {"AS", "Eastern District", "eastern"},
        {"CO", "County", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountyInfo::GetSimplifiedCountyName(c.state, c.county), c.simplified) << c.state << " " << c.county;
}

// Every rectangle and run is zero because only the names are used for correction.
TEST_F(CountyFiles, CorrectedNames)
{
    WriteBoundaries("AK,Kusilvak Census Area,0,0,0,0,0,0\n"
                    "AK,Prince of Wales-Hyder Census Area,0,0,0,0,0,0\n"
                    "SD,Oglala Lakota County,0,0,0,0,0,0\n"
                    "VA,Alleghany County,0,0,0,0,0,0\n"
                    "VA,Fairfax County,0,0,0,0,0,0\n"
                    "VA,Fairfax city,0,0,0,0,0,0\n"
                    "LA,Orleans Parish,0,0,0,0,0,0\n"
                    "NM,Do\xC3\xB1"
                    "a Ana County,0,0,0,0,0,0\n");
    CountyInfo info;
    ASSERT_EQ(info.ReadCountyBoundingRectsFromPath(BoundaryPath()), "ok");
    // The results are either a fixed rename, a loaded county's display name matched regardless of
    // case and surrounding spaces, an empty string, or the input left as given or trimmed. "SD
    // shannon" and the blank AK name come back unchanged.
    const struct {
        const char* state;
        const char* county;
        const char* corrected;
    } cases[] = {
        {"AK", "Wrangell-Petersburg Census Area", ""},
        {"AK", "skagway-hoonah-angoon", ""},
        {"AK", "Other", "Other"},
        {"AK", "  ", "  "},
        {"AK", "Wade Hampton Census Area", "Kusilvak Census Area"},
        {"AK", "Prince of Wales-Outer Ketchikan", "Prince of Wales-Hyder Census Area"},
        {"SD", "Shannon County", "Oglala Lakota"},
        {"SD", "shannon", "shannon"},
        {"VA", "Clifton Forge city", "Alleghany"},
        {"VA", "fairfax city", "Fairfax City"},
        {"VA", " FAIRFAX ", "Fairfax County"},
        {"MD", "Baltimore", "Baltimore County"},
        {"MO", "St. Louis City", "St. Louis City"},
        {"LA", "ORLEANS parish", "Orleans"},
        {"LA", "Orleans", "Orleans"},
        {"NM", "Dona Ana",
         "Do\xC3\xB1"
         "a Ana"},
        {"TX", " Harris County ", "Harris County"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(info.CorrectCountyName(c.state, c.county), c.corrected) << c.state << " \"" << c.county << '"';
}

// The four bytes are reversed, so flipping twice restores the value.
TEST(CountyNames, FlipIntEndian)
{
    int value = 0x01020304;
    FlipIntEndian(&value);
    EXPECT_EQ(value, 0x04030201);
    FlipIntEndian(&value);
    EXPECT_EQ(value, 0x01020304);
}
