// FacilityRulesTestSupport.h
//
// What the facility rule tables share: the real county outlines and a NAICS
// code loaded into the application object, a Kansas facility that passes
// every facility rule, facilities moved to other states, a run of the full
// facility validation and the comparison of its problems with a table row.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/InvoraApplication.h"
#include "records/EpcraFacility.h"
#include "validation/FacilityValidationInfo.h"

namespace facility_rules_test {

using Problem = DatabaseRecord::ValidationProblem;

constexpr const char* kValidNaicsCode = "325188";

// The county outlines of the shipped reference files, read once per process.
inline void LoadReferenceData()
{
    static bool loaded = false;
    if (loaded)
        return;
    ASSERT_EQ(gQVF._countyInfo.ReadCountyBoundingRectsFromPath(std::string(INVORA_SOURCE_DIR) +
                                                               "/resources/county_boundaries.txt"),
              "ok");
    ASSERT_FALSE(gQVF._countyInfo.countyPoints.empty());
    gQVF._naicsCodeSet.insert(kValidNaicsCode);
    loaded = true;
}

inline EpcraFacilityId FacilityIdRow(const std::string& recordId, const std::string& type, const std::string& id)
{
    EpcraFacilityId row;
    row.recordId = recordId;
    row.parentRecordId = "FAVR2024KS0000000001";
    row.type = type;
    row.id = id;
    return row;
}

// A facility in Wichita, Sedgwick County, Kansas (a state without state
// fields) that no facility rule objects to. Its three attachment boxes are
// checked: the tables pass a summary of three attachments.
inline EpcraFacility ValidKansasFacility()
{
    EpcraFacility facility;
    facility.recordId = "FAVR2024KS0000000001";
    facility.facilityName = "Acme Plant";
    facility.streetAddress.street = "1 Main St";
    facility.streetAddress.city = "Wichita";
    facility.streetAddress.state = "KS";
    facility.streetAddress.zipcode = "67202";
    facility.county = "Sedgwick";
    facility.latLong.latitude = 37.6872;
    facility.latLong.longitude = -97.3301;
    facility.phone.phoneNumber = "316-555-0100";
    facility.manned = 1;
    facility.maxNumOccupants = 10;
    facility.subjectToChemAccidentPrevention = 0;
    facility.subjectToEmergencyPlanning302 = 0;
    facility.nameAndTitleOfCertifier = "Ann Lee, Manager";
    facility.dateSigned = "2024-02-01";
    facility.sitePlanAttached = true;
    facility.siteCoordAbbrevAttached = true;
    facility.dikeDescriptionAttached = true;
    facility.facilityIds.push_back(FacilityIdRow("FDVR2024KS0000000001", "Dun & Bradstreet", "123456789"));
    facility.facilityIds.push_back(FacilityIdRow("FDVR2024KS0000000002", "NAICS", kValidNaicsCode));
    return facility;
}

// Moves the facility to a county of another state (the point lies inside it).
inline void MoveTo(EpcraFacility& facility, const char* state, const char* county, double latitude, double longitude)
{
    facility.streetAddress.state = state;
    facility.county = county;
    facility.latLong.latitude = latitude;
    facility.latLong.longitude = longitude;
}

inline void MoveToRhodeIsland(EpcraFacility& f)
{
    MoveTo(f, "RI", "Providence", 41.824, -71.4128);
}
inline void MoveToNewMexico(EpcraFacility& f)
{
    MoveTo(f, "NM", "Bernalillo", 35.0844, -106.6504);
}
inline void MoveToMaine(EpcraFacility& f)
{
    MoveTo(f, "ME", "Cumberland", 43.6591, -70.2568);
}
inline void MoveToGeorgia(EpcraFacility& f)
{
    MoveTo(f, "GA", "Fulton", 33.749, -84.388);
}
inline void MoveToColorado(EpcraFacility& f)
{
    MoveTo(f, "CO", "Denver", 39.7392, -104.9903);
}
inline void MoveToNorthCarolina(EpcraFacility& f)
{
    MoveTo(f, "NC", "Wake", 35.7796, -78.6382);
}
inline void MoveToOklahoma(EpcraFacility& f)
{
    MoveTo(f, "OK", "Tulsa", 36.154, -95.993);
}
inline void MoveToUtah(EpcraFacility& f)
{
    MoveTo(f, "UT", "Salt Lake", 40.7608, -111.891);
}
inline void MoveToAlaska(EpcraFacility& f)
{
    MoveTo(f, "AK", "Anchorage Municipality", 61.2181, -149.9003);
}

struct RunOptions {
    bool validateChildren = false;
    bool sortChildren = false;
    bool withAttachmentSummary = true;  // three attachments, none missing
    FacilityChemicalInfo* chemicalInfo = nullptr;
    std::string dataFolder;
    const char* state = nullptr;  // the facility's own state when null
    sqlite3* db = nullptr;
    ChildRecordOrder* childOrder = nullptr;
};

inline std::vector<Problem> RunFacilityRules(EpcraFacility& facility, const RunOptions& options = {})
{
    std::vector<Problem> problems;
    ChildRecordOrder order;
    FacilityAttachmentInfo attachments;
    attachments.numAttachments = 3;
    const std::string state = options.state ? options.state : facility.GetStateAbbreviation(nullptr);
    facility.Validate(options.db, problems, options.childOrder ? *options.childOrder : order, state.c_str(),
                      options.sortChildren, options.validateChildren,
                      options.withAttachmentSummary ? &attachments : nullptr, options.chemicalInfo, options.dataFolder);
    return problems;
}

// One expected problem of a table row; an omitted text means an empty one.
struct Expected {
    uint32_t flags;
    uint32_t specialType;
    const char* fieldName;
    const char* submodule = "";
    int submoduleItemIndex = 0;
    const char* customText = "";
};

inline std::string Describe(const std::vector<Problem>& problems)
{
    std::ostringstream out;
    for (const Problem& p : problems)
        out << "\n  {" << p.module << "[" << p.moduleItemIndex << "] '" << p.moduleItemName << "', " << p.flags << ", "
            << p.specialType << ", \"" << p.fieldName << "\", \"" << p.submodule << "\"[" << p.submoduleItemIndex
            << "], \"" << p.customText << "\"}";
    return out.str();
}

// The facility's own problems, leaving out those of the state-field rules,
// which have their own table.
inline std::vector<Problem> FacilityProblems(const std::vector<Problem>& problems)
{
    std::vector<Problem> kept;
    for (const Problem& p : problems)
        if (p.module == "facilities" && p.submodule != "stateFieldsFacilities")
            kept.push_back(p);
    return kept;
}

inline void ExpectProblems(const std::vector<Problem>& actual, const std::vector<Expected>& expected,
                           const std::string& what)
{
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < expected.size(); ++i) {
        const Problem& a = actual[i];
        const Expected& e = expected[i];
        same = a.flags == e.flags && a.specialType == e.specialType && a.fieldName == e.fieldName &&
            a.submodule == e.submodule && a.submoduleItemIndex == e.submoduleItemIndex && a.customText == e.customText;
    }
    EXPECT_TRUE(same) << what << ": got" << Describe(actual);
}

struct RuleCase {
    const char* what;
    std::function<void(EpcraFacility&)> change;
    std::vector<Expected> expected;
};

}  // namespace facility_rules_test
