// ExportValueForms.cpp
//
// How yes/no answers, integers, numbers and dates look in the exported CSV
// and XML files. The import reads the same forms back, so an unset value is
// always the empty text and never the stored sentinel.
#include "records/DatabaseRecord.h"

#include "util/NumberText.h"

std::string DatabaseRecord::GetCsvBooleanString(int8_t value)
{
    if (value == 1)
        return "true";
    if (value == 0)
        return "false";
    return "";
}

std::string DatabaseRecord::GetCsvTwoStateBooleanString(int8_t value)
{
    return value == 1 ? "true" : "false";
}

std::string DatabaseRecord::GetCsvIntegerString(int value)
{
    return value == EMPTY_NUMERIC_VALUE ? "" : std::to_string(value);
}

std::string DatabaseRecord::GetCsvDoubleString(double value, bool twoDecimals)
{
    if (value == static_cast<double>(EMPTY_NUMERIC_VALUE))
        return "";
    return DoubleToString(value, false, false, twoDecimals ? 2 : -1, false);
}

std::string DatabaseRecord::GetCsvDateString(const std::string& date)
{
    return date;
}
