// StateFieldsXmlImport.cpp
//
// Sets a state-field record from the state fields of the XML data-standard
// file. The column comes from the name alone ("State" + 1-10 + kind), so any
// of the forty columns is accepted for any state; a bad value is reported as
// an import problem and leaves the column unset, and the import goes on.
#include "records/StateFields.h"

#include <cstdlib>

#include "records/XmlValueChecks.h"
#include "util/Dates.h"
#include "util/NumberText.h"
#include "util/TextHelpers.h"

bool EpcraStateFields::SetFromXmlFieldNameAndValue(const std::string& fieldName, std::string& value,
                                                   XmlProblemSink* problems)
{
    if (fieldName.size() < 7 || !StringStartsWith(fieldName, "State"))
        return false;
    int number = my_atoi(fieldName.c_str() + 5);
    if (number < 1 || number > kValueCount)
        return false;
    int i = number - 1;

    if (StringEndsWith(fieldName, "Text")) {
        textValues[i] = value;
        return true;
    }
    if (StringEndsWith(fieldName, "Checkbox")) {
        if (!IsXmlBooleanString(value))
            ReportXmlValueProblem(problems, "<b>" + fieldName + " is not a valid true/false value: " + value + "</b>",
                                  kImportProblemBooleanForm);
        boolValues[i] = (value == "1" || value == "true") ? 1 : 0;
        return true;
    }
    if (StringEndsWith(fieldName, "Number")) {
        value = CleanDecimalString(value, true);
        if (IsDecimalString(value, true)) {
            numberValues[i] = std::strtod(value.c_str(), nullptr);
            return true;
        }
        numberValues[i] = EMPTY_NUMERIC_VALUE;
        if (!value.empty())
            ReportXmlValueProblem(problems, "<b>" + fieldName + " is not a valid number: " + value + "</b>",
                                  kImportProblemNumberFormat);
        return true;
    }
    if (StringEndsWith(fieldName, "Date")) {
        if (IsXmlDateString(value)) {
            dateValues[i] = NormalizeDateStringForStorage(value);
            return true;
        }
        dateValues[i].clear();
        if (!IsXmlDateStringEquivalentToEmpty(value))
            ReportXmlValueProblem(problems, "<b>" + fieldName + " does not have a valid date format: " + value + "</b>",
                                  kImportProblemDateFormat);
        return true;
    }
    return false;
}
