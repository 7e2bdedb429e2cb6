// DatabaseRecordPdfForms.cpp
//
// How record values read in the printed report: numbers with thousands
// commas, yes/no/unknown answers and the certification date.

#include "records/DatabaseRecord.h"

#include <vector>

#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

std::string DatabaseRecord::GetPdfIntegerString(int value)
{
    // The empty-number sentinel prints as a blank rather than as a number with commas.
    if (value == EMPTY_NUMERIC_VALUE)
        return "";
    return FormatNumberStringWithCommas(IntToString(value));
}

std::string DatabaseRecord::GetPdfDoubleString(double value, bool twoDecimals, bool wholeAsInteger)
{
    if (value == EMPTY_NUMERIC_VALUE)
        return "";
    return FormatNumberStringWithCommas(DoubleToString(value, wholeAsInteger, false, twoDecimals ? 2 : -1, false));
}

std::string DatabaseRecord::GetPdfNumericYesNoString(double value)
{
    // Any other value, including the empty sentinel, prints as a blank.
    if (value == 1)
        return "Yes";
    if (value == 0)
        return "No";
    if (value == 2)
        return "Unknown";
    return "";
}

std::string DatabaseRecord::GetPdfSignatureDateString(const std::string& date)
{
    // Text not in storage format, such as a date already typed for print, is returned unchanged.
    if (!IsDateInStorageFormat(date))
        return date;
    std::vector<std::string> parts;
    StringSplit(date, parts, "-");
    // Storage order year-month-day becomes month/day/year, so YYYY-MM-DD prints as MM/DD/YYYY.
    return parts[1] + "/" + parts[2] + "/" + parts[0];
}
