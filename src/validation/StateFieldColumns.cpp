// StateFieldColumns.cpp
//
// Column access by number for the per-state rules of facilities and chemicals.
#include "validation/StateFieldColumns.h"

#include <cstdio>

#include "records/StateFields.h"
#include "util/TextHelpers.h"

const std::string& StateFieldColumns::Text(int number) const
{
    // Numbers are 1-based, so column 1 is element 0; at() throws std::out_of_range for a number
    // outside the stored values.
    return _fields.textValues.at(number - 1);
}

int8_t StateFieldColumns::Bool(int number) const
{
    return _fields.boolValues.at(number - 1);
}

double StateFieldColumns::Number(int number) const
{
    return _fields.numberValues.at(number - 1);
}

const std::string& StateFieldColumns::Date(int number) const
{
    return _fields.dateValues.at(number - 1);
}

bool StateFieldColumns::TextIsEmpty(int number) const
{
    // Text made only of whitespace counts as empty.
    return StringIsEmptyOrWhitespace(Text(number));
}

std::string StateFieldColumns::ColumnName(const char* kind, int number)
{
    char suffix[16];
    // %02d pads to two digits: 6 gives "06", 12 stays "12"; the 16-byte buffer holds any int.
    std::snprintf(suffix, sizeof suffix, "%02d", number);
    return std::string(kind) + suffix;
}
