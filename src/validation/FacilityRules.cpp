// FacilityRules.cpp
//
// The rules on a facility's own fields: name and street address, county,
// fire district, emergency phone, coordinates (with their sign and county),
// mailing address, the three yes/no questions, occupants, certifier, date
// signed and fees. The other groups of the same run live beside this file.
#include "validation/FacilityRules.h"

#include <cfloat>

#include "records/EpcraFacility.h"
#include "util/ApplicationServices.h"
#include "util/ApplicationState.h"
#include "util/CountyData.h"
#include "util/Dates.h"
#include "util/DomainChecks.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"
#include "validation/FacilityValidationInfo.h"

namespace {

using Check = ValidationFieldChecks;
using Flags = DatabaseRecord::ValidationFlagValue;

// Compared directly with feesTotal below to tell an unset fee from an entered one.
constexpr double kNoNumber = EMPTY_NUMERIC_VALUE;

// The date before which a signature is too old; fixed, not the reporting year.
constexpr const char* kEarliestDateSigned = "2024-01-01";

}  // namespace

// Holds references to the facility, the problem vector and the child order, so all three must
// outlive the run. _problem is one template that each group rewrites through SetField and
// AddProblem before adding; it starts as module "facilities", field "facilityName". state may be
// null; the carrier rule substitutes an empty string.
FacilityRuleRun::FacilityRuleRun(EpcraFacility& facility, sqlite3* db, std::vector<ValidationProblem>& problems,
                                 ChildRecordOrder& childOrder, const char* state, bool sortChildren,
                                 bool validateChildren, FacilityAttachmentInfo* attachmentInfo,
                                 FacilityChemicalInfo* chemicalInfo, const std::string& dataFolder)
    : _facility(facility), _db(db), _problems(problems), _childOrder(childOrder), _state(state),
      _sortChildren(sortChildren), _validateChildren(validateChildren), _attachmentInfo(attachmentInfo),
      _chemicalInfo(chemicalInfo), _dataFolder(dataFolder), _problem("facilities", "facilityName")
{}

// Trims, then upper-cases, so " ri " becomes "RI". GetStateAbbreviation upper-cases without
// trimming.
std::string FacilityRuleRun::StateCodeOf(const EpcraFacility& facility)
{
    return CopyStringToUpper(CopyAndTrimString(facility.streetAddress.state));
}

// Sorting comes first so the child lists are in childOrder's order before any child is validated.
// The EHS count comes from the summary, or else from the chemicals whose ehs is 1; the
// Massachusetts carrier rule reads it. The groups run in a fixed order, which is the order of the
// problems they append. Chemicals must run before contacts and coverage, because they can set
// carrierListed and the coverage rules read the contact totals.
void FacilityRuleRun::Run()
{
    if (_sortChildren && _validateChildren)
        _facility.SortChildRecords(_childOrder);

    _stateCode = StateCodeOf(_facility);
    if (_chemicalInfo) {
        _ehsCount = _chemicalInfo->numEhsChemicals;
    } else {
        for (const EpcraChemical& chemical : _facility.chemicals)
            if (chemical.ehs == 1)
                ++_ehsCount;
    }

    ValidateNameAndStreetAddress();
    ValidateCountyFireDistrictAndPhone();
    ValidateCoordinates();
    ValidateMailingAddress();
    ValidateQuestions();
    ValidateSitePlanAndAttachmentCount();
    ValidateAttachmentFiles();
    ValidateCertificationAndFees();
    ValidateFacilityIds();
    ValidateStateFields();
    if (!_validateChildren)
        return;

    bool carrierListed = _chemicalInfo && _chemicalInfo->numCarrierListed != 0;
    int allContactTypes = 0;
    int emergencyContacts = 0;
    ValidateChemicals(carrierListed);
    ValidateContacts(allContactTypes, emergencyContacts);
    ValidateContactCoverage(carrierListed, allContactTypes, emergencyContacts);
}

// Stamps specialType onto the shared template, then appends a problem built from it with the given
// flags.
void FacilityRuleRun::AddProblem(ValidationFlags flags, uint32_t specialType)
{
    _problem.specialType = specialType;
    Check::AddValidationProblem(_problems, _problem, flags);
}

// Returns the template to facility level. The field and specialType are left as they are.
void FacilityRuleRun::ClearSubmodule()
{
    _problem.submodule.clear();
    _problem.submoduleItemName.clear();
    _problem.submoduleItemIndex = 0;
}

// The state must be a US state abbreviation once it is non-blank. A blank or well-formed zip ends
// the method, since the required check has already covered blank. A malformed zip is an error in
// Rhode Island. It is an error in New Mexico unless text06 is "Yes" in any case, for example
// "yes", which makes it only a warning, as in every other state.
void FacilityRuleRun::ValidateNameAndStreetAddress()
{
    const EpcraStreetAddress& street = _facility.streetAddress;
    SetField("facilityName");
    Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, _facility.facilityName);
    SetField("streetAddressStreet");
    Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, street.street);
    SetField("streetAddressCity");
    Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, street.city);

    SetField("streetAddressState");
    Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, street.state);
    if (!StringIsEmptyOrWhitespace(street.state) && !StringIsUSStateAbbreviation(street.state, true))
        AddProblem(Flags::INVALID_VALUE_ERROR);

    SetField("streetAddressZipcode");
    Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, street.zipcode);
    if (StringIsEmptyOrWhitespace(street.zipcode) || StringLooksLikeUsZipcode(street.zipcode))
        return;
    // New Mexico accepts other postal forms on tribal land (state field text06).
    const std::string& onTribalLand = _facility.stateFieldsFacilities.textValues[5];
    if (StateIs("RI"))
        AddProblem(Flags::MALFORMED_VALUE_ERROR, VPST_RI_ZIPCODE_MISFORMATTED_ERROR);
    else if (StateIs("NM") && !StringsAreEqualCaseInsensitive(onTribalLand, "Yes"))
        AddProblem(Flags::INVALID_VALUE_ERROR, VPST_ZIPCODE_MISFORMATTED_ERROR);
    else
        AddProblem(Flags::INVALID_VALUE_WARNING, VPST_ZIPCODE_MISFORMATTED_WARNING);
}

// With no state code the county is always a missing error, whatever it holds. "Other" is always
// accepted. Otherwise a county the state's table cannot name is missing if blank, invalid if not.
// The fire district is required only in CO and NC. The phone is required only in OK.
void FacilityRuleRun::ValidateCountyFireDistrictAndPhone()
{
    SetField("county");
    const std::string& county = _facility.county;
    if (_stateCode.empty()) {
        AddProblem(Flags::MISSING_VALUE_ERROR);
    } else if (county != "Other" && GetApplicationState().Counties().GetCountyFullName(_stateCode, county).empty()) {
        AddProblem(StringIsEmptyOrWhitespace(county) ? Flags::MISSING_VALUE_ERROR : Flags::INVALID_VALUE_ERROR);
    }

    SetField("fireDistrict");
    if (StateIs("CO") || StateIs("NC")) {
        _problem.specialType = StateIs("CO") ? VPST_CO_REQUIRES_FIRE_DISTRICT : VPST_NC_REQUIRES_FIRE_DISTRICT;
        Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, _facility.fireDistrict);
    }

    SetField("phone");
    Check::RequirementFlags phoneRequired = Check::kOptional;
    if (StateIs("OK")) {
        phoneRequired = Check::kRequired;
        _problem.specialType = VPST_OK_REQUIRES_EMERGENCY_PHONE;
    }
    Check::AddValidationProblemsForPhoneNumberString(_problems, phoneRequired, _problem, _facility.phone.phoneNumber,
                                                     "USA");
}

// The county check runs only when the sign check added nothing.
void FacilityRuleRun::ValidateCoordinates()
{
    SetField("latitude");
    Check::AddValidationProblemsForNumber(_problems, Check::kRequired, _problem, _facility.latLong.latitude, -90.0,
                                          90.0, true);
    SetField("longitude");
    Check::AddValidationProblemsForNumber(_problems, Check::kRequired, _problem, _facility.latLong.longitude, -180.0,
                                          180.0, true);
    if (!ValidateLongitudeSign())
        ValidateCoordinatesInCounty();
}

// Returns true when it adds a sign problem, which makes the caller skip the county check. Without
// a state code nothing is checked. For example, Guam at 144.8 passes, Texas at -97 passes, and
// Texas at 97 gets the should-be-negative error.
bool FacilityRuleRun::ValidateLongitudeSign()
{
    if (_stateCode.empty())
        return false;
    const std::string& city = _facility.streetAddress.city;
    // Shemya lies west of 180 degrees: the one Alaskan place with an east longitude.
    const bool shemya = StateIs("AK") &&
        (StringsAreEqualCaseInsensitive(city, "Shemya Island") ||
         StringsAreEqualCaseInsensitive(city, "Simiya Island"));
    const bool mustBePositive = StateIs("GU") || StateIs("MP") || shemya;
    // An unset longitude (-1000000) counts as negative.
    const double longitude = _facility.latLong.longitude;
    SetField("");
    if (mustBePositive && longitude < 0.0) {
        if (shemya)
            _problem.customText = "The longitude should be positive for Shemya Island.";
        AddProblem(Flags::INVALID_VALUE_ERROR, VPST_LONGITUDE_SHOULD_BE_POSITIVE);
        return true;
    }
    if (!mustBePositive && longitude >= 0.0) {
        AddProblem(Flags::INVALID_VALUE_ERROR, VPST_LONGITUDE_SHOULD_BE_NEGATIVE);
        return true;
    }
    return false;
}

// Returns quietly on incomplete or out-of-range coordinates, or on a state with no outlines, so
// these never add a problem here. The point is (longitude, latitude). Any longitude above 170 is
// moved west: 172.5 becomes -187.5. Guam, at about 144, is not moved.
void FacilityRuleRun::ValidateCoordinatesInCounty()
{
    const EpcraLatLong& latLong = _facility.latLong;
    if (!latLong.IsComplete() || latLong.latitude < -90.0 || latLong.latitude > 90.0 || latLong.longitude < -180.0 ||
        latLong.longitude > 180.0)
        return;
    const CountyInfo& counties = GetApplicationState().Counties();
    const auto state = counties.countyBoundaries.find(_stateCode);
    if (state == counties.countyBoundaries.end())
        return;

    MyPoint point(latLong.longitude, latLong.latitude);
    // The Aleutian Islands straddle 180 degrees; their outlines continue west of -180.
    if (point.x > 170.0)
        point.x -= 360.0;

    SetField("");
    // The county's full name from the table picks its outline. A blank, "Other" or unknown county
    // finds none and falls back to the state-wide test below.
    const std::string fullName = counties.GetCountyFullName(_stateCode, _facility.county);
    const auto county = state->second.find(fullName);
    if (county != state->second.end()) {
        if (!county->second.InCountyBounds(point, counties.countyPoints))
            AddProblem(Flags::INVALID_VALUE_ERROR, VPST_LAT_LONG_NOT_IN_COUNTY);
        return;
    }
    // No usable county: the point need only lie somewhere in the state.
    for (const auto& entry : state->second)
        if (entry.second.InCountyBounds(point, counties.countyPoints))
            return;
    AddProblem(Flags::INVALID_VALUE_ERROR, VPST_LAT_LONG_NOT_IN_STATE);
}

// Blank means empty or whitespace. Only the exact country "USA" turns on the US state and zip
// format checks.
void FacilityRuleRun::ValidateMailingAddress()
{
    const EpcraMailingAddress& mailing = _facility.mailingAddress;
    const bool streetBlank = StringIsEmptyOrWhitespace(mailing.street);
    const bool cityBlank = StringIsEmptyOrWhitespace(mailing.city);
    const bool stateBlank = StringIsEmptyOrWhitespace(mailing.state);
    const bool zipBlank = StringIsEmptyOrWhitespace(mailing.zipcode);
    const bool countryBlank = StringIsEmptyOrWhitespace(mailing.country);
    const bool countryIsUsa = mailing.country == "USA";

    const bool maine = StateIs("ME");
    // In Maine and Georgia every field is required with that state's text. Any blank field adds
    // one more summary warning, which uses the Maine problem type for both states.
    if (maine || StateIs("GA")) {
        // Both states want the whole mailing address, even when it repeats the street address.
        const std::string stateName = maine ? "Maine" : "Georgia";
        const struct {
            const char* field;
            const char* label;
            const std::string& value;
        } fields[] = {
            {"mailingAddressStreet", "Street", mailing.street},
            {"mailingAddressCity", "City", mailing.city},
            {"mailingAddressState", "State", mailing.state},
            {"mailingAddressZipcode", "Zip Code", mailing.zipcode},
            {"mailingAddressCountry", "Country", mailing.country},
        };
        for (const auto& f : fields) {
            SetField(f.field);
            _problem.customText =
                std::string("<b>Mailing Address ") + f.label + "</b> is required by " + stateName + ".";
            Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, f.value);
            // Only the zip gets a format check after its required check.
            if (std::string(f.field) != "mailingAddressZipcode")
                continue;
            if (countryIsUsa && !zipBlank && !StringLooksLikeUsZipcode(mailing.zipcode))
                AddProblem(Flags::MALFORMED_VALUE_WARNING, VPST_ZIPCODE_MISFORMATTED_WARNING);
        }
        if (streetBlank || cityBlank || stateBlank || zipBlank || countryBlank) {
            SetField("");
            _problem.customText = "<b>Mailing Address fields are required by " + stateName +
                ",</b> even if the Mailing Address is the same as the Physical Address.";
            AddProblem(Flags::MISSING_VALUE_WARNING, VPST_ME_REQUIRES_MAILING_ADDRESS_FIELDS);
        }
    } else {
        // A partly filled mailing address should be completed; an empty one is fine.
        auto requiredWhen = [](bool anyOtherFilled) {
            return anyOtherFilled ? Check::kRequired | Check::kWarningLevel : Check::kOptional;
        };
        SetField("mailingAddressStreet");
        Check::AddValidationProblemsForString(
            _problems, requiredWhen(!cityBlank || !stateBlank || !zipBlank || !countryBlank), _problem, mailing.street);
        SetField("mailingAddressCity");
        Check::AddValidationProblemsForString(
            _problems, requiredWhen(!streetBlank || !stateBlank || !zipBlank || !countryBlank), _problem, mailing.city);
        SetField("mailingAddressState");
        Check::AddValidationProblemsForString(
            _problems, requiredWhen(!streetBlank || !cityBlank || !zipBlank || !countryBlank), _problem, mailing.state);
        // The mailing state is checked against US abbreviations only when the country is "USA".
        if (countryIsUsa && !stateBlank && !StringIsUSStateAbbreviation(mailing.state, true))
            AddProblem(Flags::INVALID_VALUE_ERROR);
        SetField("mailingAddressZipcode");
        Check::AddValidationProblemsForString(_problems,
                                              requiredWhen(!streetBlank || !cityBlank || !stateBlank || !countryBlank),
                                              _problem, mailing.zipcode);
        if (countryIsUsa && !zipBlank && !StringLooksLikeUsZipcode(mailing.zipcode)) {
            if (StateIs("RI"))
                AddProblem(Flags::MALFORMED_VALUE_ERROR, VPST_RI_ZIPCODE_MISFORMATTED_ERROR);
            else
                AddProblem(Flags::MALFORMED_VALUE_WARNING, VPST_ZIPCODE_MISFORMATTED_WARNING);
        }
        SetField("mailingAddressCountry");
        Check::AddValidationProblemsForString(
            _problems, requiredWhen(!streetBlank || !cityBlank || !stateBlank || !zipBlank), _problem, mailing.country);
    }
    // Keeps the field name of the last rule: "mailingAddressCountry", or empty
    // after the Maine and Georgia summary problem.
    if (StringIsUSStateAbbreviation(mailing.state, false) && !countryIsUsa)
        AddProblem(Flags::INVALID_VALUE_ERROR, VPST_MAILING_ADDRESS_US_STATE_BUT_NOT_USA);
}

// BOOLEAN_NO_VALUE means unanswered. Each unanswered question is an error on its own field.
// Occupants must be a number of at least zero.
void FacilityRuleRun::ValidateQuestions()
{
    if (_facility.manned == BOOLEAN_NO_VALUE) {
        SetField("manned");
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_MANNED_OR_UNMANNED_REQUIRED);
    }
    SetField("maxNumOccupants");
    Check::AddValidationProblemsForNumber(_problems, Check::kRequired, _problem,
                                          static_cast<double>(_facility.maxNumOccupants), 0.0, DBL_MAX, false);
    if (_facility.subjectToChemAccidentPrevention == BOOLEAN_NO_VALUE) {
        SetField("subjectToChemAccidentPrevention");
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_SUBJECT_TO_ACCIDENT_PREVENTION_REQUIRED);
    }
    if (_facility.subjectToEmergencyPlanning302 == BOOLEAN_NO_VALUE) {
        SetField("subjectToEmergencyPlanning302");
        AddProblem(Flags::MISSING_VALUE_ERROR, VPST_SUBJECT_TO_EMERGENCY_PLANNING_REQUIRED);
    }
}

// The certifier and the date signed are required.
void FacilityRuleRun::ValidateCertificationAndFees()
{
    SetField("nameAndTitleOfCertifier");
    Check::AddValidationProblemsForString(_problems, Check::kRequired, _problem, _facility.nameAndTitleOfCertifier);

    SetField("dateSigned");
    const std::string& dateSigned = _facility.dateSigned;
    Check::AddValidationProblemsForDate(_problems, Check::kRequired, _problem, dateSigned, false);
    // Storage-format dates compare as text in date order: "2023-12-31" sorts before "2024-01-01"
    // and is too early. A date not in storage format skips this test.
    if (!StringIsEmptyOrWhitespace(dateSigned) && IsDateInStorageFormat(dateSigned) && dateSigned < kEarliestDateSigned)
        AddProblem(Flags::INVALID_VALUE_ERROR, VPST_DATE_SIGNED_TOO_EARLY);

    // -1 is an old marker for "no fee" and passes like an empty value.
    if (_facility.feesTotal != kNoNumber && _facility.feesTotal != -1.0) {
        SetField("feesTotal");
        Check::AddValidationProblemsForNumber(_problems, Check::kOptional, _problem, _facility.feesTotal, 0.0, DBL_MAX,
                                              true);
    }
    SetField("facilityInfoSameAsLastYear");
    // The bool becomes 0.0 or 1.0, both inside the range.
    Check::AddValidationProblemsForNumber(_problems, Check::kOptional, _problem,
                                          _facility.facilityInfoSameAsLastYear ? 1.0 : 0.0, 0.0, 1.0, false);
}

// This overload takes validateChildren before sortChildren and passes them on swapped, into the
// order of the full overload and FacilityRuleRun. It uses the application's data folder and no
// summaries.
void EpcraFacility::Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                             const char* state, bool validateChildren, bool sortChildren)
{
    Validate(db, problems, childOrder, state, sortChildren, validateChildren, nullptr, nullptr,
             GetApplicationServices().DataFolderPath());
}

// With null summaries the rules count attachments, chemicals and EHS chemicals from the facility's
// own lists. With summaries they use the summaries' counts.
void EpcraFacility::Validate(sqlite3* db, std::vector<ValidationProblem>& problems, ChildRecordOrder& childOrder,
                             const char* state, bool sortChildren, bool validateChildren,
                             FacilityAttachmentInfo* attachmentInfo, FacilityChemicalInfo* chemicalInfo,
                             const std::string& dataFolder)
{
    FacilityRuleRun run(*this, db, problems, childOrder, state, sortChildren, validateChildren, attachmentInfo,
                        chemicalInfo, dataFolder);
    run.Run();
}

// db is unused. The result is not trimmed, so " ri" gives " RI", unlike StateCodeOf.
std::string EpcraFacility::GetStateAbbreviation(sqlite3* /*db*/)
{
    return CopyStringToUpper(streetAddress.state);
}
