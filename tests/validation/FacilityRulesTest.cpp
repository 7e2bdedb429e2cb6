// FacilityRulesTest.cpp
//
// The rules on a facility's own fields, one table: each row changes a
// facility that passes every rule and expects exactly the listed problems, in
// order. Coordinates are tested against the real county outlines.
#include "validation/FacilityRulesTestSupport.h"

#include "validation/ValidationProblemTypes.h"

using namespace facility_rules_test;

namespace {

// The rows compare a problem's whole flags word with ==, so each value here is the exact word
// expected, not a bit to test for; the three Warning values sit in the low byte and the three
// error values in the byte above it.
constexpr uint32_t kMissingWarning = 1;
constexpr uint32_t kMalformedWarning = 2;
constexpr uint32_t kInvalidWarning = 4;
constexpr uint32_t kMissing = 256;
constexpr uint32_t kMalformed = 512;
constexpr uint32_t kInvalid = 1024;

// Fills all five mailing fields with values the rules accept and takes state and country from the
// row, so rows can vary those two; its ZIP 12345 has five digits, so a row that wants a short
// mailing ZIP overwrites it after the call.
void FillMailingAddress(EpcraFacility& f, const char* state, const char* country)
{
    f.mailingAddress.street = "PO Box 1";
    f.mailingAddress.city = "Springfield";
    f.mailingAddress.state = state;
    f.mailingAddress.zipcode = "12345";
    f.mailingAddress.country = country;
}

}  // namespace

// The boundary rows work out as follows: latitude 90 and -90 and longitude -180 are in range, so
// they are placed and found outside Sedgwick, while 90.0001, -90.0001 and -180.0001 get the range
// message instead; occupants 0 passes and -1 does not; fees of -1, 0 and 200.5 pass but -0.01 and
// -5 fail; a date of 2024-01-01 passes, 2023-12-31 is too early, and 1899-12-31 is both invalid
// and too early.
TEST(FacilityRules, OwnFieldRules)
{
    // The coordinate rows need the county outlines, and the NAICS code of the valid facility must
    // be known; the loader does its work once per process, so a call from another test costs
    // nothing.
    LoadReferenceData();
    // Each row names its case, changes the valid facility in place and lists the expected problems
    // in the order the rules report them; an Expected gives flags, special type and field name,
    // and optionally submodule, item index and custom text, which are compared as empty or zero
    // when left out.
    const RuleCase cases[] = {
        {"valid Kansas facility", [](EpcraFacility&) {}, {}},
        // name and street address
        {"blank name", [](EpcraFacility& f) { f.facilityName = "  "; }, {{kMissing, 0, "facilityName"}}},
        {"no street", [](EpcraFacility& f) { f.streetAddress.street = ""; }, {{kMissing, 0, "streetAddressStreet"}}},
        {"no city", [](EpcraFacility& f) { f.streetAddress.city = "\t"; }, {{kMissing, 0, "streetAddressCity"}}},
        {"no state: the county is missing too",
         [](EpcraFacility& f) { f.streetAddress.state = ""; },
         {{kMissing, 0, "streetAddressState"}, {kMissing, 0, "county"}}},
        {"unknown state",
         [](EpcraFacility& f) { f.streetAddress.state = "ZZ"; },
         {{kInvalid, 0, "streetAddressState"}, {kInvalid, 0, "county"}}},
        {"state in lower case is read as its code",
         [](EpcraFacility& f) { f.streetAddress.state = " ks "; },
         {{kInvalid, 0, "streetAddressState"}}},
        {"no ZIP code",
         [](EpcraFacility& f) { f.streetAddress.zipcode = ""; },
         {{kMissing, 0, "streetAddressZipcode"}}},
        {"short ZIP code",
         [](EpcraFacility& f) { f.streetAddress.zipcode = "1234"; },
         {{kInvalidWarning, VPST_ZIPCODE_MISFORMATTED_WARNING, "streetAddressZipcode"}}},
        {"short ZIP code in Rhode Island",
         [](EpcraFacility& f) {
             // The move sets state, county and a point inside Providence but leaves the ZIP alone,
             // so the four-digit ZIP set next is the only problem; Rhode Island makes it an error
             // with kMalformed, where Kansas gives the kInvalidWarning warning.
             MoveToRhodeIsland(f);
             f.streetAddress.zipcode = "1234";
         },
         {{kMalformed, VPST_RI_ZIPCODE_MISFORMATTED_ERROR, "streetAddressZipcode"}}},
        {"short ZIP code in New Mexico",
         [](EpcraFacility& f) {
             // New Mexico also reports the same four-digit ZIP as an error, but with kInvalid and
             // the general misformatted-error special type rather than Rhode Island's.
             MoveToNewMexico(f);
             f.streetAddress.zipcode = "1234";
         },
         {{kInvalid, VPST_ZIPCODE_MISFORMATTED_ERROR, "streetAddressZipcode"}}},
        {"short ZIP code on New Mexico tribal land",
         [](EpcraFacility& f) {
             MoveToNewMexico(f);
             f.streetAddress.zipcode = "1234";
             // textValues[5] is the state field the other table calls text06; a yes there, written
             // here in mixed case, brings the short New Mexico ZIP back down to the warning Kansas
             // gets, so the answer is matched without regard to case.
             f.stateFieldsFacilities.textValues[5] = "yES";
         },
         {{kInvalidWarning, VPST_ZIPCODE_MISFORMATTED_WARNING, "streetAddressZipcode"}}},
        // county, fire district, phone
        {"blank county (the point lies in the state)",
         [](EpcraFacility& f) { f.county = " "; },
         {{kMissing, 0, "county"}}},
        {"county unknown to the data", [](EpcraFacility& f) { f.county = "Nowhere"; }, {{kInvalid, 0, "county"}}},
        {"county Other", [](EpcraFacility& f) { f.county = "Other"; }, {}},
        {"county other in lower case", [](EpcraFacility& f) { f.county = "other"; }, {{kInvalid, 0, "county"}}},
        {"county by its full name", [](EpcraFacility& f) { f.county = "Sedgwick County"; }, {{kInvalid, 0, "county"}}},
        {"Colorado without fire district",
         [](EpcraFacility& f) { MoveToColorado(f); },
         {{kMissing, VPST_CO_REQUIRES_FIRE_DISTRICT, "fireDistrict"}}},
        {"Colorado with fire district",
         [](EpcraFacility& f) {
             MoveToColorado(f);
             // Any non-empty fire district satisfies Colorado; the row before shows an empty one
             // reported as missing on fireDistrict with a Colorado special type.
             f.fireDistrict = "District 9";
         },
         {}},
        {"North Carolina without fire district",
         [](EpcraFacility& f) { MoveToNorthCarolina(f); },
         {{kMissing, VPST_NC_REQUIRES_FIRE_DISTRICT, "fireDistrict"}}},
        {"Oklahoma without emergency phone",
         [](EpcraFacility& f) {
             MoveToOklahoma(f);
             // MoveToOklahoma keeps the valid phone, so it is emptied here; the next row empties
             // it in Kansas and expects nothing, so the requirement belongs to Oklahoma alone.
             f.phone.phoneNumber = "";
         },
         {{kMissing, VPST_OK_REQUIRES_EMERGENCY_PHONE, "phone"}}},
        {"Kansas without emergency phone", [](EpcraFacility& f) { f.phone.phoneNumber = ""; }, {}},
        // coordinates
        {"no latitude",
         [](EpcraFacility& f) { f.latLong.latitude = EMPTY_NUMERIC_VALUE; },
         {{kMissing, 0, "latitude"}}},
        {"latitude out of range",
         [](EpcraFacility& f) { f.latLong.latitude = 95; },
         {{kInvalid, 0, "latitude", "", 0, "<b>Latitude</b> values must be between -90 and 90."}}},
        // Both ends of the latitude's range are inside it: such a point is
        // then placed (and found outside the county); one a step past is not.
        {"latitude 90",
         [](EpcraFacility& f) { f.latLong.latitude = 90; },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_COUNTY, ""}}},
        {"latitude 90.0001",
         [](EpcraFacility& f) { f.latLong.latitude = 90.0001; },
         {{kInvalid, 0, "latitude", "", 0, "<b>Latitude</b> values must be between -90 and 90."}}},
        {"latitude -90",
         [](EpcraFacility& f) { f.latLong.latitude = -90; },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_COUNTY, ""}}},
        {"latitude -90.0001",
         [](EpcraFacility& f) { f.latLong.latitude = -90.0001; },
         {{kInvalid, 0, "latitude", "", 0, "<b>Latitude</b> values must be between -90 and 90."}}},
        {"no longitude (counts as negative)",
         [](EpcraFacility& f) { f.latLong.longitude = EMPTY_NUMERIC_VALUE; },
         {{kMissing, 0, "longitude"}}},
        {"longitude out of range",
         [](EpcraFacility& f) { f.latLong.longitude = -181; },
         {{kInvalid, 0, "longitude", "", 0, "<b>Longitude</b> values must be between -180 and 180."}}},
        {"longitude -180",
         [](EpcraFacility& f) { f.latLong.longitude = -180; },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_COUNTY, ""}}},
        {"longitude -180.0001",
         [](EpcraFacility& f) { f.latLong.longitude = -180.0001; },
         {{kInvalid, 0, "longitude", "", 0, "<b>Longitude</b> values must be between -180 and 180."}}},
        {"longitude 180 in Guam",
         [](EpcraFacility& f) { MoveTo(f, "GU", "Guam", 13.4443, 180); },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_COUNTY, ""}}},
        {"longitude 180.0001 in Guam",
         [](EpcraFacility& f) { MoveTo(f, "GU", "Guam", 13.4443, 180.0001); },
         {{kInvalid, 0, "longitude", "", 0, "<b>Longitude</b> values must be between -180 and 180."}}},
        {"positive longitude in Kansas",
         [](EpcraFacility& f) { f.latLong.longitude = 97.3301; },
         {{kInvalid, VPST_LONGITUDE_SHOULD_BE_NEGATIVE, ""}}},
        {"zero longitude in Kansas",
         [](EpcraFacility& f) { f.latLong.longitude = 0; },
         {{kInvalid, VPST_LONGITUDE_SHOULD_BE_NEGATIVE, ""}}},
        {"longitude -0.0001 in Kansas is west",
         [](EpcraFacility& f) { f.latLong.longitude = -0.0001; },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_COUNTY, ""}}},
        {"longitude -0.0001 in Guam",
         [](EpcraFacility& f) { MoveTo(f, "GU", "Guam", 13.4443, -0.0001); },
         {{kInvalid, VPST_LONGITUDE_SHOULD_BE_POSITIVE, ""}}},
        {"zero longitude in Guam is east",
         [](EpcraFacility& f) { MoveTo(f, "GU", "Guam", 13.4443, 0); },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_COUNTY, ""}}},
        {"Guam without longitude",
         [](EpcraFacility& f) { MoveTo(f, "GU", "Guam", 13.4443, EMPTY_NUMERIC_VALUE); },
         {{kMissing, 0, "longitude"}, {kInvalid, VPST_LONGITUDE_SHOULD_BE_POSITIVE, ""}}},
        {"Guam in Guam", [](EpcraFacility& f) { MoveTo(f, "GU", "Guam", 13.4443, 144.7937); }, {}},
        {"Shemya Island east of 180 degrees lies in the Aleutians",
         [](EpcraFacility& f) {
             // The longitude 174.1164 is positive, which the Kansas rows reject, yet this Alaska
             // point with city Shemya Island raises nothing; the city is given in lower case, so
             // it is matched without regard to case.
             MoveTo(f, "AK", "Aleutians West Census Area", 52.7236, 174.1164);
             f.streetAddress.city = "shemya island";
         },
         {}},
        {"Shemya Island with a west longitude",
         [](EpcraFacility& f) {
             // A west longitude for the island, with the city spelled SIMIYA ISLAND, draws the
             // should-be-positive problem with custom text naming Shemya Island, so that spelling
             // also counts as the island.
             MoveTo(f, "AK", "Aleutians West Census Area", 52.7236, -179.5);
             f.streetAddress.city = "SIMIYA ISLAND";
         },
         {{kInvalid, VPST_LONGITUDE_SHOULD_BE_POSITIVE, "", "", 0,
           "The longitude should be positive for Shemya Island."}}},
        {"point in the neighbouring county (El Dorado, Butler County)",
         [](EpcraFacility& f) {
             // The county stays Sedgwick while the point moves to El Dorado, which the row's name
             // places in Butler County, so the point is placed but lies outside the stated county.
             f.latLong.latitude = 37.8172;
             f.latLong.longitude = -96.8623;
         },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_COUNTY, ""}}},
        {"point in another state with a known county (Tulsa)",
         [](EpcraFacility& f) {
             // Tulsa lies in Oklahoma, yet with a Kansas county named, the row expects the same
             // not-in-county problem as for a neighbouring county, not a not-in-state one.
             f.latLong.latitude = 36.154;
             f.latLong.longitude = -95.993;
         },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_COUNTY, ""}}},
        {"point in another state, county Other",
         [](EpcraFacility& f) {
             // With county Other, the same Tulsa point draws the not-in-state problem instead of
             // the not-in-county one.
             f.county = "Other";
             f.latLong.latitude = 36.154;
             f.latLong.longitude = -95.993;
         },
         {{kInvalid, VPST_LAT_LONG_NOT_IN_STATE, ""}}},
        {"unknown county, point in some county of the state",
         [](EpcraFacility& f) {
             // An unknown county is reported on the county field only: this point, which lies
             // outside Sedgwick, draws no coordinate problem alongside it.
             f.county = "Nowhere";
             f.latLong.latitude = 37.8172;
             f.latLong.longitude = -96.8623;
         },
         {{kInvalid, 0, "county"}}},
        {"half-filled coordinates are not placed",
         [](EpcraFacility& f) {
             // County Other with only the longitude left gives just the missing-latitude problem,
             // so a half-filled point is neither placed in a county nor checked against the state.
             f.county = "Other";
             f.latLong.latitude = EMPTY_NUMERIC_VALUE;
         },
         {{kMissing, 0, "latitude"}}},
        // mailing address
        {"mailing street alone asks for the rest",
         [](EpcraFacility& f) { f.mailingAddress.street = "PO Box 1"; },
         {{kMissingWarning, 0, "mailingAddressCity"},
          {kMissingWarning, 0, "mailingAddressState"},
          {kMissingWarning, 0, "mailingAddressZipcode"},
          {kMissingWarning, 0, "mailingAddressCountry"}}},
        {"complete mailing address", [](EpcraFacility& f) { FillMailingAddress(f, "KS", "USA"); }, {}},
        {"unknown mailing state in the USA",
         [](EpcraFacility& f) { FillMailingAddress(f, "ZZ", "USA"); },
         {{kInvalid, 0, "mailingAddressState"}}},
        {"US mailing state outside the USA",
         [](EpcraFacility& f) { FillMailingAddress(f, "TX", "Mexico"); },
         {{kInvalid, VPST_MAILING_ADDRESS_US_STATE_BUT_NOT_USA, "mailingAddressCountry"}}},
        {"territory as mailing state without country",
         [](EpcraFacility& f) { FillMailingAddress(f, "PR", ""); },
         {{kMissingWarning, 0, "mailingAddressCountry"}}},
        {"short mailing ZIP code outside the USA",
         [](EpcraFacility& f) {
             // Canada with an empty state and a four-digit ZIP yields only the missing-state
             // warning, so the short ZIP is not reported outside the USA.
             FillMailingAddress(f, "", "Canada");
             f.mailingAddress.zipcode = "1234";
         },
         {{kMissingWarning, 0, "mailingAddressState"}}},
        {"short mailing ZIP code in the USA",
         [](EpcraFacility& f) {
             // In the USA the same short ZIP is reported, but on the mailing field it carries
             // kMalformedWarning, where the street ZIP got kInvalidWarning.
             FillMailingAddress(f, "KS", "USA");
             f.mailingAddress.zipcode = "1234";
         },
         {{kMalformedWarning, VPST_ZIPCODE_MISFORMATTED_WARNING, "mailingAddressZipcode"}}},
        {"short mailing ZIP code, Rhode Island",
         [](EpcraFacility& f) {
             MoveToRhodeIsland(f);
             // The facility state and the mailing state are both Rhode Island, and the short
             // mailing ZIP becomes the same kMalformed error the street ZIP gets there.
             FillMailingAddress(f, "RI", "USA");
             f.mailingAddress.zipcode = "1234";
         },
         {{kMalformed, VPST_RI_ZIPCODE_MISFORMATTED_ERROR, "mailingAddressZipcode"}}},
        {"Maine without mailing address",
         [](EpcraFacility& f) { MoveToMaine(f); },
         {{kMissing, 0, "mailingAddressStreet", "", 0, "<b>Mailing Address Street</b> is required by Maine."},
          {kMissing, 0, "mailingAddressCity", "", 0, "<b>Mailing Address City</b> is required by Maine."},
          {kMissing, 0, "mailingAddressState", "", 0, "<b>Mailing Address State</b> is required by Maine."},
          {kMissing, 0, "mailingAddressZipcode", "", 0, "<b>Mailing Address Zip Code</b> is required by Maine."},
          {kMissing, 0, "mailingAddressCountry", "", 0, "<b>Mailing Address Country</b> is required by Maine."},
          {kMissingWarning, VPST_ME_REQUIRES_MAILING_ADDRESS_FIELDS, "", "", 0,
           "<b>Mailing Address fields are required by Maine,</b> even if the Mailing Address is the "
           "same as the Physical Address."}}},
        {"Georgia with one mailing field missing, US state abroad",
         [](EpcraFacility& f) {
             MoveToGeorgia(f);
             // Georgia requires the mailing fields as Maine does: the empty city gives one
             // required error, then the warning naming Georgia with the same special type as
             // Maine's row, and last the US-state-abroad problem, here with an empty field name
             // where the Kansas row had mailingAddressCountry.
             FillMailingAddress(f, "GA", "Canada");
             f.mailingAddress.city = "";
         },
         {{kMissing, 0, "mailingAddressCity", "", 0, "<b>Mailing Address City</b> is required by Georgia."},
          {kMissingWarning, VPST_ME_REQUIRES_MAILING_ADDRESS_FIELDS, "", "", 0,
           "<b>Mailing Address fields are required by Georgia,</b> even if the Mailing Address is the "
           "same as the Physical Address."},
          {kInvalid, VPST_MAILING_ADDRESS_US_STATE_BUT_NOT_USA, ""}}},
        {"Georgia with a complete mailing address",
         [](EpcraFacility& f) {
             MoveToGeorgia(f);
             // With all five mailing fields filled and the country set to USA, Georgia's
             // requirement raises nothing.
             FillMailingAddress(f, "GA", "USA");
         },
         {}},
        // questions and occupants
        {"unanswered questions",
         [](EpcraFacility& f) {
             // -1 leaves a yes/no question unanswered; each of the three is reported as missing
             // with its own special type, in the order manned, accident prevention, emergency
             // planning.
             f.manned = -1;
             f.subjectToChemAccidentPrevention = -1;
             f.subjectToEmergencyPlanning302 = -1;
         },
         {{kMissing, VPST_MANNED_OR_UNMANNED_REQUIRED, "manned"},
          {kMissing, VPST_SUBJECT_TO_ACCIDENT_PREVENTION_REQUIRED, "subjectToChemAccidentPrevention"},
          {kMissing, VPST_SUBJECT_TO_EMERGENCY_PLANNING_REQUIRED, "subjectToEmergencyPlanning302"}}},
        {"no number of occupants",
         [](EpcraFacility& f) { f.maxNumOccupants = EMPTY_NUMERIC_VALUE; },
         {{kMissing, 0, "maxNumOccupants"}}},
        {"negative number of occupants",
         [](EpcraFacility& f) { f.maxNumOccupants = -5; },
         {{kInvalid, 0, "maxNumOccupants"}}},
        {"occupants -1", [](EpcraFacility& f) { f.maxNumOccupants = -1; }, {{kInvalid, 0, "maxNumOccupants"}}},
        {"no occupants", [](EpcraFacility& f) { f.maxNumOccupants = 0; }, {}},
        // certification and fees
        {"no certifier",
         [](EpcraFacility& f) { f.nameAndTitleOfCertifier = ""; },
         {{kMissing, 0, "nameAndTitleOfCertifier"}}},
        {"no date signed", [](EpcraFacility& f) { f.dateSigned = ""; }, {{kMissing, 0, "dateSigned"}}},
        {"signed the day before the earliest date",
         [](EpcraFacility& f) { f.dateSigned = "2023-12-31"; },
         {{kInvalid, VPST_DATE_SIGNED_TOO_EARLY, "dateSigned"}}},
        {"signed on the earliest date", [](EpcraFacility& f) { f.dateSigned = "2024-01-01"; }, {}},
        {"date signed in display form",
         [](EpcraFacility& f) { f.dateSigned = "12/31/2023"; },
         {{kMalformed, 0, "dateSigned"}}},
        {"date signed before 1900",
         [](EpcraFacility& f) { f.dateSigned = "1899-12-31"; },
         {{kInvalid, 0, "dateSigned"}, {kInvalid, VPST_DATE_SIGNED_TOO_EARLY, "dateSigned"}}},
        {"fee -1 is no fee", [](EpcraFacility& f) { f.feesTotal = -1; }, {}},
        {"negative fee", [](EpcraFacility& f) { f.feesTotal = -5; }, {{kInvalid, 0, "feesTotal"}}},
        {"fee with cents", [](EpcraFacility& f) { f.feesTotal = 200.5; }, {}},
        {"fee 0", [](EpcraFacility& f) { f.feesTotal = 0; }, {}},
        {"fee -0.01", [](EpcraFacility& f) { f.feesTotal = -0.01; }, {{kInvalid, 0, "feesTotal"}}},
    };
    // Each row starts from a newly built valid facility, so no change carries into the next row;
    // the problems are cut down to the facility's own before comparing, and a mismatch prints the
    // row's name with every problem received.
    for (const RuleCase& c : cases) {
        EpcraFacility facility = ValidKansasFacility();
        c.change(facility);
        // With default options, RunFacilityRules skips the child rules and passes a summary of
        // three attachments, which matches the three attachment boxes the valid facility has
        // checked.
        ExpectProblems(FacilityProblems(RunFacilityRules(facility)), c.expected, c.what);
    }
}

// GetStateAbbreviation upper-cases without trimming, which is why the " ks " row above gets an
// invalid-state problem while the rules accept KS.
TEST(FacilityRules, StateAbbreviationIsUpperCasedButNotTrimmed)
{
    EpcraFacility facility;
    facility.streetAddress.state = " ks";
    EXPECT_EQ(facility.GetStateAbbreviation(nullptr), " KS");
}

TEST(FacilityRules, WithoutChildValidationNoChildRulesRun)
{
    // With child validation off, the valid facility gives an empty list, checked here without
    // filtering, so no other rule objects either, the state-field ones included.
    LoadReferenceData();
    EpcraFacility facility = ValidKansasFacility();
    RunOptions options;
    // validateChildren is already false by default in RunOptions; this line states it for the case
    // under test.
    options.validateChildren = false;
    std::vector<Problem> problems = RunFacilityRules(facility, options);
    // Describe lists any problems that did arise in the failure message.
    EXPECT_TRUE(problems.empty()) << Describe(problems);
}
