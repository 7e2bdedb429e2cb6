// ImportAutoCorrectInput.cpp
//
// Correction of one typed value before a record edit stores it: white space
// and control bytes, numbers, dates, coordinates, CAS numbers and the Hawaii
// facility ID. The value is always returned; a problem is told in a message.
#include "app/InvoraApplication.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

namespace {

const char kNotANumber[] = "The value is not a valid number.";
const char kNotADate[] = "The value was not recognized as a date.";

// The number of a decimal text, or false when the text (blanks ignored, as
// IsDecimalString ignores them) is not wholly one finite number: "38 30 36"
// is not 38.
bool ReadWholeNumber(const std::string& text, double& number)
{
    std::string compact = text;
    compact.erase(std::remove(compact.begin(), compact.end(), ' '), compact.end());
    if (compact.empty())
        return false;
    char* end = nullptr;
    number = std::strtod(compact.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(number);
}

std::string CorrectCoordinate(const std::string& fieldName, const std::string& typed, std::string& message)
{
    std::string value = typed == kEmptyNumericText ? std::string() : typed;
    if (value.empty())
        return value;
    const double limit = fieldName == "latitude" ? 90.0 : 180.0;
    double number = 0.0;
    if (NormalizeCoordinateString(&value) && ReadWholeNumber(value, number) && number >= -limit && number <= limit)
        return value;
    message = "The value was not recognized as a " + fieldName + " coordinate.";
    return value;
}

std::string CorrectNumber(const std::string& module, const std::string& fieldName, const std::string& state,
                          const std::string& typed, std::string& message)
{
    std::string value = typed;
    if (value == "true")
        value = "1";
    else if (value == "false")
        value = "0";
    if (fieldName == "componentPercentagePercentage" && StringEndsWith(value, "%"))
        value.pop_back();
    value = CleanDecimalString(value, true);
    if (StringIsEmptyOrWhitespace(value))
        return value;

    double number = 0.0;
    if (!IsDecimalString(value, true) || !ReadWholeNumber(value, number)) {
        message = kNotANumber;
        return value;
    }
    if (number == EMPTY_NUMERIC_VALUE)
        return value;
    if (number < 0) {
        message = kNotANumber;
        return value;
    }
    if (!DatabaseRecord::IsIntegerField(module, fieldName, state))
        return value;
    // Whole-number fields are stored as 32-bit integers: a larger number
    // would wrap around when stored.
    if (std::trunc(number) > INT_MAX) {
        message = kNotANumber;
        return value;
    }
    // Whole-number fields drop the fraction (cut, not rounded). With an
    // exponent the text cannot simply be cut: "1.5e3" is 1500, not 1.
    if (value.find_first_of("eE") != std::string::npos)
        return IntToString(static_cast<long>(number));
    const size_t point = value.find('.');
    if (point == std::string::npos)
        return value;
    value.erase(point);
    return StringIsEmptyOrWhitespace(value) ? "0" : value;
}

std::string CorrectDate(const std::string& typed, std::string& message)
{
    const std::string value = NormalizeDateStringForStorage(typed);
    if (!value.empty() && !IsDateInStorageFormat(value, nullptr))
        message = kNotADate;
    return value;
}

}  // namespace

std::string InvoraApplication::AutoCorrectInputValue(const std::string& module, const std::string& fieldName,
                                                     const std::string& state, DatabaseRecord::FieldType fieldType,
                                                     const std::string& typed, std::string& message)
{
    std::string value = CopyAndTrimString(typed);
    // Facility notes keep their line breaks; every other field is one line.
    CleanImportString(value, !(module == "facilities" && fieldName == "notes"));

    if (fieldName == "latitude" || fieldName == "longitude")
        return CorrectCoordinate(fieldName, value, message);
    // An invalid CAS number is kept as typed: validation reports it.
    if (fieldName == "casNumber")
        return ImportAutoCorrectCasNumber(value, nullptr);

    switch (fieldType) {
    case DatabaseRecord::kFieldNumeric:
        return CorrectNumber(module, fieldName, state, value, message);
    case DatabaseRecord::kFieldDate:
        return CorrectDate(value, message);
    default:
        if (state == "HI" && fieldName == "text07")
            return ImportAutoCorrectHIFacilityId(value);
        return value;
    }
}
