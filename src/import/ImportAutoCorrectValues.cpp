// ImportAutoCorrectValues.cpp
//
// Correctors of single values that have a fixed shape: CAS registry numbers,
// the Hawaii facility ID number, states, counties, yes/no answers and whole
// mailing addresses. Each passes on what it cannot correct.
#include "app/InvoraApplication.h"

#include <algorithm>
#include <string_view>

#include "import/ImportAutoCorrectMatching.h"
#include "records/EpcraAddress.h"
#include "util/DomainChecks.h"
#include "util/NumberText.h"
#include "util/PickLists.h"
#include "util/TextCompare.h"
#include "util/TextHelpers.h"

std::string InvoraApplication::ImportAutoCorrectCasNumber(const std::string& text, bool* valid)
{
    if (StringIsEmptyOrWhitespace(text)) {
        if (valid)
            *valid = true;
        return "";
    }
    // Words, blanks and leading zeros go ("CAS 0007732-18-5"); the dashes are
    // rebuilt from the digits, so a misplaced dash does not matter.
    std::string digits;
    for (char c : text) {
        if ((c < '0' || c > '9') && c != '-')
            continue;
        if (c == '0' && digits.empty())
            continue;
        digits += c;
    }
    const std::string fixed = FixDashesInCasNumber(digits);
    const bool isValid = StringLooksLikeCasNumber(fixed) && CasNumberChecksumIsCorrect(fixed);
    if (valid)
        *valid = isValid;
    return isValid ? fixed : text;
}

std::string InvoraApplication::ImportAutoCorrectHIFacilityId(const std::string& text)
{
    std::string id = text;
    RemoveLeadingZeros(id, 1);
    return id;
}

std::string InvoraApplication::ImportAutoCorrectState(const std::string& text)
{
    if (StringIsUSStateAbbreviation(text, true))
        return CopyStringToUpper(text);
    std::string code;
    if (StringIsUSStateName(text, &code))
        return code;
    return text;
}

std::string InvoraApplication::ImportAutoCorrectCounty(const std::string& state, const std::string& county) const
{
    return _countyInfo.CorrectCountyName(state, county);
}

std::string InvoraApplication::ImportAutoCorrectYesNoValue(const std::string& text)
{
    // A multi-value field joins its answers with vertical tabs: any "t" in
    // it is a yes.
    if (text.find('\v') != std::string::npos) {
        std::vector<std::string> pieces;
        StringSplit(text, pieces, "\v");
        for (const std::string& piece : pieces)
            if (StringsAreEqualCaseInsensitive(piece, "t"))
                return "Yes";
        return "No";
    }
    const int answer = YesNoWordAnswer(text);
    return answer == 1 ? "Yes" : answer == 0 ? "No" : "";
}

void InvoraApplication::ImportAutoCorrectMailingAddress(EpcraMailingAddress& address, bool facilityAddress,
                                                        bool clearLoneCountry)
{
    const bool streetEmpty = StringIsEmptyOrWhitespace(address.street);
    const bool cityEmpty = StringIsEmptyOrWhitespace(address.city);
    const bool stateEmpty = StringIsEmptyOrWhitespace(address.state);
    const bool zipEmpty = StringIsEmptyOrWhitespace(address.zipcode);
    const bool countryEmpty = StringIsEmptyOrWhitespace(address.country);

    // "Same as above" in the street of an otherwise empty facility mailing
    // address means the street address: the mailing address stays empty.
    if (facilityAddress && cityEmpty && stateEmpty && zipEmpty && countryEmpty) {
        static const char* const kSameAsFacility[] = {
            "same", "sameasabove", "sameasfacility", "sameasfacilityaddress", "none", "na",
        };
        const std::string street = GetSimplifiedStringForImportAutoCorrect(address.street);
        for (const char* same : kSameAsFacility) {
            if (street == same) {
                address.street.clear();
                return;
            }
        }
    }

    const std::string country = GetSimplifiedStringForImportAutoCorrect(address.country);
    if (country == "us" || country == "unitedstates" || country == "unitedstatesofamerica") {
        address.country = "USA";
    } else {
        static std::vector<std::string> simplifiedMenuItems;
        address.country = ImportAutoCorrectStringFromStandardMenuItems(
            "country", address.country, StandardMenuItems::MailingAddressCountry, simplifiedMenuItems, false);
    }
    if (address.country.empty() && StringIsUSStateAbbreviation(address.state, true))
        address.country = "USA";

    // A country alone is no address.
    if (clearLoneCountry && streetEmpty && cityEmpty && stateEmpty && zipEmpty && !countryEmpty)
        address.country.clear();
}
