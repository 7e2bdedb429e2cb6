// ReferenceDataTest.cpp
//
// Checks the reference files the server ships against known facts: CAS numbers
// and their EHS flag, NAICS 2022 codes and titles, and real places inside and
// outside their counties on the shipped county outlines.
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/CountyData.h"

namespace {

// INVORA_SOURCE_DIR must be a string literal supplied by the build, since it is joined to
// "/resources" by literal concatenation.
const std::string kResources = INVORA_SOURCE_DIR "/resources";

// Opened in binary mode, so a carriage return before each newline would stay in the line; a
// missing file gives an empty vector, which the size checks in the tests then catch.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// getline on tabs drops a trailing empty field, so one is appended: a<TAB>b<TAB> gives three
// fields, while an empty line gives none.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.push_back("");
    return fields;
}

}  // namespace

TEST(ReferenceData, ListOfListsCasNumbers)
{
    // The first line is the header; each data line must have exactly three tab-separated fields:
    // CAS number, EHS flag T or F, and a non-empty third field.
    std::vector<std::string> lines = ReadLines(kResources + "/list_of_lists.txt");
    ASSERT_GT(lines.size(), 1000u);
    EXPECT_EQ(SplitTabs(lines[0])[0], "cas");
    // Collects every flag seen per CAS number, so a number listed both as T and as F reads back as
    // FT and fails its expected single flag.
    std::map<std::string, std::set<std::string>> flagsByCas;
    int ehs = 0;
    for (size_t i = 1; i < lines.size(); i++) {
        std::vector<std::string> fields = SplitTabs(lines[i]);
        ASSERT_EQ(fields.size(), 3u) << "line " << i + 1 << ": " << lines[i];
        EXPECT_TRUE(fields[1] == "T" || fields[1] == "F") << "line " << i + 1;
        EXPECT_FALSE(fields[2].empty()) << "line " << i + 1;
        flagsByCas[fields[0]].insert(fields[1]);
        // The bool adds as 0 or 1, counting the T rows.
        ehs += fields[1] == "T";
    }
    EXPECT_EQ(ehs, 355);  // the size of the EHS list

    const struct {
        const char* cas;
        const char* expected;
    } cases[] = {
        {"7664-41-7", "T"},   // ammonia
        {"7782-50-5", "T"},   // chlorine
        {"7664-93-9", "T"},   // sulfuric acid
        {"107-02-8", "T"},    // acrolein
        {"7664-39-3", "T"},   // hydrogen fluoride
        {"74-90-8", "T"},     // hydrogen cyanide
        {"75-44-5", "T"},     // phosgene
        {"13463-39-3", "T"},  // nickel carbonyl
        {"", "T"},            // Organorhodium Complex (PMN-82-147), which has no CAS number
        {"71-43-2", "F"},     // benzene: listed, not EHS
        {"108-88-3", "F"},    // toluene
        {"67-56-1", "F"},     // methanol
        {"7732-18-5", ""},    // water: not listed
        {"7647-14-5", ""},    // sodium chloride: not listed
    };
    for (const auto& c : cases) {
        auto found = flagsByCas.find(c.cas);
        // Flags are joined in set order; an empty result means the CAS number is absent from the
        // file.
        std::string flags;
        if (found != flagsByCas.end())
            for (const std::string& flag : found->second)
                flags += flag;
        EXPECT_EQ(flags, c.expected) << c.cas;
    }
}

TEST(ReferenceData, NaicsCodes)
{
    std::vector<std::string> lines = ReadLines(kResources + "/naics.txt");
    // An exact line count, so an added, lost or blank line fails.
    EXPECT_EQ(lines.size(), 1012u);  // every six-digit code of NAICS 2022
    std::map<std::string, std::string> titles;
    for (const std::string& line : lines) {
        // At least eight characters: six digits, a space and a non-empty title.
        ASSERT_GT(line.size(), 7u) << line;
        EXPECT_EQ(line[6], ' ') << line;
        // The first non-digit must sit at 6, so the code has exactly six digits and nothing but
        // digits before the space.
        EXPECT_EQ(line.find_first_not_of("0123456789"), 6u) << line;
        // emplace returns false for a code already seen, so repeated codes are reported.
        EXPECT_TRUE(titles.emplace(line.substr(0, 6), line.substr(7)).second) << "repeated " << line;
    }
    const struct {
        const char* code;
        const char* title;
    } cases[] = {
        {"111110", "Soybean Farming"},
        {"211120", "Crude Petroleum Extraction"},
        {"212220", "Gold Ore and Silver Ore Mining"},
        {"221112", "Fossil Fuel Electric Power Generation"},
        {"324110", "Petroleum Refineries"},
        {"325311", "Nitrogenous Fertilizer Manufacturing"},
        {"424690", "Other Chemical and Allied Products Merchant Wholesalers"},
        {"449110", "Furniture Retailers"},
        {"455211", "Warehouse Clubs and Supercenters"},
        {"493110", "General Warehousing and Storage"},
        {"517111", "Wired Telecommunications Carriers"},
        {"562211", "Hazardous Waste Treatment and Disposal"},
        {"454110", nullptr},  // 2017 codes that 2022 dropped
        {"211111", nullptr},
    };
    for (const auto& c : cases) {
        auto found = titles.find(c.code);
        // A null title marks a code that must be absent; any other listed code must be present
        // with exactly the expected title.
        if (c.title == nullptr)
            EXPECT_EQ(found, titles.end()) << c.code;
        else if (found == titles.end())
            ADD_FAILURE() << "missing " << c.code;
        else
            EXPECT_EQ(found->second, c.title) << c.code;
    }
}

TEST(ReferenceData, UrlFilesHoldOnlyComments)
{
    for (const char* name : {"urls.txt", "helpUrls.txt"}) {
        std::vector<std::string> lines = ReadLines(kResources + "/" + name);
        EXPECT_FALSE(lines.empty()) << name;
        for (const std::string& line : lines)
            EXPECT_TRUE(line.empty() || line.rfind("//", 0) == 0) << name << ": " << line;
    }
}

class ShippedCounties : public ::testing::Test {
protected:
    // Runs once before the suite's first test; a load result other than ok fails the setup.
    static void SetUpTestSuite()
    {
        info = std::make_unique<CountyInfo>();
        ASSERT_EQ(info->ReadCountyBoundingRectsFromPath(kResources + "/county_boundaries.txt"), "ok");
    }
    static void TearDownTestSuite() { info.reset(); }
    // Looks the county up by its full name; an unknown state gives false quietly, but an unknown
    // county in a known state also records a failure, so a misspelled case name shows up.
    static bool In(const char* state, const char* fullName, double longitude, double latitude)
    {
        auto counties = info->countyBoundaries.find(state);
        if (counties == info->countyBoundaries.end())
            return false;
        auto county = counties->second.find(fullName);
        if (county == counties->second.end()) {
            ADD_FAILURE() << "no county " << fullName << " in " << state;
            return false;
        }
        // Longitudes east of 170 are stored west of -180, as facilities' are tested.
        if (longitude > 170)
            longitude -= 360;
        // The county holds a start and count into the shared countyPoints array, so the points
        // vector is passed in alongside it.
        return county->second.InCountyBounds(MyPoint(longitude, latitude), info->countyPoints);
    }
    // Loaded once for the suite: every test reads the same shipped files.
    static std::unique_ptr<CountyInfo> info;
};

// Out-of-class definition of the static member, empty until SetUpTestSuite fills it.
std::unique_ptr<CountyInfo> ShippedCounties::info;

TEST_F(ShippedCounties, EveryStateAndTerritory)
{
    size_t counties = 0;
    for (const auto& state : info->countyBoundaries)
        counties += state.second.size();
    EXPECT_EQ(info->countyBoundaries.size(), 56u);  // 50 states, DC, AS, GU, MP, PR, VI
    EXPECT_EQ(counties, 3231u);
    EXPECT_EQ(info->countyBoundaries["TX"].size(), 254u);
    EXPECT_EQ(info->countyBoundaries["LA"].size(), 64u);
    EXPECT_EQ(info->countyBoundaries["PR"].size(), 78u);

    // Every run lies in the points file.
    for (const auto& state : info->countyBoundaries)
        for (const auto& county : state.second) {
            // A closed ring has at least three points; the smallest cities shrink
            // to a line at this scale and are found by the 1000 m tolerance.
            EXPECT_GE(county.second.count, 3) << county.first;
            // Each county's run of points must end within countyPoints, so reading from start to
            // start+count stays in range.
            EXPECT_LE(county.second.start + county.second.count, static_cast<int>(info->countyPoints.size()))
                << county.first;
        }

    // A bare county name gains its suffix, so Orleans becomes Orleans Parish, while a name already
    // full, including the separate Fairfax County and Fairfax city, is kept.
    EXPECT_EQ(info->GetCountyFullName("LA", "Orleans"), "Orleans Parish");
    EXPECT_EQ(info->GetCountyFullName("VA", "Fairfax County"), "Fairfax County");
    EXPECT_EQ(info->GetCountyFullName("VA", "Fairfax city"), "Fairfax city");
    EXPECT_EQ(info->GetCountyFullName("PR", "San Juan"), "San Juan Municipio");
    // Renamed counties map to their current names, and the all-capital DONA ANA input still
    // matches.
    EXPECT_EQ(info->CorrectCountyName("AK", "Wade Hampton"), "Kusilvak Census Area");
    EXPECT_EQ(info->CorrectCountyName("SD", "Shannon County"), "Oglala Lakota");
    // The literal is split because a hex escape runs on through any following hex digit, so \xB1a
    // would be read as one escape rather than a byte followed by a letter.
    EXPECT_EQ(info->CorrectCountyName("NM", "DONA ANA"),
              "Do\xC3\xB1"
              "a Ana");
}

TEST_F(ShippedCounties, RealPlaces)
{
    const struct {
        const char* place;
        const char* state;
        const char* county;
        double lon, lat;
        bool expected;
    } cases[] = {
        {"downtown Denver", "CO", "Denver County", -104.9903, 39.7392, true},
        {"downtown Denver", "CO", "Jefferson County", -104.9903, 39.7392, false},
        {"Golden", "CO", "Jefferson County", -105.2211, 39.7555, true},
        {"Chicago Loop", "IL", "Cook County", -87.6298, 41.8781, true},
        {"Los Angeles City Hall", "CA", "Los Angeles County", -118.2427, 34.0537, true},
        {"Los Angeles City Hall", "CA", "Orange County", -118.2427, 34.0537, false},
        {"New Orleans", "LA", "Orleans Parish", -90.0715, 29.9511, true},
        {"Anchorage", "AK", "Anchorage Municipality", -149.9003, 61.2181, true},
        {"Honolulu", "HI", "Honolulu County", -157.8583, 21.3069, true},
        {"San Juan", "PR", "San Juan Municipio", -66.1057, 18.4655, true},
        {"the White House", "DC", "District of Columbia", -77.0365, 38.8977, true},
        {"Baltimore city hall", "MD", "Baltimore city", -76.6108, 39.2908, true},
        {"Towson", "MD", "Baltimore County", -76.6019, 39.4015, true},
        {"Towson", "MD", "Baltimore city", -76.6019, 39.4015, false},
        {"Adak", "AK", "Aleutians West Census Area", -176.6581, 51.8800, true},
        {"Shemya, west of the antimeridian", "AK", "Aleutians West Census Area", 174.1, 52.72, true},
        {"Oklahoma City", "TX", "Dallas County", -97.5164, 35.4676, false},
        {"Falls Church", "VA", "Falls Church city", -77.1711, 38.8823, true},
        {"Fairfax city centre", "VA", "Fairfax city", -77.3064, 38.8462, true},
        {"Fairfax city centre: a hole in the county", "VA", "Fairfax County", -77.3064, 38.8462, false},
        {"Annandale", "VA", "Fairfax County", -77.2, 38.8, true},
    };
    // Several places are checked twice, in their own county and in a neighbour or in a county
    // holding them as a hole, so a ring that is too large fails as well as one that is too small;
    // Shemya's 174.1 is shifted by In to -185.9.
    for (const auto& c : cases)
        EXPECT_EQ(In(c.state, c.county, c.lon, c.lat), c.expected) << c.place << " in " << c.county << ", " << c.state;
}

TEST_F(ShippedCounties, OffshoreInNoCounty)
{
    const struct {
        const char* place;
        double lon, lat;
    } cases[] = {
        {"50 km west of Cape Mendocino", -125.0, 40.45},
        {"50 km south of Long Island", -73.0, 40.2},
        {"Gulf of Mexico south of the Mississippi delta", -89.6, 28.4},
        {"the (0, 0) joint", 0.0, 0.0},
    };
    // Each offshore point is tested against every county of every state by calling InCountyBounds
    // directly, so no longitude shift applies, and (0, 0) checks that no ring covers the origin.
    for (const auto& c : cases)
        for (const auto& state : info->countyBoundaries)
            for (const auto& county : state.second)
                EXPECT_FALSE(county.second.InCountyBounds(MyPoint(c.lon, c.lat), info->countyPoints))
                    << c.place << " in " << county.first << ", " << state.first;
}
