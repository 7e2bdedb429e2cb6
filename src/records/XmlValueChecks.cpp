// XmlValueChecks.cpp
//
// The checks of an XML import file's true/false and date texts, and the filing
// of a bad value with the running reader; outside a running import it is only
// logged.
#include "records/XmlValueChecks.h"

#include "util/Dates.h"
#include "util/Log.h"
#include "util/TextHelpers.h"

void ReportXmlValueProblem(XmlProblemSink* sink, const std::string& message, ImportProblemType type)
{
    if (sink)
        sink->File(message, type);
    else
        PrintError(message);
}

bool IsXmlBooleanString(const std::string& text)
{
    return text.empty() || text == "true" || text == "1" || text == "false" || text == "0";
}

bool IsXmlDateString(const std::string& text)
{
    return text.empty() || IsDateInStorageFormat(text);
}

bool IsXmlDateStringEquivalentToEmpty(const std::string& text)
{
    std::string compact;
    for (char c : CopyAndTrimString(text))
        if (c != ' ')
            compact += c;
    return compact == "--" || compact == "//";
}
