// MultiEditFieldValidity.cpp
//
// The format check of one value typed for a field of many records at once,
// with the rewriting of coordinates into decimal degrees and of dates into
// the form the field keeps. Fields that no rule names take any value.
#include "validation/ValidationFieldChecks.h"

#include "util/Dates.h"
#include "util/DomainChecks.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

// Decides whether a single value typed for one field across many records is acceptable, and
// rewrites coordinates and dates into the form the field stores. IsMultiEditFieldValueValid routes
// by module to the facility, chemical or contact checker. Each checker matches the field name, and
// for some fields the state as well, against its own rule and returns true for anything it does
// not recognise. normalized is seeded with the input, and only the coordinate and date paths
// overwrite it, and then only on success.
bool IsOneOf(const std::string& field, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (field == name)
            return true;
    return false;
}

bool IsWholeNumberText(const std::string& value)
{
    return IsIntegerString(value, true, false, 19);
}

bool IsDecimalText(const std::string& value)
{
    return IsDecimalString(value, true);
}

// Valid when the rewrite gives a date in the target form; only then is the
// rewritten text handed back.
bool NormalizeDate(const std::string& value, bool storageForm, std::string& normalized)
{
    // storageForm selects storage form, used for the Hawaii and Texas dates, or display form, used
    // for dateSigned.
    const std::string rewritten =
        storageForm ? NormalizeDateStringForStorage(value) : NormalizeDateStringForDisplay(value);
    const bool valid =
        storageForm ? IsDateInStorageFormat(rewritten, nullptr) : IsDateInDisplayFormat(rewritten, nullptr);
    // On failure, normalized keeps what it held, which IsMultiEditFieldValueValid has already set
    // to the input.
    if (valid)
        normalized = rewritten;
    return valid;
}

bool IsFacilityValueValid(const std::string& field, const std::string& state, const std::string& value,
                          std::string& normalized)
{
    if (field == "phone")
        return StringLooksLikeUsPhoneNumber(value);
    if (IsOneOf(field, {"latitude", "longitude"})) {
        std::string coordinate = value;
        // The coordinate is rewritten in place into decimal degrees, and normalized changes only
        // if that rewrite succeeds.
        if (!NormalizeCoordinateString(&coordinate))
            return false;
        normalized = coordinate;
        return true;
    }
    if (field == "streetAddressZipcode")
        return StringLooksLikeUsZipcode(value);
    if (field == "feesTotal")
        return IsDecimalText(value);
    if (field == "maxNumOccupants")
        return IsWholeNumberText(value);
    if (field == "dateSigned")
        return NormalizeDate(value, false, normalized);
    // State-specific columns are checked only for the state that uses them. The same column name
    // in any other state takes any value.
    if (field == "text06" && state == "AL")
        return StringLooksLikeEmailAddress(value);
    if (IsOneOf(field, {"date01", "date02"}) && state == "HI")
        return NormalizeDate(value, true, normalized);
    if (field == "text01" && state == "ID")
        return StringLooksLikeEmailAddress(value);
    if (field == "number02" && state == "NM")
        return IsWholeNumberText(value);
    if (field == "date01" && state == "TX")
        return NormalizeDate(value, true, normalized);
    return true;
}

bool IsChemicalValueValid(const std::string& field, const std::string& state, const std::string& value,
                          std::string& normalized)
{
    // A CAS number must both look like one and pass its checksum.
    if (field == "casNumber")
        return StringLooksLikeCasNumber(value) && CasNumberChecksumIsCorrect(value);
    if (IsOneOf(field, {"aveAmount", "maxAmount", "maxAmtLargestContainer"}))
        return IsDecimalText(value);
    if (field == "daysOnSite")
        return IsWholeNumberText(value);
    // The number columns of chemicals are checked only where IsNecState holds: number02 as a whole
    // number, and number01, number03 and number04 as decimals.
    const bool nec = IsNecState(state);
    if (field == "number02" && nec)
        return IsWholeNumberText(value);
    if (IsOneOf(field, {"number01", "number03", "number04"}) && nec)
        return IsDecimalText(value);
    if (field == "date01" && state == "TX")
        return NormalizeDate(value, true, normalized);
    return true;
}

bool IsContactValueValid(const std::string& field, const std::string& value)
{
    if (field == "email")
        return StringLooksLikeEmailAddress(value);
    if (field == "mailingAddressZipcode")
        return StringLooksLikeUsZipcode(value);
    return true;
}

}  // namespace

bool ValidationFieldChecks::IsMultiEditFieldValueValid(const std::string& module, const std::string& field,
                                                       const std::string& state, const std::string& value,
                                                       std::string& normalized)
{
    // normalized starts as the input, so callers get it back unchanged unless a date or coordinate
    // rewrite succeeds.
    normalized = value;
    // A blank value always passes, whatever the field, module or state.
    if (StringIsEmptyOrWhitespace(value))
        return true;
    if (module == "facilities")
        return IsFacilityValueValid(field, state, value, normalized);
    if (module == "chemicals")
        return IsChemicalValueValid(field, state, value, normalized);
    if (module == "contacts")
        return IsContactValueValid(field, value);
    // Any other module accepts any value.
    return true;
}
