// county_load.cpp
//
// Start-up cost of the county data (parsing the boundary file and converting
// the points file) beside a bare read of the same bytes, and the cost of one
// point-in-county test beside the bare polygon test on the same run.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "util/CountyData.h"
#include "support/BenchTiming.h"
#include "support/BenchScale.h"

namespace {

// Both paths are built at compile time from INVORA_SOURCE_DIR.
const std::string kBoundaries = INVORA_SOURCE_DIR "/resources/county_boundaries.txt";
const std::string kPoints = INVORA_SOURCE_DIR "/resources/county_points.bin";

// The file's bytes into memory in one read, nothing parsed.
size_t BareRead(const std::string& path)
{
    // Opening at the end makes tellg give the file size. The buffer is filled in one read, and
    // gcount reports the bytes actually read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<size_t>(in.gcount());
}

}  // namespace

int main()
{
    // Each side is timed over several loads and divided by the count, giving the time per load.
    const int loads = BenchCount(20, 1);
    size_t bareBytes = 0;
    // bareBytes adds up over every load, so the printout divides it by loads to show the bytes of
    // one load.
    double bare = Seconds([&] {
                      for (int i = 0; i < loads; i++)
                          bareBytes += BareRead(kBoundaries) + BareRead(kPoints);
                  }) /
        loads;
    size_t counties = 0, points = 0;
    double ours = Seconds([&] {
                      for (int i = 0; i < loads; i++) {
                          CountyInfo info;
                          // Returning from the lambda stops the remaining loads, but the time is
                          // still divided by the full count of loads.
                          if (info.ReadCountyBoundingRectsFromPath(kBoundaries) != "ok") {
                              std::printf("county data did not load\n");
                              return;
                          }
                          // Reset on each load, so the printed counts are those of the last load.
                          counties = 0;
                          for (const auto& state : info.countyBoundaries)
                              counties += state.second.size();
                          points = info.countyPoints.size();
                      }
                  }) /
        loads;
    std::printf("county load: %zu counties, %zu points in %.2f ms; bare read of the same %zu bytes %.2f ms; "
                "ratio %.1f (goal: well under 1000 ms)\n",
                counties, points, ours * 1e3, bareBytes / loads, bare * 1e3, ours / bare);

    CountyInfo info;
    info.ReadCountyBoundingRectsFromPath(kBoundaries);
    struct Probe {
        const char* state;
        const char* county;
        double x, y;
    };
    const Probe probes[] = {
        {"CO", "Denver County", -104.9903, 39.7392},             // inside
        {"CO", "Jefferson County", -104.9903, 39.7392},          // outside its rectangle
        {"CO", "Denver County", -105.0800, 39.7000},             // Lakewood: in the rectangle, the segment walk runs
        {"CA", "San Bernardino County", -116.0, 34.5},           // large county, inside
        {"AK", "Aleutians West Census Area", -176.6581, 51.88},  // many parts
    };
    const int rounds = BenchCount(200000, 10);
    for (const Probe& p : probes) {
        const CountyBoundary& county = info.countyBoundaries[p.state][p.county];
        MyPoint point(p.x, p.y);
        int hits = 0, bareHits = 0;
        // hits adds up over every round, so any nonzero total prints "in".
        double test = Seconds([&] {
                          for (int i = 0; i < rounds; i++)
                              hits += county.InCountyBounds(point, info.countyPoints);
                      }) /
            rounds;
        // The bare test runs IsPointInPolygon over the county's own range of countyPoints, from
        // start for count points.
        double polygon = Seconds([&] {
                             for (int i = 0; i < rounds; i++)
                                 bareHits += IsPointInPolygon(point, info.countyPoints, county.start, county.count);
                         }) /
            rounds;
        // The ratio is the per-test time over the bare polygon time, so, for example, 2.0 means
        // the county test took twice as long.
        std::printf("in %s, %s (%d points): %.3f us per test (%s); bare polygon test %.3f us (%s); ratio %.1f\n",
                    p.county, p.state, county.count, test * 1e6, hits ? "in" : "out", polygon * 1e6,
                    bareHits ? "in" : "out", test / polygon);
    }

    // Validation's fallback when the county name is unknown: every county of the state.
    MyPoint denver(-104.9903, 39.7392);
    int found = 0;
    const int stateRounds = BenchCount(20000, 10);
    // Each pass tests every Colorado county against one point, and found adds up the matches over
    // all passes.
    double state = Seconds([&] {
                       for (int i = 0; i < stateRounds; i++)
                           for (const auto& county : info.countyBoundaries["CO"])
                               found += county.second.InCountyBounds(denver, info.countyPoints);
                   }) /
        stateRounds;
    // found / stateRounds gives the matches per pass. For example, one matching county per pass
    // makes found equal stateRounds, which prints 1.
    std::printf("every county of CO (%zu) for downtown Denver: %.3f us, %d match(es)\n",
                info.countyBoundaries["CO"].size(), state * 1e6, found / stateRounds);
    return 0;
}
